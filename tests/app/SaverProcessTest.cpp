// The screen saver as a user starts it: the real program in its modes, each in a private
// base folder with the build's data package.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/res/ResImage.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/ForeignHost.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ChildProcess;

namespace {

class SaverProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.Path();
        fs::create_directories(base + "/data/default");
        fs::create_directories(base + "/config");
        fs::create_directories(base + "/run");
        const fs::path package = fs::path(testsupport::BinDir()) / ".." / "tksaver.dat";
        if (fs::exists(package)) fs::create_symlink(fs::canonical(package), base + "/tksaver.dat");
        env = {{"XDG_CONFIG_HOME", base + "/config"},
               {"XDG_RUNTIME_DIR", base + "/run"},
               {"TW_SYSTEM_PROFILE", base + "/no-system.ini"},
               {"TW_MESSAGE_BOX", "stderr"},
               {"SDL_VIDEODRIVER", "offscreen"}};
    }
    std::string Program() const { return testsupport::BinDir() + "/tarnwick"; }
    std::string Log() const { return testsupport::ReadWholeFile(base + "/log.txt"); }
    int RunToEnd(const std::vector<std::string>& args) {
        ChildProcess p(Program(), args, env, base);
        int code = -1;
        EXPECT_TRUE(p.Wait(30000, &code)) << "the program did not end";
        return code;
    }

    testsupport::TempDir dir;
    std::string base;
    std::map<std::string, std::string> env;
};

TEST_F(SaverProcessTest, SaverModeLogsItsStartAndAFailedRunEndsWithCodeOne) {
    // A scene the package does not hold: the run fails the designed way. (The saver's own runs,
    // the stored-name rule among them, are tested in tests/saver.)
    std::filesystem::create_directories(base + "/config/Korvane");
    testsupport::WriteWholeFile(base + "/config/Korvane/Tarnwick Screen Saver.ini",
                                "[Settings]\nScene=\"Nowhere\"\n");
    EXPECT_EQ(RunToEnd({"/s"}), 1);
    const std::string log = Log();
    EXPECT_NE(log.find("Loading data\\Nowhere.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("Error reading data\\Nowhere.bin. Invalid format?"), std::string::npos) << log;
    EXPECT_NE(log.find("Command line: '/s'"), std::string::npos) << log;
    EXPECT_NE(log.find("Welcome to Tarnwick Screen Saver, version 1.3 (build Wed Apr 13 07:24:27 2005)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Error opening Nowhere"), std::string::npos) << log;
    EXPECT_LT(log.find("Command line"), log.find("Welcome to"));
}

TEST_F(SaverProcessTest, TheProgramsOwnStartUpPromptsThroughItsDialog) {
    // The failed run's error is a prompt: the program's entry installs what shows it. Nobody can
    // answer here, so the prompt's text goes to standard error under its caption, and the fatal
    // error box follows it.
    std::filesystem::create_directories(base + "/config/Korvane");
    testsupport::WriteWholeFile(base + "/config/Korvane/Tarnwick Screen Saver.ini",
                                "[Settings]\nScene=\"Nowhere\"\n");
    const std::string output = base + "/output.txt";
    {
        ChildProcess p(Program(), {"/s"}, env, base, output);
        int code = -1;
        ASSERT_TRUE(p.Wait(30000, &code)) << "the program did not end";
        EXPECT_EQ(code, 1);
    }
    const std::string text = testsupport::ReadWholeFile(output);
    const size_t prompt = text.find("Tarnwick Studio: Error reading data\\Nowhere.bin. Invalid format?");
    EXPECT_NE(prompt, std::string::npos) << text;
    EXPECT_LT(prompt, text.find("Error opening Nowhere")) << text;
}

TEST_F(SaverProcessTest, NoArgumentIsConfigureMode) {
    EXPECT_EQ(RunToEnd({}), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("Command line: ''"), std::string::npos) << log;
    EXPECT_NE(log.find("Configure mode"), std::string::npos) << log;
    EXPECT_EQ(log.find("Welcome to"), std::string::npos) << log;
}

TEST_F(SaverProcessTest, ASecondInstanceLeavesQuietlyWithinASecondOrSo) {
    ::setenv("XDG_RUNTIME_DIR", env["XDG_RUNTIME_DIR"].c_str(), 1);
    auto held = platform::InstanceLock::Acquire("TarnwickSaverMutex", 0);
    ASSERT_NE(held, nullptr);
    ChildProcess second(Program(), {"/s"}, env, base);
    int code = -1;
    ASSERT_TRUE(second.Wait(5000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(fs::exists(base + "/log.txt"));  // it stopped before opening the log
}

// Hosts built on a toolkit cover their window with a widget of their own; the picture shows
// above it all the same.
TEST_F(SaverProcessTest, PreviewDrawsIntoTheHostWindowAndEndsWithIt) {
    testsupport::VirtualDisplay display(400, 300);
    if (!display.Ok()) GTEST_SKIP() << "no Xvfb here";
    ::setenv("DISPLAY", display.Name().c_str(), 1);
    ASSERT_TRUE(wnd::foreignhost::Available());
    res::Image picture;
    ASSERT_TRUE(res::DecodeImage(res::BitmapData(2168), picture));
    const std::uint32_t expected = picture.pixels[static_cast<size_t>(10 * picture.width + 10)] & 0xFFFFFF;
    env["DISPLAY"] = display.Name();
    env["SDL_VIDEODRIVER"] = "x11";

    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "host covered by its own child" : "bare host");
        const unsigned long host = wnd::foreignhost::Create(200, 150, false, covered);
        ASSERT_NE(host, 0ul);
        ChildProcess preview(Program(), {"/p", std::to_string(host)}, env, base);
        ASSERT_TRUE(preview.Started());

        bool drawn = false;
        for (int i = 0; i < 100 && !drawn; ++i) {
            std::uint32_t rgb = 0;
            if (wnd::foreignhost::ReadPixel(host, 10, 10, &rgb) && rgb == expected) drawn = true;
            int code = 0;
            ASSERT_FALSE(preview.Wait(50, &code)) << "the preview ended early with " << code;
        }
        EXPECT_TRUE(drawn) << "the preview picture never reached the host window";

        wnd::foreignhost::Destroy(host);
        int code = -1;
        EXPECT_TRUE(preview.Wait(5000, &code)) << "the preview outlived its host";
        EXPECT_EQ(code, 0);
    }
    wnd::foreignhost::CloseAll();
    ::unsetenv("DISPLAY");
}

}  // namespace
