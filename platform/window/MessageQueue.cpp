// The message queue, its retrieval order, waiting, nested loops and timers.

#include <algorithm>
#include <limits>

#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace detail {

namespace {

// How often a foreign window is asked whether it still exists, in case its destruction
// notice was missed.
constexpr std::uint64_t kForeignCheckMs = 250;

bool InRange(UINT msg, UINT minMsg, UINT maxMsg) {
    if (minMsg == 0 && maxMsg == 0) return true;
    return msg >= minMsg && msg <= maxMsg;
}

bool ForWindow(HWND msgHwnd, HWND filter) {
    return !filter || msgHwnd == filter || IsChild(filter, msgHwnd);
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG m;
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    // A queued message keeps the time and cursor of its queueing; a WM_PAINT or WM_TIMER made on
    // request gets those of the request.
    m.time = B().NowMs();
    m.pt = S().cursorPos;
    return m;
}

// The window (parents before children, topmost top-level first) that owes a paint.
HWND FindPaint(HWND filter) {
    struct Walk {
        static HWND In(HWND hwnd, HWND filter) {
            WindowRec* rec = Rec(hwnd);
            // A hidden or minimized window ends the search of its whole subtree, so its children
            // owe no paint either.
            if (!rec || !(rec->style & WS_VISIBLE) || (rec->style & WS_MINIMIZE)) return nullptr;
            if (!IsRectEmpty(rec->update) && ForWindow(hwnd, filter)) return hwnd;
            // Bottom of the z-order first, so that the topmost sibling paints last.
            for (auto it = rec->children.rbegin(); it != rec->children.rend(); ++it) {
                if (HWND found = In(*it, filter)) return found;
            }
            return nullptr;
        }
    };
    for (HWND top : S().topLevels) {
        if (HWND found = Walk::In(top, filter)) return found;
    }
    return nullptr;
}

// Picks the timer that has been due longest, not the first in the list, so a short interval cannot
// starve the others. With timers due at 100 and 90 and a clock at 120, the one due at 90 comes
// first.
Timer* FindDueTimer(HWND filter, std::uint64_t now) {
    Timer* best = nullptr;
    for (Timer& t : S().timers) {
        if (t.dueMs > now || !ForWindow(t.hwnd, filter)) continue;
        if (t.hwnd && !Rec(t.hwnd)) continue;
        if (!best || t.dueMs < best->dueMs) best = &t;
    }
    return best;
}

bool HasMessage(HWND filter, UINT minMsg, UINT maxMsg) {
    State& s = S();
    for (const MSG& m : s.queue) {
        if (ForWindow(m.hwnd, filter) && InRange(m.message, minMsg, maxMsg)) return true;
    }
    // Counts whatever the filters are, just as PeekMessage answers it.
    if (s.quitPosted) return true;
    if (InRange(WM_PAINT, minMsg, maxMsg) && FindPaint(filter)) return true;
    return InRange(WM_TIMER, minMsg, maxMsg) && FindDueTimer(filter, B().NowMs());
}

void CheckForeignWindows() {
    State& s = S();
    const std::uint64_t now = B().NowMs();
    // A last check of 0 stands for none yet, so the first call goes through whatever the clock
    // says.
    if (now - s.lastForeignCheckMs < kForeignCheckMs && s.lastForeignCheckMs != 0) return;
    s.lastForeignCheckMs = now;
    // ForeignGone destroys the wrapper window and so can change the list; the loop needs a copy.
    const std::vector<HWND> tops = s.topLevels;
    for (HWND top : tops) {
        WindowRec* rec = Rec(top);
        if (rec && rec->foreign && !rec->destroying && !B().ForeignAlive(*rec)) events::ForeignGone(top);
    }
}

bool HasForeignWindows() {
    for (HWND top : S().topLevels) {
        WindowRec* rec = Rec(top);
        if (rec && rec->foreign) return true;
    }
    return false;
}

}  // namespace

void PumpSystem() {
    B().PumpEvents();
    if (HasForeignWindows()) CheckForeignWindows();
}

void DropQueuedMessages(HWND hwnd) {
    auto& q = S().queue;
    q.erase(std::remove_if(q.begin(), q.end(),
                           [hwnd](const MSG& m) {
                               if (m.hwnd != hwnd) return false;
                               // A dropped key or button message still counts for the key state.
                               // Otherwise a release queued for a dying window would leave its key
                               // down for GetKeyState.
                               ApplyInputToKeyState(m.message, m.wParam);
                               return true;
                           }),
            q.end());
}

void KillWindowTimers(HWND hwnd) {
    auto& t = S().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [hwnd](const Timer& x) { return x.hwnd == hwnd; }), t.end());
}

// Without a live timer the answer is the largest value and `any` is false. A timer that is overdue
// gives a time in the past, which callers must allow for.
std::uint64_t NextDueTimerMs(bool* any) {
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    *any = false;
    for (const Timer& t : S().timers) {
        if (t.hwnd && !Rec(t.hwnd)) continue;
        next = std::min(next, t.dueMs);
        *any = true;
    }
    return next;
}

// Queues input; successive mouse moves for one window collapse into the last, as a slow
// consumer only ever wants the newest position.
void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& q = S().queue;
    // Only the last entry may be replaced, so a move never passes a click: move, press, move stays
    // three messages.
    if (message == WM_MOUSEMOVE && !q.empty() && q.back().message == WM_MOUSEMOVE && q.back().hwnd == hwnd) {
        q.back() = MakeMsg(hwnd, message, wParam, lParam);
        return;
    }
    q.push_back(MakeMsg(hwnd, message, wParam, lParam));
}

}  // namespace detail

using namespace detail;

std::uint64_t GetMessageClockMs() { return B().NowMs(); }

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !Rec(hwnd)) return false;
    B();
    S().queue.push_back(MakeMsg(hwnd, msg, wParam, lParam));
    return true;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return 0;
    // Holding the procedure keeps it alive while it runs, even if it replaces itself or
    // destroys its window.
    const std::shared_ptr<const WNDPROC> proc = rec->proc;
    // A window without a procedure gets the default handling.
    if (!proc || !*proc) return DefWindowProc(hwnd, msg, wParam, lParam);
    return (*proc)(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    B();
    S().quitPosted = true;
    S().quitCode = exitCode;
}

int QuitCode() { return S().quitCode; }

bool PeekMessage(MSG* msg, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags) {
    PumpSystem();
    State& s = S();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!ForWindow(it->hwnd, hwnd) || !InRange(it->message, minMsg, maxMsg)) continue;
        if (msg) *msg = *it;
        if (remove) {
            // The key state advances as the message leaves the queue, so its handler sees the keys
            // as they were at that point even when newer input is waiting. Merely peeking must not
            // change it.
            ApplyInputToKeyState(it->message, it->wParam);
            s.queue.erase(it);
        }
        return true;
    }
    // The window and range filters are ignored here, so a loop that waits for a few messages only
    // still learns of the quit.
    if (s.quitPosted) {
        if (msg) *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0);
        if (remove) s.quitPosted = false;
        return true;
    }
    if (InRange(WM_PAINT, minMsg, maxMsg)) {
        if (HWND target = FindPaint(hwnd)) {
            // The update region is left alone, so the same window is answered again until
            // something empties that region.
            if (msg) *msg = MakeMsg(target, WM_PAINT, 0, 0);
            return true;
        }
    }
    if (InRange(WM_TIMER, minMsg, maxMsg)) {
        const std::uint64_t now = B().NowMs();
        if (Timer* t = FindDueTimer(hwnd, now)) {
            if (msg) *msg = MakeMsg(t->hwnd, WM_TIMER, t->id, 0);
            // Counted from now, not from the old due time, so missed ticks are skipped. An
            // interval of 50 due at 100 but taken at 230 comes next at 280.
            if (remove) t->dueMs = now + t->intervalMs;
            return true;
        }
    }
    // Reached only when no message matched, so the results of several paints are presented
    // together.
    PresentDirtySurfaces();
    return false;
}

bool WaitMessage(int timeoutMs) {
    PumpSystem();
    if (HasMessage(nullptr, 0, 0)) return true;
    // What has been painted must be presented before the thread blocks, or it would stay unseen
    // for the whole wait.
    PresentDirtySurfaces();
    const std::uint64_t now = B().NowMs();
    std::uint64_t limit = timeoutMs < 0 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(timeoutMs);
    bool anyTimer = false;
    const std::uint64_t due = NextDueTimerMs(&anyTimer);
    // Sleeps no longer than to the next timer: due at 500 with the clock at 460 gives 40, and an
    // overdue one gives 0, which skips the wait.
    if (anyTimer) limit = std::min(limit, due > now ? due - now : 0);
    // Wakes at least every 100 ms while a foreign window exists, so that PumpSystem can go on
    // checking whether it is alive. An unlimited wait can therefore end without a message.
    if (HasForeignWindows()) limit = std::min<std::uint64_t>(limit, 100);
    // A limit too large for an int, such as the one for no timeout, becomes -1.
    const int wait = limit > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(limit);
    if (wait != 0) B().WaitEvents(wait);
    PumpSystem();
    return HasMessage(nullptr, 0, 0);
}

int GetMessage(MSG* msg, HWND hwnd, UINT minMsg, UINT maxMsg) {
    for (;;) {
        if (PeekMessage(msg, hwnd, minMsg, maxMsg, PM_REMOVE)) return msg && msg->message == WM_QUIT ? 0 : 1;
        // A wait that ends empty is no reason to stop. Only a backend that cannot block, with no
        // live timer to move on to, leaves nothing to wait for.
        if (!WaitMessage(-1) && !B().CanBlock()) {
            bool anyTimer = false;
            NextDueTimerMs(&anyTimer);
            if (!anyTimer) return -1;
        }
    }
}

bool TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
    const int vk = static_cast<int>(msg->wParam);
    char32_t ch = 0;
    switch (vk) {
        case VK_BACK: ch = 8; break;
        case VK_TAB: ch = 9; break;
        case VK_RETURN: ch = 13; break;
        case VK_ESCAPE: ch = 27; break;
        default:
            if (vk >= 'A' && vk <= 'Z' && (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000)) {
                // Ctrl+A gives 1, Ctrl+C 3 and Ctrl+Z 26. GetKeyState fits here because it answers
                // as of the key message just removed.
                ch = static_cast<char32_t>(vk - 'A' + 1);
            }
            break;
    }
    if (!ch) return false;
    // Right behind its key press, as the original's translation puts it.
    const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    S().queue.push_front(MakeMsg(msg->hwnd, charMsg, ch, msg->lParam));
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool PumpMessage() {
    MSG msg;
    if (GetMessage(&msg, nullptr, 0, 0) <= 0) return false;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    return true;
}

bool RunModalLoop(const std::function<bool()>& done) {
    for (;;) {
        MSG msg;
        // `done` is asked before each retrieval, so once the loop is finished it takes no further
        // message and the rest stay for the outer loop.
        while (!done() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (done()) return true;
        if (!WaitMessage(-1) && !B().CanBlock()) {
            bool anyTimer = false;
            NextDueTimerMs(&anyTimer);
            if (!anyTimer) return false;
        }
    }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT intervalMs) {
    if (hwnd && !Rec(hwnd)) return 0;
    State& s = S();
    const UINT interval = std::clamp<UINT>(intervalMs, USER_TIMER_MINIMUM, 0x7FFFFFFF);
    const std::uint64_t due = B().NowMs() + interval;
    // The caller's id is ignored for a null window; KillTimer needs the id answered here.
    if (!hwnd) id = s.nextThreadTimerId++;
    for (Timer& t : s.timers) {
        // Setting an existing timer again changes its interval and starts the countdown afresh.
        if (t.hwnd == hwnd && t.id == id) {
            t.intervalMs = interval;
            t.dueMs = due;
            return id;
        }
    }
    s.timers.push_back({hwnd, id, interval, due});
    return id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return false;
    // Silences a timer that is already due as well, since its WM_TIMER is made only on retrieval.
    timers.erase(it);
    return true;
}

}  // namespace wnd
