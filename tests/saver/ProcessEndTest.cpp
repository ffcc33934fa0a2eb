// Ends that come from outside the saver: the X server going away under it, and the desktop's
// stop signals. The real program on a package made from the build's data.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/saver/SaverTestSupport.h"

namespace savertest {
namespace {

using testsupport::ChildProcess;
using testsupport::VirtualDisplay;

constexpr const char* kDefault = "Tranquil Garden Sunrise";
// Generous: each end must come within the stop bound (two seconds, longer under the sanitizers);
// this only bounds a broken run.
constexpr int kEndWaitMs = 30000;

class ProcessEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(SaverBase::StagedData()) + "/" + kDefault + ".bin")) {
            GTEST_SKIP() << "the build staged no realtime data for the default scene";
        }
        ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
    }

    // Starts the saver with `args` (on `display`, else on SDL's offscreen driver) and waits
    // until its walkthrough runs. A fresh log each time, so that the waits see this run's lines.
    std::unique_ptr<ChildProcess> StartWalkthrough(const std::vector<std::string>& args,
                                                   const VirtualDisplay* display = nullptr) {
        std::filesystem::remove(saver.base + "/log.txt");
        std::map<std::string, std::string> env = saver.env;
        if (display) {
            env["SDL_VIDEODRIVER"] = "x11";
            env["DISPLAY"] = display->Name();
        }
        auto program = std::make_unique<ChildProcess>(SaverBase::Program(), args, env, saver.base);
        for (int waited = 0; waited < 60000; waited += 100) {
            if (saver.Log().find("*** Starting Realtime ***") != std::string::npos) return program;
            int code = 0;
            if (program->Wait(100, &code)) break;
        }
        ADD_FAILURE() << "the walkthrough did not start\n" << saver.Log();
        return nullptr;
    }

    SaverBase saver;
};

// An X11 window of another program for the preview to live in (xev's), and its id; 0 when
// the tools are missing or it did not appear.
unsigned long StartPreviewHost(const VirtualDisplay& display, const testsupport::TempDir& dir,
                               std::unique_ptr<ChildProcess>& host) {
    for (const char* tool : {"/usr/bin/xev", "/usr/bin/xdotool", "/usr/bin/xwininfo"}) {
        if (access(tool, X_OK) != 0) return 0;
    }
    const std::map<std::string, std::string> env = {{"DISPLAY", display.Name()}};
    host = std::make_unique<ChildProcess>("/usr/bin/xev", std::vector<std::string>{}, env, "", dir.File("xev.txt"));
    ChildProcess search("/usr/bin/xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Event Tester$"}, env, "",
                        dir.File("host.txt"));
    int code = -1;
    if (!search.Wait(20000, &code) || code != 0) return 0;
    return std::strtoul(testsupport::ReadWholeFile(dir.File("host.txt")).c_str(), nullptr, 10);
}

// True once the host window has a child (the preview's window), within 30 s.
bool PreviewShows(const VirtualDisplay& display, const testsupport::TempDir& dir, unsigned long host) {
    for (int tries = 0; tries < 300; ++tries) {
        ChildProcess tree("/usr/bin/xwininfo", {"-id", std::to_string(host), "-children"}, {{"DISPLAY", display.Name()}},
                          "", dir.File("tree.txt"));
        int code = -1;
        if (tree.Wait(5000, &code) && testsupport::ReadWholeFile(dir.File("tree.txt")).find(" 1 child") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST_F(ProcessEndTest, LosingTheDisplayEndsTheSaverAtOnceAndReleasesTheInstanceLock) {
    for (const char* mode : {"/s", "/s /software", "/p"}) {
        SCOPED_TRACE(mode);
        VirtualDisplay display(1024, 768);
        if (!display.Ok()) GTEST_SKIP() << "no Xvfb here";
        testsupport::TempDir dir;
        std::unique_ptr<ChildProcess> host, program;
        if (std::string(mode) == "/p") {
            const unsigned long id = StartPreviewHost(display, dir, host);
            if (id == 0) {
                ADD_FAILURE() << "no preview host window (xev, xdotool and xwininfo are needed)";
                continue;
            }
            std::map<std::string, std::string> env = saver.env;
            env["SDL_VIDEODRIVER"] = "x11";
            env["DISPLAY"] = display.Name();
            program = std::make_unique<ChildProcess>(SaverBase::Program(), std::vector<std::string>{"/p", std::to_string(id)},
                                                     env, saver.base, dir.File("output.txt"));
            ASSERT_TRUE(PreviewShows(display, dir, id)) << "the preview did not appear";
        } else {
            program = StartWalkthrough(std::string(mode) == "/s" ? std::vector<std::string>{"/s"}
                                                                 : std::vector<std::string>{"/s", "/software"},
                                       &display);
            ASSERT_TRUE(program);
        }
        display.Kill();
        int code = -1;
        const bool ended = program->Wait(kEndWaitMs, &code);
        if (!ended) program->Kill();
        ASSERT_TRUE(ended) << "the saver outlived its display\n"
                           << saver.Log() << testsupport::ReadWholeFile(dir.File("output.txt"));
        // The preview may see its host window gone before it sees the connection gone, and
        // then ends as it does when the host closes it; either way it ends.
        if (std::string(mode) == "/p") continue;
        EXPECT_EQ(code, 1);
        EXPECT_NE(saver.Log().find("Display connection lost"), std::string::npos) << saver.Log();
    }
    // Nothing of the lost runs holds the next one back.
    VirtualDisplay next(1024, 768);
    ASSERT_TRUE(next.Ok());
    auto program = StartWalkthrough({"/s"}, &next);
    ASSERT_TRUE(program);
    program->Kill();
}

TEST_F(ProcessEndTest, AStopSignalEndsTheWalkthroughAsTheUserWouldWithTheLogWritten) {
    VirtualDisplay display(1024, 768);
    if (!display.Ok()) GTEST_SKIP() << "no Xvfb here";
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto program = StartWalkthrough({"/s", "/software"}, &display);
        ASSERT_TRUE(program);
        // Into the walk, past the realtime start's water builds and the first frames, which a
        // slow build may take longer than the signal's bound over (the log cannot tell when).
        ASSERT_TRUE(WaitForDrawnFrame(display, 60000, 3)) << saver.Log();
        ASSERT_EQ(kill(program->Pid(), signal), 0);
        int code = -1;
        ASSERT_TRUE(program->Wait(kEndWaitMs, &code)) << "the saver outlived the signal\n" << saver.Log();
        EXPECT_EQ(code, 0);
        const std::string log = saver.Log();
        const size_t stop = log.find("App: Stopping on signal " + std::to_string(signal));
        EXPECT_NE(stop, std::string::npos) << log;
        EXPECT_NE(FindAfter(log, "*** Stopping Realtime ***", stop), std::string::npos) << log;
    }
}

// A program that does not reach its frame tick (here the settings dialog of configure mode,
// which has none) is ended by the signal two seconds later.
TEST_F(ProcessEndTest, AStopSignalEndsAProgramWithoutAFrameTickAfterTheBound) {
    VirtualDisplay display(1024, 768);
    if (!display.Ok() || access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "no Xvfb or xdotool here";
    std::map<std::string, std::string> env = saver.env;
    env["SDL_VIDEODRIVER"] = "x11";
    env["DISPLAY"] = display.Name();
    env["TW_MESSAGE_BOX"] = "";  // the dialog shows
    ChildProcess program(SaverBase::Program(), {"/c"}, env, saver.base);
    ChildProcess search("/usr/bin/xdotool", {"search", "--sync", "--onlyvisible", "--name", "^Settings$"},
                        {{"DISPLAY", display.Name()}});
    int found = -1;
    ASSERT_TRUE(search.Wait(30000, &found) && found == 0) << "the settings dialog did not appear\n" << saver.Log();
    ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
    int code = -1;
    ASSERT_TRUE(program.Wait(kEndWaitMs, &code)) << "the program outlived the bound";
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_NE(saver.Log().find("Configure mode"), std::string::npos) << saver.Log();
}

}  // namespace
}  // namespace savertest
