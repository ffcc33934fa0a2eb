// Input routing, focus, capture, activation and key state.

#include "platform/window/Cursor.h"
#include "platform/window/VirtualKeys.h"
#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

using InputTest = WindowTest;

// Where the last mouse message of a kind went, and its client point.
struct Hit {
    // Name the window was created under through Top or Child, or "none" when no such message was
    // recorded.
    std::string window;
    // Relative to the client area of the window above, so the same screen point gives different
    // numbers for a parent and its child. Can be negative while the mouse is captured.
    int x;
    int y;
    friend bool operator==(const Hit&, const Hit&) = default;
};

// Without a recorded message this answers {"none", 0, 0}, so a failed expectation prints a
// readable value instead of dereferencing null.
Hit LastHit(const Recorder& rec, UINT msg) {
    const Received* r = rec.Last(msg);
    if (!r) return {"none", 0, 0};
    // These macros sign-extend the 16-bit halves. The capture test relies on that: x = -30 would
    // read as 65506 through LOWORD.
    return {r->window, GET_X_LPARAM(r->lParam), GET_Y_LPARAM(r->lParam)};
}

TEST_F(InputTest, MouseGoesToTheDeepestVisibleEnabledWindow) {
    HWND top = Top("T", {100, 100, 400, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Child rectangles are left, top, right, bottom in the parent's client area. P starts at
    // (10,10) and P1 at (20,20) inside it, which is (30,30) in T, so a click at (35,35) in T
    // reaches P1 at (5,5).
    HWND panel = Child("P", top, {10, 10, 210, 110});
    Child("P1", panel, {20, 20, 60, 60});
    HWND hidden = Child("H", panel, {100, 20, 140, 60});
    HWND disabled = Child("D", panel, {150, 20, 190, 60});
    ShowWindow(hidden, SW_HIDE);
    EnableWindow(disabled, false);
    // Siblings overlap: the one created first is on top.
    Child("Over", top, {250, 10, 290, 50});
    // The rectangle is identical to that of "Over", so only the stacking order can decide who gets
    // the click.
    Child("Under", top, {250, 10, 290, 50});
    Drain();

    struct Case { POINT at; Hit expected; };
    const Case cases[] = {
        {{35, 35}, {"P1", 5, 5}},       // inside the grandchild
        {{15, 15}, {"P", 5, 5}},        // panel, outside its children
        {{115, 35}, {"P", 105, 25}},    // over a hidden child
        {{165, 35}, {"P", 155, 25}},    // over a disabled child: its parent takes it
        {{260, 20}, {"Over", 10, 10}},  // topmost sibling
        {{5, 150}, {"T", 5, 150}},      // the top-level itself
    };
    for (const Case& c : cases) {
        // Each case needs an empty log: LastHit takes the newest entry and front() the oldest, and
        // both must belong to this click.
        rec.Clear();
        events::MouseButtonEvent(top, c.at.x, c.at.y, events::MouseButton::Left, true);
        events::MouseButtonEvent(top, c.at.x, c.at.y, events::MouseButton::Left, false);
        Drain();
        EXPECT_EQ(LastHit(rec, WM_LBUTTONDOWN), c.expected) << c.at.x << "," << c.at.y;
        EXPECT_EQ(LastHit(rec, WM_LBUTTONUP), c.expected);
        // The target is asked for its cursor before the button message.
        EXPECT_EQ(rec.Who(WM_SETCURSOR).front(), c.expected.window);
    }
}

TEST_F(InputTest, MouseMovesCollapseAndCarryButtonState) {
    HWND top = Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Drain();
    rec.Clear();
    // A waiting move is replaced by the next one, but not across a button event. (1,1) gives way
    // to (2,2) and (4,4) to (5,6), while the press at (3,3) keeps the two pairs apart, which
    // leaves two moves.
    events::MouseMove(top, 1, 1);
    events::MouseMove(top, 2, 2);
    events::MouseButtonEvent(top, 3, 3, events::MouseButton::Right, true);
    events::MouseMove(top, 4, 4);
    events::MouseMove(top, 5, 6);
    Drain();
    std::vector<LPARAM> moves;
    for (const Received& r : rec.log) {
        if (r.msg == WM_MOUSEMOVE) moves.push_back(r.lParam);
    }
    EXPECT_EQ(moves, (std::vector<LPARAM>{MAKELPARAM(2, 2), MAKELPARAM(5, 6)}));
    EXPECT_EQ(rec.Last(WM_MOUSEMOVE)->wParam & MK_RBUTTON, MK_RBUTTON);
    // A negative result means the high bit is set, that is, the button is down. It is never
    // released here, so it still reads as down after the queue is empty.
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
}

TEST_F(InputTest, CaptureTakesAllMouseInputAndLossIsAnnounced) {
    HWND top = Top("T", {100, 100, 400, 300}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = Child("A", top, {10, 10, 50, 50});
    HWND b = Child("B", top, {60, 10, 100, 50});
    Drain();
    rec.Clear();
    EXPECT_EQ(SetCapture(a), nullptr);
    // Event points are in T's client area and A starts at (10,10) there, so (80,30) reaches A as
    // (70,20) and (-20,500) as (-30,490).
    events::MouseMove(top, 80, 30);  // over B, and then outside the window altogether
    events::MouseButtonEvent(top, -20, 500, events::MouseButton::Left, false);
    Drain();
    EXPECT_EQ(LastHit(rec, WM_MOUSEMOVE), (Hit{"A", 70, 20}));
    EXPECT_EQ(LastHit(rec, WM_LBUTTONUP), (Hit{"A", -30, 490}));
    EXPECT_TRUE(rec.Who(WM_SETCURSOR).empty());  // the captured window keeps its cursor

    // One way to lose the capture: the window that must be told, and the one that holds the
    // capture afterwards, null for nobody.
    struct Step {
        std::function<void()> act;
        std::string loser;
        HWND taker;
    };
    // The order matters, since the first step takes the capture A still holds from above and the
    // second releases the one B got in the first. The last two start with no holder and set their
    // own; taking a free capture announces nothing, so each step yields exactly one message.
    const Step steps[] = {
        {[&] { SetCapture(b); }, "A", b},
        {[&] { ReleaseCapture(); }, "B", nullptr},
        {[&] { SetCapture(a); DestroyWindow(a); }, "A", nullptr},
        {[&] { SetCapture(b); events::DeactivateApp(); }, "B", nullptr},
    };
    for (const Step& step : steps) {
        rec.Clear();
        step.act();
        // Has to be an ASSERT, because the next line dereferences the recorded message.
        ASSERT_EQ(rec.Who(WM_CAPTURECHANGED), std::vector<std::string>{step.loser});
        EXPECT_EQ(ParamToHandle(rec.Last(WM_CAPTURECHANGED)->lParam), step.taker);
        EXPECT_EQ(GetCapture(), step.taker);
    }
}

TEST_F(InputTest, FocusMovesWithKillAndSetAndLeavesHiddenOrDisabledWindows) {
    HWND top = Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = Child("A", top, {0, 0, 10, 10});
    HWND b = Child("B", top, {20, 0, 30, 10});
    EXPECT_EQ(GetFocus(), top);  // activation gave the focus to the window itself
    rec.Clear();
    // SetFocus returns the previous holder: first the top-level window, then A.
    EXPECT_EQ(SetFocus(a), top);
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(rec.Sequence({WM_KILLFOCUS, WM_SETFOCUS}),
              (std::vector<std::string>{Msg("T", WM_KILLFOCUS), Msg("A", WM_SETFOCUS), Msg("A", WM_KILLFOCUS),
                                        Msg("B", WM_SETFOCUS)}));
    // The wParam of WM_SETFOCUS names the window that lost the focus. The last one went to B,
    // which took it from A.
    EXPECT_EQ(ParamToHandle(static_cast<LPARAM>(rec.Last(WM_SETFOCUS)->wParam)), a);

    events::Key('K', true);
    Drain();
    EXPECT_EQ(rec.Last(WM_KEYDOWN)->window, "B");

    ShowWindow(b, SW_HIDE);
    // The focus is dropped, not handed to the parent or a sibling.
    EXPECT_EQ(GetFocus(), nullptr);
    // Disabling A proves something only if A holds the focus first.
    SetFocus(a);
    EnableWindow(a, false);
    EXPECT_EQ(GetFocus(), nullptr);
    // Without a focus window keys go to the active window.
    rec.Clear();
    events::Key('K', false);
    Drain();
    EXPECT_EQ(rec.Last(WM_KEYUP)->window, "T");
}

TEST_F(InputTest, ActivationAnnouncesTheApplicationOnceAndSwitchesQuietly) {
    HWND first = Top("F");
    HWND second = Top("S");
    // Neither window has been shown yet, and creating them hidden activates nothing.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    rec.Clear();
    ShowWindow(first, SW_SHOW);
    // WM_ACTIVATEAPP reaches both top-level windows, the still hidden S included, before F itself
    // is activated and given the focus.
    EXPECT_EQ(rec.Sequence({WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}),
              (std::vector<std::string>{Msg("S", WM_ACTIVATEAPP), Msg("F", WM_ACTIVATEAPP), Msg("F", WM_ACTIVATE),
                                        Msg("F", WM_SETFOCUS)}));
    EXPECT_EQ(rec.Last(WM_ACTIVATEAPP)->wParam, 1u);
    EXPECT_EQ(GetActiveWindow(), first);

    rec.Clear();
    ShowWindow(second, SW_SHOW);
    // Switching between two windows of the same application sends only the WM_ACTIVATE pair, the
    // loser first.
    EXPECT_TRUE(rec.Who(WM_ACTIVATEAPP).empty());
    EXPECT_EQ(rec.Sequence({WM_ACTIVATE}), (std::vector<std::string>{Msg("F", WM_ACTIVATE), Msg("S", WM_ACTIVATE)}));
    EXPECT_EQ(LOWORD(rec.Last(WM_ACTIVATE, "F")->wParam), WA_INACTIVE);
    EXPECT_EQ(GetFocus(), second);

    rec.Clear();
    events::DeactivateApp();
    // Leaving runs in another order than arriving: the active window is told first, then the
    // application's windows, and the focus goes last.
    EXPECT_EQ(rec.Sequence({WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}),
              (std::vector<std::string>{Msg("S", WM_ACTIVATE), Msg("S", WM_ACTIVATEAPP), Msg("F", WM_ACTIVATEAPP),
                                        Msg("S", WM_KILLFOCUS)}));
    EXPECT_EQ(rec.Last(WM_ACTIVATEAPP)->wParam, 0u);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_FALSE(IsApplicationActive());

    // The system hands the focus back to one of our windows.
    rec.Clear();
    events::Activate(first);
    EXPECT_EQ(rec.Who(WM_ACTIVATEAPP).size(), 2u);
    EXPECT_EQ(GetActiveWindow(), first);
}

TEST_F(InputTest, MinimisingTheLastWindowDeactivatesAndRestoringReactivates) {
    HWND frame = Top("F", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Created without WS_VISIBLE, so it is no candidate for activation, yet it still hears
    // WM_ACTIVATEAPP below.
    HWND hiddenPopup = Top("R", {0, 0, 100, 100}, WS_POPUP, frame);
    rec.Clear();
    ShowWindow(frame, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(frame));
    EXPECT_EQ(rec.Last(WM_SIZE, "F")->wParam, SIZE_MINIMIZED);
    EXPECT_EQ(GetActiveWindow(), nullptr);  // the hidden popup cannot take over
    EXPECT_EQ(rec.Last(WM_ACTIVATEAPP, "R")->wParam, 0u);

    rec.Clear();
    ShowWindow(frame, SW_RESTORE);
    EXPECT_FALSE(IsIconic(frame));
    // Width is in the low word and height in the high word, so the restored window has its full
    // client size back.
    EXPECT_EQ(rec.Last(WM_SIZE, "F")->lParam, MAKELPARAM(300, 200));
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_EQ(rec.Last(WM_ACTIVATEAPP, "F")->wParam, 1u);

    // A second visible window takes over when the active one is minimised.
    ShowWindow(hiddenPopup, SW_SHOWNA);
    // The popup was shown without being activated, so the frame is still active here and
    // minimising it has to pass the activation on.
    ShowWindow(frame, SW_MINIMIZE);
    EXPECT_EQ(GetActiveWindow(), hiddenPopup);
    EXPECT_TRUE(IsApplicationActive());
}

TEST_F(InputTest, KeysBecomeSystemKeysWithAltAndKeepTheirState) {
    HWND top = Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Drain();
    rec.Clear();
    // The key fed in, followed by the message and wParam that must come out.
    struct Case { int vk; bool down; UINT msg; WPARAM wParam; };
    // Rows build on each other: F4 is a system key because the Alt row before it is still held,
    // whereas F10 is one even without Alt.
    const Case cases[] = {
        {'A', true, WM_KEYDOWN, 'A'},
        {'A', false, WM_KEYUP, 'A'},
        {VK_LMENU, true, WM_SYSKEYDOWN, VK_MENU},  // sided keys arrive as the generic key
        {VK_F4, true, WM_SYSKEYDOWN, VK_F4},
        {VK_F4, false, WM_SYSKEYUP, VK_F4},
        {VK_LMENU, false, WM_SYSKEYUP, VK_MENU},
        {VK_F10, true, WM_SYSKEYDOWN, VK_F10},
        {VK_F10, false, WM_SYSKEYUP, VK_F10},
        {VK_RSHIFT, true, WM_KEYDOWN, VK_SHIFT},
        {VK_RSHIFT, false, WM_KEYUP, VK_SHIFT},
    };
    // Nothing is drained inside the loop, so Alt's message is still waiting when its state is
    // checked.
    for (const Case& c : cases) {
        events::Key(c.vk, c.down);
        if (c.vk == VK_LMENU && c.down) {
            // Physically down at once; for GetKeyState only once its message is taken.
            EXPECT_LT(GetAsyncKeyState(VK_MENU), 0);
            EXPECT_EQ(GetKeyState(VK_MENU), 0);
            // The sided code already reads as down, unlike the generic one above.
            EXPECT_LT(GetKeyState(VK_LMENU), 0);
        }
    }
    // Alt+F4 posted a close request on the way; keep it out of the comparison.
    Drain();
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Received& r : rec.log) {
        // The numeric range from WM_KEYDOWN to WM_SYSKEYUP also spans WM_CHAR, which is text and
        // not a key transition.
        if (r.msg >= WM_KEYDOWN && r.msg <= WM_SYSKEYUP && r.msg != WM_CHAR) got.emplace_back(r.msg, r.wParam);
    }
    // Equal sizes keep cases[i] in bounds below.
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, cases[i].msg) << i;
        EXPECT_EQ(got[i].second, cases[i].wParam) << i;
    }
    EXPECT_FALSE(IsWindow(top));  // Alt+F4 closed it
    // The low bit flips on each press and the high bit is clear once the key is up, so one press
    // and release of right Shift gives 1.
    EXPECT_EQ(GetKeyState(VK_SHIFT), 1);  // up, toggled once
}

TEST_F(InputTest, KeyMessagesCarryRepeatAndTransitionBits) {
    Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Drain();
    rec.Clear();
    events::Key(VK_LEFT, true, false, 0x4B);
    events::Key(VK_LEFT, true, true, 0x4B);
    events::Key(VK_LEFT, false, false, 0x4B);
    Drain();
    std::vector<std::uint32_t> bits;
    for (const Received& r : rec.log) {
        // Keeps the low 32 bits, so the comparison does not depend on the width or sign of LPARAM.
        if (r.msg == WM_KEYDOWN || r.msg == WM_KEYUP) bits.push_back(static_cast<std::uint32_t>(r.lParam));
    }
    // The scan code sits in bits 16 to 23 and the count in the low word: 0x4B shifted by 16 plus 1
    // is 0x004B0001. A repeat adds bit 30 (key was down before), and a release adds bits 30 and
    // 31.
    EXPECT_EQ(bits, (std::vector<std::uint32_t>{0x004B0001u, 0x404B0001u, 0xC04B0001u}));
}

TEST_F(InputTest, WheelGoesToTheFocusAndClimbsToAParentThatWantsIt) {
    HWND top = Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Child("C", top, {0, 0, 100, 100});
    SetFocus(child);
    rec.Clear();
    events::MouseWheel(top, -WHEEL_DELTA);
    Drain();
    // The event names T, but the focused C gets the message first and T only afterwards.
    EXPECT_EQ(rec.Who(WM_MOUSEWHEEL), (std::vector<std::string>{"C", "T"}));
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(rec.Last(WM_MOUSEWHEEL)->wParam), -120);
}

TEST_F(InputTest, DoubleClicksNeedTheClassStyle) {
    HWND top = Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Child("Plain", top, {0, 0, 100, 100});
    Child("Dbl", top, {100, 0, 200, 100}, 0, WS_CHILD | WS_VISIBLE, 0, CS_DBLCLKS);
    Drain();
    rec.Clear();
    // x = 50 lands on Plain and x = 150 on Dbl, which starts at 100. Both get the same click
    // counts, 1 then 2, so only the class style can make the second press differ.
    for (int x : {50, 150}) {
        events::MouseButtonEvent(top, x, 50, events::MouseButton::Left, true, 1);
        events::MouseButtonEvent(top, x, 50, events::MouseButton::Left, false, 1);
        events::MouseButtonEvent(top, x, 50, events::MouseButton::Left, true, 2);
        events::MouseButtonEvent(top, x, 50, events::MouseButton::Left, false, 2);
    }
    Drain();
    EXPECT_EQ(rec.Sequence({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<std::string>{Msg("Plain", WM_LBUTTONDOWN), Msg("Plain", WM_LBUTTONDOWN),
                                        Msg("Dbl", WM_LBUTTONDOWN), Msg("Dbl", WM_LBUTTONDBLCLK)}));
}

TEST_F(InputTest, ClassCursorIsShownUnderTheMouseAndSetCursorNullHides) {
    std::uint32_t pixels[4 * 4] = {};
    // The hot spot (9,-1) lies outside the 4 x 4 image on both axes.
    HCURSOR custom = CreateCursorFromPixels(4, 4, pixels, 9, -1);
    int hx = 0, hy = 0;
    ASSERT_TRUE(GetCursorInfo(custom, nullptr, nullptr, &hx, &hy));
    EXPECT_EQ(hx, 3);  // clamped into the image
    EXPECT_EQ(hy, 0);

    WNDCLASS cls;
    cls.name = "test.cursored";
    cls.cursor = custom;
    ASSERT_TRUE(RegisterClass(cls));
    classes.push_back(cls.name);
    HWND top = Top("T", {0, 0, 300, 200}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    CreateWindowEx(0, cls.name, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 0);
    events::MouseMove(top, 10, 10);
    // No Drain comes before this: the child's class cursor is applied while the move is being fed
    // in.
    EXPECT_EQ(GetCursor(), custom);
    EXPECT_EQ(null::ShownCursor(), custom);

    HCURSOR arrow = LoadSystemCursor(IDC_ARROW);
    // Loading the same id twice gives the same handle, which lets the fallback below be compared
    // with arrow.
    EXPECT_EQ(arrow, LoadSystemCursor(IDC_ARROW));
    EXPECT_EQ(SetCursor(nullptr), custom);
    EXPECT_EQ(null::ShownCursor(), nullptr);
    // The custom cursor must be the current one again, or destroying it would not exercise the
    // fallback.
    SetCursor(custom);
    DestroyCursor(custom);  // the cursor on show falls back to the arrow
    EXPECT_EQ(GetCursor(), arrow);
    DestroyCursor(arrow);   // system cursors are shared and stay
    EXPECT_EQ(LoadSystemCursor(IDC_WAIT) == nullptr, false);
    // An unknown id gives null, not a substitute cursor.
    EXPECT_EQ(LoadSystemCursor(12345), nullptr);
}

}  // namespace
}  // namespace wndtest
