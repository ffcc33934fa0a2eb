/*
 * Steps App::FrameTick by hand and checks what one tick does: the frame time it computes, whether
 * controls update, when sound is committed and the frame drawn, and what it counts and purges.
 * Time comes from a fake clock that stands still until a test or the fake host's RenderFrame moves
 * it, so expected values are exact. The fixture installs that clock before the program starts and
 * attaches the host afterwards. Most tests then repeat one pattern: advance the clock, tick,
 * compare the globals or the host's counters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/LogFile.h"
#include "app/math/Clock.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Held in nanoseconds, so AdvanceMs(20) adds 20,000,000. It is a global because FakeClock is a
// free function with no object to read from.
std::uint64_t gFakeNs = 0;
std::uint64_t FakeClock() { return gFakeNs; }
void AdvanceMs(std::uint64_t ms) { gFakeNs += ms * 1000000ull; }

// A main frame that is always active and renders in a given time.
class FakeHost : public FrameHost {
public:
    bool SaverStillRunning() override { return running; }
    bool MainFrameActive() override { return active; }
    void CloseMainFrame() override { ++closes; }
    bool RenderFrame() override {
        // Moving the clock inside the call makes the tick see a frame that took renderMs to draw.
        AdvanceMs(renderMs);
        ++renders;
        rendersAtCommit.push_back(-1);
        return true;
    }
    void CommitSound() override { rendersAtCommit.push_back(renders); }
    void HelpKeyPressed() override { ++helps; }
    bool running = true;
    bool active = true;
    int closes = 0;
    int renders = 0;
    int helps = 0;
    // The render count at each sound commit, and -1 for each frame drawn, in call order.
    std::vector<int> rendersAtCommit;
    // Stays 0 outside the statistics test, so drawing adds nothing to the frame times the other
    // tests expect.
    std::uint64_t renderMs = 0;
};

class FrameTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppGlobals();
        // The clock starts at 1000 ms, and the millisecond time counts from there; the wrap test
        // depends on this offset.
        gFakeNs = 1000ull * 1000000ull;
        SetClockSource(&FakeClock);
        ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
        app = &program.GetApp();
        app->SetFrameHost(&host);
    }
    void TearDown() override {
        program.End();
        app = nullptr;
        SetClockSource(nullptr);
        ResetAppGlobals();
    }
    // Declared before program, so the host is destroyed after it and the app's pointer to it stays
    // valid for the program's whole life.
    FakeHost host;
    HeadlessProgram program;
    App* app = nullptr;
};

TEST_F(FrameTickTest, FirstTickLastsATenthAndLongStallsAreCapped) {
    // Start-up takes its time; the first frame counts from a last tick at 0.
    AdvanceMs(250);
    app->FrameTick();
    EXPECT_FLOAT_EQ(gFrameTime, 0.1f);
    EXPECT_FLOAT_EQ(gTime, 0.2f);
    EXPECT_EQ(gFrameCount, 1);

    AdvanceMs(20);
    app->FrameTick();
    EXPECT_FLOAT_EQ(gFrameTime, 0.02f);

    // A 5 second stall would give 5.0 without the cap; the tick reports 0.1.
    AdvanceMs(5000);
    app->FrameTick();
    EXPECT_FLOAT_EQ(gFrameTime, 0.1f);
}

TEST_F(FrameTickTest, SoundCommitsOnceAfterTheUpdatesAndBeforeTheFrame) {
    for (int i = 0; i < 2; ++i) {
        AdvanceMs(20);
        app->FrameTick();
    }
    // Each tick adds two entries: the number of frames drawn so far, then -1 for its own frame. A
    // commit after drawing would give -1, 1, -1, 2 instead.
    EXPECT_EQ(host.rendersAtCommit, (std::vector<int>{0, -1, 1, -1}));
    // An inactive frame neither updates nor commits.
    host.active = false;
    AdvanceMs(20);
    app->FrameTick();
    EXPECT_EQ(host.rendersAtCommit.size(), 4u);
}

TEST_F(FrameTickTest, OnlyF1ReachesTheFrameAsAHelpRequest) {
    wnd::HWND window = wnd::CreateWindowEx(0, "", "focus", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, 50, 50, nullptr, 0);
    ASSERT_NE(window, nullptr);
    const struct {
        wnd::UINT msg;
        int key;
        int helps;
    } cases[] = {{wnd::WM_KEYDOWN, wnd::VK_F1, 1}, {wnd::WM_KEYDOWN, wnd::VK_F2, 0}, {wnd::WM_KEYUP, wnd::VK_F1, 0}};
    for (const auto& c : cases) {
        host.helps = 0;
        wnd::PostMessage(window, c.msg, static_cast<wnd::WPARAM>(c.key), 0);
        bool quit = false;
        // Drains the queue completely, so the count is read only after the posted key has been
        // handled.
        while (AppTestAccess::PumpOneMessage(*app, quit)) {
        }
        EXPECT_EQ(host.helps, c.helps) << c.msg << " " << c.key;
    }
    // Without a frame the key is only the focused window's.
    app->SetFrameHost(nullptr);
    wnd::PostMessage(window, wnd::WM_KEYDOWN, static_cast<wnd::WPARAM>(wnd::VK_F1), 0);
    bool quit = false;
    while (AppTestAccess::PumpOneMessage(*app, quit)) {
    }
    wnd::DestroyWindow(window);
    // The last case left helps at 0, so any other value would mean the detached host was still
    // called.
    EXPECT_EQ(host.helps, 0);
}

TEST_F(FrameTickTest, FixedStepIgnoresTheRealTime) {
    app->SetFixedTimeStep(0.04f);
    const float before = gTime;
    for (int i = 0; i < 5; ++i) {
        // Real steps are 1, 38, 75, 112 and 149 ms, none of them 40, yet time grows by 5 * 0.04 =
        // 0.2.
        AdvanceMs(static_cast<std::uint64_t>(i) * 37 + 1);
        app->FrameTick();
        EXPECT_FLOAT_EQ(gFrameTime, 0.04f);
    }
    EXPECT_NEAR(gTime - before, 0.2f, 1e-5f);
}

TEST_F(FrameTickTest, ClockWrapStillGivesASmallFrameTime) {
    // Put the millisecond clock 10 ms before its wrap at 2^32.
    gFakeNs = 1000ull * 1000000ull + (0x100000000ull - 10) * 1000000ull;
    app->FrameTick();
    // Makes sure this tick fell before the wrap; the counter should read 2^32 - 10, which is
    // 0xFFFFFFF6.
    ASSERT_GT(gTimeMs, 0xFFFFFF00u);
    AdvanceMs(30);
    app->FrameTick();
    EXPECT_LT(gTimeMs, 100u);
    // The counter is now 20, and 20 - 0xFFFFFFF6 in unsigned 32-bit arithmetic is 30, hence 0.03
    // s.
    EXPECT_FLOAT_EQ(gFrameTime, 0.03f);
}

TEST_F(FrameTickTest, AnInactiveFrameOrAStoppedSaverDoesNotUpdate) {
    Probe probe(0, 1);
    app->ActiveList().Append(&probe);

    host.active = false;
    app->FrameTick();
    EXPECT_EQ(probe.updates, 0);
    EXPECT_EQ(host.renders, 0);

    host.active = true;
    app->FrameTick();
    EXPECT_EQ(probe.updates, 1);

    host.running = false;
    app->FrameTick();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(probe.updates, 1);

    // Preview mode without a host window never force-closes.
    gPreviewMode = true;
    // The host still reports a stopped saver, so only preview mode lets this tick update: closes
    // stays at 1 while updates goes from 1 to 2.
    app->FrameTick();
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(probe.updates, 2);
    // The probe lives on this test's stack, so it must leave the list before it goes out of scope
    // and TearDown ends the program.
    app->ActiveList().Items().clear();
}

TEST_F(FrameTickTest, StatisticsSkipSlowFramesAndRestartEveryHalfSecond) {
    host.renderMs = 4;
    app->FrameTick();  // first frame opens a window (window start 0)
    EXPECT_EQ(app->Stats().frames, 1);
    AdvanceMs(16);
    app->FrameTick();
    EXPECT_EQ(app->Stats().frames, 2);
    EXPECT_EQ(app->Stats().renderMsSum, 8u);

    host.renderMs = 2000;
    AdvanceMs(16);
    app->FrameTick();
    EXPECT_EQ(app->Stats().frames, 2);  // a 2000 ms frame is not counted

    host.renderMs = 3;
    AdvanceMs(600);
    // This tick starts 4 + 16 + 4 + 16 + 2000 + 600 = 2640 ms after the first, well past half a
    // second, so the counts restart with this frame alone.
    app->FrameTick();
    EXPECT_EQ(app->Stats().frames, 1);
    EXPECT_EQ(app->Stats().renderMsSum, 3u);
}

TEST_F(FrameTickTest, CachesArePurgedAtMostOnceASecond) {
    AppTestAccess::SetLastPurge(*app, 0);
    AdvanceMs(1500);
    app->FrameTick();
    const std::uint32_t first = AppTestAccess::LastPurge(*app);
    EXPECT_EQ(first, gTimeMs);
    // Only 400 ms since the last purge, so the stamp stays; the next 700 ms bring it to 1100 and a
    // purge is due.
    AdvanceMs(400);
    app->FrameTick();
    EXPECT_EQ(AppTestAccess::LastPurge(*app), first);
    AdvanceMs(700);
    app->FrameTick();
    EXPECT_EQ(AppTestAccess::LastPurge(*app), gTimeMs);
}

using FrameTickDeathTest = FrameTickTest;

TEST_F(FrameTickDeathTest, WithoutAMainFrameTheForceCloseExits) {
    GTEST_FLAG_SET(death_test_style, "fast");
    testsupport::TempDir dir;
    // Opened before the fork that the "fast" style uses, so the child process writes its last line
    // to the file that the parent reads below.
    ASSERT_TRUE(gLog.Open(dir.File("log.txt").c_str()));
    app->SetFrameHost(nullptr);
    EXPECT_EXIT(app->FrameTick(), ::testing::ExitedWithCode(1), "");
    gLog.Close();
    EXPECT_NE(testsupport::ReadWholeFile(dir.File("log.txt")).find("Force-closing screensaver"),
              std::string::npos);
}

}  // namespace
