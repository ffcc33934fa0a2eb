// The pond life through the saver's own start: a scene of a single pond 180 across, baked and
// packed as the build packs its scenes, run by the saver at each wildlife level of the saver's
// profile (which beats the scene's own value). Each level gives its number of fish, the one
// realtime data file loads under every level (fish write and read none), and the stop leaves
// no fish.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneWriter.h"
#include "objects/wildlife/Fish.h"
#include "platform/gpu/GpuTesting.h"
#include "program/HeadlessProgram.h"
#include "terrain/water/Pond.h"
#include "tests/saver/SaverTestSupport.h"

namespace savertest {
namespace {

constexpr const char* kFishPond = "Fish Pond";

// The text of a new scene with one pond, its outline 180 on each side.
std::string FishPondScene(std::string& error) {
    HeadlessProgram maker;
    HeadlessOptions options;
    options.packagePath = testsupport::BinDir() + "/../tksaver.dat";
    options.device = HeadlessDevice::kOffscreen;
    options.scene = HeadlessOptions::SceneStart::kInit;
    if (!maker.Start(std::move(options))) {
        error = maker.Error();
        return "";
    }
    Scene* scene = maker.GetScene();
    auto* pond = static_cast<Pond*>(gApp->CreateObject(kClassPond));
    pond->InitFromTool({Vec3(1000, 0, 1000), Vec3(1180, 0, 1000), Vec3(1180, 0, 1180), Vec3(1000, 0, 1180)},
                       std::vector<float>(4, 1.0f), 30.0f, 18.0f, false, Pond::kRockTexture, false);
    scene->AddObject(pond, true);
    scene->Update();
    const std::string text = SceneText(*scene);
    maker.End();
    return text;
}

TEST(PondLifeSaverTest, TheProfilesWildlifeLevelGivesEachPondItsFish) {
    SaverBase saver;
    ASSERT_TRUE(saver.Pack({}));
    std::string error;
    const std::string text = FishPondScene(error);
    ASSERT_FALSE(text.empty()) << error;
    const std::filesystem::path staging = std::filesystem::path(saver.base) / "staging" / "data";
    testsupport::WriteWholeFile((staging / (std::string(kFishPond) + ".tks")).string(), text);
    int code = -1;
    testsupport::ChildProcess bake(testsupport::BinDir() + "/../assets/bin/tw_bake", {staging.string(), kFishPond},
                                   saver.env);
    ASSERT_TRUE(bake.Wait(120000, &code) && code == 0) << "bake " << code;
    testsupport::ChildProcess pack(testsupport::BinDir() + "/crateforge", {staging.string(), saver.base + "/tksaver.dat"});
    ASSERT_TRUE(pack.Wait(60000, &code) && code == 0) << "pack " << code;

    const auto makeDevice = [](wnd::HWND window) {
        return testsupport::StartDevice(testsupport::DeviceKind::kExactSoftware, window, nullptr);
    };
    const size_t fishByLevel[] = {0, 2, 4, 6};
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(testing::Message() << "Wildlife " << level);
        HeadlessProgram stage;
        HeadlessOptions options = HeadlessProgram::SaverOptions(saver.base + "/tksaver.dat", makeDevice, kFishPond);
        options.userSettings["Wildlife"] = std::to_string(level);
        options.saverHooks = true;
        ASSERT_TRUE(stage.Start(std::move(options)) && stage.RunSaverScene(kFishPond)) << stage.Error();
        Scene* scene = stage.GetScene();
        scene->ApplyPendingChanges(false);
        auto fish = [scene] {
            size_t n = 0;
            for (Object* o : scene->GetObjectList().Objects()) n += o->IsKindOf(kClassFish) ? 1 : 0;
            return n;
        };
        EXPECT_EQ(fish(), fishByLevel[level]);
        scene->StopRealtime();
        scene->ApplyPendingChanges(false);
        EXPECT_EQ(fish(), 0u);
        stage.End();
        gpu::testing::ClearTestOverrides();
    }
}

}  // namespace
}  // namespace savertest
