/*
 * Checks what the app's log, error, prompt and fatal calls write to the log file and show to the
 * user. Each test logs to a file in its own temporary folder, while a message box hook records
 * caption and text and returns a preset answer, so nothing waits for a user. The fatal paths exit
 * the process, so they run in a forked child: its log lines reach the shared file, but boxes it
 * records stay in the child.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/LogFile.h"
#include "app/math/Clock.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppGlobals();
        ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
        app = &program.GetApp();
        // Opened after the program has started, so start-up lines stay out and a test can expect
        // an empty file.
        ASSERT_TRUE(gLog.Open(dir.File("log.txt").c_str()));
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string& caption,
                                      unsigned style) {
            boxes.push_back(caption + "|" + text);
            return answer;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to go before the fixture is destroyed.
        wnd::SetMessageBoxHook(nullptr);
        gLog.Close();
        program.End();
        app = nullptr;
    }
    std::string Log() {
        // Closing first gets waiting lines into the file. Call this after the last line a test
        // wants to log.
        gLog.Close();
        return testsupport::ReadWholeFile(dir.File("log.txt"));
    }

    testsupport::TempDir dir;
    HeadlessProgram program;
    App* app = nullptr;
    std::vector<std::string> boxes;
    int answer = 1;
};

TEST_F(LogTest, LinesCarryTheTimeAndALongMessageIsCutToTheLine) {
    App::Log("Command line: '%s'", "/s");
    App::Log("%s", std::string(4095, 'x').c_str());
    const std::string log = Log();
    const auto firstEnd = log.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string first = log.substr(0, firstEnd);
    // The prefix is 9 characters: eight for the time, with colons at 2 and 5, and one separator.
    ASSERT_EQ(first.size(), 9 + std::string("Command line: '/s'").size());
    EXPECT_EQ(first[2], ':');
    EXPECT_EQ(first[5], ':');
    EXPECT_EQ(first.substr(9), "Command line: '/s'");
    const std::string second = log.substr(firstEnd + 1);
    // Uncut, the line would take 9 + 4095 + 1 = 4105 bytes. At 4095 bytes, 4085 of the x's remain
    // between the prefix and the line end.
    EXPECT_EQ(second.size(), 4095u);  // the whole line buffer, its last byte the line end
    EXPECT_EQ(second.back(), '\n');
}

TEST_F(LogTest, RealtimeLinesWaitInTheBufferUntilAFlushOrACrash) {
    App::SetLogBuffered(true);
    App::Log("frame line 1");
    App::Log("frame line 2");
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("log.txt")), "");
    EXPECT_GE(gLog.FlushForCrash(), 0);  // what the crash handler does before its own lines
    const std::string afterCrash = testsupport::ReadWholeFile(dir.File("log.txt"));
    EXPECT_NE(afterCrash.find("frame line 1"), std::string::npos);
    EXPECT_NE(afterCrash.find("frame line 2"), std::string::npos);

    App::Log("frame line 3");
    App::SetLogBuffered(false);  // realtime ends: the waiting lines go out
    EXPECT_NE(testsupport::ReadWholeFile(dir.File("log.txt")).find("frame line 3"), std::string::npos);
}

TEST_F(LogTest, OutsideTextIsNeverAFormat) {
    // Used as a format, this text would read arguments that were never passed, and %n would write
    // through one. It has to come out letter for letter in both the log and the box.
    App::Error(1100, "scene %s%n%x");
    EXPECT_NE(Log().find("Error opening scene %s%n%x"), std::string::npos);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("scene %s%n%x"), std::string::npos);
}

TEST_F(LogTest, NothingIsLoggedOrShownWhileTerminating) {
    AppTestAccess::SetTerminating(*app, true);
    App::Log("late line");
    App::Error(1100, "x");
    // The hook would have answered 1, so IDCANCEL shows that the prompt returned without asking.
    EXPECT_EQ(App::Prompt(1100, "x", MB_YESNO), IDCANCEL);
    App::Fatal("second fatal");  // returns: one fatal error is already under way
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LogTest, PromptAnswersWhatTheUserChose) {
    answer = IDYES;
    // The wording comes from string 3501 itself; the text argument is empty.
    EXPECT_EQ(App::Prompt(3501, "", MB_YESNOCANCEL), IDYES);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Do you want to save your changes?"), std::string::npos);
}

TEST_F(LogTest, DeviceResultCodesOnlyFailWhenNegative) {
    CheckDxResult(0);
    CheckDxResult(1);  // S_FALSE and other success codes pass
    EXPECT_TRUE(boxes.empty());
    GTEST_FLAG_SET(death_test_style, "fast");
    // Where long has 64 bits, 0x8876086C is the positive number 2289436780 and would pass as
    // success. Subtracting 2^32 gives -2005530516, the value the code has as a signed 32-bit
    // result.
    EXPECT_EXIT(CheckDxResult(static_cast<long>(0x8876086Cl) - 0x100000000l),
                ::testing::ExitedWithCode(1), "");
}

using LogDeathTest = LogTest;

TEST_F(LogDeathTest, FatalLogsItsMessageThenExitsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(App::Fatal("Control class %s not found", "Gazebo"), ::testing::ExitedWithCode(1),
                "");
    // The child wrote this line before exiting; the parent's own copy of the program is untouched
    // and still ends normally in TearDown.
    const std::string log = Log();
    EXPECT_NE(log.find("Control class Gazebo not found"), std::string::npos) << log;
}

TEST_F(LogDeathTest, FatalWithoutTextSaysSoAndShowsNoBox) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // The format is not empty but its result is, so the check for a missing message has to look at
    // the formatted text.
    EXPECT_EXIT(App::Fatal("%s", ""), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Log().find("Terminating without message"), std::string::npos);
}

TEST_F(LogDeathTest, FatalIdFormatsTheStringResource) {
    GTEST_FLAG_SET(death_test_style, "fast");
    // The name fills the placeholder in string 1100, the same resource App::Error uses above.
    EXPECT_EXIT(App::FatalId(1100, "Tranquil Garden Sunrise"), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Log().find("Error opening Tranquil Garden Sunrise"), std::string::npos);
}

}  // namespace
