// Focus, capture, activation, key and mouse state, and the routing of the input a backend
// reports.

#include <algorithm>

#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace detail {

namespace {

// Turns the input and window notices a backend reports into messages, with one shared State for
// focus, capture, active window, top-level order and two sets of key states. The functions in
// events update the immediate state (keyDown, cursorPos), choose a target and queue a message.
// ApplyInputToKeyState brings the synchronous state (syncDown, syncToggled) up later, when that
// message leaves the queue. Focus, activation and capture changes send their messages at once, so
// window procedures run in the middle of them and may change the same state or destroy windows.
bool Activatable(const WindowRec& r) {
    return !r.IsChild() && !r.foreign && !r.destroying && (r.style & WS_VISIBLE) && !(r.style & WS_MINIMIZE) &&
           !(r.style & WS_DISABLED) && !(r.exStyle & WS_EX_NOACTIVATE);
}

void SendActivateApp(bool active) {
    // Walks a copy, because a procedure may create, destroy or reorder top-level windows while it
    // handles the message. Rec then skips those that have died meanwhile.
    const std::vector<HWND> tops = S().topLevels;
    for (HWND t : tops) {
        WindowRec* rec = Rec(t);
        if (rec && !rec->foreign) SendMessage(t, WM_ACTIVATEAPP, active ? 1 : 0, 0);
    }
}

bool InSubtree(HWND root, HWND hwnd) { return hwnd && (hwnd == root || IsChild(root, hwnd)); }

// State holds bare handles that can outlive their windows. Reading them through here gives null
// for one without a record.
HWND Valid(HWND hwnd) { return Rec(hwnd) ? hwnd : nullptr; }

// Each state field is cleared before the message that reports its loss, so a handler that asks for
// the active or focus window already sees the new state.
void DeactivateApplication() {
    State& s = S();
    const HWND old = Valid(s.active);
    if (!s.appActive && !old) return;
    s.active = nullptr;
    if (old) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), 0);
    }
    s.appActive = false;
    SendActivateApp(false);
    if (HWND focus = Valid(s.focus)) {
        s.focus = nullptr;
        SendMessage(focus, WM_KILLFOCUS, 0, 0);
    }
    ReleaseCapture();
    // Key releases now go to another program; forget what was held.
    for (int vk = 0; vk < 256; ++vk) s.keyDown[vk] = s.syncDown[vk] = 0;
}

// Makes the top-level window of `hwnd` active and answers the one active before. A root that is
// foreign, being destroyed or without a record changes nothing. `raise` also asks the backend to
// lift the native window; events::Activate and a mouse press pass false.
HWND ActivateTopLevel(HWND hwnd, bool raise) {
    State& s = S();
    const HWND root = RootOf(hwnd);
    WindowRec* rec = Rec(root);
    const HWND old = Valid(s.active);
    if (!rec || rec->IsChild() || rec->foreign || rec->destroying) return old;
    if (old == root && s.appActive) return old;
    if (!s.appActive) {
        s.appActive = true;
        SendActivateApp(true);
        // The broadcast ran window procedures, and one of them may have destroyed the window being
        // activated.
        if (!Rec(root)) return old;
    }
    s.active = root;
    // The list runs from topmost to bottom, so the active window moves to the front.
    // ActivateNextAfter and the search for windows to paint follow this order.
    auto& tops = s.topLevels;
    tops.erase(std::remove(tops.begin(), tops.end(), root), tops.end());
    tops.insert(tops.begin(), root);
    if (raise) B().RaiseNative(*Rec(root));
    if (old && old != root) {
        SendMessage(old, WM_NCACTIVATE, 0, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0), HandleToParam(root));
        // Focus inside the old window is lost with its activation. SetFocus reads s.focus again
        // after activating, so this window gets no second WM_KILLFOCUS from there.
        if (HWND focus = Valid(s.focus); focus && InSubtree(old, focus)) {
            s.focus = nullptr;
            SendMessage(focus, WM_KILLFOCUS, 0, 0);
        }
    }
    // A handler of the messages above may have activated another window or destroyed this one.
    // Telling it that it is active would then be untrue.
    if (s.active != root || !Rec(root)) return old;
    SendMessage(root, WM_NCACTIVATE, 1, 0);
    SendMessage(root, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(root) ? 1 : 0), HandleToParam(old));
    return old;
}

UINT MouseKeyFlags() {
    const State& s = S();
    UINT flags = 0;
    if (s.keyDown[VK_LBUTTON]) flags |= MK_LBUTTON;
    if (s.keyDown[VK_RBUTTON]) flags |= MK_RBUTTON;
    if (s.keyDown[VK_MBUTTON]) flags |= MK_MBUTTON;
    if (s.keyDown[VK_XBUTTON1]) flags |= MK_XBUTTON1;
    if (s.keyDown[VK_XBUTTON2]) flags |= MK_XBUTTON2;
    if (s.keyDown[VK_SHIFT]) flags |= MK_SHIFT;
    if (s.keyDown[VK_CONTROL]) flags |= MK_CONTROL;
    return flags;
}

WindowRec* TopLevelRec(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec && !rec->IsChild() ? rec : nullptr;
}

// The backend reports client points, while `rect` is the outer rectangle on the screen, so the
// insets are added. With rect.left 100, a left inset of 4 and x 10, the cursor is at 114.
void TrackCursor(WindowRec& top, int x, int y) {
    const RECT in = ClientInsets(top);
    S().cursorPos = {top.rect.left + in.left + x, top.rect.top + in.top + y};
}

// Whether a client point of a top-level window lies on its top bar (above the client area).
bool OnTopBar(const WindowRec& top, int y) {
    // A bar of height 30 takes y from -30 to -1; y 0 is already client area. Callers add the
    // height to get the bar's own coordinate, so -30 becomes 0.
    return top.topBar && !(top.style & WS_DISABLED) && y < 0 && y >= -top.topBar->height;
}

// The window a mouse message at a client point of `top` goes to; asks it for its cursor.
HWND MouseTarget(HWND top, POINT client, UINT message) {
    // A capturing window gets the message wherever the pointer is, and no window is asked for a
    // cursor meanwhile.
    if (HWND capture = Valid(S().capture)) return capture;
    const HWND target = HitTest(top, client);
    if (!target) return nullptr;
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, static_cast<int>(message)));
    // The WM_SETCURSOR handler may have destroyed the target.
    return Valid(target);
}

bool IsSidedKey(int vk) { return vk >= VK_LSHIFT && vk <= VK_RMENU; }

// Starts from the screen position, because the target may be a child or a capturing window whose
// client origin differs from that of the reporting window. TrackCursor must have run for this
// event first.
void QueueMouse(HWND target, UINT message, WPARAM wParam) {
    POINT p = S().cursorPos;
    ScreenToClient(target, &p);
    QueueInput(target, message, wParam, MAKELPARAM(p.x, p.y));
}

// Without a focus window, keys go to the active window; with neither, the answer is null and
// callers queue nothing.
HWND KeyTarget() {
    if (HWND focus = Valid(S().focus)) return focus;
    return Valid(S().active);
}

// Sided modifier keys keep their own state; the generic code is down while either side is.
int GenericKey(int vk) {
    switch (vk) {
        case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU: case VK_RMENU: return VK_MENU;
        default: return vk;
    }
}

}  // namespace

// Replays one input message into the synchronous key state. It runs when a message is removed from
// the queue or dropped with its window, and directly from the event functions when they queue no
// message. Messages that are not key or button input change nothing.
void ApplyInputToKeyState(UINT message, WPARAM wParam) {
    State& s = S();
    int vk = 0;
    bool down = false;
    switch (message) {
        case WM_KEYDOWN: case WM_SYSKEYDOWN: vk = static_cast<int>(wParam & 0xFF); down = true; break;
        case WM_KEYUP: case WM_SYSKEYUP: vk = static_cast<int>(wParam & 0xFF); break;
        case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: vk = VK_LBUTTON; down = true; break;
        case WM_LBUTTONUP: vk = VK_LBUTTON; break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: vk = VK_RBUTTON; down = true; break;
        case WM_RBUTTONUP: vk = VK_RBUTTON; break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: vk = VK_MBUTTON; down = true; break;
        case WM_MBUTTONUP: vk = VK_MBUTTON; break;
        case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK: case WM_XBUTTONUP:
            // Both X buttons share their messages; the high word of wParam tells them apart.
            vk = HIWORD(wParam) == 2 ? VK_XBUTTON2 : VK_XBUTTON1;
            down = message != WM_XBUTTONUP;
            break;
        default: return;
    }
    // The toggle flips only on the change from up to down, so the repeats of a held key leave it
    // alone. Press, repeat and release of Caps Lock take it from 0 to 1 once; the next press takes
    // it back to 0.
    if (down && !s.syncDown[vk]) s.syncToggled[vk] ^= 1;
    s.syncDown[vk] = down ? 1 : 0;
}

void ForgetWindowInput(HWND hwnd) {
    State& s = S();
    // Capture and focus may sit on a descendant, so the whole subtree is tested. The active window
    // is a top-level one and is compared directly.
    if (InSubtree(hwnd, Valid(s.capture))) ReleaseCapture();
    if (InSubtree(hwnd, Valid(s.focus))) SetFocus(nullptr);
    if (s.active == hwnd) ActivateNextAfter(hwnd);
}

void ActivateNextAfter(HWND leaving) {
    State& s = S();
    HWND next = nullptr;
    WindowRec* rec = Rec(leaving);
    // An owner that can be activated comes first, so leaving an owned window returns to its owner.
    // Otherwise the topmost activatable window is taken, and when there is none the whole
    // application is deactivated.
    if (rec && Rec(rec->owner) && Activatable(*Rec(rec->owner))) next = rec->owner;
    for (size_t i = 0; !next && i < s.topLevels.size(); ++i) {
        WindowRec* t = Rec(s.topLevels[i]);
        if (t && t->self != leaving && Activatable(*t)) next = t->self;
    }
    if (next) {
        ActivateTopLevel(next, true);
    } else {
        DeactivateApplication();
    }
}

}  // namespace detail

using namespace detail;

HWND SetFocus(HWND hwnd) {
    State& s = S();
    // A dead handle is refused, while null is a valid request that removes the focus.
    if (hwnd && !Rec(hwnd)) return nullptr;
    const HWND old = Valid(s.focus);
    if (hwnd == old) return old;
    if (hwnd) {
        const HWND root = RootOf(hwnd);
        if (root != s.active || !s.appActive) ActivateTopLevel(root, true);
        // Activation runs window procedures, which may already have given `hwnd` the focus or
        // destroyed it. Either way nothing is left to do.
        if (s.focus == hwnd || !Rec(hwnd)) return old;
    }
    // Read again, because activation may have moved the focus since `old` was taken. `previous` is
    // the window to notify; `old` remains the answer to the caller.
    const HWND previous = Valid(s.focus);
    s.focus = hwnd;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on, and then this window must not be told
    // that it has it.
    if (hwnd && s.focus == hwnd && Rec(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return old;
}

HWND GetFocus() { return Running() ? Valid(S().focus) : nullptr; }

HWND SetActiveWindow(HWND hwnd) { return ActivateTopLevel(hwnd, true); }

HWND GetActiveWindow() { return Running() && S().appActive ? Valid(S().active) : nullptr; }

bool IsApplicationActive() { return Running() && S().appActive; }

HWND SetCapture(HWND hwnd) {
    if (!Rec(hwnd)) return nullptr;
    State& s = S();
    const HWND old = Valid(s.capture);
    // Set before WM_CAPTURECHANGED goes out, so a handler that calls GetCapture sees the new
    // window. Capturing the same window again sends no message.
    s.capture = hwnd;
    B().SetMouseCapture(true);
    if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, HandleToParam(hwnd));
    return old;
}

bool ReleaseCapture() {
    if (!Running()) return true;
    State& s = S();
    const HWND old = Valid(s.capture);
    // Cleared before the message is sent, so a handler that releases again finds no capture and
    // returns at once.
    s.capture = nullptr;
    if (!old) return true;
    B().SetMouseCapture(false);
    SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return Running() ? Valid(S().capture) : nullptr; }

namespace {

// Bit 15 is the sign of a short, which makes a held key negative: down and toggled give 0x8001,
// which is -32767.
short KeyStateValue(bool down, bool toggled) {
    return static_cast<short>(static_cast<std::uint16_t>((down ? 0x8000 : 0) | (toggled ? 1 : 0)));
}

}  // namespace

short GetKeyState(int virtualKey) {
    if (!Running() || virtualKey < 0 || virtualKey > 255) return 0;
    const State& s = S();
    // Messages carry the generic keys only; the sides are answered as they are now.
    if (IsSidedKey(virtualKey)) return KeyStateValue(s.keyDown[virtualKey], false);
    return KeyStateValue(s.syncDown[virtualKey], s.syncToggled[virtualKey]);
}

// Answers the state the backend last reported, ahead of messages still in the queue. GetKeyState
// answers as of the last input message taken out. The toggle bit is not given here.
short GetAsyncKeyState(int virtualKey) {
    if (!Running() || virtualKey < 0 || virtualKey > 255) return 0;
    return KeyStateValue(S().keyDown[virtualKey], false);
}

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    *point = S().cursorPos;
    return true;
}

UINT GetWheelScrollLines() { return 3; }

bool SetCursorPos(int x, int y) {
    // Stored at once, so GetCursorPos agrees without waiting for the backend to report the motion.
    S().cursorPos = {x, y};
    B().WarpCursor({x, y});
    return true;
}

namespace events {

void MouseMove(HWND topLevel, int x, int y) {
    WindowRec* top = TopLevelRec(topLevel);
    if (!top) return;
    TrackCursor(*top, x, y);
    if (!Valid(S().capture) && OnTopBar(*top, y)) {
        if (top->topBar->mouse) {
            // The copy keeps the bar alive while its callback runs, even if the callback takes it
            // off the window.
            const std::shared_ptr<TopBar> bar = top->topBar;
            bar->mouse(topLevel, WM_MOUSEMOVE, {x, y + bar->height});
        }
        return;
    }
    if (HWND target = MouseTarget(topLevel, {x, y}, WM_MOUSEMOVE)) QueueMouse(target, WM_MOUSEMOVE, MouseKeyFlags());
}

void MouseButtonEvent(HWND topLevel, int x, int y, MouseButton button, bool down, int clicks) {
    WindowRec* top = TopLevelRec(topLevel);
    if (!top) return;
    TrackCursor(*top, x, y);
    struct Kind { int vk; UINT down, up, dbl; WPARAM extra; };
    // Indexed by the value of MouseButton, so the rows must keep the order of that enum. The last
    // column goes into the high word of wParam, where it tells the two X buttons apart.
    static const Kind kKinds[] = {
        {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0},
        {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0},
        {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0},
        {VK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, 1},
        {VK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, 2},
    };
    const Kind& kind = kKinds[static_cast<int>(button)];
    // Set before the flags are gathered, so a left press carries MK_LBUTTON and its release does
    // not.
    S().keyDown[kind.vk] = down ? 1 : 0;
    // A press on an inactive window of ours brings it forward, as a click does on the desktop.
    if (down && !Valid(S().capture) && Activatable(*top) && (S().active != topLevel || !S().appActive)) {
        ActivateTopLevel(topLevel, false);
        // Activation ran window procedures, so the old record pointer may be dead.
        top = TopLevelRec(topLevel);
        if (!top) return;
    }
    if (!Valid(S().capture) && OnTopBar(*top, y)) {
        // The bar gets a callback and no queued message, so the synchronous key state has to be
        // updated here.
        ApplyInputToKeyState(down ? kind.down : kind.up, kind.extra << 16);
        if (top->topBar->mouse) {
            const std::shared_ptr<TopBar> bar = top->topBar;
            bar->mouse(topLevel, down ? kind.down : kind.up, {x, y + bar->height});
        }
        return;
    }
    const HWND target = MouseTarget(topLevel, {x, y}, down ? kind.down : kind.up);
    if (!target) {
        ApplyInputToKeyState(down ? kind.down : kind.up, kind.extra << 16);
        return;
    }
    UINT message = down ? kind.down : kind.up;
    // Even click counts become double clicks: four fast clicks give press, double click, press,
    // double click. A class without CS_DBLCLKS gets four plain presses.
    if (down && clicks >= 2 && clicks % 2 == 0 && (Rec(target)->classStyle & CS_DBLCLKS)) message = kind.dbl;
    QueueMouse(target, message, MouseKeyFlags() | (kind.extra << 16));
}

void MouseWheel(HWND topLevel, int delta) {
    WindowRec* top = TopLevelRec(topLevel);
    if (!top || delta == 0) return;
    HWND target = Valid(S().focus);
    if (!target) target = Valid(S().capture);
    if (!target) {
        POINT p = S().cursorPos;
        const RECT in = ClientInsets(*top);
        // Undoes the sum in TrackCursor, because HitTest takes a client point of the top-level
        // window.
        target = HitTest(topLevel, {p.x - top->rect.left - in.left, p.y - top->rect.top - in.top});
    }
    if (!target) return;
    const POINT screen = S().cursorPos;
    // Unlike the other mouse messages, this one carries the screen position. The signed delta goes
    // into the high word of wParam.
    QueueInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), delta), MAKELPARAM(screen.x, screen.y));
}

void Key(int virtualKey, bool down, bool repeat, int scancode) {
    if (!Running() || virtualKey <= 0 || virtualKey > 255) return;
    State& s = S();
    const int generic = GenericKey(virtualKey);
    // Taken before the update, since it becomes bit 30 below. It follows the generic key, so
    // pressing the right Shift while the left one is held counts as already down.
    const bool wasDown = s.keyDown[generic] != 0;
    s.keyDown[virtualKey] = down ? 1 : 0;
    if (generic != virtualKey) {
        const int left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        // Relies on each right-hand code following its left-hand one. Releasing the left Shift
        // while the right is held keeps VK_SHIFT down.
        s.keyDown[generic] = (s.keyDown[left] || s.keyDown[left + 1]) ? 1 : 0;
    }
    // The release of Alt has already cleared its key state here, yet must still count as a system
    // key; the second term sees to that.
    const bool alt = s.keyDown[VK_MENU] || (generic == VK_MENU && !down);
    const bool ctrl = s.keyDown[VK_CONTROL] != 0;
    // Alt together with Ctrl makes an ordinary key message, while F10 is a system key by itself.
    const bool sys = (alt && !ctrl) || generic == VK_F10;
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Low word: repeat count 1; bits 16 to 23: scan code; then 29 for Alt, 30 for already down, 31
    // for release. With scan code 0x1E a first press gives 0x001E0001 and its release 0xC01E0001.
    std::uint32_t bits = 1u | (static_cast<std::uint32_t>(scancode & 0xFF) << 16);
    if (alt) bits |= 1u << 29;
    if (!down || wasDown || repeat) bits |= 1u << 30;
    if (!down) bits |= 1u << 31;
    if (HWND target = KeyTarget()) {
        QueueInput(target, message, static_cast<WPARAM>(generic), static_cast<LPARAM>(bits));
    } else {
        // No message will carry this change to the synchronous state, so it is applied directly.
        ApplyInputToKeyState(message, static_cast<WPARAM>(generic));
    }
}

void Char(char32_t codePoint) {
    if (!Running() || codePoint == 0) return;
    const State& s = S();
    // The same Alt without Ctrl rule as in Key. wParam holds the whole code point, not UTF-16
    // units.
    const UINT message = (s.keyDown[VK_MENU] && !s.keyDown[VK_CONTROL]) ? WM_SYSCHAR : WM_CHAR;
    if (HWND target = KeyTarget()) QueueInput(target, message, static_cast<WPARAM>(codePoint), 1);
}

void Activate(HWND topLevel) {
    WindowRec* top = TopLevelRec(topLevel);
    if (top && !top->foreign) detail::ActivateTopLevel(topLevel, false);
}

void DeactivateApp() {
    if (Running()) DeactivateApplication();
}

void Moved(HWND topLevel, int x, int y) {
    WindowRec* top = TopLevelRec(topLevel);
    if (!top) return;
    // Shifts the rectangle by the difference between the reported and the known corner, so its
    // size stays.
    ApplyRect(topLevel, OffsetRect(top->rect, x - top->rect.left, y - top->rect.top), false, true);
}

void Resized(HWND topLevel, int width, int height) {
    WindowRec* top = TopLevelRec(topLevel);
    if (!top) return;
    const RECT r{top->rect.left, top->rect.top, top->rect.left + width, top->rect.top + height};
    ApplyRect(topLevel, r, true, true);
}

void Minimized(HWND topLevel) {
    if (TopLevelRec(topLevel)) SetShowState(topLevel, SW_MINIMIZE, true);
}

void Maximized(HWND topLevel) {
    if (TopLevelRec(topLevel)) SetShowState(topLevel, SW_SHOWMAXIMIZED, true);
}

void Restored(HWND topLevel) {
    if (TopLevelRec(topLevel)) SetShowState(topLevel, SW_RESTORE, true);
}

void Exposed(HWND topLevel) {
    // Marks the surface for presenting only. No update region is touched, so no window is asked to
    // paint again.
    if (WindowRec* top = TopLevelRec(topLevel)) top->dirty = {0, 0, top->surfaceWidth, top->surfaceHeight};
}

void CloseRequested(HWND topLevel) {
    // Posted, so the request waits its turn behind queued messages and the window's procedure
    // decides about it.
    if (TopLevelRec(topLevel)) PostMessage(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ForeignGone(HWND wrapper) {
    WindowRec* top = TopLevelRec(wrapper);
    if (!top || !top->foreign) return;
    // Set before DestroyWindow, so the flag is already in place during the teardown.
    top->foreignGone = true;
    DestroyWindow(wrapper);
}

}  // namespace events
}  // namespace wnd
