/*
 * Tests birds and their perches in a running walk, and the flight formulas on their own. Walk sets
 * the wildlife level and starts the walk; the perch list can be used from then until StopRealtime.
 * Fountains are placed before Walk, so their markers can become perches, while bare perches are
 * added to the list afterwards. At level 0 the walk brings no birds, so tests that need one there
 * make it themselves. A visit runs from away through arriving, perched and departing back to away.
 */
#include "objects/wildlife/Bird.h"

#include <cmath>
#include <set>

#include "app/AppSettings.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Random.h"
#include "app/math/Scalar.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "tests/objects/WildlifeRoaming.h"
#include "tests/objects/WildlifeTestSupport.h"

namespace {

using namespace wildlifetest;
using watertest::kLot;

class BirdTest : public WildlifeFixture {
protected:
    // The level's birds of a walk over the scene as it stands.
    void Walk(int level) {
        // The level goes in before the walk starts, and the Update after it lets the new actors
        // join the object list.
        settings->wildlifeAmt = level;
        StartRealtime();
        scene->Update();
    }
};

TEST_F(BirdTest, OnlyMarkersOnASurfaceWithAClearWayOutBecomePerches) {
    AddFountain(kPlinth, kLot);
    AddFountain(kRoofed, kLot + Vec3(1000, 0, 0));
    Walk(0);
    const auto& perches = Perches().Perches();
    // 12 inches above the plinth is kept, 12.5 is not; under the roof nothing climbs out.
    ASSERT_EQ(perches.size(), 1u);
    // The one perch left is told by its place as well as by the count, so keeping the wrong marker
    // would fail here.
    EXPECT_NEAR(perches[0].point.x, kLot.x - 5.0f, 0.5f);
    EXPECT_NEAR(perches[0].point.y, 20.0f, 0.01f);
    // All four low bits are set: on the open plinth no heading is blocked.
    EXPECT_EQ(perches[0].freeHeadings, 0xF);
    EXPECT_EQ(perches[0].occupant, nullptr);
    scene->StopRealtime();
    EXPECT_EQ(scene->GetPerchList(), nullptr);
}

TEST_F(BirdTest, ClaimsKeepTheirSpacingAndStayValidWhileTheListGrows) {
    Walk(0);
    PerchList& list = Perches();
    // A row of perches 24 apart on the open lawn: at most every second one can be held.
    for (int i = 0; i < 20; ++i) list.AddPerch(nullptr, kLot + Vec3(24.0f * static_cast<float>(i), 0, 0));
    ASSERT_EQ(list.Perches().size(), 20u);
    std::vector<Bird*> birds;
    std::vector<Perch*> held;
    // The row runs to 20 perches and at most every second one can be held, so no more than 10
    // claims succeed. With 16 birds at least six get null, which covers the refusal too.
    for (int i = 0; i < 16; ++i) {
        birds.push_back(Make<Bird>());
        if (Perch* p = list.Claim(birds.back())) held.push_back(p);
    }
    // With fewer than two held perches the pair loop below would check nothing.
    ASSERT_GE(held.size(), 2u);
    for (size_t a = 0; a < held.size(); ++a) {
        // Perches two steps apart are 48 from each other; 47.99 leaves room for rounding in the
        // distance.
        for (size_t b = a + 1; b < held.size(); ++b) EXPECT_GE(held[a]->point.Distance(held[b]->point), 47.99f);
    }
    const Vec3 first = held[0]->point;
    // Growing the list far past its first 20 entries would move the perches if they lay in one
    // reallocated block. Birds keep raw pointers to their perches, so the address, the point and
    // the occupant must all survive.
    for (int i = 0; i < 200; ++i) list.AddPerch(nullptr, kLot + Vec3(0, 0, 100.0f + 24.0f * static_cast<float>(i)));
    EXPECT_EQ(held[0]->point, first);
    // The first bird claims while the whole row is free, so the first perch held is its own.
    EXPECT_EQ(held[0]->occupant, birds[0]);
    list.Release(birds[0], held[0]);
    EXPECT_EQ(held[0]->occupant, nullptr);
    // These birds were never added to the scene, so the test deletes them itself.
    for (Bird* b : birds) app->DeleteNow(b);
}

TEST_F(BirdTest, TwoBirdsTakePerchesExactly48Apart) {
    Walk(0);
    PerchList& list = Perches();
    list.AddPerch(nullptr, kLot);
    list.AddPerch(nullptr, kLot + Vec3(48, 0, 0));
    Bird* a = Make<Bird>();
    Bird* b = Make<Bird>();
    EXPECT_NE(list.Claim(a), nullptr);
    // With just two perches, this claim succeeds only if a distance of exactly 48 counts as far
    // enough. A strict comparison would leave the second bird without a perch.
    EXPECT_NE(list.Claim(b), nullptr);
    app->DeleteNow(a);
    app->DeleteNow(b);
}

TEST(BirdFlight, SpeedsAndSizesFollowTheDistanceFlown) {
    const float l = 400.0f;
    struct Case {
        bool arriving;
        float d, speed, size;
    };
    // Departing, the speed climbs from 1.76 to 105.6 over the first 18, so at 9 it is (1.76 +
    // 105.6) / 2 = 53.68. The size stays 1 for three quarters of the way and then falls to 0, so
    // at 350 of 400 it is 0.5. Arriving, the speed drops over the last 14, giving 53.68 again at
    // 393, and the size stays 1 throughout.
    const Case cases[] = {
        {false, 0.0f, 1.76f, 1.0f},       {false, 9.0f, 53.68f, 1.0f},     {false, 18.0f, 105.6f, 1.0f},
        {false, 0.75f * l, 105.6f, 1.0f}, {false, 0.875f * l, 105.6f, 0.5f}, {false, l, 105.6f, 0.0f},
        {true, l - 14.0f, 105.6f, 1.0f},  {true, l - 7.0f, 53.68f, 1.0f},  {true, l, 1.76f, 1.0f},
        {true, 0.875f * l, 105.6f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.arriving ? "arriving" : "departing") << " at " << c.d);
        EXPECT_NEAR(Bird::FlightSpeed(c.arriving, c.d, l), c.speed, 1e-3f);
        EXPECT_NEAR(Bird::FlightSize(c.arriving, c.d, l), c.size, 1e-4f);
    }
}

TEST(BirdFlight, TurnsGoTheShortWayAtTheirRate) {
    struct Case {
        float from, to;
    };
    const float step = kPi * 0.04f;
    // Across ±pi the short way is small: a raw step would swing most of a turn the other way.
    const Case cases[] = {{3.0f, -3.0f}, {-3.0f, 3.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.55f}, {-3.1f, 3.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        const float turned = Bird::TurnToward(c.from, c.to, step);
        const float moved = AngleDifference(c.from, turned);
        const float wanted = AngleDifference(c.from, c.to);
        // The turn is capped by the step, about 0.126, and by the angle left: from 0.5 to 0.55 it
        // may be no more than 0.05.
        EXPECT_LE(std::fabs(moved), std::min(step, std::fabs(wanted)) + 1e-4f);
        // Both angles are signed, so their product is negative if the turn goes the long way. From
        // 3.0 to -3.0 the short way is 2 pi - 6, about 0.283, across pi.
        EXPECT_GE(moved * wanted, 0.0f);
        EXPECT_LT(std::fabs(AngleDifference(turned, c.to)), std::fabs(wanted) + 1e-5f);
    }
}

TEST_F(BirdTest, OnlyAPelletRayMeetsABirdThatIsHereAndItScaresIt) {
    AddFountain(kPlinth, kLot);
    Walk(0);
    Bird* bird = Make<Bird>();
    bird->LoadAssets();
    scene->AddObject(bird, true);
    scene->Update();
    ASSERT_EQ(bird->GetState(), Bird::kAway);
    // Casts a ray 100 long straight through the middle of the bird and tells whether it met this
    // bird. The bounds are read anew on each call because the bird moves between casts.
    auto cast = [&](int mode) {
        const Vec3 at = bird->GetBounds().Center();
        HitQuery query(at + Vec3(0, 0, -50), at + Vec3(0, 0, 50), kHitEverything, nullptr, nullptr, nullptr, mode);
        bird->HitTest(query);
        return query.hitObject == bird;
    };
    // Away, it is nowhere: its last place catches nothing and nothing scares it.
    EXPECT_FALSE(cast(6));
    EXPECT_FALSE(bird->Scared());
    // Moves the clock to the bird's next event, so that a single frame starts the arrival.
    gTime = bird->NextEvent();
    Frame(0.04f);
    ASSERT_EQ(bird->GetState(), Bird::kArriving);
    EXPECT_FALSE(cast(2));
    // Between this false and the true below lies just the mode 6 cast, so that ray is what scares
    // the bird.
    EXPECT_FALSE(bird->Scared());
    EXPECT_TRUE(cast(6));
    EXPECT_TRUE(bird->Scared());
}

TEST_F(BirdTest, ABirdFliesInLandsOnThePerchIdlesAndShrinksAwayOnItsWayOut) {
    AddFountain(kPlinth, kLot);
    SetRandomSeed(7);
    Walk(1);
    std::vector<Bird*> birds = Live<Bird>();
    ASSERT_EQ(birds.size(), 2u);
    const Perch& perch = Perches().Perches().at(0);
    // One perch: the first bird to arrive takes it, the other finds none and stays away.
    Bird* bird = nullptr;
    float minSize = 1.0f;
    bool sawArrival = false, sawPerched = false, sawDeparture = false;
    // Ends once the followed bird has departed and is away again; the limit of 4000 frames keeps a
    // bird that gets stuck from hanging the test.
    for (int frame = 0; frame < 4000 && !(sawDeparture && bird && bird->GetState() == Bird::kAway); ++frame) {
        Frame(0.05f);
        for (Bird* b : birds) {
            // The first bird seen out of the away state is followed from then on, even after it
            // leaves.
            if (b->GetState() != Bird::kAway && !bird) bird = b;
        }
        if (!bird) continue;
        switch (bird->GetState()) {
            case Bird::kArriving:
                sawArrival = true;
                EXPECT_FLOAT_EQ(bird->SizeFactor(), 1.0f);
                EXPECT_LE(std::fabs(bird->Pitch()), Bird::kPitchLimit + 1e-4f);
                break;
            case Bird::kPerched:
                // Place and occupant are checked on the first perched frame, straight after the
                // landing.
                if (!sawPerched) {
                    EXPECT_LT(bird->Position().Distance(perch.point), 0.01f);
                    EXPECT_EQ(perch.occupant, bird);
                }
                sawPerched = true;
                break;
            case Bird::kDeparting:
                sawDeparture = true;
                minSize = std::min(minSize, bird->SizeFactor());
                break;
            case Bird::kAway: break;
        }
        for (Bird* other : birds) {
            if (other != bird && other->GetState() != Bird::kAway) {
                // The second bird can only come once the first has left the perch.
                EXPECT_EQ(bird->GetState(), Bird::kAway);
            }
        }
    }
    ASSERT_NE(bird, nullptr);
    EXPECT_TRUE(sawArrival);
    EXPECT_TRUE(sawPerched);
    EXPECT_TRUE(sawDeparture);
    // Frames sample the shrinking, so the smallest size seen is close to 0 but need not reach it.
    EXPECT_LT(minSize, 0.2f);
    scene->StopRealtime();
    scene->Update();
    EXPECT_TRUE(Live<Actor>().empty());
    EXPECT_EQ(scene->GetPerchList(), nullptr);
}

}  // namespace

namespace {

// Seeded: 200 flights in and out of perches on the lawn, on a 30-degree ramp and beside a wall.
// Every sample lies in the flight's template box (turned about the perch and scaled) and above
// the ground under it.
TEST_F(BirdTest, FlightsStayInTheirTemplateBoxAndAboveTheGround) {
    AddFountain(kRamp, kLot);
    AddFountain(kWall, kLot + Vec3(0, 0, -60));
    SetRandomSeed(11);
    Walk(0);
    PerchList& list = Perches();
    // The perches at z - 66 and z - 54 lie 6 to either side of the wall's origin at z - 60, so
    // flights start and end close to both of its faces.
    for (const Vec3& at : {kLot + Vec3(-300, 0, 0), kLot + Vec3(0, 0, -66), kLot + Vec3(0, 0, -54),
                           kLot + Vec3(-60, 42, 72), kLot + Vec3(60, 90, 150)}) {
        list.AddPerch(nullptr, at);
    }
    ASSERT_FALSE(list.Perches().empty());
    Bird* bird = Make<Bird>();
    bird->LoadAssets();
    // The bird stays out of the scene; the helper drives its flights and takes the ground heights
    // from SceneGroundAt.
    wildliferoam::FlyInAndOut(*bird, 200, wildliferoam::SceneGroundAt, 1.0f);
    app->DeleteNow(bird);
}

}  // namespace
