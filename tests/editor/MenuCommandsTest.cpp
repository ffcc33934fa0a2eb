// The main frame's menus, context menu and keys on the editor stage: the bar over the frame, its
// popups opened with the mouse and with Alt and their mnemonics, the status texts, the items'
// states, the accelerators (only while the view has the focus), and the commands' guards.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/FilePaths.h"
#include "editor/commands/EditorCommands.h"
#include "platform/dialog/FileDialog.h"
#include "platform/dialog/Menu.h"
#include "ui/dialogs/IntroDlg.h"
#include "ui/dialogs/PromptDlg.h"
#include "platform/profile/Profile.h"
#include "platform/res/Resources.h"
#include "platform/window/MessageBox.h"
#include "render/Viewport.h"
#include "tests/editor/EditorStageSupport.h"
#include "tests/support/RecordingOpener.h"
#include "ui/bars/StatusBar.h"

namespace {

using editortest::EditorStageTest;
using wnd::HWND;
using wnd::POINT;
using wnd::RECT;
using wnd::events::MouseButton;

// The zero-based place of Settings on the menu bar, after File, Edit and Add.
constexpr int kSettingsMenu = 3;

// Looks at this menu's own items and not inside its submenus, so callers pass the popup that holds
// the command. Gives -1 when the command is not there.
int PositionOf(dlg::HMENU menu, int command) {
    for (int i = 0; i < dlg::GetMenuItemCount(menu); ++i) {
        if (dlg::GetMenuItemID(menu, i) == command) return i;
    }
    return -1;
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Records what the frame asks and answers for the user. A message box adds its text to `prompts`
// and gets the current `answer`, so a test sets `answer` before it sends the command that asks.
// `prompts` is not emptied between commands, so the counts in a test add up.
class MenuCommandsTest : public EditorStageTest {
protected:
    void SetUp() override {
        EditorStageTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone. Without
        // this check the hook would be installed for a stage that is not running.
        if (IsSkipped() || HasFatalFailure()) return;
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            prompts.push_back(text);
            return answer;
        });
    }
    // The prompts are drawn and answered through the window layer's message box.
    void Configure(HeadlessOptions& options) override { options.unseenPrompts = false; }
    // Both hooks are global and capture test state by reference or through `this`. They come out
    // before the stage is ended, so that nothing during the shutdown calls into them.
    void TearDown() override {
        dlg::SetMenuHookForTesting({});
        wnd::SetMessageBoxHook(nullptr);
        EditorStageTest::TearDown();
    }

    // What a test does in an open menu each time it waits for input (`run` counts from 0).
    using InMenu = std::function<void(HWND popup, dlg::HMENU menu, int run)>;

    // Presses and releases the left button on the bar's item `index`; `inMenu` runs while the
    // popup is open and waits for input.
    void OpenByMouse(int index, const InMenu& inMenu) {
        RECT r{};
        // The rectangle is in screen coordinates, while the mouse events below take the frame's
        // client coordinates, so the point is converted first.
        ASSERT_TRUE(dlg::GetMenuItemRect(frame, gAppWin->MainMenu(), index, &r));
        POINT p = Centre(r);
        wnd::ScreenToClient(frame, &p);
        // The menu bar is outside the client area, so its points have a negative y there. The
        // centre of an item in a bar 20 pixels high, for example, lies at -10.
        ASSERT_LT(p.y, 0) << "the bar lies above the client area";
        RunWithMenu(inMenu, [&] {
            wnd::events::MouseMove(frame, p.x, p.y);
            wnd::events::MouseButtonEvent(frame, p.x, p.y, MouseButton::Left, true);
            wnd::events::MouseButtonEvent(frame, p.x, p.y, MouseButton::Left, false);
        });
    }
    // Alt and the bar item's mnemonic.
    void OpenByKeys(int mnemonic, const InMenu& inMenu) {
        // Alt stays down while the mnemonic is pressed and released, as in a real chord.
        RunWithMenu(inMenu, [&] {
            wnd::events::Key(wnd::VK_MENU, true);
            wnd::events::Key(mnemonic, true);
            wnd::events::Key(mnemonic, false);
            wnd::events::Key(wnd::VK_MENU, false);
        });
    }
    // The hook goes in before `open` runs, because the menu takes its input through it while it is
    // open. Each time the menu waits, `inMenu` sends the next input; a wait in which it sends
    // nothing closes the menu. The hook refers to locals of this call, so it is removed before
    // returning.
    void RunWithMenu(const InMenu& inMenu, const std::function<void()>& open) {
        int runs = 0;
        dlg::SetMenuHookForTesting([&](HWND popup, dlg::HMENU menu) { inMenu(popup, menu, runs++); });
        open();
        stage.Tick();
        dlg::SetMenuHookForTesting({});
        EXPECT_EQ(dlg::GetOpenMenuWindow(), nullptr) << "the menu closed";
        // The work of a test is often done inside `inMenu`. Without this check a menu that never
        // opened would skip that work unnoticed.
        EXPECT_GE(runs, 1) << "the menu opened";
    }
    // The item's centre in the popup's client area.
    static POINT ItemPoint(HWND popup, dlg::HMENU menu, int command) {
        RECT r{};
        // `r` starts as zeros, so an item that is not in the menu gives a reported failure and a
        // defined point instead of a random one.
        EXPECT_TRUE(dlg::GetMenuItemRect(popup, menu, PositionOf(menu, command), &r)) << command;
        POINT p = Centre(r);
        wnd::ScreenToClient(popup, &p);
        return p;
    }
    // Moves without clicking. The highlight follows once the menu has handled the move, so a test
    // reads its effect at the next wait.
    static void HoverItem(HWND popup, dlg::HMENU menu, int command) {
        const POINT p = ItemPoint(popup, menu, command);
        wnd::events::MouseMove(popup, p.x, p.y);
    }
    // Moves to the item and clicks it.
    static void ClickItem(HWND popup, dlg::HMENU menu, int command) {
        const POINT p = ItemPoint(popup, menu, command);
        wnd::events::MouseMove(popup, p.x, p.y);
        wnd::events::MouseButtonEvent(popup, p.x, p.y, MouseButton::Left, true);
        wnd::events::MouseButtonEvent(popup, p.x, p.y, MouseButton::Left, false);
    }
    static void Escape() {
        wnd::events::Key(wnd::VK_ESCAPE, true);
        wnd::events::Key(wnd::VK_ESCAPE, false);
    }
    // Keys go down in the given order and come up in reverse. Ctrl and G give Ctrl down, G down, G
    // up, Ctrl up, so the modifier is held for the whole stroke.
    static void Press(std::initializer_list<int> keys) {
        for (int k : keys) wnd::events::Key(k, true);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) wnd::events::Key(*it, false);
    }
    // Keys go to the focused window, and the frame's accelerators act just while that is the
    // view's input window. Tests call this again before later keys because a menu or a prompt may
    // have come in between.
    void FocusView() {
        wnd::SetFocus(gAppWin->GetViewport()->GetInputWindow());
        ASSERT_EQ(wnd::GetFocus(), gAppWin->GetViewport()->GetInputWindow());
    }
    int SelectedCount() { return gScene->CountSelected(false); }
    static AppSettings& settings() { return *gSettings; }

    std::vector<std::string> prompts;
    int answer = wnd::IDOK;
};

TEST_P(MenuCommandsTest, TheBarLiesAboveTheClientAreaWithTheSevenMenusAndGoesWithTheLayout) {
    dlg::HMENU bar = gAppWin->MainMenu();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(dlg::GetMenu(frame), bar);
    std::vector<std::string> names;
    // The ampersand marks the letter that opens the menu together with Alt, so these strings also
    // fix the mnemonics the keyboard tests press.
    for (int i = 0; i < dlg::GetMenuItemCount(bar); ++i) names.push_back(dlg::GetMenuString(bar, i, dlg::MF_BYPOSITION));
    EXPECT_EQ(names, (std::vector<std::string>{"&File", "&Edit", "&Add", "&Settings", "&View", "&Wizards", "&Help"}));
    RECT window{}, client{};
    wnd::GetWindowRect(frame, &window);
    wnd::GetClientRect(frame, &client);
    // The frame has no borders, as the next width check shows, so the height missing from the
    // client area is the menu bar's. A window 600 high with a client bottom of 580 has a bar of
    // 20.
    const int barHeight = wnd::RectHeight(window) - client.bottom;
    EXPECT_GT(barHeight, 10);
    EXPECT_EQ(client.right, wnd::RectWidth(window));
    // The context menu's popup holds the edit commands.
    EXPECT_EQ(PositionOf(dlg::GetSubMenu(gAppWin->ContextMenu(), 0), 3001), 8);

    gAppWin->SetEditorUiVisible(false);
    EXPECT_EQ(dlg::GetMenu(frame), nullptr);
    EXPECT_EQ(gAppWin->MainMenu(), nullptr);
    wnd::GetClientRect(frame, &client);
    // `window` was measured before the layout was hidden, so this compares the new client height
    // with the frame's old full height.
    EXPECT_EQ(client.bottom, wnd::RectHeight(window)) << "the client area took the bar's room";
}

TEST_P(MenuCommandsTest, CommandsRunByMouseAndByMnemonicAndTheStatusBarNamesTheHighlightedOne) {
    struct Case {
        int barItem;
        int mnemonic;  // of the bar item
        int command;
        int itemKey;  // the item's own mnemonic
        bool toggles;  // `state` turns over; otherwise it becomes true
        std::function<bool()> state;
    };
    // The order matters for the rows that do not toggle. Selecting all comes before selecting
    // none, the top view before the perspective and the rotate tool before the move tool, so each
    // of these pairs ends by undoing its first half and the second round starts from the same
    // place.
    const Case cases[] = {
        {kSettingsMenu, 'S', 1402, 'G', true, [&] { return settings().gridSnap; }},
        {kSettingsMenu, 'S', 1403, 'A', true, [&] { return settings().angleSnap; }},
        {kSettingsMenu, 'S', 1401, 'D', true, [&] { return settings().autoDim; }},
        {1, 'E', 3001, 'L', false, [&] { return SelectedCount() > 1; }},
        {1, 'E', 3002, 'N', false, [&] { return SelectedCount() == 0; }},
        {4, 'V', 2200, 'T', false, [&] { return gView->IsTopDown(); }},
        {4, 'V', 2201, 'P', false, [&] { return !gView->IsTopDown(); }},
        {4, 'V', 1301, 'R', false, [&] { return gScene->CurrentToolKey() == kClassRotateTool; }},
        {4, 'V', 1300, 'M', false, [&] { return gScene->CurrentToolKey() == kClassMoveTool; }},
    };
    // Kept for the end: two rounds of a toggle, on to off to on for instance, have to come back to
    // these values.
    const bool grid = settings().gridSnap;
    const bool angle = settings().angleSnap;
    for (bool byKeys : {false, true}) {
        // Each case's effect, by mouse, then again (undone) by keys.
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.command) + (byKeys ? " by keys" : " by mouse"));
            // Read just before the menu opens, since a toggle is judged against the state it had
            // right then.
            const bool before = c.state();
            std::string status;
            // By keys one wait is enough, as the item's letter runs it. By mouse it takes two: the
            // first moves to the item, and the second, after the move has been handled, reads the
            // status text and clicks. The text has to be read while the menu is open, because
            // closing it brings the tool's hint back.
            auto inMenu = [&](HWND popup, dlg::HMENU menu, int run) {
                if (byKeys) {
                    if (run == 0) Press({c.itemKey});
                } else if (run == 0) {
                    HoverItem(popup, menu, c.command);
                } else if (run == 1) {
                    // What the status bar says while the item is highlighted.
                    status = gAppWin->GetStatusBar()->GetText();
                    ClickItem(popup, menu, c.command);
                }
            };
            if (byKeys) {
                // Without the focus on the view the keys would go to another window.
                FocusView();
                OpenByKeys(c.mnemonic, inMenu);
            } else {
                OpenByMouse(c.barItem, inMenu);
            }
            stage.Tick();
            // A toggle has to end opposite to where it began. The other commands have to end true,
            // whatever the state was before.
            EXPECT_EQ(c.state(), c.toggles ? !before : true);
            if (!byKeys) {
                EXPECT_EQ(status, ResourceStringSecondLine(c.command));
            }
        }
        // Toggled twice: back where they were.
        if (byKeys) {
            EXPECT_EQ(settings().gridSnap, grid);
            EXPECT_EQ(settings().angleSnap, angle);
        }
    }
    // Hovering an Add item says what it adds; the closed menu gives the bar back the tool's hint.
    std::string hovered;
    // The same two steps as above, but Escape closes the menu without running the item, so the
    // move tool chosen by the last row is still current when the hint is checked.
    OpenByMouse(2, [&](HWND popup, dlg::HMENU menu, int run) {
        if (run == 0) {
            HoverItem(popup, menu, 1200);
        } else if (run == 1) {
            hovered = gAppWin->GetStatusBar()->GetText();
            Escape();
        }
    });
    EXPECT_EQ(hovered, "Add a Region");
    EXPECT_EQ(gAppWin->GetStatusBar()->GetText(), ResourceStringThirdLine(1300)) << "the move tool's hint again";
}

TEST_P(MenuCommandsTest, ItemsFollowTheDocumentAndCommandsWithoutAHandlerAreGrey) {
    dlg::HMENU edit = dlg::GetSubMenu(gAppWin->MainMenu(), 1);
    // Starts from an empty selection, then refreshes the frame so that the menus take over the new
    // state before they are read.
    gScene->SetAllSelected(false);
    gAppWin->UpdateTitleAndMenus();
    EXPECT_EQ(dlg::GetMenuState(edit, 57634, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, dlg::MF_GRAYED) << "Copy, nothing selected";
    EXPECT_EQ(dlg::GetMenuState(gAppWin->ContextMenu(), 3000, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, dlg::MF_GRAYED);
    gScene->SetAllSelected(true);
    gAppWin->UpdateTitleAndMenus();
    EXPECT_EQ(dlg::GetMenuState(edit, 57634, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, 0u);
    EXPECT_EQ(dlg::GetMenuState(gAppWin->ContextMenu(), 3000, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, 0u);
    // Undo names what it takes back.
    gScene->DeleteSelection();
    gAppWin->UpdateTitleAndMenus();
    // The tab character separates the item's text from the shortcut shown beside it.
    EXPECT_EQ(dlg::GetMenuString(edit, 57643, dlg::MF_BYCOMMAND), "&Undo Delete\tCtrl+Z");
    EXPECT_EQ(dlg::GetMenuState(edit, 57643, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, 0u);
    // The check marks: the snaps and the view's camera.
    const unsigned gridState = dlg::GetMenuState(gAppWin->MainMenu(), 1402, dlg::MF_BYCOMMAND);
    EXPECT_EQ((gridState & dlg::MF_CHECKED) != 0, settings().gridSnap);
    // No refresh is called here: changing the camera has to update the check marks by itself. The
    // lookup starts at the bar and finds the commands inside its popups.
    gView->SetCameraSetting(View::kTopDown);
    EXPECT_NE(dlg::GetMenuState(gAppWin->MainMenu(), 2200, dlg::MF_BYCOMMAND) & dlg::MF_CHECKED, 0u);
    EXPECT_EQ(dlg::GetMenuState(gAppWin->MainMenu(), 2201, dlg::MF_BYCOMMAND) & dlg::MF_CHECKED, 0u);
    // No handler: the class library's grey item.
    for (int command : {3177, 57606}) {
        EXPECT_EQ(dlg::GetMenuState(gAppWin->MainMenu(), command, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, dlg::MF_GRAYED)
            << command;
    }
    // A grey item does nothing when clicked.
    const int before = gScene->GetObjectList().Count();
    OpenByMouse(1, [&](HWND popup, dlg::HMENU menu, int run) {
        if (run > 0) return;  // nothing more: the menu closes
        // Checked inside the open popup, so the click that follows is known to land on a grey
        // item. The object count taken before then shows that nothing was added or removed.
        EXPECT_NE(dlg::GetMenuState(menu, 1229, dlg::MF_BYCOMMAND) & dlg::MF_GRAYED, 0u);
        ClickItem(popup, menu, 1229);
    });
    stage.Tick();
    EXPECT_EQ(gScene->GetObjectList().Count(), before);
}

TEST_P(MenuCommandsTest, KeysActOnlyWhileTheViewHasTheFocusAndTInEditPointsModeMakesThePointMoveTool) {
    const bool grid = settings().gridSnap;
    // The focus elsewhere (the panel): Ctrl+G is the panel's key, not the frame's.
    wnd::SetFocus(gAppWin->GetStatusBar()->GetHwnd());
    // The same keys are pressed twice in this test, first with the focus on the status bar and
    // then on the view. The focus is the one difference, so it alone decides whether the snap
    // changes.
    Press({wnd::VK_CONTROL, 'G'});
    stage.Tick();
    EXPECT_EQ(settings().gridSnap, grid);
    FocusView();
    Press({wnd::VK_CONTROL, 'G'});
    stage.Tick();
    EXPECT_NE(settings().gridSnap, grid);

    // R comes before T because the move tool may already be current. After the rotate tool, T has
    // to make a real change.
    Press({'R'});
    stage.Tick();
    EXPECT_EQ(gScene->CurrentToolKey(), kClassRotateTool);
    Press({'T'});
    stage.Tick();
    EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
    // Points are edited on a selected outline.
    Object* region = nullptr;
    for (Object* o : gScene->GetObjectList().Objects()) {
        if (!region && o->IsKindOf(kClassRegion)) region = o;
    }
    ASSERT_NE(region, nullptr);
    // The region is selected before point editing is switched on, since the points belong to the
    // selected outline. T, which gave the move tool above, now gives the point tool.
    gScene->SetSelection({region});
    gScene->SetEditPoints(true);
    FocusView();
    Press({'T'});
    stage.Tick();
    EXPECT_EQ(gScene->CurrentToolKey(), kClassSubMoveTool);
}

TEST_P(MenuCommandsTest, NewAsksToSaveChangesAndCancelKeepsThemAndDoesNothingInRealtime) {
    // An unchanged document has nothing to lose, so it is marked as modified to make the command
    // ask.
    gScene->SetModified(true);
    const int objects = gScene->GetObjectList().Count();
    answer = wnd::IDCANCEL;
    FocusView();
    Press({wnd::VK_CONTROL, 'N'});
    stage.Tick();
    // Fatal, because the next line reads the first prompt and would run past an empty vector.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], res::ResString(3501));
    EXPECT_TRUE(gScene->IsModified());
    EXPECT_EQ(gScene->GetObjectList().Count(), objects);

    // Answered No: a new document.
    answer = wnd::IDNO;
    FocusView();
    Press({wnd::VK_CONTROL, 'N'});
    stage.Tick();
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_FALSE(gScene->IsModified());
    // Asks for fewer objects than before, not for none, so the test does not depend on what a new
    // scene starts with.
    EXPECT_LT(gScene->GetObjectList().Count(), objects);

    // During the walkthrough the command does nothing, not even ask.
    gScene->SetModified(true);
    ASSERT_TRUE(gScene->StartRealtime());
    ASSERT_TRUE(gScene->IsRealtime());
    // Sent as a message instead of a key press, which reaches the command's own check directly.
    // The high word 1 marks it as coming from an accelerator.
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(57600, 1), 0);
    // Still the two prompts from before, so the command did not ask, and the modified mark shows
    // that the document was left alone.
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(gScene->IsModified());
    gScene->StopRealtime();
}

TEST_P(MenuCommandsTest, HelpOpensItsPagesAndTheSupportTextAndWebAddressAreSettings) {
    testsupport::RecordingOpener opener;
    FocusView();
    Press({wnd::VK_F1});
    stage.Tick();
    // The lines add up over the whole test, and the argument is the total expected so far: 1 here,
    // then 3, then 4.
    std::vector<std::string> lines = opener.Lines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/help/"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), ".htm");

    // Contents from the menu; F1 on a menu item opens them too.
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(3161, 0), 0);
    // F1 is pressed while the Help popup is open and Escape then closes it. Later waits send
    // nothing.
    OpenByMouse(6, [&](HWND, dlg::HMENU, int run) {
        if (run > 0) return;
        wnd::events::Key(wnd::VK_F1, true);
        wnd::events::Key(wnd::VK_F1, false);
        Escape();
    });
    lines = opener.Lines(3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[1].find("/help/index.htm"), std::string::npos) << lines[1];
    // Contents from the menu and F1 inside a menu lead to the same page.
    EXPECT_EQ(lines[2], lines[1]);

    // Both values are written while the program runs and the commands are sent right after, so
    // they have to be read when the command runs and not just at start-up.
    profile::UserProfile().WriteString("Settings", "SupportContact", "help@example.org");
    profile::UserProfile().WriteString("Settings", "WebAddress", "file:///etc/passwd");
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(3171, 0), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find("help@example.org"), std::string::npos);
    // Only a web address is handed to the opener.
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(3173, 0), 0);
    profile::UserProfile().WriteString("Settings", "WebAddress", "https://example.org/tarnwick");
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(3173, 0), 0);
    // Two web commands were sent but the total grows by one. Had the file address been passed on,
    // it would be the fourth line and the https one the fifth.
    lines = opener.Lines(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], "https://example.org/tarnwick");
}

TEST_P(MenuCommandsTest, TheContextMenuRunsItsCommandAndNothingOpensDuringTheWalkthrough) {
    // Nothing is selected beforehand, so a selection afterwards can only come from the command
    // clicked in the context menu.
    gScene->SetAllSelected(false);
    gAppWin->UpdateTitleAndMenus();
    RECT view{};
    wnd::GetWindowRect(viewport, &view);
    int runs = 0;
    // The menu is opened by a call and not by input, so the hook is set here without RunWithMenu.
    // It clicks at the first wait, which ends the menu, so `runs` stops at exactly 1.
    dlg::SetMenuHookForTesting([&](HWND popup, dlg::HMENU menu) {
        if (runs++ == 0) ClickItem(popup, menu, 3001);
    });
    // The place is given in screen coordinates, 40 pixels in from the view's upper left corner.
    gAppWin->ShowContextMenu({view.left + 40, view.top + 40});
    stage.Tick();
    EXPECT_EQ(runs, 1);
    EXPECT_GT(SelectedCount(), 0);

    ASSERT_TRUE(gScene->StartRealtime());
    // The hook is still installed and the counter starts again, so a menu that opened during the
    // walkthrough would be counted.
    runs = 0;
    gAppWin->ShowContextMenu({view.left + 40, view.top + 40});
    EXPECT_EQ(runs, 0);
    gScene->StopRealtime();
}

TEST_P(MenuCommandsTest, SettingUpTheScreenSaverStoresTheMovieAndSaysThereIsNoInstaller) {
    profile::Profile& p = profile::UserProfile();
    // Values 1 and 2 follow on from each other, 3 is left out and 4 comes after the gap. This
    // shows where the clearing of old entries stops.
    p.WriteString("Screensaver", "File 1", "old1.avi");
    p.WriteString("Screensaver", "File 2", "old2.avi");
    p.WriteString("Screensaver", "File 4", "kept.avi");
    // Answered No, the command asks once and stores nothing, which the next check of File 0 shows.
    answer = wnd::IDNO;
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(1406, 0), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(p.GetString("Screensaver", "File 0", ""), "");
    answer = wnd::IDOK;
    // Called directly with a movie. It becomes File 0, files 1 and 2 are removed, the missing File
    // 3 ends the clearing and File 4 stays.
    InstallScreenSaver("movies\\garden.avi");
    EXPECT_EQ(p.GetString("Screensaver", "File 0", ""), "movies\\garden.avi");
    // Getting the default back means the value is gone, not merely set to an empty text.
    EXPECT_EQ(p.GetString("Screensaver", "File 1", "none"), "none");
    EXPECT_EQ(p.GetString("Screensaver", "File 2", "none"), "none");
    EXPECT_EQ(p.GetString("Screensaver", "File 4", "none"), "kept.avi") << "past the first missing value";
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[1], res::ResString(3510));
}

TEST_P(MenuCommandsTest, SaveOnAnUntitledDocumentAsksForANameAndTheWelcomesChoicesBecomeCommands) {
    // Which modal dialogs open: file dialogs are cancelled, the welcome ends with `choice`.
    std::vector<std::string> opened;
    int choice = -1;
    // Ends each dialog at once according to its type, so no test step waits for a user. `choice`
    // and `answer` are captured by reference and can be changed between commands.
    dlg::SetModalHookForTesting([&](dlg::Dialog& shown) {
        if (dynamic_cast<dlg::FileDialog*>(&shown)) {
            opened.push_back("file");
            shown.EndDialog(wnd::IDCANCEL);
        } else if (dynamic_cast<IntroDlg*>(&shown)) {
            opened.push_back("welcome");
            shown.EndDialog(choice);
        } else if (auto* prompt = dynamic_cast<PromptDlg*>(&shown)) {
            // Questions shown as a dialog go into the same list as those from the message box
            // hook, so the test checks one list for both.
            prompts.push_back(prompt->Text());
            shown.EndDialog(answer);
        }
    });
    auto command = [&](int id) {
        wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(id, 0), 0);
        stage.Tick();
    };
    ASSERT_FALSE(gScene->IsUntitled());
    // The opened scene has a path, so Save needs no name and no dialog may appear.
    command(57603);
    EXPECT_TRUE(opened.empty()) << "a titled document is saved under its name";
    gScene->New();
    ASSERT_TRUE(gScene->IsUntitled());
    command(57603);
    EXPECT_EQ(opened, std::vector<std::string>{"file"});

    // 0 opens, 3 starts a new document, anything else does nothing.
    opened.clear();
    // Choice 0 leads on to the open command, whose file dialog is the second entry. It is
    // cancelled, so the current document stays.
    choice = 0;
    command(3157);
    EXPECT_EQ(opened, (std::vector<std::string>{"welcome", "file"}));
    opened.clear();
    choice = 4;
    command(3157);
    EXPECT_EQ(opened, std::vector<std::string>{"welcome"});
    // The change mark gives choice 3 something to ask about, and Cancel then keeps the document.
    gScene->SetModified(true);
    answer = wnd::IDCANCEL;
    choice = 3;
    command(3157);
    EXPECT_EQ(prompts, std::vector<std::string>{res::ResString(3501)}) << "New asks about the changes";
    // The hook refers to locals of this test, so it is taken out before they go.
    dlg::SetModalHookForTesting({});
}

TEST_P(MenuCommandsTest, TheFileMenuListsTheRecentFilesAndOneThatNoLongerOpensLeavesTheList) {
    const std::string scene = "data\\Tranquil Garden Sunrise.tks";
    // The latest file goes to the top of the list, so the second one added becomes number 1 and
    // this scene number 2.
    gApp->AddToRecentFileList(scene);
    gApp->AddToRecentFileList("data\\gone.tks");
    std::vector<std::string> shown;
    OpenByMouse(0, [&](HWND popup, dlg::HMENU menu, int run) {
        if (run > 0) return;
        // The texts are read while the popup is open. The ids follow the places in the list, and
        // with two files the third id has no item and gives an empty text.
        for (int id : {57616, 57617, 57618}) shown.push_back(dlg::GetMenuString(menu, id, dlg::MF_BYCOMMAND));
        // Clicks the first entry, the file that does not exist. Opening it fails, which is what
        // removes it from the list.
        ClickItem(popup, menu, 57616);
    });
    stage.Tick();
    EXPECT_EQ(shown, (std::vector<std::string>{"&1 data\\gone.tks", "&2 " + scene, ""}));
    EXPECT_EQ(gApp->RecentFiles(), std::vector<std::string>{scene});
    // The stored list is closed up as well: the scene moves from File2 to File1, and no File2 is
    // left behind.
    EXPECT_EQ(profile::UserProfile().GetString("Recent File List", "File1", ""), scene);
    EXPECT_EQ(profile::UserProfile().GetString("Recent File List", "File2", "none"), "none");

    gScene->New();
    // The id stands for a place and not for a file. The same 57616 that meant the missing file now
    // opens the scene, which has moved up to first place.
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(57616, 0), 0);
    EXPECT_EQ(gScene->Path(), scene);
}

// These tests run on the software device alone; the fixture takes the device as its parameter.
INSTANTIATE_TEST_SUITE_P(Software, MenuCommandsTest, ::testing::Values(HeadlessDevice::kSoftware));

TEST(EditorCommandTable, RowsAreInIdOrderAndEveryMenuCommandHasItsString) {
    EXPECT_TRUE(EditorCommandsInOrder());
    // A row can cover a range of ids. 1205 is found in the row that starts at 1200, and 3142 below
    // in one that ends at 3143.
    EXPECT_EQ(FindEditorCommand(1205)->firstId, 1200);
    // An id that falls in no row gives null, so callers have to check before they use the result.
    EXPECT_EQ(FindEditorCommand(1306), nullptr);
    EXPECT_EQ(FindEditorCommand(3142)->lastId, 3143);
    EXPECT_EQ(ToolClassOfCommand(1204), kClassAddPondTool);
    // A command that chooses no tool gives 0, which makes 0 unusable as a tool's class key.
    EXPECT_EQ(ToolClassOfCommand(3001), 0);
}

}  // namespace
