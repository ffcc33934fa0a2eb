// The walkthrough's wildlife as the saver's own start makes it on the packed scenes: the
// profile's level decides over the scene's, the evening keeps birds and butterflies away, the
// scene's realtime data loads whatever the level, and the stop leaves no creature or perch.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "objects/wildlife/PerchList.h"
#include "platform/gpu/GpuTesting.h"
#include "program/HeadlessProgram.h"
#include "render/Device.h"
#include "tests/support/TestSupport.h"

namespace savertest::wildlife {
namespace {

struct Case {
    const char* scene;
    std::optional<int> profileLevel;  // none: the scene's own "WildlifeAmt" holds
    size_t birds, butterflies, fish;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.scene << " at " << (c.profileLevel ? std::to_string(*c.profileLevel) : std::string("the scene's level"));
}

size_t Count(Scene& scene, int classKey) {
    size_t n = 0;
    for (Object* o : scene.GetObjectList().Objects()) n += o->IsKindOf(classKey) ? 1 : 0;
    return n;
}

class WildlifeStartTest : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { gpu::testing::ClearTestOverrides(); }
};

TEST_P(WildlifeStartTest, TheLevelGivesItsCreaturesAndTheStopTakesThemAll) {
    const Case& c = GetParam();
    HeadlessProgram program;
    HeadlessOptions options = HeadlessProgram::SaverOptions(
        testsupport::BinDir() + "/../tksaver.dat",
        [](wnd::HWND window) { return StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false); },
        c.scene);
    options.saverHooks = true;
    if (c.profileLevel) options.userSettings["Wildlife"] = std::to_string(*c.profileLevel);
    ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
    ASSERT_TRUE(program.RunSaverScene(c.scene)) << program.Error();
    Scene& scene = *program.GetScene();
    scene.ApplyPendingChanges(true);
    EXPECT_EQ(Count(scene, kClassBird), c.birds);
    EXPECT_EQ(Count(scene, kClassButterfly), c.butterflies);
    EXPECT_EQ(Count(scene, kClassFish), c.fish);
    ASSERT_NE(scene.GetPerchList(), nullptr);
    scene.StopRealtime();
    scene.ApplyPendingChanges(true);
    EXPECT_EQ(Count(scene, kClassActor), 0u);
    EXPECT_EQ(scene.GetPerchList(), nullptr);
    program.End();
}

INSTANTIATE_TEST_SUITE_P(
    Levels, WildlifeStartTest,
    ::testing::Values(Case{"Tranquil Garden Sunrise", 0, 0, 0, 0}, Case{"Tranquil Garden Sunrise", 1, 2, 2, 2},
                      Case{"Tranquil Garden Sunrise", 2, 8, 4, 4}, Case{"Tranquil Garden Sunrise", 3, 16, 6, 6},
                      // The scene's own level, when the profile has none.
                      Case{"Tranquil Garden Sunrise", std::nullopt, 8, 4, 4},
                      // The evening keeps birds and butterflies away at any level; its koi swim
                      // at the scene's own level.
                      Case{"Evening Koi Pond", 3, 0, 0, 6}, Case{"Evening Koi Pond", std::nullopt, 0, 0, 4}));

}  // namespace
}  // namespace savertest::wildlife
