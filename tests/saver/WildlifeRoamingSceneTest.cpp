// The wildlife's roaming over the saver's own scenes, as the saver starts them from the built
// package: birds fly in and out of the perches the scenes' fountains and waterfalls give, and
// butterflies wander over the scenes' real ground, its slopes, berm, pond and buildings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Scene.h"
#include "app/math/Random.h"
#include "objects/wildlife/Bird.h"
#include "objects/wildlife/Butterfly.h"
#include "objects/wildlife/PerchList.h"
#include "platform/gpu/GpuTesting.h"
#include "program/HeadlessProgram.h"
#include "tests/objects/WildlifeRoaming.h"
#include "tests/support/TestSupport.h"

namespace savertest::roaming {
namespace {

// The scene started as the saver starts it, with no wildlife of its own (the profile's level 0
// beats the scene's): the test brings its creatures to the scene's perch list and ground.
class WildlifeRoamingSceneTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        HeadlessOptions options = HeadlessProgram::SaverOptions(
            testsupport::BinDir() + "/../tksaver.dat",
            [](wnd::HWND window) { return StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false); },
            GetParam());
        options.saverHooks = true;
        options.userSettings["Wildlife"] = "0";
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        ASSERT_TRUE(program.RunSaverScene(GetParam())) << program.Error();
        scene = program.GetScene();
        scene->ApplyPendingChanges(true);
        ASSERT_NE(scene->GetPerchList(), nullptr);
    }
    void TearDown() override {
        program.End();
        gpu::testing::ClearTestOverrides();
    }

    template <class T>
    T* Create() {
        Control* c = gApp->CreateObject(T::sClassKey);
        EXPECT_TRUE(c && c->IsKindOf(T::sClassKey));
        return c && c->IsKindOf(T::sClassKey) ? static_cast<T*>(c) : nullptr;
    }

    HeadlessProgram program;
    Scene* scene = nullptr;
};

// Seeded: 200 flights in and out of the scene's perches; every sample lies in the flight's
// template box (turned about the perch and scaled) and above the ground under it.
TEST_P(WildlifeRoamingSceneTest, BirdFlightsStayInTheirTemplateBoxAndAboveTheGround) {
    const PerchList& perches = *scene->GetPerchList();
    ASSERT_FALSE(perches.Perches().empty());
    SetRandomSeed(11);
    Bird* bird = Create<Bird>();
    ASSERT_NE(bird, nullptr);
    bird->LoadAssets();
    scene->AddObject(bird, true);
    wildliferoam::FlyInAndOut(*bird, 200, wildliferoam::SceneGroundAt, 1.0f);
}

// Seeded: six butterflies over 10,000 frames of 0.04 s stay over their area and above the
// ground under them. The seed brings one of them down along the top of the back fence, where a
// descending step ends within an inch of the rail ahead.
TEST_P(WildlifeRoamingSceneTest, SixButterfliesStayInTheirAreaAndAboveTheGround) {
    SetRandomSeed(11);
    std::vector<Butterfly*> flock;
    for (int i = 0; i < 6; ++i) {
        Butterfly* b = Create<Butterfly>();
        ASSERT_NE(b, nullptr);
        b->Spawn();
        flock.push_back(b);
    }
    for (Butterfly* b : flock) scene->AddObject(b, true);
    const std::vector<float> flown = wildliferoam::RoamButterflies(
        flock, 10000, 0.04f,
        [&flock] {
            for (Butterfly* b : flock) b->Update();
        },
        wildliferoam::SceneGroundAt);
    for (float f : flown) EXPECT_GT(f, 1000.0f);
}

INSTANTIATE_TEST_SUITE_P(SaverScenes, WildlifeRoamingSceneTest,
                         ::testing::Values("Tranquil Garden Sunrise", "Evening Koi Pond", "Noon Cottage"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 if (*c != ' ') name += *c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace savertest::roaming
