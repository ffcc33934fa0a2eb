// The fish and fish food of a pond in the walkthrough, with the pond life hooks the program's
// saver start-up installs: how many fish a pond takes by wildlife level and by size, hunger
// and eating, the pellet cap, pellets landing on ponds and vanishing in streams, and fish that
// are no obstacle when their model has no box.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "app/AppSettings.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Random.h"
#include "objects/Fountain.h"
#include "objects/wildlife/Fish.h"
#include "objects/wildlife/FishFood.h"
#include "objects/wildlife/PondLife.h"
#include "render/AnimationPlayer.h"
#include "render/Model.h"
#include "tests/objects/WaterFeatureTestSupport.h"
#include "tests/terrain/PondStreamTestSupport.h"

namespace {

// A square pond of side `side` with its corner at (x, z).
std::vector<Vec3> Square(float x, float z, float side) {
    // The corners go once around the square at height 0. Square(600, 600, 180), which most tests
    // use, covers 600 to 780 on both axes and has its middle at (690, 690).
    return {Vec3(x, 0, z), Vec3(x + side, 0, z), Vec3(x + side, 0, z + side), Vec3(x, 0, z + side)};
}

// A fish 4 wide, 3 high and 14 long, nose +z, with the box its neighbours' feelers meet, or
// without it.
std::string FishModel(bool withBox) {
    Model model("");
    model.MakeEmpty();
    model.SetRootNode(std::make_unique<ModelNode>("root", &model));
    // Both variants get two parts with the same mesh, and just the second part's name differs. A
    // difference in behaviour between them therefore comes from the presence of a node called
    // BoundBox, not from the fish's shape or size.
    for (const char* name : {"Body", withBox ? "BoundBox" : "Fin"}) {
        auto node = std::make_unique<ModelNode>(name, &model);
        node->AddMesh(lmtest::Box(Vec3(-2, -1.5f, -7), Vec3(2, 1.5f, 7)));
        // The root takes ownership and leaves `node` empty, which is why the mesh is added before
        // this line.
        model.GetRootNode()->AddChild(std::move(node));
    }
    return modeltest::Written(model);
}

// Runs the ponds with fish, fish food and fountains registered. SetUp does not call the base
// version, so it builds the package, data store, window and device itself before Start makes the
// scene. TearDown ends a running walkthrough and then hands over to the base. Tests read the fish
// through Fishes() and the pond's own records through LifeOf().
class PondLifeTest : public pondtest::PondStreamFixture {
protected:
    enum class FishFiles { kBoxed, kWithoutBox, kPackage };
    // Picks the fish models a suite runs with. SetUp calls it after construction is complete, so
    // the override of a derived fixture is the one that answers.
    virtual FishFiles Files() const { return FishFiles::kBoxed; }
    void SetUp() override {
        auto package = std::make_unique<PackageFile>();
        ASSERT_TRUE(package->Load(testsupport::BinDir() + "/../tksaver.dat")) << package->LastError();
        store = std::make_unique<DataStore>();
        window = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 64, nullptr, 0);
        device = StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false);
        ASSERT_NE(device, nullptr);
        // The made-up fish are added to the store before the package and take the place of its
        // fish. The suite without boxes depends on this, because the package's own fish do have a
        // BoundBox node. With kPackage this source is left out and the package's models are used.
        if (Files() != FishFiles::kPackage) {
            auto fishFiles = std::make_unique<MemorySource>();
            const std::string fish = FishModel(Files() == FishFiles::kBoxed);
            for (const char* name : Fish::kModels) fishFiles->Add(std::string(Fish::kFolder) + name, fish);
            store->AddSource(std::move(fishFiles));
        }
        store->AddSource(std::move(package));
        // The global is a plain pointer. Ownership stays with `store`, which has to live for as
        // long as anything may still load data.
        gDataStore = store.get();
        // Static, because the map passed to Start holds their addresses and these must stay valid
        // after SetUp returns. They are built once and shared by the tests that follow.
        static const ControlClassOf<Fish> fish("Fish");
        static const ControlClassOf<FishFood> food("FishFood");
        static const ControlClassOf<Fountain> fountain("Fountain");
        std::map<int, const ControlClass*> classes = pondtest::WaterClasses();
        classes[kClassFish] = &fish;
        classes[kClassFishFood] = &food;
        classes[kClassFountain] = &fountain;
        Start(classes);
        // The saver's start-up installed the pond life; only the lightmap bake is skipped.
        SceneRealtimeHooks hooks;
        hooks.buildLightmaps = [] { return true; };
        Scene::SetRealtimeHooks(hooks);
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
        settings->wildlifeAmt = 3;
        // A fixed clock and seed make each run repeat the same swimming. A frame of 1/32 s is
        // exact in binary, so counted frames add up without rounding: 64 of them are 2 seconds.
        gTime = 100.0f;
        gFrameTime = 1.0f / 32.0f;
        SetRandomSeed(7);
    }
    void TearDown() override {
        // A failed ASSERT leaves a test while its walkthrough is still running, so it is stopped
        // here. `scene` can be null when SetUp itself gave up early.
        if (scene && scene->IsRealtime()) scene->StopRealtime();
        PondStreamFixture::TearDown();
    }
    void Configure(HeadlessOptions& options) override { options.saverHooks = true; }

    // A pond with its hole dug and its water level set (the next frame does both).
    Pond* Dug(const std::vector<Vec3>& outline, float depth = Pond::kDefaultDepth) {
        Pond* pond = AddPond(outline, depth);
        scene->Update();
        return pond;
    }
    // Whether a query of `mode` across the fish's middle meets it.
    static bool FeelerMeets(Fish* fish, int mode) {
        const Vec3 p = fish->GetPosition();
        // The ray is 80 long, 40 to each side of the fish along x. It is put to this fish directly
        // and not to the scene, so no other object can answer in its place.
        HitQuery query(p - Vec3(40, 0, 0), p + Vec3(40, 0, 0), kHitObjects, nullptr, nullptr, nullptr, mode);
        fish->HitTest(query);
        return query.HasHit() && query.hitObject == fish;
    }
    // The cast assumes that what hangs on the pond is the pond life installed at start-up. A pond
    // without any gives null, and the cast keeps it null.
    PondLife* LifeOf(Pond* pond) { return static_cast<PondLife*>(pond->Life()); }
    std::vector<Fish*> Fishes() {
        // Objects added or deleted during a frame wait in a queue. Applying it first keeps fish
        // that are about to leave out of the list and brings new ones in.
        scene->ApplyPendingChanges(false);
        return All<Fish>();
    }
    // A pellet launched straight down onto the water at (x, z), landed after one update.
    FishFood* DropPellet(Pond* pond, float x, float z) {
        auto* pellet = Make<FishFood>();
        // The pellet starts 2 above the water and falls at 100 per second. In one frame of 1/32 s
        // it moves about 3.1, which takes it through the surface, so the single update below is
        // enough to land it.
        pellet->Launch(Vec3(x, pond->WaterLevel() + 2.0f, z), Vec3(0.0f, -100.0f, 0.0f));
        scene->AddObject(pellet, true);
        pellet->Update();
        return pellet;
    }
};

TEST_F(PondLifeTest, FishPerPondFollowTheWildlifeLevelAndLeaveAtTheStop) {
    Pond* pond = Dug(Square(600, 600, 180));
    struct Case {
        int level;
        int preset;
        size_t fish;
    };
    // In a pond this size each wildlife level adds two fish: 0, 2, 4, 6. The last row repeats
    // level 3 with the evening preset and expects no change from it.
    const Case cases[] = {{0, 0, 0}, {1, 0, 2}, {2, 0, 4}, {3, 0, 6}, {3, AppSettings::kEveningPreset, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " preset " << c.preset);
        settings->wildlifeAmt = c.level;
        settings->timeOfDay = c.preset;
        // The level and the preset are set before this call because the fish are put into the pond
        // when the walkthrough starts.
        ASSERT_TRUE(scene->StartRealtime());
        ASSERT_NE(LifeOf(pond), nullptr);
        EXPECT_EQ(Fishes().size(), c.fish);
        EXPECT_EQ(LifeOf(pond)->FishHandles().size(), c.fish);
        for (int frame = 0; frame < 64; ++frame) {
            gTime += gFrameTime;
            scene->Update();
        }
        // Two seconds of swimming have passed by now, so this tests steering away from the banks
        // and not just the starting places.
        for (Fish* f : Fishes()) EXPECT_TRUE(pond->GetOutline().Contains(f->GetPosition()));
        scene->StopRealtime();
        EXPECT_TRUE(Fishes().empty());
        EXPECT_EQ(pond->Life(), nullptr);
    }
}

TEST_F(PondLifeTest, ThePondsNarrowerSideLimitsTheFishAndTheirScale) {
    struct Case {
        float side;
        size_t fish;
        float lo, hi;  // the scale range of the first fish
    };
    // The wildlife level stays at the 3 set in SetUp, so the pond's size is what limits these
    // counts. The sides 59 and 60 sit on either side of a step: the first allows 2 fish, the
    // second 4.
    const Case cases[] = {{30, 0, 0, 0},    {36, 2, 0.4f, 0.6f},  {59, 2, 0.4f, 0.6f},
                          {60, 4, 0.4f, 0.6f}, {120, 4, 0.5f, 0.8f}, {180, 6, 0.6f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side);
        float lo = 0, hi = 0;
        // The call returns false for a pond too narrow for fish. The range is read only after a
        // true result.
        EXPECT_EQ(Fish::ScaleRange(c.side, 0, lo, hi), c.fish > 0);
        if (c.fish > 0) {
            EXPECT_NEAR(lo, c.lo, 1e-5f);
            EXPECT_NEAR(hi, c.hi, 1e-5f);
        }
        // Deep enough that the narrowest pond's sloping sides leave room below the fish.
        Pond* pond = Dug(Square(600, 600, c.side), 48.0f);
        ASSERT_TRUE(scene->StartRealtime());
        const std::vector<Fish*> fish = Fishes();
        EXPECT_EQ(fish.size(), c.fish);
        for (Fish* f : fish) {
            EXPECT_GE(f->FishScale(), c.lo);
            EXPECT_LE(f->FishScale(), c.hi);
            // Smaller fish are nimbler.
            EXPECT_FLOAT_EQ(f->SlowAcceleration(), (1.0f - f->FishScale()) * 2.0f + 4.0f);
            EXPECT_FLOAT_EQ(f->FastAcceleration(), (1.0f - f->FishScale()) * 7.5f + 15.0f);
            EXPECT_LT(f->GetPosition().y, pond->WaterLevel());
        }
        scene->StopRealtime();
        // The next case digs at the same corner, so this pond has to be gone first or the two
        // would overlap.
        scene->DeleteObject(pond, true);
    }
}

TEST_F(PondLifeTest, AHungryFishEatsAPelletAheadAndASatedOneIgnoresIt) {
    struct Case {
        float hunger;
        bool eats;
        float after;
    };
    // A meal takes 0.1 off the hunger, as in 0.25 to 0.15. The fish still eats at 0.25 but not at
    // 0.2, and a refused pellet leaves the hunger as it was.
    const Case cases[] = {{1.0f, true, 0.9f}, {0.25f, true, 0.15f}, {0.3f, true, 0.2f}, {0.2f, false, 0.2f}};
    settings->wildlifeAmt = 1;
    Pond* pond = Dug(Square(600, 600, 180));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hunger " << c.hunger);
        // Each case gets a fresh start, so no pellet or half-finished meal carries over. The count
        // of one pellet below relies on that.
        ASSERT_TRUE(scene->StartRealtime());
        std::vector<Fish*> fish = Fishes();
        ASSERT_FALSE(fish.empty());
        Fish* f = fish[0];
        // Five units along the swimming direction puts the food straight ahead and close enough to
        // be eaten at once. Only x and z are used, because DropPellet sets the height from the
        // water.
        const Vec3 ahead = f->GetPosition() + f->SwimDirection() * 5.0f;
        FishFood* pellet = DropPellet(pond, ahead.x, ahead.z);
        ASSERT_FALSE(pellet->Flying());
        EXPECT_EQ(pellet->GetPond(), pond);
        ASSERT_EQ(LifeOf(pond)->FoodHandles().size(), 1u);

        // Set after the pellet has landed and right before SeekFood, so no update of the fish can
        // change the hunger in between.
        f->SetHunger(c.hunger);
        EXPECT_EQ(f->SeekFood(), c.eats);
        EXPECT_EQ(pellet->Eaten(), c.eats);
        EXPECT_EQ(f->Eating(), c.eats);
        EXPECT_NEAR(f->Hunger(), c.after, 1e-5f);
        scene->StopRealtime();
    }
}

TEST_F(PondLifeTest, HungerRisesWithTimeAndAFishTurnsInPlaceTowardsFoodBehindIt) {
    settings->wildlifeAmt = 1;
    Pond* pond = Dug(Square(600, 600, 180));
    ASSERT_TRUE(scene->StartRealtime());
    Fish* f = Fishes().at(0);
    f->SetHunger(0.5f);
    // A two second frame makes the slow rise measurable. Hunger grows by 0.01 per second, so 0.5
    // becomes 0.52.
    gFrameTime = 2.0f;
    f->Update();
    EXPECT_NEAR(f->Hunger(), 0.52f, 1e-5f);
    // Another 0.02 would give 1.015, so the exact 1 expected below shows the upper limit at work.
    f->SetHunger(0.995f);
    f->Update();
    EXPECT_FLOAT_EQ(f->Hunger(), 1.0f);
    // Back to the normal frame before the pellet is dropped and the turn is tested.
    gFrameTime = 1.0f / 32.0f;

    // A pellet to the side: the fish stops and turns before it swims.
    const Vec3 side = f->SwimDirection().Cross(Vec3(0, 1, 0));
    const Vec3 at = f->GetPosition() + side * 6.0f;
    FishFood* pellet = DropPellet(pond, at.x, at.z);
    gTime += 3.0f;
    ASSERT_TRUE(f->SeekFood());
    EXPECT_TRUE(f->Seeking());
    EXPECT_FALSE(pellet->Eaten());
    EXPECT_EQ(f->TargetSpeed(), 0.0f);
    // The absolute value accepts a turn to either side.
    EXPECT_NEAR(std::fabs(f->TargetHeading() - f->Heading()), kPi * 0.5f, 1e-3f);
}

TEST_F(PondLifeTest, NearestFoodNeverAnswersNaNForADirectionJustPastUnitLength) {
    Pond* pond = Dug(Square(600, 600, 180));
    ASSERT_TRUE(scene->StartRealtime());
    DropPellet(pond, 690.0f, 700.0f);
    float distance = 0.0f, angle = 0.0f;
    // The pellet lies straight behind a fish whose direction rounding left a little long.
    const Vec3 from(690.0f, pond->WaterLevel() - 8.0f, 680.0f);
    ASSERT_NE(LifeOf(pond)->NearestFood(from, Vec3(0.0f, 0.0f, -1.0001f), distance, angle), nullptr);
    // The fish swims 8 below the surface, yet the answer is the level distance, 700 - 680 = 20.
    // With the height counted it would be about 21.6.
    EXPECT_NEAR(distance, 20.0f, 0.01f);
    // The cosine for this direction comes out just below -1, where acos has no answer. Exactly pi
    // is expected, which needs the value limited to the range from -1 to 1 first. The call below
    // does the same at the other end, just above 1.
    EXPECT_FLOAT_EQ(angle, kPi);
    ASSERT_NE(LifeOf(pond)->NearestFood(from, Vec3(0.0f, 0.0f, 1.0001f), distance, angle), nullptr);
    EXPECT_FLOAT_EQ(angle, 0.0f);
}

TEST_F(PondLifeTest, TheThirtySecondPelletEvictsTheOneThatExpiresFirst) {
    Pond* pond = Dug(Square(600, 600, 180));
    ASSERT_TRUE(scene->StartRealtime());
    PondLife* life = LifeOf(pond);
    std::vector<FishFood*> pellets;
    // Expiries out of order, so neither the first nor the last listed expires first.
    for (int i = 0; i < PondLife::kMaxFood; ++i) {
        FishFood* p = DropPellet(pond, 620.0f + static_cast<float>(i) * 4.0f, 650.0f);
        p->SetExpiry(200.0f + static_cast<float>((i * 7) % PondLife::kMaxFood));
        pellets.push_back(p);
    }
    ASSERT_EQ(life->FoodHandles().size(), static_cast<size_t>(PondLife::kMaxFood));
    const auto first = std::min_element(pellets.begin(), pellets.end(),
                                        [](FishFood* a, FishFood* b) { return a->Expiry() < b->Expiry(); });
    // A handle is taken while the pellet still exists, because the pointers in `pellets` say
    // nothing about deletion. Resolve answers null once the object has gone.
    const ObjectHandle evicted(*first);
    FishFood* newest = DropPellet(pond, 700.0f, 700.0f);
    EXPECT_EQ(life->FoodHandles().size(), static_cast<size_t>(PondLife::kMaxFood));
    EXPECT_EQ(life->FoodHandles().back(), ObjectHandle(newest));
    EXPECT_EQ(std::count(life->FoodHandles().begin(), life->FoodHandles().end(), evicted), 0);
    // The pond's list is already correct before this call, as checked above. The scene itself
    // gives up the evicted pellet when its pending changes are applied.
    scene->ApplyPendingChanges(false);
    EXPECT_EQ(evicted.Resolve(), nullptr);
    EXPECT_EQ(All<FishFood>().size(), static_cast<size_t>(PondLife::kMaxFood));

    // A pellet that left the scene gives its place without another being deleted.
    scene->DeleteObject(newest, true);
    // One place is free now, so adding this pellet brings the count back to the maximum. Evicting
    // another as well would leave one too few.
    DropPellet(pond, 710.0f, 700.0f);
    scene->ApplyPendingChanges(false);
    EXPECT_EQ(All<FishFood>().size(), static_cast<size_t>(PondLife::kMaxFood));
}

TEST_F(PondLifeTest, PelletsVanishInAStreamAndBelowTheGroundButFloatOnAPond) {
    Pond* pond = Dug(Square(600, 600, 180));
    AddStream({Vec3(200, 0, 1200), Vec3(500, 0, 1200), Vec3(800, 0, 1250)}, 48.0f);
    scene->Update();
    ASSERT_TRUE(scene->StartRealtime());
    auto launch = [&](const Vec3& from, const Vec3& velocity) {
        auto* pellet = Make<FishFood>();
        pellet->Launch(from, velocity);
        scene->AddObject(pellet, true);
        // Allows up to 200 frames, 6.25 seconds of flight, and ends early once the pellet has
        // landed or vanished. The clock is moved along with each update, as a running walkthrough
        // would do.
        for (int frame = 0; frame < 200 && !pellet->Gone() && pellet->Flying(); ++frame) {
            gTime += gFrameTime;
            pellet->Update();
        }
        return pellet;
    };
    FishFood* onPond = launch(Vec3(690, pond->WaterLevel() + 60.0f, 690), Vec3(0, 0, 20));
    EXPECT_FALSE(onPond->Gone());
    EXPECT_FALSE(onPond->Flying());
    // The tolerance lets the pellet lie anywhere from about 0.76 below the water level to 1.26
    // above it.
    EXPECT_NEAR(onPond->GetPosition().y, pond->WaterLevel() + 0.25f, 1.01f);
    // The point (500, 1200) is the middle point of the stream's course, so the pellet comes down
    // over running water.
    EXPECT_TRUE(launch(Vec3(500, 100, 1200), Vec3(0, -60, 10))->Gone());
    // Too slow at the top of its arc.
    EXPECT_TRUE(launch(Vec3(1000, 100, 1000), Vec3(0, 1, 0))->Gone());

    // A floating pellet lasts its two minutes.
    gTime = onPond->Expiry() - 0.01f;
    onPond->Update();
    EXPECT_FALSE(onPond->Gone());
    gTime = onPond->Expiry() + 0.01f;
    onPond->Update();
    EXPECT_TRUE(onPond->Gone());
}

// A fixture of its own, because the models are chosen in SetUp, before a test body could change
// them.
class FishWithoutBoxTest : public PondLifeTest {
protected:
    FishFiles Files() const override { return FishFiles::kWithoutBox; }
};

// Runs on the package's fish alone, so it checks the delivered models and animations where the
// other suites use boxes built in memory.
class PackageFishTest : public PondLifeTest {
protected:
    FishFiles Files() const override { return FishFiles::kPackage; }
};

TEST_F(PackageFishTest, EveryFishOfThePackagePlaysEveryFishAnimation) {
    Dug(Square(600, 600, 180));
    // The returned text is dropped on purpose. Reading the log here keeps earlier messages out of
    // the search at the end of the test.
    Log();
    for (const char* name : Fish::kModels) {
        SCOPED_TRACE(name);
        Model* model = App::GetModelInstance(std::string(Fish::kFolder) + name, "");
        ASSERT_NE(model, nullptr);
        model->Use();
        // A missing file would be covered by a default model, which is not null either. This flag
        // tells the two apart.
        EXPECT_NE(model->GetFlags() & Model::kFromOwnFile, 0);
        for (const char* part : {"Body", "Tail", "FinL", "FinR", "BoundBox"}) EXPECT_NE(model->FindNode(part), nullptr) << part;
        const Vec3 size = model->GetBounds().Size();
        EXPECT_GE(size.z, 12.0f);
        EXPECT_LE(size.z, 18.0f);
        AnimationPlayer player(model);
        for (const char* animation : Fish::kAnimations) {
            player.Play(App::GetAnimation(std::string(Fish::kFolder) + animation), true, 0.0f);
            EXPECT_TRUE(player.IsPlaying(App::GetAnimation(std::string(Fish::kFolder) + animation))) << animation;
            gTime += 0.3f;
            // Each animation is moved on by 0.3 s and applied, so it really runs on the model's
            // parts and is not just started.
            player.Update();
        }
    }
    Model* food = App::GetModelInstance(FishFood::kModel, "");
    food->Use();
    EXPECT_NE(food->GetFlags() & Model::kFromOwnFile, 0);
    const std::string log = Log();
    // Trouble with a file or an animation may show up as nothing more than a message, so the log
    // is searched too. It is printed on failure to show which name was involved.
    EXPECT_EQ(log.find("is not compatible"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST_F(PondLifeTest, FishFeelEachOtherByTheirBoxes) {
    Dug(Square(600, 600, 180));
    ASSERT_TRUE(scene->StartRealtime());
    std::vector<Fish*> fish = Fishes();
    ASSERT_GE(fish.size(), 2u);
    ASSERT_NE(fish[0]->BoxNode(), nullptr);
    // The box is hidden between feeler tests: only the feelers' mode meets it.
    EXPECT_FALSE(fish[0]->BoxNode()->IsVisible());
    EXPECT_TRUE(FeelerMeets(fish[0], Fish::kFeelerMode));
    EXPECT_FALSE(FeelerMeets(fish[0], kProbeQueryMode));
    // Checked again after the queries: a feeler test that makes the box visible has to hide it
    // before it returns.
    EXPECT_FALSE(fish[0]->BoxNode()->IsVisible());
}

TEST_F(FishWithoutBoxTest, AFishWithoutABoxIsNoObstacleToTheFeelers) {
    // As a fish whose file is missing: the default model has no box either.
    Pond* pond = Dug(Square(600, 600, 180));
    ASSERT_TRUE(scene->StartRealtime());
    std::vector<Fish*> fish = Fishes();
    ASSERT_GE(fish.size(), 2u);
    ASSERT_EQ(fish[0]->BoxNode(), nullptr);
    // The fish's body is on the ray, but the feelers go by the box and not by the visible shape.
    EXPECT_FALSE(FeelerMeets(fish[0], Fish::kFeelerMode));
    // And they still swim.
    std::vector<Vec3> before;
    for (Fish* f : fish) before.push_back(f->GetPosition());
    for (int frame = 0; frame < 96; ++frame) {
        gTime += gFrameTime;
        scene->Update();
    }
    // The indexed comparison below pairs old and new positions, so no fish may have joined or left
    // during the 96 frames, which are 3 seconds.
    ASSERT_EQ(Fishes().size(), fish.size());
    float moved = 0.0f;
    // The largest movement is taken, so one fish that happened to rest does not fail the test. At
    // least one has to have moved by more than 1.
    for (size_t i = 0; i < fish.size(); ++i) moved = std::max(moved, (fish[i]->GetPosition() - before[i]).Length());
    EXPECT_GT(moved, 1.0f);
    EXPECT_TRUE(pond->GetOutline().Contains(fish[0]->GetPosition()));
}

}  // namespace
