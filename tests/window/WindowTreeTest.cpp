// The window tree: creation, destruction order, stale handles, relations, geometry and
// window objects.

#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

using TreeTest = WindowTest;

// WM_DESTROY goes to a parent before its children, and WM_NCDESTROY to the children before their
// parent. For T holding A (with A1) and B, that is T, A, A1, B on the way down and A1, A, B, T on
// the way up.
TEST_F(TreeTest, DestroyGoesDownWithDestroyAndComesBackUpWithNcDestroy) {
    HWND top = Top("T");
    HWND a = Child("A", top, {0, 0, 50, 50});
    HWND a1 = Child("A1", a, {0, 0, 10, 10});
    HWND b = Child("B", top, {60, 0, 100, 50});
    // The fixture's window classes record from creation on, so the creation messages must go
    // before the order is compared.
    rec.Clear();

    ASSERT_TRUE(DestroyWindow(top));

    EXPECT_EQ(rec.Sequence({WM_DESTROY, WM_NCDESTROY}),
              (std::vector<std::string>{Msg("T", WM_DESTROY), Msg("A", WM_DESTROY), Msg("A1", WM_DESTROY),
                                        Msg("B", WM_DESTROY), Msg("A1", WM_NCDESTROY), Msg("A", WM_NCDESTROY),
                                        Msg("B", WM_NCDESTROY), Msg("T", WM_NCDESTROY)}));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
    // Destroying a handle that is already dead reports failure and does nothing else.
    EXPECT_FALSE(DestroyWindow(a));
}

// A handle must not come to life again when a later window is created, so the handle of the second
// window has to differ from the first even if storage is reused.
TEST_F(TreeTest, StaleHandlesStayDeadWhenTheirSlotIsReused) {
    HWND first = Top("first");
    ASSERT_TRUE(DestroyWindow(first));
    HWND second = Top("second");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    // Every query on the dead handle answers "nothing" instead of reaching the new window.
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(first, SW_SHOW));
    EXPECT_EQ(GetWindowText(first), "");
    // Values that were not handed out as handles must be rejected too: null, a tiny number, an
    // arbitrary one and one with all bits set.
    for (HWND junk : {HWND(nullptr), reinterpret_cast<HWND>(1), reinterpret_cast<HWND>(0x12345678),
                      reinterpret_cast<HWND>(~std::uintptr_t(0))}) {
        EXPECT_FALSE(IsWindow(junk));
    }
}

TEST_F(TreeTest, OwnedWindowsDieBeforeTheirOwnerAndMessagesForTheDeadAreDropped) {
    HWND owner = Top("owner");
    HWND popup = Top("popup", {0, 0, 100, 100}, WS_POPUP, owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    EXPECT_EQ(GetParent(popup), owner);
    // Two posted messages and a timer are left pending on purpose, so that the destruction below
    // has something to drop.
    PostMessage(popup, WM_USER + 1, 0, 0);
    PostMessage(owner, WM_USER + 2, 0, 0);
    SetTimer(popup, 7, 10);
    rec.Clear();

    DestroyWindow(owner);

    // The popup is owned, not a child, yet it goes first when its owner is destroyed.
    EXPECT_EQ(rec.Who(WM_NCDESTROY), (std::vector<std::string>{"popup", "owner"}));
    EXPECT_FALSE(IsWindow(popup));
    // Moves the test clock 100 ms on, well past the 10 ms timer, so a timer that outlived its
    // window would fire in the drain below.
    wnd::null::AdvanceTimeMs(100);
    // Removes the destruction messages, so that anything logged from here on was delivered to a
    // dead window.
    rec.Clear();
    Drain();
    EXPECT_TRUE(rec.log.empty());
}

TEST_F(TreeTest, WindowsDestroyedFromTheirOwnHandlersAreDestroyedOnce) {
    HWND top = Top("T");
    HWND child = Child("C", top, {0, 0, 10, 10});
    // The parent destroys its child while being destroyed, and the child destroys itself
    // again from its WM_DESTROY.
    SetWindowProc(top, [&, prev = rec.Proc("T")](HWND h, UINT m, WPARAM w, LPARAM l) {
        // The recorder runs first, so "T" is logged before the nested destruction logs "C".
        const LRESULT r = prev(h, m, w, l);
        if (m == WM_DESTROY) DestroyWindow(child);
        return r;
    });
    SetWindowProc(child, [&, prev = rec.Proc("C")](HWND h, UINT m, WPARAM w, LPARAM l) {
        // This call comes before the recorder logs the message. If the nested call sent WM_DESTROY
        // again, the handler would re-enter itself and "C" would appear more than once.
        if (m == WM_DESTROY) DestroyWindow(h);
        return prev(h, m, w, l);
    });
    rec.Clear();
    // WM_CLOSE's default destroys the window.
    SendMessage(top, WM_CLOSE, 0, 0);
    EXPECT_EQ(rec.Who(WM_DESTROY), (std::vector<std::string>{"T", "C"}));
    EXPECT_EQ(rec.Who(WM_NCDESTROY), (std::vector<std::string>{"C", "T"}));
    EXPECT_FALSE(IsWindow(top));
}

// A resizable window is kept at the minimum tracking size it answers, however it is sized:
// from its creation, by the program and by the system.
TEST_F(TreeTest, AResizableWindowKeepsItsMinimumTrackingSize) {
    WNDCLASS cls;
    cls.name = "test.minimum";
    cls.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_GETMINMAXINFO) {
            // For this message lParam carries a pointer to the structure the window fills in.
            reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {300, 250};
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(cls));
    // TearDown unregisters the names in this list. Classes registered without ClassFor have to be
    // added by hand, or they would stay registered for later tests.
    classes.push_back(cls.name);
    HWND sized = CreateWindowEx(0, cls.name, "sized", WS_OVERLAPPEDWINDOW, 10, 10, 200, 400, nullptr, 0);
    ASSERT_NE(sized, nullptr);
    RECT r{};
    GetWindowRect(sized, &r);
    // The requested width of 200 is raised to 300, while the height of 400 is above the minimum of
    // 250 and stays.
    EXPECT_EQ(RectWidth(r), 300);
    EXPECT_EQ(RectHeight(r), 400);
    MoveWindow(sized, 20, 30, 100, 100, true);
    GetWindowRect(sized, &r);
    // Both sizes are raised from 100, and the position is kept: 20 + 300 = 320 and 30 + 250 = 280.
    EXPECT_EQ(r, (RECT{20, 30, 320, 280}));
    // Stands for a size set by the system: 50 by 600 becomes 300 by 600.
    events::Resized(sized, 50, 600);
    GetClientRect(sized, &r);
    EXPECT_EQ(RectWidth(r), 300);
    EXPECT_EQ(RectHeight(r), 600);

    // A frame that cannot be sized by the user keeps whatever size it is given.
    HWND fixed = CreateWindowEx(0, cls.name, "fixed", WS_POPUP | WS_CAPTION, 10, 10, 100, 100, nullptr, 0);
    GetWindowRect(fixed, &r);
    EXPECT_EQ(RectWidth(r), 100);
}

// A successful creation sends its messages in a fixed order, with WM_SHOWWINDOW last because the
// style asks for a visible window. A refused one returns nullptr.
TEST_F(TreeTest, CreationSendsItsMessagesAndARefusalFailsIt) {
    rec.Clear();
    HWND top = Top("T", {10, 20, 110, 70}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(rec.Sequence({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
              (std::vector<std::string>{Msg("T", WM_NCCREATE), Msg("T", WM_CREATE), Msg("T", WM_SIZE),
                                        Msg("T", WM_MOVE), Msg("T", WM_SHOWWINDOW)}));
    // The size sent is the whole rectangle, 110 - 10 = 100 by 70 - 20 = 50: the frame styles of a
    // top-level window take nothing from its client area.
    EXPECT_EQ(rec.Last(WM_SIZE)->lParam, MAKELPARAM(100, 50));

    WNDCLASS refusing;
    refusing.name = "test.refusing";
    refusing.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Answering WM_CREATE with -1 refuses the creation.
        return m == WM_CREATE ? -1 : DefWindowProc(h, m, w, l);
    };
    ASSERT_TRUE(RegisterClass(refusing));
    classes.push_back(refusing.name);
    EXPECT_EQ(CreateWindowEx(0, "TEST.Refusing", "", WS_CHILD, 0, 0, 5, 5, top, 0), nullptr);
    // The refused child must not linger in its parent's list.
    EXPECT_TRUE(GetChildWindows(top).empty());
    // Unknown classes and dead parents fail too.
    EXPECT_EQ(CreateWindowEx(0, "no such class", "", WS_CHILD, 0, 0, 5, 5, top, 0), nullptr);
    EXPECT_EQ(CreateWindowEx(0, "", "", WS_CHILD, 0, 0, 5, 5, nullptr, 0), nullptr);
}

// Children stand in z-order as they were created, the first one on top, so GW_CHILD finds A and
// GW_HWNDNEXT walks on to B and C.
TEST_F(TreeTest, RelationsFollowCreationOrderAsZOrder) {
    HWND top = Top("T");
    HWND a = Child("A", top, {0, 0, 10, 10}, 101);
    HWND b = Child("B", top, {0, 0, 10, 10}, 102);
    HWND c = Child("C", top, {0, 0, 10, 10}, 103);
    HWND c1 = Child("C1", c, {0, 0, 5, 5}, 104);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
    EXPECT_EQ(GetDlgItem(top, 102), b);
    EXPECT_EQ(GetDlgItem(top, 104), nullptr);  // direct children only
    EXPECT_EQ(GetDlgCtrlID(c1), 104);
    EXPECT_EQ(GetParent(c1), c);
    EXPECT_EQ(GetAncestor(c1, GA_ROOT), top);
    EXPECT_TRUE(IsChild(top, c1));
    EXPECT_FALSE(IsChild(c1, top));
    // The two flags make the zero position and size ignored, so the call changes just the order,
    // from A, B, C to B, C, A.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetChildWindows(top), (std::vector<HWND>{b, c, a}));
}

// Screen positions add up the parent's origin, its border and the child's own offset at each
// level. The outer child is 200 by 100, so its client area is 200 - 6 = 194 by 100 - 6 = 94.
TEST_F(TreeTest, GeometryNestsThroughBordersAndParents) {
    HWND top = Top("T", {100, 50, 500, 350}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND outer = Child("O", top, {10, 20, 210, 120}, 0, WS_CHILD | WS_VISIBLE | WS_BORDER, WS_EX_CLIENTEDGE);
    HWND inner = Child("I", outer, {5, 5, 45, 25});
    RECT r;
    ASSERT_TRUE(GetClientRect(outer, &r));
    EXPECT_EQ(r, (RECT{0, 0, 194, 94}));  // 3 pixels of border on each side
    ASSERT_TRUE(GetWindowRect(inner, &r));
    // The left edge is 118 and the top 78, and the size of 40 by 20 puts the other corner at (158,
    // 98).
    EXPECT_EQ(r, (RECT{100 + 10 + 3 + 5, 50 + 20 + 3 + 5, 118 + 40, 78 + 20}));
    POINT p{1, 2};
    ClientToScreen(inner, &p);
    EXPECT_EQ(p, (POINT{119, 80}));
    // Takes off the origin of top: 119 - 100 = 19 and 80 - 50 = 30.
    ScreenToClient(top, &p);
    EXPECT_EQ(p, (POINT{19, 30}));
    EXPECT_EQ(WindowFromPoint({119, 80}), inner);
    // This point is (1, 1) in top, before the outer child starts at (110, 70).
    EXPECT_EQ(WindowFromPoint({101, 51}), top);

    rec.Clear();
    MoveWindow(outer, 0, 0, 100, 100, true);
    EXPECT_EQ(rec.Sequence({WM_SIZE, WM_MOVE}), (std::vector<std::string>{Msg("O", WM_SIZE), Msg("O", WM_MOVE)}));
    // The new size of 100 loses the same 6 pixels of border.
    EXPECT_EQ(rec.Last(WM_SIZE)->lParam, MAKELPARAM(94, 94));
}

TEST_F(TreeTest, VisibilityNeedsEveryAncestorAndTextGoesThroughSetText) {
    HWND top = Top("T");
    HWND child = Child("C", top, {0, 0, 10, 10});
    EXPECT_FALSE(IsWindowVisible(child));  // its top-level is still hidden
    // ShowWindow returns whether the window was visible before, not whether it worked: false here,
    // true when the child is hidden below.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(child, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(child));

    rec.Clear();
    ASSERT_TRUE(SetWindowText(top, "Tarnwick"));
    EXPECT_EQ(rec.Who(WM_SETTEXT), std::vector<std::string>{"T"});
    EXPECT_EQ(GetWindowText(top), "Tarnwick");
    SetWindowLongPtr(child, GWLP_USERDATA, 42);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), 42);
    EXPECT_TRUE(GetWindowLongPtr(child, GWL_STYLE) & WS_CHILD);
}

// A window object that counts its messages and lives only as long as its window.
class SelfDeleting : public Window {
public:
    // The counter belongs to the caller, since the object itself is gone by the time the count is
    // checked.
    explicit SelfDeleting(int* deleted) : mDeleted(deleted) {}
    ~SelfDeleting() override { ++*mDeleted; }
    int creates = 0;
    int paints = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_CREATE) ++creates;
        if (msg == WM_USER) return 99;
        return Default(msg, w, l);
    }
    // Ends the object with its window, so it must be made with new and not be touched after the
    // window is destroyed.
    void PostNcDestroy() override { delete this; }

private:
    int* mDeleted;
};

// The object must be attached before WM_CREATE is sent, or it would miss that message and count 0.
// Destroying the parent then takes the child window and, through PostNcDestroy, the object with
// it.
TEST_F(TreeTest, WindowObjectsSeeCreationAndMayDeleteThemselvesAfterNcDestroy) {
    HWND top = Top("T");
    int deleted = 0;
    auto* object = new SelfDeleting(&deleted);
    ASSERT_TRUE(object->Create(0, "", "obj", WS_CHILD | WS_VISIBLE, {0, 0, 20, 20}, top, 5));
    // Copied out now, because the object cannot be asked after DestroyWindow.
    HWND hwnd = object->GetHwnd();
    EXPECT_EQ(object->creates, 1);
    EXPECT_EQ(Window::FromHandle(hwnd), object);
    EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 99);
    DestroyWindow(top);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(IsWindow(hwnd));
}

// Takes over an existing window and answers one message itself.
class Answering : public Window {
protected:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        if (msg == WM_USER + 1) return 11;
        return Default(msg, w, l);
    }
};

// Subclassing stacks objects over the window's procedure, and a message the object does not answer
// goes down to the one it replaced. The layers have to come off in reverse order.
TEST_F(TreeTest, SubclassingChainsToTheReplacedProcedureAndUndoesOnlyInOrder) {
    HWND top = Top("T");
    HWND child = Child("C", top, {0, 0, 10, 10});
    SetWindowProc(child, [prev = rec.Proc("C")](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        return m == WM_USER + 2 ? 22 : prev(h, m, w, l);
    });
    Answering first;
    ASSERT_TRUE(first.SubclassWindow(child));
    EXPECT_EQ(SendMessage(child, WM_USER + 1, 0, 0), 11);
    EXPECT_EQ(SendMessage(child, WM_USER + 2, 0, 0), 22);  // reaches the replaced procedure
    {
        Answering second;
        ASSERT_TRUE(second.SubclassWindow(child));
        // The refusal returns nullptr and leaves first in place, so it can still be removed once
        // second is gone.
        EXPECT_EQ(first.UnsubclassWindow(), nullptr);  // not outermost
        EXPECT_EQ(second.UnsubclassWindow(), child);
    }
    EXPECT_TRUE(IsWindow(child));  // the unsubclassed object's end does not destroy the window
    EXPECT_EQ(first.UnsubclassWindow(), child);
    // With the object gone, the message reaches the recorder and DefWindowProc, which answers 0
    // instead of 11.
    EXPECT_EQ(SendMessage(child, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(Window::FromHandle(child), nullptr);
}

// An object still attached to its window takes the window with it when it goes out of scope, and
// the parent no longer lists the child.
TEST_F(TreeTest, DeletingAnObjectDestroysItsWindow) {
    HWND top = Top("T");
    HWND hwnd = nullptr;
    {
        Answering object;
        ASSERT_TRUE(object.Create(0, "", "", WS_CHILD, {0, 0, 5, 5}, top, 0));
        hwnd = object.GetHwnd();
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(GetChildWindows(top).empty());
}

}  // namespace
}  // namespace wndtest
