// The program's side of the crash handler: installed as main() installs it, reporting into the
// base folder, and the forced crash that the "crashtest" word arms.

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>

#include "app/App.h"
#include "app/ExceptionAttacher.h"
#include "app/FilePaths.h"
#include "app/LogFile.h"
#include "platform/crash/CrashHandler.h"
#include "tests/crash/CrashChild.h"

namespace fs = std::filesystem;

namespace crashtest {
namespace {

class CrashTestKeyTest : public CrashFixture {
protected:
    // A child set up as the program is: the handler from main(), the log, the base folder.
    ChildOutcome RunProgramLike(const char* senderOverride) {
        return RunInChild([&] {
            if (senderOverride) ::setenv("TW_FAULTPOST", senderOverride, 1);
            else ::unsetenv("TW_FAULTPOST");
            InstallCrashHandler();
            gLog.Open(logPath.c_str());
            App::Log("Command line: '/s /crashtest'");
            // Realtime holds log lines back; the forced crash must not lose them.
            App::SetLogBuffered(true);
            App::Log("Realtime started");
            SetCrashReportFolder(ToDesignedPath(base) + "\\");
            gCrashTestEnabled = true;
            CrashTest();
        });
    }
};

TEST_F(CrashTestKeyTest, TheForcedCrashReachesTheSameReportAsARealFault) {
    const ChildOutcome outcome = RunProgramLike(sender.c_str());
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, platform::CrashExitCode(SIGSEGV));

    ExpectEverySection(ParseReport(ReportText()), ModuleHolding(reinterpret_cast<const void*>(&CrashTest)));
    EXPECT_EQ(DumpBytes().substr(0, 4), "MDMP");

    const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
    const std::regex lines(
        R"(^\d\d:\d\d:\d\d Command line: '/s /crashtest'\n)"
        R"(\d\d:\d\d:\d\d Realtime started\n)"
        R"(\d\d:\d\d:\d\d CrashTest: Forcing a crash\n)"
        R"(\d\d:\d\d:\d\d Fatal error\. Calling crash dump\n)"
        R"(\d\d:\d\d:\d\d Calling (.*)\n$)");
    std::smatch m;
    const std::string log = LogText();
    ASSERT_TRUE(std::regex_match(log, m, lines)) << log;
    EXPECT_EQ(m[1].str(), sender + " \"" + program + "\"");

    const std::vector<std::string> record = WaitForSenderRecord();
    ASSERT_EQ(record.size(), 3u);
    EXPECT_EQ(record[0], fs::canonical(base).string());
    EXPECT_EQ(record[1], "1");
    EXPECT_EQ(record[2], program);
}

TEST_F(CrashTestKeyTest, TheSenderIsFaultpostBesideTheProgram) {
    // No faultpost stands beside the test program: the start fails after the report and the
    // crash goes on to the system.
    const ChildOutcome outcome = RunProgramLike(nullptr);
    ASSERT_TRUE(outcome.ended);
    EXPECT_FALSE(outcome.exited);
    EXPECT_EQ(outcome.signal, SIGSEGV);
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const std::string expected =
        "Calling " + (program.parent_path() / "faultpost").string() + " \"" + program.filename().string() + "\"\n";
    EXPECT_NE(LogText().find(expected), std::string::npos) << LogText();
}

TEST(CrashTestKey, WithoutTheWordTheKeyDoesNothing) {
    ASSERT_FALSE(gCrashTestEnabled);
    EXPECT_FALSE(CrashTest());
}

TEST(CrashTestKey, FaultpostAcceptsTheArgumentItIsStartedWith) {
    const std::string faultpost = testsupport::BinDir() + "/faultpost";
    if (!fs::exists(faultpost)) GTEST_SKIP() << "faultpost is not built";
    const ChildOutcome outcome = RunInChild([&] {
        char* argv[] = {const_cast<char*>(faultpost.c_str()), const_cast<char*>("tarnwick"), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    });
    ASSERT_TRUE(outcome.ended);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exitCode, 0);
}

}  // namespace
}  // namespace crashtest
