// The message queue: post and send, retrieval order, peeking, quit, nested loops and timers.

#include "platform/window/VirtualKeys.h"
#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

using QueueTest = WindowTest;

TEST_F(QueueTest, SendRunsAtOncePostWaitsForDispatchInOrder) {
    HWND w = Top("W");
    SetWindowProc(w, [prev = rec.Proc("W")](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        prev(h, m, wp, lp);
        return m == WM_USER ? static_cast<LRESULT>(wp * 2) : 0;
    });
    rec.Clear();
    EXPECT_EQ(SendMessage(w, WM_USER, 21, 0), 42);
    EXPECT_EQ(rec.log.size(), 1u);

    rec.Clear();
    PostMessage(w, WM_USER + 1, 1, 0);
    PostMessage(w, WM_USER + 2, 2, 0);
    PostMessage(nullptr, WM_USER + 3, 3, 0);  // a thread message: retrieved, never dispatched
    EXPECT_TRUE(rec.log.empty());
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);  // NOREMOVE left it at the front
    DispatchMessage(&m);
    Drain();
    EXPECT_EQ(rec.Sequence({WM_USER + 1, WM_USER + 2, WM_USER + 3}),
              (std::vector<std::string>{Msg("W", WM_USER + 1), Msg("W", WM_USER + 2)}));
}

TEST_F(QueueTest, FiltersPickByWindowAndRange) {
    HWND a = Top("A");
    HWND b = Top("B");
    HWND b1 = Child("B1", b, {0, 0, 5, 5});
    PostMessage(a, WM_USER + 1, 0, 0);
    PostMessage(b1, WM_USER + 2, 0, 0);
    PostMessage(b, WM_USER + 3, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));  // the window's children count
    EXPECT_EQ(m.hwnd, b1);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(m.hwnd, b);
    EXPECT_FALSE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
}

TEST_F(QueueTest, PostedComeBeforeQuitQuitBeforePaintPaintBeforeTimers) {
    HWND w = Top("W", {0, 0, 50, 50}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Drain();
    SetTimer(w, 1, 10);
    null::AdvanceTimeMs(10);
    InvalidateRect(w, nullptr, false);
    PostQuitMessage(3);
    PostMessage(w, WM_USER, 0, 0);

    std::vector<UINT> order;
    MSG m;
    while (order.size() < 4 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        if (m.message == WM_QUIT) {
            EXPECT_EQ(m.wParam, 3u);
        }
        DispatchMessage(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_PAINT, WM_TIMER}));
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));  // the paint was validated, the timer re-armed
}

TEST_F(QueueTest, GetMessageAnswersZeroForQuitAndMinusOneWhenNothingCanArrive) {
    MSG m;
    PostQuitMessage(7);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), -1);  // the null backend would wait forever
    PostQuitMessage(9);
    EXPECT_FALSE(PumpMessage());
    EXPECT_EQ(QuitCode(), 9);
}

TEST_F(QueueTest, NestedLoopEndsOnItsFlagAndHandsQuitToTheOuterLoop) {
    HWND w = Top("W");
    bool done = false;
    int seen = 0;
    SetWindowProc(w, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER) {
            ++seen;
            if (wp == 1) done = true;
        }
        return DefWindowProc(h, m, wp, lp);
    });
    PostMessage(w, WM_USER, 0, 0);
    PostMessage(w, WM_USER, 1, 0);
    PostMessage(w, WM_USER, 2, 0);
    EXPECT_TRUE(RunModalLoop([&] { return done; }));
    EXPECT_EQ(seen, 2);  // stops right after the message that set the flag
    MSG m;
    EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));

    // A quit inside the nested loop ends it and stays posted for the outer loop.
    Drain();
    PostQuitMessage(5);
    EXPECT_FALSE(RunModalLoop([] { return false; }));
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.wParam, 5u);
    // A nested loop that nothing can ever end gives up instead of hanging.
    EXPECT_FALSE(RunModalLoop([] { return false; }));
}

TEST_F(QueueTest, NestedLoopWaitsForTimers) {
    HWND w = Top("W");
    int ticks = 0;
    SetWindowProc(w, [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_TIMER) ++ticks;
        return DefWindowProc(h, m, wp, lp);
    });
    SetTimer(w, 1, 100);
    const std::uint64_t start = null::NowMs();
    EXPECT_TRUE(RunModalLoop([&] { return ticks == 3; }));
    EXPECT_EQ(null::NowMs() - start, 300u);
}

TEST_F(QueueTest, TimersFireByIntervalAreReplacedByIdAndKilled) {
    HWND w = Top("W");
    SetTimer(w, 1, 50);
    SetTimer(w, 2, 3);  // raised to the minimum of 10 ms
    MSG m;
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    null::AdvanceTimeMs(10);
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));  // re-armed from retrieval

    // An overdue timer delivers one WM_TIMER, not one per missed interval; the one due
    // first comes first (2 was due at 20 ms, 1 at 50 ms).
    null::AdvanceTimeMs(100);
    std::vector<WPARAM> ids;
    while (PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ids.push_back(m.wParam);
    EXPECT_EQ(ids, (std::vector<WPARAM>{2, 1}));

    EXPECT_EQ(SetTimer(w, 1, 500), 1u);  // same id: replaced
    EXPECT_TRUE(KillTimer(w, 2));
    EXPECT_FALSE(KillTimer(w, 2));
    null::AdvanceTimeMs(100);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    null::AdvanceTimeMs(400);
    EXPECT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));

    // Thread timers get ids of their own.
    const UINT_PTR t1 = SetTimer(nullptr, 0, 10);
    const UINT_PTR t2 = SetTimer(nullptr, 0, 10);
    EXPECT_NE(t1, 0u);
    EXPECT_NE(t1, t2);
    EXPECT_EQ(SetTimer(reinterpret_cast<HWND>(0x999), 1, 10), 0u);
}

TEST_F(QueueTest, TimerNeverFiresIntoADestroyedWindow) {
    HWND w = Top("W");
    SetTimer(w, 1, 10);
    null::AdvanceTimeMs(10);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));  // due, not yet taken
    DestroyWindow(w);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    HWND again = Top("again");  // may reuse the slot: the old timer must not come back
    null::AdvanceTimeMs(100);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(KillTimer(again, 1));
}

TEST_F(QueueTest, WaitMessageStopsAtTheNextTimerOrTheTimeout) {
    HWND w = Top("W");
    const std::uint64_t start = null::NowMs();
    EXPECT_FALSE(WaitMessage(40));
    EXPECT_EQ(null::NowMs() - start, 40u);
    SetTimer(w, 1, 25);
    EXPECT_TRUE(WaitMessage(1000));
    EXPECT_EQ(null::NowMs() - start, 65u);
    PostMessage(w, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage(1000));  // something is already waiting: no time passes
    EXPECT_EQ(null::NowMs() - start, 65u);
}

TEST_F(QueueTest, TranslateMakesControlCharactersFromKeys) {
    HWND w = Top("W", {0, 0, 50, 50}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Drain();
    rec.Clear();
    events::Key(VK_RETURN, true);
    events::Char(U'x');
    events::Key(VK_CONTROL, true);
    events::Key('C', true);
    events::Key('C', false);
    events::Key(VK_CONTROL, false);
    Drain();
    std::vector<WPARAM> chars;
    for (const Received& r : rec.log) {
        if (r.msg == WM_CHAR) chars.push_back(r.wParam);
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{13, 'x', 3}));
    EXPECT_EQ(rec.log.front().window, "W");
    (void)w;
}

}  // namespace
}  // namespace wndtest
