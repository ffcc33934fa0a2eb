// The standard controls, each driven through the input a user gives it and the messages its
// owner sends, on a plain parent window that records what they report.

#include "platform/dialog/ToolTip.h"
#include "tests/dialog/DialogTestSupport.h"

namespace dlgtest {
namespace {

class ControlsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        recorder = std::make_unique<RecordingParent>(RECT{0, 0, 400, 300});
        parent = recorder->hwnd;
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        recorder.reset();
        DialogTest::TearDown();
    }
    HWND Make(const char* cls, int id, std::uint32_t style, RECT r, const char* text = "") {
        HWND h = recorder->Make(cls, id, style, r, text);
        EXPECT_NE(h, nullptr);
        return h;
    }
    std::vector<int> Codes(UINT msg, int id) const { return recorder->Codes(msg, id); }

    std::unique_ptr<RecordingParent> recorder;
    HWND parent = nullptr;
};

TEST_F(ControlsTest, ButtonsClickOnReleaseInsideAndAutoKindsKeepTheirState) {
    HWND push = Make("Button", 1, dlg::BS_PUSHBUTTON, {10, 10, 90, 34}, "Push");
    // Pressed, dragged out and released outside: nothing; pressed and released inside: a click.
    const POINT in = CentreOf(push);
    Press(parent, in, true);
    MouseAt(parent, {200, 200});
    EXPECT_EQ(SendMessage(push, dlg::BM_GETSTATE, 0, 0) & dlg::BST_PUSHED, 0);
    Press(parent, {200, 200}, false);
    EXPECT_TRUE(Codes(WM_COMMAND, 1).empty());
    Click(push);
    EXPECT_EQ(Codes(WM_COMMAND, 1), (std::vector<int>{dlg::BN_CLICKED}));
    // Space presses the focused button.
    SetFocus(push);
    Key(VK_SPACE);
    EXPECT_EQ(Codes(WM_COMMAND, 1).size(), 2u);

    HWND check = Make("Button", 2, dlg::BS_AUTOCHECKBOX, {10, 40, 120, 56}, "Check");
    Click(check);
    EXPECT_EQ(SendMessage(check, dlg::BM_GETCHECK, 0, 0), 1);
    Click(check);
    EXPECT_EQ(SendMessage(check, dlg::BM_GETCHECK, 0, 0), 0);
    HWND tri = Make("Button", 3, dlg::BS_AUTO3STATE, {10, 60, 120, 76}, "Three");
    for (int expected : {1, 2, 0}) {
        SendMessage(tri, dlg::BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessage(tri, dlg::BM_GETCHECK, 0, 0), expected);
    }
    // A disabled button takes no click.
    EnableWindow(push, false);
    Click(push);
    EXPECT_EQ(Codes(WM_COMMAND, 1).size(), 2u);
}

TEST_F(ControlsTest, AutoRadioButtonsCheckOneOfTheirGroupOnly) {
    HWND a = Make("Button", 10, dlg::BS_AUTORADIOBUTTON | WS_GROUP, {10, 10, 100, 26}, "A");
    HWND b = Make("Button", 11, dlg::BS_AUTORADIOBUTTON, {10, 30, 100, 46}, "B");
    HWND c = Make("Button", 12, dlg::BS_AUTORADIOBUTTON | WS_GROUP, {10, 50, 100, 66}, "C (next group)");
    SendMessage(c, dlg::BM_SETCHECK, dlg::BST_CHECKED, 0);
    Click(a);
    Click(b);
    EXPECT_EQ(SendMessage(a, dlg::BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, dlg::BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(c, dlg::BM_GETCHECK, 0, 0), 1) << "another group is left alone";
    EXPECT_TRUE(GetWindowLongPtr(b, GWL_STYLE) & WS_TABSTOP) << "the checked one is its group's tab stop";
    EXPECT_FALSE(GetWindowLongPtr(a, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ControlsTest, EditTypingSelectionAndLimits) {
    HWND edit = Make("Edit", 20, WS_BORDER | dlg::ES_AUTOHSCROLL, {10, 10, 200, 30});
    SetFocus(edit);
    for (char32_t ch : std::u32string(U"hello wörld")) Char(ch);
    EXPECT_EQ(GetWindowText(edit), "hello w\xC3\xB6rld");
    EXPECT_FALSE(Codes(WM_COMMAND, 20).empty());
    Key(VK_BACK);
    EXPECT_EQ(GetWindowText(edit), "hello w\xC3\xB6rl");
    Key(VK_HOME);
    KeyWith(VK_SHIFT, VK_RIGHT);
    Key(VK_DELETE);
    EXPECT_EQ(GetWindowText(edit), "ello w\xC3\xB6rl");
    SendMessage(edit, dlg::EM_SETSEL, 0, -1);
    Char(U'X');
    EXPECT_EQ(GetWindowText(edit), "X") << "typing replaces the selection";
    SendMessage(edit, dlg::EM_LIMITTEXT, 3, 0);
    for (char32_t ch : std::u32string(U"abcdef")) Char(ch);
    EXPECT_EQ(GetWindowText(edit), "Xab");

    HWND number = Make("Edit", 21, WS_BORDER | dlg::ES_NUMBER, {10, 40, 200, 60});
    SetFocus(number);
    for (char32_t ch : std::u32string(U"4x2")) Char(ch);
    EXPECT_EQ(GetWindowText(number), "42");
    HWND readOnly = Make("Edit", 22, WS_BORDER | dlg::ES_READONLY, {10, 70, 200, 90}, "fixed");
    SetFocus(readOnly);
    Char(U'a');
    Key(VK_BACK);
    EXPECT_EQ(GetWindowText(readOnly), "fixed");
    // A click puts the caret; a drag selects.
    SetWindowText(edit, "abc");
    Click(edit);
    EXPECT_EQ(GetFocus(), edit);
}

TEST_F(ControlsTest, DropDownListChoosesByKeysAndByItsList) {
    HWND combo = Make("ComboBox", 30, dlg::CBS_DROPDOWNLIST | WS_TABSTOP, {10, 10, 200, 150});
    RECT r{};
    GetWindowRect(combo, &r);
    EXPECT_LT(RectHeight(r), 40) << "the field keeps its own height; the rest is the list's";
    for (const char* s : {"Tranquil Garden Sunrise", "Evening Koi Pond", "Noon Cottage", "Choose Randomly"}) {
        SendMessage(combo, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETCURSEL, 0, 0), -1);
    SendMessage(combo, dlg::CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    Key(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Codes(WM_COMMAND, 30).back(), dlg::CBN_SELCHANGE);
    Char(U'c');
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETCURSEL, 0, 0), 3) << "a letter finds the next item starting with it";
    std::string text;
    SendMessage(combo, dlg::CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(text, "Choose Randomly");
    EXPECT_EQ(SendMessage(combo, dlg::CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>("noon cottage")),
              2);

    // A click drops the list over the parent; a click on an item chooses it and closes it.
    Click(combo);
    ASSERT_EQ(SendMessage(combo, dlg::CB_GETDROPPEDSTATE, 0, 0), 1);
    HWND list = GetChildWindows(parent).front();
    EXPECT_EQ(GetClassName(list), "ComboLBox") << "the list lies over every other child";
    RECT lr{};
    GetWindowRect(list, &lr);
    const int itemHeight = (RectHeight(lr) - 2) / 4;
    POINT second{lr.left + 20, lr.top + 1 + itemHeight + itemHeight / 2};
    ScreenToClient(parent, &second);
    MouseAt(parent, second);
    Press(parent, second, true);
    Press(parent, second, false);
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETCURSEL, 0, 0), 1);
    // Dropped again, Escape closes it without a change; a click elsewhere does the same.
    Click(combo);
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETCURSEL, 0, 0), 1);
    Click(combo);
    Press(parent, {390, 290}, true);
    Press(parent, {390, 290}, false);
    EXPECT_EQ(SendMessage(combo, dlg::CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, TrackbarAndProgressBarKeepTheirValuesInRange) {
    HWND track = Make("msctls_trackbar32", 40, WS_TABSTOP, {10, 10, 210, 40});
    SendMessage(track, dlg::TBM_SETRANGE, 1, MAKELPARAM(0, 4));
    SendMessage(track, dlg::TBM_SETPOS, 1, 9);
    EXPECT_EQ(SendMessage(track, dlg::TBM_GETPOS, 0, 0), 4);
    SetFocus(track);
    Key(VK_LEFT);
    EXPECT_EQ(SendMessage(track, dlg::TBM_GETPOS, 0, 0), 3);
    Key(VK_HOME);
    EXPECT_EQ(SendMessage(track, dlg::TBM_GETPOS, 0, 0), 0);
    const std::vector<int> codes = Codes(WM_HSCROLL, 40);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), dlg::TB_ENDTRACK);
    // Dragging the thumb to the right end.
    RECT tr{};
    GetWindowRect(track, &tr);
    POINT thumb{tr.left + 7, (tr.top + tr.bottom) / 2};
    ScreenToClient(parent, &thumb);
    Press(parent, thumb, true);
    MouseAt(parent, {thumb.x + 300, thumb.y});
    Press(parent, {thumb.x + 300, thumb.y}, false);
    EXPECT_EQ(SendMessage(track, dlg::TBM_GETPOS, 0, 0), 4);

    HWND progress = Make("msctls_progress32", 41, WS_BORDER, {10, 50, 210, 66});
    SendMessage(progress, dlg::PBM_SETRANGE32, 0, 50);
    EXPECT_EQ(SendMessage(progress, dlg::PBM_SETPOS, 60, 0), 0);
    EXPECT_EQ(SendMessage(progress, dlg::PBM_GETPOS, 0, 0), 50);
    SendMessage(progress, dlg::PBM_DELTAPOS, static_cast<WPARAM>(-70), 0);
    EXPECT_EQ(SendMessage(progress, dlg::PBM_GETPOS, 0, 0), 0);
    EXPECT_EQ(SendMessage(progress, dlg::PBM_GETRANGE, 0, 0), 50);
}

// A scroll bar keeps the range its owner sets and tells the owner what a press means; the
// owner moves it (as a window with its own scroll bar does).
TEST_F(ControlsTest, AScrollBarTellsItsOwnerWhatThePressesMeanAndKeepsItsPositionInRange) {
    HWND bar = Make("ScrollBar", 42, 0, {300, 0, 300 + dlg::kScrollBarWidth, 200});
    dlg::SCROLLINFO info;
    info.fMask = dlg::SIF_RANGE | dlg::SIF_PAGE | dlg::SIF_POS;
    info.nMin = 0;
    info.nMax = 9;  // ten rows
    info.nPage = 3;  // three shown: the last position is 7
    info.nPos = 20;
    EXPECT_EQ(dlg::SetScrollInfo(bar, info, true), 7);
    dlg::SCROLLINFO read;
    read.fMask = dlg::SIF_ALL;
    ASSERT_TRUE(dlg::GetScrollInfo(bar, read));
    EXPECT_EQ(read.nMin, 0);
    EXPECT_EQ(read.nMax, 9);
    EXPECT_EQ(read.nPage, 3u);
    EXPECT_EQ(read.nPos, 7);

    info.fMask = dlg::SIF_POS;
    info.nPos = 2;
    dlg::SetScrollInfo(bar, info, true);
    const int x = 300 + dlg::kScrollBarWidth / 2;
    // The arrows, then the track below the thumb; each press ends with SB_ENDSCROLL.
    Press(parent, {x, 4}, true);
    Press(parent, {x, 4}, false);
    Press(parent, {x, 196}, true);
    Press(parent, {x, 196}, false);
    Press(parent, {x, 150}, true);
    Press(parent, {x, 150}, false);
    EXPECT_EQ(Codes(WM_VSCROLL, 42), (std::vector<int>{dlg::SB_LINEUP, dlg::SB_ENDSCROLL, dlg::SB_LINEDOWN,
                                                       dlg::SB_ENDSCROLL, dlg::SB_PAGEDOWN, dlg::SB_ENDSCROLL}));
    read.fMask = dlg::SIF_POS;
    dlg::GetScrollInfo(bar, read);
    EXPECT_EQ(read.nPos, 2) << "the owner moves the bar, not the bar itself";

    // Dragging the thumb to the bottom: its track position, then where it was let go.
    recorder->reports.clear();
    const int thumbY = 16 + (200 - 32) * 3 / 10 / 2 + (200 - 32 - (200 - 32) * 3 / 10) * 2 / 7;
    Press(parent, {x, thumbY}, true);
    MouseAt(parent, {x, 400});
    Press(parent, {x, 400}, false);
    std::vector<int> positions;
    for (const RecordingParent::Report& r : recorder->reports) {
        if (r.msg == WM_VSCROLL && r.code != dlg::SB_ENDSCROLL) positions.push_back(r.position);
    }
    EXPECT_EQ(Codes(WM_VSCROLL, 42), (std::vector<int>{dlg::SB_THUMBTRACK, dlg::SB_THUMBPOSITION, dlg::SB_ENDSCROLL}));
    EXPECT_EQ(positions, (std::vector<int>{7, 7}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, BorderedControlsGetTheirBorderPainted) {
    HWND field = Make("Static", 50, WS_BORDER, {20, 20, 60, 40}, "x");
    Pump();
    // The border lies just outside the client area, in the parent's coordinates.
    EXPECT_EQ(ReadPixel(parent, 20, 30) & 0xFFFFFFu, 0x646464u);
    EXPECT_EQ(ReadPixel(parent, 59, 30) & 0xFFFFFFu, 0x646464u);
    RECT client{};
    GetClientRect(field, &client);
    EXPECT_EQ(client, (RECT{0, 0, 38, 18}));
}

// A tip over a whole window shows once the pointer has rested on it, goes when the pointer
// leaves or a button is pressed, and after a press comes back only when the pointer does.
TEST_F(ControlsTest, AToolTipOverAWholeWindowShowsAfterARestAndGoesOnLeavingOrPressing) {
    HWND tool = Make("Static", 43, 0, {20, 20, 120, 120});
    HWND tip = dlg::CreateToolTip(tool);
    ASSERT_NE(tip, nullptr);
    dlg::ToolTip_SetTool(tip, tool, "rock1");
    EXPECT_EQ(dlg::ToolTip_ToolTextAt(tip, tool, {99, 99}), "rock1") << "the whole client area";
    EXPECT_EQ(dlg::ToolTip_ToolTextAt(tip, tool, {100, 50}), "");
    // The tip's own timers wake the wait: it waits on until the time is up.
    const auto rest = [&](int ms) {
        const std::uint64_t until = GetMessageClockMs() + static_cast<std::uint64_t>(ms);
        for (std::uint64_t now = GetMessageClockMs(); now < until; now = GetMessageClockMs()) {
            WaitMessage(static_cast<int>(until - now));
            Pump();
        }
    };
    // The static hands the tip nothing itself: the test relays as a tool's window does.
    const auto enter = [&](POINT client) {
        MouseAt(parent, {20 + client.x, 20 + client.y});
        dlg::ToolTip_RelayEvent(tip, tool, WM_MOUSEMOVE, MAKELPARAM(client.x, client.y));
    };
    enter({40, 40});
    rest(100);
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip)) << "not before the pointer rested";
    enter({45, 40});
    rest(400);
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip)) << "a move starts the rest again";
    rest(400);
    ASSERT_TRUE(dlg::ToolTip_IsShown(tip));
    EXPECT_EQ(GetWindowText(tip), "rock1");

    dlg::ToolTip_RelayEvent(tip, tool, WM_LBUTTONDOWN, MAKELPARAM(45, 40));
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip));
    rest(700);
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip)) << "a press sends it away while the pointer stays";

    // Leaving without a word to the tip (the static hears nothing outside itself), then back.
    MouseAt(parent, {300, 200});
    rest(200);
    enter({40, 40});
    rest(700);
    EXPECT_TRUE(dlg::ToolTip_IsShown(tip)) << "back with the pointer";

    MouseAt(parent, {300, 200});
    rest(200);
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip)) << "the pointer left the tool";
    rest(700);
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip));

    // A new text hides the old one; the tool stays one.
    enter({40, 40});
    rest(700);
    ASSERT_TRUE(dlg::ToolTip_IsShown(tip));
    dlg::ToolTip_SetTool(tip, tool, "rock2");
    EXPECT_FALSE(dlg::ToolTip_IsShown(tip));
    EXPECT_EQ(dlg::ToolTip_GetToolCount(tip), 1);
}

TEST_F(ControlsTest, StaticsShowTheirTemplateImagesAndReportClicksWhenAsked) {
    HWND icon = Make("Static", 60, dlg::SS_ICON, {10, 10, 42, 42}, "#32515");
    EXPECT_NE(SendMessage(icon, dlg::STM_GETICON, 0, 0), 0) << "the warning icon resource";
    Pump();
    bool any = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) any |= (ReadPixel(icon, x, y) & 0xFFFFFFu) != (gdi::ToPixel(dlg::kColorFace) & 0xFFFFFFu);
    }
    EXPECT_TRUE(any);
    HWND label = Make("Static", 61, dlg::SS_NOTIFY, {10, 60, 100, 80}, "label");
    Click(label);
    EXPECT_EQ(Codes(WM_COMMAND, 61), (std::vector<int>{dlg::STN_CLICKED}));
}

}  // namespace
}  // namespace dlgtest
