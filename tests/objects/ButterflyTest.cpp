/*
 * Tests butterflies in a walk, and the models and animations of both butterflies and birds. Walk
 * sets the level and starts the walk, and Live then fetches the flock, whose pointers are good
 * until the walk stops. The roaming test steps the scene for thousands of frames and watches
 * place, heading and distance flown. The asset tests need no walk: they make creatures, play or
 * measure their animations and delete them again, and one of them also searches the log for
 * complaints.
 */
#include "objects/wildlife/Butterfly.h"

#include <cmath>

#include "app/AppSettings.h"
#include "app/SceneQueries.h"
#include "render/Animation.h"
#include "render/AnimationPlayer.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "app/math/Quaternion.h"
#include "app/math/Random.h"
#include "terrain/Terrain.h"
#include "tests/objects/WildlifeRoaming.h"
#include "tests/objects/WildlifeTestSupport.h"

namespace {

using namespace wildlifetest;
using watertest::kLot;

class ButterflyTest : public WildlifeFixture {
protected:
    void Walk(int level) {
        settings->wildlifeAmt = level;
        StartRealtime();
        scene->Update();
    }
};

TEST_F(ButterflyTest, AnObjectWithNothingToShowLeavesTheSceneExtentAlone) {
    AddFountain(kPlinth, kLot);
    BoundingBox before;
    scene->GetBounds(before);
    ASSERT_TRUE(before.IsValid());
    // An actor without a model has an empty box.
    scene->AddObject(Make<Actor>(), true);
    BoundingBox after;
    scene->GetBounds(after);
    // Compared exactly, because an empty box merged into the extent would shift a corner.
    EXPECT_EQ(after.min, before.min);
    EXPECT_EQ(after.max, before.max);
}

TEST_F(ButterflyTest, TheAreaIsTheScenesExtentRaisedAndTheStartIsInItsMiddleHalf) {
    AddFountain(kWall, kLot);
    Walk(3);
    const auto flock = Live<Butterfly>();
    ASSERT_EQ(flock.size(), 6u);
    BoundingBox extent;
    for (Object* o : scene->GetObjectList().Objects()) {
        // Actors are left out of the expected extent, since the flock's own boxes must not widen
        // the area it flies in.
        if (o->IsKindOf(kClassActor)) continue;
        const BoundingBox& b = o->GetBounds();
        if (b.IsValid()) {
            extent.Extend(b.min);
            extent.Extend(b.max);
        }
    }
    for (Butterfly* b : flock) {
        const BoundingBox& area = b->Area();
        EXPECT_NEAR(area.min.x, extent.min.x, 1e-3f);
        EXPECT_NEAR(area.max.z, extent.max.z, 1e-3f);
        // The area is raised at the top alone, to 72 above the highest point of the scene, which
        // leaves room to fly over everything in it.
        EXPECT_NEAR(area.max.y, extent.max.y + 72.0f, 1e-3f);
        EXPECT_LT(b->StartDelay(), 1.0f);
        EXPECT_GE(b->ForwardSpeed(), 24.0f);
        EXPECT_LE(b->ForwardSpeed(), 48.0f);
    }
}

// Over the lot with a 30-degree ramp and a wall in the way, seeded: every butterfly stays over
// its area and never below the ground under it.
TEST_F(ButterflyTest, SixButterfliesStayInTheirAreaAndAboveTheGround) {
    AddFountain(kRamp, kLot);
    AddFountain(kWall, kLot + Vec3(0, 0, -60));
    // A fixed seed repeats the same flights on each run, so the count of turns at the wall does
    // not vary.
    SetRandomSeed(25);
    Walk(3);
    const auto flock = Live<Butterfly>();
    ASSERT_EQ(flock.size(), 6u);
    int turnsAtTheWall = 0;
    const std::vector<float> flown = wildliferoam::RoamButterflies(
        flock, 10000, 0.04f, [this] { scene->Update(); }, wildliferoam::SceneGroundAt,
        [&](const Butterfly& b, float heading) {
            // Counts a change of heading made within 8 of the wall's plane at kLot.z - 60.
            if (b.Heading() != heading && std::fabs(b.Position().z - (kLot.z - 60.0f)) < 8.0f) ++turnsAtTheWall;
        });
    // Shows that the wall was really met; a flock that kept clear of it would pass the area checks
    // without testing the turn.
    EXPECT_GT(turnsAtTheWall, 0);
    // Rules out butterflies that keep to their area by hardly moving. The run is 10000 steps of
    // 0.04, or 400 in all, so even the slowest forward speed of 24 would give 9600.
    for (float f : flown) EXPECT_GT(f, 1000.0f);
}

TEST_F(ButterflyTest, LevelsGiveTheirButterfliesAndTheEveningNone) {
    struct Case {
        int level, preset;
        size_t butterflies, birds;
    };
    // Each level adds two butterflies, while the birds go 2, 8, 16. The last row takes the highest
    // level, so its zeros come from the evening preset.
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 2, 2}, {2, 0, 4, 8}, {3, 0, 6, 16}, {3, AppSettings::kEveningPreset, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " preset " << c.preset);
        settings->timeOfDay = c.preset;
        Walk(c.level);
        EXPECT_EQ(Live<Butterfly>().size(), c.butterflies);
        EXPECT_EQ(Live<Bird>().size(), c.birds);
        // Each row ends its walk and sees the actors gone, so the next row's counts start from
        // nothing.
        scene->StopRealtime();
        scene->Update();
        EXPECT_TRUE(Live<Actor>().empty());
    }
}

}  // namespace

namespace {

// Every creature of the package plays each of its animations on its own model.
TEST_F(ButterflyTest, EveryCreaturePlaysAllItsAnimations) {
    // This first result is dropped, so the log searched at the end covers just the loading and
    // playing below.
    Log();
    for (int species = 0; species < 3; ++species) {
        Bird* bird = Make<Bird>();
        bird->SetSpecies(species);
        bird->LoadAssets();
        ASSERT_NE(bird->GetModel()->FindNode("Head"), nullptr) << Bird::kSpeciesNames[species];
        // 150 to 200 long at model size, the beak ahead (-z) of the tail.
        const BoundingBox bounds = bird->GetModel()->GetBounds();
        EXPECT_GE(bounds.Size().z, 150.0f) << Bird::kSpeciesNames[species];
        EXPECT_LE(bounds.Size().z, 200.0f) << Bird::kSpeciesNames[species];
        // Row 3 of the head's matrix is its translation, so m[3][2] is its z. The model has to
        // reach further towards -z than the head's origin, which a bird modelled facing backwards
        // would not do.
        EXPECT_LT(bounds.min.z, bird->GetModel()->FindNode("Head")->GetMatrix().m[3][2]) << Bird::kSpeciesNames[species];
        for (int slot = 0; slot < Bird::kSlotCount; ++slot) {
            bird->Player()->Play(bird->GetAnimation(slot), false, 0.0f);
            EXPECT_TRUE(bird->Player()->Update()) << Bird::kSpeciesNames[species] << " " << Bird::kAnimationNames[slot];
        }
        app->DeleteNow(bird);
    }
    for (const char* model : Butterfly::kModels) {
        Butterfly* butterfly = Make<Butterfly>();
        butterfly->SetModel(std::string(Butterfly::kFolder) + model);
        ASSERT_NE(butterfly->GetModel()->FindNode("WingL"), nullptr) << model;
        const Vec3 size = butterfly->GetModel()->GetBounds().Size();
        EXPECT_GE(size.x, 3.0f) << model;
        // The limit is 4 wide, with 0.01 allowed for rounding.
        EXPECT_LE(size.x, 4.01f) << model;
        for (const char* name : {Butterfly::kFlyingAnimation, Butterfly::kIdleAnimation}) {
            // The butterfly models share these two animations, so each animation has to fit the
            // nodes of each model.
            butterfly->Player()->Play(App::GetAnimation(std::string(Butterfly::kFolder) + name), true, 0.0f);
            EXPECT_TRUE(butterfly->Player()->Update()) << model << " " << name;
        }
        app->DeleteNow(butterfly);
    }
    const std::string log = Log();
    EXPECT_EQ(log.find("is not compatible"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

// Where a wing's tip lies, relative to the bird, under a key of its track: the tip is the
// far edge of the wing card (88 out from the shoulder, to the wing's own side).
Vec3 WingTip(const AnimationTrack& track, size_t key) {
    // The left wing reaches towards -x: with no rotation its tip is 88 to the left of the key's
    // position. Any other node name counts as the right wing, so callers pass wing tracks only.
    const float side = track.nodeName == "WingL" ? -1.0f : 1.0f;
    Matrix turn;
    MatrixFromQuaternion(turn, track.keys[key].rotation);
    // The offset is turned first and then moved to the key's position, so the wing swings about
    // its shoulder and not about the bird's origin.
    return track.keys[key].position + TransformNormal(Vec3(side * 88.0f, 0.0f, 6.0f), turn);
}

// A perched bird holds its wings back along its body, tips over the tail, not spread out like
// a bird in flight; it folds them as it lands and spreads them as it takes off.
TEST_F(ButterflyTest, APerchedBirdKeepsItsWingsFoldedAlongItsBody) {
    Log();
    Bird* bird = Make<Bird>();
    bird->SetSpecies(0);
    bird->LoadAssets();
    // Folded means within 45 of the body's middle line and more than 40 towards the tail, which
    // lies at +z. Spread means more than 90 out to the side. A tip between 45 and 90 out is
    // neither, so a half-open wing fails both tests; the absolute value lets one rule serve both
    // wings.
    const auto folded = [](const Vec3& tip) { return std::fabs(tip.x) < 45.0f && tip.z > 40.0f; };
    const auto spread = [](const Vec3& tip) { return std::fabs(tip.x) > 90.0f; };
    for (int slot = 0; slot < Bird::kSlotCount; ++slot) {
        const Animation* animation = bird->GetAnimation(slot);
        ASSERT_NE(animation, nullptr) << Bird::kAnimationNames[slot];
        for (const AnimationTrack& track : animation->Tracks()) {
            if (track.nodeName != "WingL" && track.nodeName != "WingR") continue;
            SCOPED_TRACE(std::string(Bird::kAnimationNames[slot]) + " " + track.nodeName);
            ASSERT_FALSE(track.keys.empty());
            const Vec3 first = WingTip(track, 0);
            const Vec3 last = WingTip(track, track.keys.size() - 1);
            // Relies on the slot order: those before kTakeOff are the perched ones, where the
            // wings must be folded at every key. For the others just the first and last keys are
            // held to a pose, because the wings move in between.
            if (slot < Bird::kTakeOff) {
                for (size_t k = 0; k < track.keys.size(); ++k) EXPECT_TRUE(folded(WingTip(track, k))) << k;
            } else if (slot == Bird::kTakeOff) {
                EXPECT_TRUE(folded(first));
                EXPECT_TRUE(spread(last));
            } else if (slot == Bird::kLand) {
                EXPECT_TRUE(spread(first));
                EXPECT_TRUE(folded(last));
            } else {
                // The remaining slots are flight, which begins and ends spread and so joins on to
                // the end of the take-off and the start of the landing.
                EXPECT_TRUE(spread(first));
                EXPECT_TRUE(spread(last));
            }
        }
    }
    app->DeleteNow(bird);
}

}  // namespace
