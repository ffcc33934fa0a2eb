// The controls the crash-report sender adds to the dialog layer, driven as a user drives them:
// the check-box list, the multi-line edit, the hyperlink and the colour static.

#include "platform/dialog/ColorStatic.h"
#include "platform/dialog/HyperLink.h"
#include "platform/dialog/ListView.h"
#include "platform/dialog/ReadOnlyEdit.h"
#include "platform/window/Cursor.h"
#include "platform/window/Paint.h"
#include "tests/dialog/DialogTestSupport.h"

namespace fptest {
namespace {

using namespace wnd;
using dlgtest::RecordingParent;

// A parent that also records the WM_NOTIFY codes and the hyperlink's message.
class ControlsTest : public dlgtest::DialogTest {
protected:
    // The base class is set up first because the recording parent is a window and needs the window
    // layer running.
    void SetUp() override {
        DialogTest::SetUp();
        recorder = std::make_unique<RecordingParent>(RECT{0, 0, 500, 400});
        parent = recorder->hwnd;
        // The inner SetWindowProc runs while the lambda is being built: it takes the parent's own
        // procedure out, and the outer call then installs the lambda around it. Each message is
        // passed on to that procedure, so RecordingParent goes on recording as before.
        SetWindowProc(parent, [this, previous = SetWindowProc(parent, {})](HWND h, UINT m, WPARAM w, LPARAM l) {
            if (m == WM_NOTIFY) {
                const auto* hdr = reinterpret_cast<const dlg::NMHDR*>(l);
                notes.push_back(hdr->code);
                // Only a double click is read as the larger NMITEMACTIVATE; for the other codes
                // just the common header is looked at.
                if (hdr->code == dlg::NM_DBLCLK) activated.push_back(reinterpret_cast<const dlg::NMITEMACTIVATE*>(l)->iItem);
            }
            if (m == dlg::HyperLink::ClickedMessage()) links.push_back(static_cast<int>(w));
            return CallWindowProc(previous, h, m, w, l);
        });
    }
    // The reverse of SetUp: the parent window goes while the base class's surroundings still
    // stand.
    void TearDown() override {
        recorder.reset();
        DialogTest::TearDown();
    }
    // A control on the recording parent.
    HWND Make(const char* cls, int id, std::uint32_t style, RECT r, const char* text = "") const {
        return recorder->Make(cls, id, style, r, text);
    }
    // A point of a control in the parent's client coordinates.
    POINT InParent(HWND control, POINT p) const {
        // The tests send their mouse events to the parent, so a point inside a control goes
        // through screen coordinates into the parent's.
        ClientToScreen(control, &p);
        ScreenToClient(parent, &p);
        return p;
    }
    // Makes a list with `rows` rows. Column 0 gets no text and carries the check box, so the name
    // is column 1 and the size column 2; row 2 reads "file2" and "2 KB " with its trailing blank.
    HWND MakeList(int rows) {
        HWND list = Make(dlg::WC_LISTVIEW, 7, dlg::LVS_REPORT | dlg::LVS_SINGLESEL | WS_BORDER, {10, 10, 410, 130});
        dlg::ListView_SetExtendedStyle(list, dlg::LVS_EX_CHECKBOXES | dlg::LVS_EX_FULLROWSELECT);
        dlg::ListView_InsertColumn(list, 0, "Send", 60);
        dlg::ListView_InsertColumn(list, 1, "Name", 200);
        dlg::ListView_InsertColumn(list, 2, "Size", 100, dlg::LVCFMT_RIGHT);
        for (int i = 0; i < rows; ++i) {
            dlg::ListView_InsertItem(list, i, "");
            dlg::ListView_SetItemText(list, i, 1, "file" + std::to_string(i));
            dlg::ListView_SetItemText(list, i, 2, std::to_string(i) + " KB ");
        }
        Pump();
        return list;
    }

    std::unique_ptr<RecordingParent> recorder;
    HWND parent = nullptr;
    std::vector<int> notes;
    std::vector<int> activated;
    std::vector<int> links;
};

// Rows 0 and 2 are ticked by call and row 1 by mouse, so the later key presses have ticked rows to
// clear.
TEST_F(ControlsTest, TheCheckBoxListTicksByClickAndSpaceAndReportsDoubleClicks) {
    HWND list = MakeList(3);
    EXPECT_EQ(dlg::ListView_GetItemCount(list), 3);
    EXPECT_EQ(dlg::ListView_GetItemText(list, 1, 1), "file1");
    EXPECT_EQ(dlg::ListView_GetItemText(list, 2, 2), "2 KB ");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dlg::ListView_GetCheckState(list, i)) << "rows start unticked";
    dlg::ListView_SetCheckState(list, 0, true);
    dlg::ListView_SetCheckState(list, 2, true);
    EXPECT_TRUE(dlg::ListView_GetCheckState(list, 0));

    // A click on a row's box ticks it; a click beside the box selects the row only.
    RECT row{};
    ASSERT_TRUE(dlg::ListView_GetRowRect(list, 1, &row));
    const int y = (row.top + row.bottom) / 2;
    // 8 pixels from the left edge lies on the check box; the 150 used below lies in the Name
    // column, which spans 60 to 260.
    const POINT box = InParent(list, {2 + 6, y});
    Press(parent, box, true);
    Press(parent, box, false);
    EXPECT_TRUE(dlg::ListView_GetCheckState(list, 1));
    const POINT label = InParent(list, {150, y});
    Press(parent, label, true);
    Press(parent, label, false);
    EXPECT_TRUE(dlg::ListView_GetCheckState(list, 1));
    EXPECT_EQ(dlg::ListView_GetSelectedRow(list), 1);
    // Space ticks or unticks the focused row; the arrows move it.
    Key(VK_SPACE);
    // The click on the name left row 1 ticked and focused, so Space clears it. Down then moves to
    // row 2, ticked by call at the start, and the second Space clears that one too.
    EXPECT_FALSE(dlg::ListView_GetCheckState(list, 1));
    Key(VK_DOWN);
    EXPECT_EQ(dlg::ListView_GetSelectedRow(list), 2);
    Key(VK_SPACE);
    EXPECT_FALSE(dlg::ListView_GetCheckState(list, 2));
    EXPECT_NE(std::count(notes.begin(), notes.end(), dlg::LVN_ITEMCHANGED), 0);

    // A double click reports the row under the mouse, or -1 below the last row.
    events::MouseButtonEvent(parent, label.x, label.y, events::MouseButton::Left, true, 2);
    Pump();
    Press(parent, label, false);
    // The bottom of row 1 is the top of row 2, the last row, so three row heights further down is
    // two heights past the end of the rows.
    const POINT below = InParent(list, {150, row.bottom + 3 * RectHeight(row)});
    Press(parent, below, true);
    Press(parent, below, false);
    events::MouseButtonEvent(parent, below.x, below.y, events::MouseButton::Left, true, 2);
    Pump();
    Press(parent, below, false);
    // The single clicks before each double click must add nothing here.
    EXPECT_EQ(activated, (std::vector<int>{1, -1}));
    EXPECT_EQ(dlg::ListView_HitTest(list, {150, y}), 1);

    dlg::ListView_DeleteAllItems(list);
    EXPECT_EQ(dlg::ListView_GetItemCount(list), 0);
    EXPECT_EQ(dlg::ListView_GetSelectedRow(list), -1);
}

TEST_F(ControlsTest, TheCheckBoxListScrollsRowsThatDoNotFit) {
    HWND list = MakeList(40);
    // How many rows fit depends on the font and header, so the test asks the list instead of
    // fixing a number.
    const int perPage = static_cast<int>(SendMessage(list, dlg::LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_LT(perPage, 40);
    SetFocus(list);
    Key(VK_END);
    EXPECT_EQ(dlg::ListView_GetSelectedRow(list), 39);
    // The last row is brought to the bottom of the view, not to its top: with 6 rows to a page,
    // the top row would be 34.
    EXPECT_EQ(SendMessage(list, dlg::LVM_GETTOPINDEX, 0, 0), 40 - perPage);
    events::MouseWheel(parent, 2 * WHEEL_DELTA);
    Pump();
    // A positive wheel turn scrolls up, three rows a notch, so two notches take the top row back
    // by 6.
    EXPECT_EQ(SendMessage(list, dlg::LVM_GETTOPINDEX, 0, 0), 40 - perPage - 6);
    Key(VK_HOME);
    EXPECT_EQ(SendMessage(list, dlg::LVM_GETTOPINDEX, 0, 0), 0);
}

// Takes the edit through typing, line joining, line break forms, wrapping, scrolling and the
// length limit, with a fresh text for each part after the joining.
TEST_F(ControlsTest, AMultiLineEditWrapsKeepsItsLinesAndTakesEnterWhereItsStyleSays) {
    HWND edit = Make("Edit", 5, dlg::ES_MULTILINE | dlg::ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                     {10, 10, 210, 90});
    SetFocus(edit);
    for (char32_t c : std::u32string(U"first")) Char(c);
    Key(VK_RETURN);
    for (char32_t c : std::u32string(U"second")) Char(c);
    // Enter is stored as the pair CR LF, though it was one key.
    EXPECT_EQ(GetWindowText(edit), "first\r\nsecond");
    EXPECT_EQ(SendMessage(edit, dlg::EM_GETLINECOUNT, 0, 0), 2);
    // Up, Home and typing land on the first line; Backspace joins lines again.
    Key(VK_UP);
    Key(VK_HOME);
    Char(U'>');
    // The caret stood at the end of "second"; Up and Home brought it to the very start, where the
    // character is inserted.
    EXPECT_EQ(GetWindowText(edit), ">first\r\nsecond");
    Key(VK_DOWN);
    Key(VK_HOME);
    // At the start of the second line, one Backspace has to remove both CR and LF; taking only one
    // would leave half a line break in the text.
    Char(U'\b');
    EXPECT_EQ(GetWindowText(edit), ">firstsecond");

    // Any line break form comes in; long lines wrap at word boundaries to the width.
    SetWindowText(edit, "a\nb\rc\r\nd");
    // LF, CR and CR LF each count as one break and come back as CR LF. The pair must not count
    // twice, hence four lines and not five.
    EXPECT_EQ(GetWindowText(edit), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(SendMessage(edit, dlg::EM_GETLINECOUNT, 0, 0), 4);
    SetWindowText(edit, "word word word word word word word word word word word word word word word");
    const LRESULT lines = SendMessage(edit, dlg::EM_GETLINECOUNT, 0, 0);
    // The line count is of lines as shown, after wrapping, while the text itself stays one line.
    EXPECT_GT(lines, 2);
    EXPECT_EQ(GetWindowText(edit).find("\r\n"), std::string::npos) << "wrapping adds no line breaks";

    // The view follows the caret down a long text.
    std::string many;
    for (int i = 0; i < 50; ++i) many += "line " + std::to_string(i) + "\r\n";
    SetWindowText(edit, many);
    EXPECT_EQ(SendMessage(edit, dlg::EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SetFocus(edit);
    // The caret is put at the start so that Ctrl+End has the whole text to travel and must pull
    // the view along.
    SendMessage(edit, dlg::EM_SETSEL, 0, 0);
    KeyWith(VK_CONTROL, VK_END);
    EXPECT_GT(SendMessage(edit, dlg::EM_GETFIRSTVISIBLELINE, 0, 0), 30);
    events::MouseWheel(parent, 3 * WHEEL_DELTA);
    Pump();
    const LRESULT afterWheel = SendMessage(edit, dlg::EM_GETFIRSTVISIBLELINE, 0, 0);
    // The wheel moves the view up without the caret. The bounds are wide because the number of
    // lines that fit depends on the font.
    EXPECT_GT(afterWheel, 20);
    EXPECT_LT(afterWheel, 40);

    // The limit cuts what is typed or pasted.
    SetWindowText(edit, "");
    SendMessage(edit, dlg::EM_LIMITTEXT, 4, 0);
    SendMessage(edit, dlg::EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("abcdef"));
    // A text that is too long is cut to the limit, not refused as a whole.
    EXPECT_EQ(GetWindowText(edit), "abcd");
}

// The edit is asked with the actual key message in lParam, as a dialog does before it handles
// Enter itself. Not claiming the key leaves it to the dialog's default button.
TEST_F(ControlsTest, EnterInAMultiLineEditWithoutWantReturnGoesToTheDialog) {
    HWND edit = Make("Edit", 5, dlg::ES_MULTILINE | WS_TABSTOP, {10, 10, 210, 90});
    MSG enter{};
    enter.hwnd = edit;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & dlg::DLGC_WANTALLKEYS, 0);
    // The style is changed on the living control: the answer has to follow the present style, not
    // the one it was created with.
    SetWindowLongPtr(edit, GWL_STYLE, GetWindowLongPtr(edit, GWL_STYLE) | dlg::ES_WANTRETURN);
    EXPECT_NE(SendMessage(edit, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & dlg::DLGC_WANTALLKEYS, 0);
}

// The table tests the key rule by itself; the part below it tests the same rule at work on a real
// edit. Ctrl matters: C passes only with it, and A does not pass even with it.
TEST_F(ControlsTest, AReadOnlyEditLetsOnlyMovingAndCopyingKeysThrough) {
    struct Row {
        int vk;
        bool ctrl;
        bool passes;
    };
    const Row rows[] = {
        {VK_LEFT, false, true},   {VK_DOWN, false, true},    {VK_PRIOR, false, true}, {VK_HOME, false, true},
        {VK_TAB, false, true},    {VK_INSERT, false, true},  {VK_HELP, false, true},  {VK_F1, false, true},
        {VK_APPS, false, true},   {'C', true, true},         {'C', false, false},     {'A', true, false},
        {VK_BACK, false, false},  {VK_SPACE, false, false},  {VK_DELETE, false, false}, {'0', false, false},
        {VK_NUMPAD5, false, false}, {VK_DIVIDE, false, false}, {184, false, false},   {183, false, true},
    };
    for (const Row& r : rows) EXPECT_EQ(dlg::ReadOnlyEdit::PassesKey(r.vk, r.ctrl), r.passes) << r.vk;

    HWND edit = Make("Edit", 5, dlg::ES_MULTILINE | dlg::ES_READONLY, {10, 10, 210, 90}, "fixed text");
    dlg::ReadOnlyEdit filter;
    // The filter is attached to an edit that already exists and has its text, so it only has to
    // judge the keys that follow.
    ASSERT_TRUE(filter.SubclassWindow(edit));
    SetFocus(edit);
    // With the caret at the end, Backspace and the typed x would each change the text if they got
    // through.
    Key(VK_END);
    Key(VK_DELETE);
    Key(VK_BACK);
    Char(U'x');
    EXPECT_EQ(GetWindowText(edit), "fixed text");
}

TEST_F(ControlsTest, AHyperLinkShowsTheHandAndTellsItsParentOfAClickInside) {
    HWND link = Make("Static", 9, dlg::SS_NOTIFY, {20, 20, 120, 36}, "click here.");
    dlg::HyperLink hyper;
    ASSERT_TRUE(hyper.SubclassWindow(link));
    // A colour value keeps blue in its high byte, so 0xFF0000 is pure blue here; ReadPixel has red
    // there, which is why the scan below looks for 0x0000FF.
    hyper.SetLinkColor(0xFF0000);
    Pump();
    const POINT in = CentreOf(link);
    MouseAt(parent, in);
    EXPECT_EQ(GetCursor(), LoadSystemCursor(IDC_HAND));
    Press(parent, in, true);
    Press(parent, in, false);
    EXPECT_EQ(links, (std::vector<int>{9}));
    // Pressed inside and let go outside: no click.
    Press(parent, in, true);
    // The button goes up outside the link, so the press that began inside it must not count.
    MouseAt(parent, {300, 300});
    Press(parent, {300, 300}, false);
    EXPECT_EQ(links.size(), 1u);
    // Registering the same name again gives the same number, so a parent can learn the message
    // without the class. Registered messages start at 0xC000, clear of the fixed ones.
    EXPECT_EQ(dlg::RegisterWindowMessage("Tarnwick.HyperLink.Clicked"), dlg::HyperLink::ClickedMessage());
    EXPECT_GE(dlg::HyperLink::ClickedMessage(), 0xC000u);
    // The text is drawn in the link colour.
    UpdateWindow(parent);
    bool blue = false;
    // The loops cover the link's whole area of 100 by 16 pixels. One pixel of pure blue is enough,
    // since the edges of letters may be blended with the background.
    for (int y = 0; y < 16 && !blue; ++y) {
        for (int x = 0; x < 100 && !blue; ++x) blue = (ReadPixel(link, x, y) & 0xFFFFFFu) == 0x0000FFu;
    }
    EXPECT_TRUE(blue);
}

// The banner is 200 by 50 pixels; the positions checked below follow from that size.
TEST_F(ControlsTest, AColourStaticFillsItsBackgroundAndShowsItsIconCentred) {
    HWND banner = Make("Static", 4, 0, {10, 10, 210, 60}, "Banner");
    dlg::ColorStatic colour;
    ASSERT_TRUE(colour.SubclassWindow(banner));
    colour.SetBkColor(gdi::RGB(255, 255, 255));
    colour.SetTextColor(gdi::RGB(0, 0, 0));
    colour.SetBold(true);
    colour.SetMargins(22, 8);
    UpdateWindow(parent);
    EXPECT_EQ(ReadPixel(banner, 2, 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(dlg::ControlFont(banner)->Spec().weight, gdi::FW_BOLD);
    // Nothing of the text lies in the margins.
    for (int y = 0; y < 50; ++y) {
        // ASSERT stops at the first wrong pixel; EXPECT could report up to 22 * 50 = 1100 of them.
        for (int x = 0; x < 22; ++x) ASSERT_EQ(ReadPixel(banner, x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y;
    }
    colour.SetBold(false);
    EXPECT_EQ(dlg::ControlFont(banner)->Spec().weight, gdi::FW_NORMAL);

    gdi::Bitmap icon(32, 32, 0xFF102030u);
    colour.SetIcon(&icon);
    UpdateWindow(parent);
    // The centre of the banner is (100, 25), so a 32-pixel icon covers x from 84 to 115. The next
    // check, at 100 - 17 = 83, is the first pixel to its left and must still be background.
    EXPECT_EQ(ReadPixel(banner, 100, 25) & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(ReadPixel(banner, 100 - 17, 25) & 0xFFFFFFu, 0xFFFFFFu);
    // The bitmap was declared after the static and is destroyed before it, so it is taken out
    // while it still exists.
    colour.SetIcon(nullptr);
}

}  // namespace
}  // namespace fptest
