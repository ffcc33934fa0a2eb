// The headless start-up and end the tests, benchmarks and build tools share: it wires what the
// program's start-up wires, and its end leaves the globals and hooks as it found them, so that
// one fixture's run cannot reach into the next one's.

#include <gtest/gtest.h>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Control.h"
#include "app/DataStore.h"
#include "app/Scene.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/profile/Profile.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "program/ProgramHooks.h"
#include "render/Device.h"
#include "tests/support/TestSupport.h"

namespace savertest {
namespace {

TEST(HeadlessProgramTest, StartsAsTheProgramDoesAndEndPutsBackWhatItFound) {
    ASSERT_TRUE(wnd::Init());
    DataStore outer;
    gDataStore = &outer;
    gWindowed = false;
    DeviceHost* defaultHost = &GetDeviceHost();
    {
        HeadlessProgram program;
        HeadlessOptions options = HeadlessProgram::SaverOptions(
            testsupport::BinDir() + "/../tksaver.dat",
            [](wnd::HWND window) { return StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false); },
            "Tranquil Garden Sunrise");
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        EXPECT_EQ(gApp, &program.GetApp());
        EXPECT_NE(gDataStore, &outer);
        EXPECT_TRUE(gWindowed);
        EXPECT_EQ(gSettings, program.GetSettings());
        EXPECT_EQ(gDevice, program.GetDevice());
        ASSERT_NE(program.GetScene(), nullptr);
        // The program's own device host answers from the program's settings.
        EXPECT_EQ(&GetDeviceHost(), &ProgramDeviceHost());
        EXPECT_NE(gControlRegistry.FindByKey(kClassScene), nullptr);
        EXPECT_EQ(profile::UserProfile().GetString("Settings", "Scene", ""), "Tranquil Garden Sunrise");
        ASSERT_TRUE(program.RunSaverScene("Tranquil Garden Sunrise")) << program.Error();
        EXPECT_TRUE(program.GetScene()->IsRealtime());

        program.End();
        EXPECT_EQ(gApp, nullptr);
        EXPECT_EQ(gSettings, nullptr);
        EXPECT_EQ(gDevice, nullptr);
        EXPECT_EQ(gScene, nullptr);
        EXPECT_EQ(gDataStore, &outer);
        EXPECT_FALSE(gWindowed);
        EXPECT_EQ(&GetDeviceHost(), defaultHost);
        EXPECT_EQ(gControlRegistry.FindByKey(kClassScene), nullptr);
        program.End();  // a second end does nothing
    }
    gpu::testing::ClearTestOverrides();
    gDataStore = nullptr;
}

TEST(HeadlessProgramTest, AFailedStartSaysWhyAndEndsCleanly) {
    DataStore* before = gDataStore;
    HeadlessProgram program;
    HeadlessOptions options;
    options.packagePath = "/nonexistent/tksaver.dat";
    EXPECT_FALSE(program.Start(std::move(options)));
    EXPECT_EQ(program.Error().rfind("cannot read /nonexistent/tksaver.dat", 0), 0u) << program.Error();
    program.End();
    EXPECT_EQ(gDataStore, before);
    EXPECT_EQ(gApp, nullptr);

    HeadlessOptions noScene;
    noScene.classes = HeadlessOptions::Classes::kGiven;  // an empty class table
    noScene.scene = HeadlessOptions::SceneStart::kNew;
    EXPECT_FALSE(program.Start(std::move(noScene)));
    EXPECT_EQ(program.Error(), "no scene class");
}

}  // namespace
}  // namespace savertest
