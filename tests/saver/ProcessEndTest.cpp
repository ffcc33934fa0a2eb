// Ends that come from outside the saver: the X server going away under it, and the desktop's
// stop signals. The real program on a package made from the build's data.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/saver/SaverTestSupport.h"

namespace savertest {
namespace {

using testsupport::ChildProcess;
using testsupport::VirtualDisplay;

constexpr const char* kDefault = "Tranquil Garden Sunrise";
// Generous: each end must come within two seconds; this only bounds a broken run.
constexpr int kEndWaitMs = 10000;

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

TEST_F(ProcessEndTest, LosingTheDisplayEndsTheSaverAtOnceAndReleasesTheInstanceLock) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/s"}, {"/s", "/software"}}) {
        SCOPED_TRACE(args.back());
        VirtualDisplay display(1024, 768);
        if (!display.Ok()) GTEST_SKIP() << "no Xvfb here";
        auto program = StartWalkthrough(args, &display);
        ASSERT_TRUE(program);
        display.Stop();
        int code = -1;
        const bool ended = program->Wait(kEndWaitMs, &code);
        if (!ended) program->Kill();
        ASSERT_TRUE(ended) << "the saver outlived its display\n" << saver.Log();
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
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto program = StartWalkthrough({"/s", "/software"});
        ASSERT_TRUE(program);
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
