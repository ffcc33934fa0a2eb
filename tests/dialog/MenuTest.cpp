// Menus and accelerators on the in-memory backend: items found by command through the popups,
// their states, a bar over a top-level window, a popup run by the mouse and the keyboard, and
// accelerators with their modifiers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/Menu.h"
#include "tests/dialog/DialogTestSupport.h"

namespace {

using dlgtest::DialogTest;
using namespace wnd;

// These tests build menus, hang them on a frame window and choose from them with queued mouse and
// key events. Opening a popup calls the menu hook, which queues the input that popup is to
// receive, so a test sets its hook before it causes the menu to open. The frame's window procedure
// records the resulting commands, selections and popup openings in the fixture, where the test
// reads them after Run has drained the queue. Accelerators are looked up directly from key
// messages taken off the same queue.
class MenuTest : public DialogTest {
protected:
    void TearDown() override {
        // Hooks set by the tests refer to their local variables, so the hook is removed before
        // anything else is taken down.
        dlg::SetMenuHookForTesting({});
        for (dlg::HMENU m : made) dlg::DestroyMenu(m);
        DialogTest::TearDown();
        // The class's procedure points at this fixture, and Frame expects to register the name
        // anew in the next test, so the class must not outlive this one.
        UnregisterClass("menutest.frame");
    }
    // File (New, separator, Exit) and Edit (Undo checked, Copy grey) on a bar.
    dlg::HMENU MakeBar() {
        dlg::HMENU file = dlg::CreatePopupMenu();
        dlg::AppendMenu(file, dlg::MF_STRING, 100, "&New\tCtrl+N");
        dlg::AppendMenu(file, dlg::MF_SEPARATOR, 0, "");
        dlg::AppendMenu(file, dlg::MF_STRING, 101, "E&xit");
        dlg::HMENU edit = dlg::CreatePopupMenu();
        dlg::AppendMenu(edit, dlg::MF_STRING | dlg::MF_CHECKED, 200, "&Undo");
        dlg::AppendMenu(edit, dlg::MF_STRING | dlg::MF_GRAYED, 201, "&Copy");
        dlg::HMENU bar = dlg::CreateMenu();
        // With MF_POPUP the id argument carries the submenu's handle, so the popups have to be
        // built before the bar. Such an item has no command of its own.
        dlg::AppendMenu(bar, dlg::MF_POPUP, reinterpret_cast<std::uintptr_t>(file), "&File");
        dlg::AppendMenu(bar, dlg::MF_POPUP, reinterpret_cast<std::uintptr_t>(edit), "&Edit");
        // Only the bar is listed for destruction; the two popups hang in it as submenus.
        made.push_back(bar);
        return bar;
    }
    // A top-level window recording the commands and menu selections it hears.
    HWND Frame() {
        WNDCLASS cls;
        cls.name = "menutest.frame";
        cls.proc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND) commands.push_back(static_cast<int>(LOWORD(w)));
            // For a command the low word is its id, for a popup item its position in the menu; the
            // high word holds the state flags.
            if (m == WM_MENUSELECT) selects.push_back({static_cast<int>(LOWORD(w)), static_cast<unsigned>(HIWORD(w))});
            if (m == WM_INITMENUPOPUP) ++inits;
            return DefWindowProc(h, m, w, l);
        };
        EXPECT_TRUE(RegisterClass(cls));
        HWND frame = CreateWindowEx(0, cls.name, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr, 0);
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // Dispatches as the program's loop does, the menus' pre-translation included.
    static void Run() {
        MSG m;
        // The cap ends the loop even if handling messages keeps producing new ones.
        for (int n = 0; n < 2000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
            if (m.message == WM_QUIT) break;
            if (!dlg::PreTranslateMenuMessage(&m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }

    std::vector<dlg::HMENU> made;
    std::vector<int> commands;
    std::vector<std::pair<int, unsigned>> selects;
    int inits = 0;
};

TEST_F(MenuTest, ItemsAreFoundByCommandThroughThePopupsAndKeepTheirStates) {
    dlg::HMENU bar = MakeBar();
    EXPECT_EQ(dlg::GetMenuItemCount(bar), 2);
    EXPECT_EQ(dlg::GetMenuItemID(bar, 0), -1) << "a popup has no command";
    dlg::HMENU file = dlg::GetSubMenu(bar, 0);
    EXPECT_EQ(dlg::GetMenuItemID(file, 1), -1) << "nor has a separator";
    // A search by command goes down through the popups, so Exit is found from the bar although it
    // sits in File.
    EXPECT_EQ(dlg::GetMenuString(bar, 101, dlg::MF_BYCOMMAND), "E&xit");
    // Setting a state answers the state before the change: Undo was checked, so MF_CHECKED comes
    // back. EnableMenuItem below works the same way and gives 0 for an item that was enabled.
    EXPECT_EQ(dlg::CheckMenuItem(bar, 200, dlg::MF_UNCHECKED), dlg::MF_CHECKED);
    EXPECT_EQ(dlg::GetMenuState(bar, 200, dlg::MF_BYCOMMAND) & dlg::MF_CHECKED, 0u);
    EXPECT_EQ(dlg::EnableMenuItem(bar, 201, dlg::MF_ENABLED), dlg::MF_GRAYED);
    // By position, 0 means the first item of the menu passed in, here New, which the next line
    // finds greyed by its command 100.
    EXPECT_EQ(dlg::EnableMenuItem(file, 0, dlg::MF_BYPOSITION | dlg::MF_GRAYED), 0u);
    EXPECT_EQ(dlg::GetMenuState(bar, 100, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, dlg::MF_GRAYED);
    EXPECT_EQ(dlg::GetMenuState(bar, 999, dlg::MF_BYCOMMAND), dlg::kMenuStateFailed);
    EXPECT_TRUE(dlg::SetMenuItemText(bar, 100, dlg::MF_BYCOMMAND, "&New file"));
    EXPECT_EQ(dlg::GetMenuString(file, 0, dlg::MF_BYPOSITION), "&New file");
    // Inserting at 0 moves New to position 1. Deleting 99 through the bar finds it inside File and
    // brings New back to 0.
    EXPECT_TRUE(dlg::InsertMenu(file, 0, dlg::MF_BYPOSITION, 99, "&Open"));
    EXPECT_EQ(dlg::GetMenuItemID(file, 0), 99);
    EXPECT_TRUE(dlg::DeleteMenu(bar, 99, dlg::MF_BYCOMMAND));
    EXPECT_EQ(dlg::GetMenuItemID(file, 0), 100);
    // A destroyed menu is refused, not followed.
    dlg::HMENU gone = dlg::CreatePopupMenu();
    dlg::DestroyMenu(gone);
    EXPECT_FALSE(dlg::IsMenu(gone));
    EXPECT_FALSE(dlg::AppendMenu(gone, dlg::MF_STRING, 1, "x"));
}

TEST_F(MenuTest, TheBarTakesItsStripAboveTheClientAreaAndOpensByClickAndByAltWithItsMnemonic) {
    HWND frame = Frame();
    RECT before{};
    GetClientRect(frame, &before);
    dlg::HMENU bar = MakeBar();
    ASSERT_TRUE(dlg::SetMenu(frame, bar));
    RECT client{}, window{};
    GetClientRect(frame, &client);
    GetWindowRect(frame, &window);
    // The bar's height is measured as what the client area lost, so the test does not depend on
    // the font or on a fixed strip size.
    const int height = before.bottom - client.bottom;
    EXPECT_GT(height, 0);
    POINT origin{0, 0};
    ClientToScreen(frame, &origin);
    // The client area moved down by exactly the strip, while the window itself kept its place.
    EXPECT_EQ(origin.y, window.top + height);

    // A click on "Edit": its popup opens below the item; a click on the grey Copy does nothing, a
    // click on Undo chooses it.
    RECT item{};
    ASSERT_TRUE(dlg::GetMenuItemRect(frame, bar, 1, &item));
    // The item ends one pixel above the bottom of the strip.
    EXPECT_EQ(item.bottom, window.top + height - 1);
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ScreenToClient(frame, &p);
    // Item rectangles are in screen coordinates. The bar lies above the client area, so its points
    // turn negative in client coordinates, and the mouse events below are sent with that negative
    // y.
    EXPECT_LT(p.y, 0);
    int run = 0;
    dlg::SetMenuHookForTesting([&](HWND popup, dlg::HMENU menu) {
        RECT r{};
        RECT popupRect{};
        GetWindowRect(popup, &popupRect);
        EXPECT_EQ(popupRect.left, item.left);
        EXPECT_EQ(popupRect.top, item.bottom);
        // The first call aims at the grey Copy (201), which leaves the popup open, so the hook is
        // called again and aims at Undo (200). That makes two calls but a single WM_INITMENUPOPUP.
        const int command = run++ == 0 ? 201 : 200;
        for (int i = 0; i < dlg::GetMenuItemCount(menu); ++i) {
            if (dlg::GetMenuItemID(menu, i) == command) {
                ASSERT_TRUE(dlg::GetMenuItemRect(popup, menu, i, &r));
            }
        }
        POINT q{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(popup, &q);
        events::MouseMove(popup, q.x, q.y);
        events::MouseButtonEvent(popup, q.x, q.y, events::MouseButton::Left, true);
        events::MouseButtonEvent(popup, q.x, q.y, events::MouseButton::Left, false);
    });
    events::MouseButtonEvent(frame, p.x, p.y, events::MouseButton::Left, true);
    events::MouseButtonEvent(frame, p.x, p.y, events::MouseButton::Left, false);
    Run();
    EXPECT_EQ(run, 2);
    EXPECT_EQ(commands, std::vector<int>{200});
    EXPECT_EQ(inits, 1);
    ASSERT_GE(selects.size(), 3u);
    // "Edit" is at position 1 of the bar, and being a popup it is reported by that position
    // instead of a command.
    EXPECT_EQ(selects.front(), (std::pair<int, unsigned>{1, dlg::MF_POPUP | dlg::MF_HILITE}));
    EXPECT_EQ(selects.back(), (std::pair<int, unsigned>{0, 0xFFFFu})) << "closed";

    // Alt+F opens File with its first item highlighted; Down skips the separator; Enter chooses.
    commands.clear();
    // From New, Down passes the separator and lands on Exit, so Enter yields 101.
    dlg::SetMenuHookForTesting([&](HWND, dlg::HMENU) {
        events::Key(VK_DOWN, true);
        events::Key(VK_RETURN, true);
    });
    // Keys go to the focused window, so the frame needs the focus for Alt+F to reach its bar.
    SetFocus(frame);
    events::Key(VK_MENU, true);
    events::Key('F', true);
    events::Key('F', false);
    events::Key(VK_MENU, false);
    Run();
    EXPECT_EQ(commands, std::vector<int>{101});
    // Escape closes without a command; Right moves to the next menu.
    commands.clear();
    int opened = 0;
    dlg::SetMenuHookForTesting([&](HWND, dlg::HMENU menu) {
        // The first call is for File, where Right closes it and opens Edit; the second call sees
        // Edit and presses Escape. `opened` therefore ends at 2.
        if (opened++ == 0) {
            events::Key(VK_RIGHT, true);
        } else {
            EXPECT_EQ(dlg::GetMenuItemID(menu, 0), 200) << "the Edit menu";
            events::Key(VK_ESCAPE, true);
        }
    });
    events::Key(VK_MENU, true);
    events::Key('F', true);
    events::Key(VK_MENU, false);
    Run();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(commands.empty());

    // Taking the bar off gives its strip back to the client area.
    ASSERT_TRUE(dlg::SetMenu(frame, nullptr));
    GetClientRect(frame, &client);
    EXPECT_EQ(client.bottom, before.bottom);
}

TEST_F(MenuTest, APopupAnswersItsCommandAndAClickElsewhereDismissesIt) {
    HWND frame = Frame();
    dlg::HMENU bar = MakeBar();
    dlg::HMENU edit = dlg::GetSubMenu(bar, 1);
    dlg::SetMenuHookForTesting([&](HWND popup, dlg::HMENU) {
        // The right button chooses with TPM_RIGHTBUTTON.
        RECT r{};
        ASSERT_TRUE(dlg::GetMenuItemRect(popup, edit, 0, &r));
        POINT q{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(popup, &q);
        events::MouseMove(popup, q.x, q.y);
        events::MouseButtonEvent(popup, q.x, q.y, events::MouseButton::Right, true);
        events::MouseButtonEvent(popup, q.x, q.y, events::MouseButton::Right, false);
    });
    // TrackPopupMenu returns only once the popup has closed, so the hook is the only place to act
    // on it. With TPM_RETURNCMD the chosen command is the return value, here 200 for Undo.
    EXPECT_EQ(dlg::TrackPopupMenu(edit, dlg::TPM_RETURNCMD | dlg::TPM_RIGHTBUTTON, 100, 100, frame), 200);
    dlg::SetMenuHookForTesting([&](HWND popup, dlg::HMENU) {
        EXPECT_EQ(dlg::GetOpenMenuWindow(), popup);
        // The point is relative to the popup, so -50, -50 lies outside it. The press alone closes
        // the menu, without a release, and the answer is 0.
        events::MouseButtonEvent(popup, -50, -50, events::MouseButton::Left, true);
    });
    EXPECT_EQ(dlg::TrackPopupMenu(edit, dlg::TPM_RETURNCMD, 100, 100, frame), 0);
    EXPECT_EQ(dlg::GetOpenMenuWindow(), nullptr);
    // The queue is emptied before the check; a command posted by mistake would otherwise still be
    // waiting there and go unseen.
    Run();
    EXPECT_TRUE(commands.empty()) << "nothing posted with TPM_RETURNCMD";
}

TEST_F(MenuTest, AcceleratorsNeedTheirModifiersExactly) {
    // Z appears twice and differs only in Shift, so Ctrl+Shift+Z must find 2 and not stop at the
    // plain Ctrl entry.
    dlg::HACCEL table = dlg::CreateAcceleratorTable({{dlg::FVIRTKEY | dlg::FCONTROL, 'Z', 1},
                                                    {dlg::FVIRTKEY | dlg::FCONTROL | dlg::FSHIFT, 'Z', 2},
                                                    {dlg::FVIRTKEY, 'T', 3}});
    HWND frame = Frame();
    SetFocus(frame);
    struct Case {
        std::vector<int> held;
        int key;
        int command;
    };
    // A command of 0 means no entry fits. An extra modifier rules an entry out just as a missing
    // one does: Shift+T and Ctrl+T find nothing, though T alone gives 3.
    const Case cases[] = {
        {{VK_CONTROL}, 'Z', 1}, {{VK_CONTROL, VK_SHIFT}, 'Z', 2}, {{}, 'Z', 0},
        {{}, 'T', 3},           {{VK_SHIFT}, 'T', 0},              {{VK_CONTROL}, 'T', 0},
    };
    for (const Case& c : cases) {
        // The modifiers go down before the key, so they count as held when its message is looked
        // up.
        for (int k : c.held) events::Key(k, true);
        events::Key(c.key, true);
        MSG m;
        // Starting at -1 keeps "the key message never came" apart from 0, "no accelerator
        // matched".
        int found = -1;
        for (int n = 0; n < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++n) {
            // The modifiers send key-down messages as well; only the message for the tested key is
            // looked up, before it is dispatched.
            if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && static_cast<int>(m.wParam) == c.key) {
                found = dlg::FindAccelerator(table, m);
            }
            DispatchMessage(&m);
        }
        EXPECT_EQ(found, c.command) << c.key;
        events::Key(c.key, false);
        // Held modifiers would carry over into the next case, so they are released and the queue
        // is emptied first.
        for (int k : c.held) events::Key(k, false);
        Run();
    }
    EXPECT_TRUE(dlg::DestroyAcceleratorTable(table));
    // A table that is already destroyed is refused.
    EXPECT_FALSE(dlg::DestroyAcceleratorTable(table));
}

}  // namespace
