// Copy, cut and paste in the single- and multi-line edits, through the keys a user presses and
// through the messages a program sends, on the in-memory backend's clipboard.

#include "platform/window/Clipboard.h"
#include "tests/dialog/DialogTestSupport.h"

namespace dlgtest {
namespace {

// Each case places a real edit control on a recording parent window, selects part of its text,
// fills the clipboard and issues a copy, cut or paste. It then reads back the edit's text, its
// selection, the clipboard and the notifications the parent received. Keys reach the edit only
// while it has the focus, and the clipboard is shared by all edits, so both are set up before a
// command. The table covers single commands on fresh edits; the last test chains several commands
// on one edit to follow the caret.
constexpr int kEditId = 30;
constexpr std::uint32_t kSingle = WS_BORDER | dlg::ES_AUTOHSCROLL;
constexpr std::uint32_t kMulti = WS_BORDER | WS_VSCROLL | dlg::ES_MULTILINE | dlg::ES_AUTOVSCROLL;

class EditClipboardTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        recorder = std::make_unique<RecordingParent>(RECT{0, 0, 400, 300});
        ASSERT_NE(recorder->hwnd, nullptr);
    }
    void TearDown() override {
        // The recorder's destructor destroys its window and unregisters its class, so it has to
        // run while the window layer is up. Left to the member's own destruction, it would run
        // after the base TearDown had shut that layer down.
        recorder.reset();
        DialogTest::TearDown();
    }
    HWND MakeEdit(std::uint32_t style, const char* text) {
        HWND edit = recorder->Make("Edit", kEditId, style, {10, 10, 250, 90}, text);
        EXPECT_NE(edit, nullptr);
        // Simulated keys go to the focused window; without this the Ctrl+key half of the table
        // would never reach the edit.
        SetFocus(edit);
        return edit;
    }
    // EM_GETSEL packs the start into the low word and the end into the high word: a selection from
    // 1 to 5 comes back as 0x00050001 and gives {1, 5}. A bare caret gives two equal numbers.
    static std::pair<int, int> Selection(HWND edit) {
        const auto sel = static_cast<std::uintptr_t>(SendMessage(edit, dlg::EM_GETSEL, 0, 0));
        return {static_cast<int>(LOWORD(sel)), static_cast<int>(HIWORD(sel))};
    }

    std::unique_ptr<RecordingParent> recorder;
};

TEST_F(EditClipboardTest, CopyCutAndPasteByKeyAndByMessage) {
    // Selection offsets count a line break as one position, although the window text spells it
    // "\r\n". In "one\r\ntwo" the range 1 to 6 is therefore n, e, the break, t and w, which goes
    // onto the clipboard as "ne\ntw" with a plain "\n".
    struct Case {
        const char* what;
        std::uint32_t style;
        const char* text;
        int selStart, selEnd;
        std::size_t limit;  // 0: the default
        const char* clipboardBefore;
        int key;  // 'C', 'X' or 'V' with Ctrl
        const char* textAfter;
        const char* clipboardAfter;
    };
    constexpr std::uint32_t kReadOnly = dlg::ES_READONLY;
    // Limits count a break as one position too: with a limit of 5, "ab\r\ncdef" is cut to a, b,
    // the break, c and d. Replaced text frees its room first, so six characters with two selected
    // at a limit of 6 take "12" out of "123". A single-line edit takes only what precedes the
    // first break; when that is empty the paste is refused and the selection stays. Some literals
    // are split in two because a letter such as b or c right after a hex escape would be read as
    // another hex digit.
    const Case cases[] = {
        {"copy", kSingle, "hello world", 0, 5, 0, "old", 'C', "hello world", "hello"},
        {"copy without a selection", kSingle, "hello", 2, 2, 0, "old", 'C', "hello", "old"},
        {"copy across a line break", kMulti, "one\r\ntwo", 1, 6, 0, "old", 'C', "one\r\ntwo", "ne\ntw"},
        {"multi-line copy without a selection", kMulti, "one\r\ntwo", 4, 4, 0, "old", 'C', "one\r\ntwo", "old"},
        {"cut", kSingle, "hello world", 5, 11, 0, "old", 'X', "hello", " world"},
        {"cut across a line break", kMulti, "one\r\ntwo", 2, 5, 0, "old", 'X', "onwo", "e\nt"},
        {"cut without a selection", kSingle, "hello", 1, 1, 0, "old", 'X', "hello", "old"},
        {"paste at the caret", kSingle, "abc", 1, 1, 0, "XYZ", 'V', "aXYZbc", "XYZ"},
        {"paste over the selection", kSingle, "abcdef", 1, 5, 0, "Z", 'V', "aZf", "Z"},
        {"paste up to the limit", kSingle, "abc", 3, 3, 6, "defghi", 'V', "abcdef", "defghi"},
        {"paste over a selection at the limit", kSingle, "abcdef", 0, 2, 6, "123", 'V', "12cdef", "123"},
        {"single-line paste of several lines", kSingle, "", 0, 0, 0, "first\r\nsecond", 'V', "first", "first\r\nsecond"},
        {"single-line paste of an empty first line", kSingle, "ab", 0, 2, 0, "\nsecond", 'V', "ab", "\nsecond"},
        {"control characters are not pasted", kSingle, "", 0, 0, 0, "a\tb\x01" "c\x7F", 'V', "abc", "a\tb\x01" "c\x7F"},
        {"broken UTF-8", kSingle, "", 0, 0, 0, "a\xFF" "b", 'V', "a\xEF\xBF\xBD" "b", "a\xFF" "b"},
        {"number edit refuses letters", kSingle | dlg::ES_NUMBER, "1", 1, 1, 0, "2a", 'V', "1", "2a"},
        {"number edit takes digits", kSingle | dlg::ES_NUMBER, "1", 1, 1, 0, "23", 'V', "123", "23"},
        {"uppercase edit", kSingle | dlg::ES_UPPERCASE, "", 0, 0, 0, "mixed Case", 'V', "MIXED CASE", "mixed Case"},
        {"multi-line paste of every line break form", kMulti, "", 0, 0, 0, "a\r\nb\rc\n", 'V', "a\r\nb\r\nc\r\n", "a\r\nb\rc\n"},
        {"multi-line paste keeps tabs", kMulti, "", 0, 0, 0, "a\tb\x02", 'V', "a\tb", "a\tb\x02"},
        {"multi-line paste up to the limit", kMulti, "", 0, 0, 5, "ab\r\ncdef", 'V', "ab\r\ncd", "ab\r\ncdef"},
        {"paste of an empty clipboard", kMulti, "abc", 0, 3, 0, "", 'V', "abc", ""},
        {"read-only copy", kSingle | kReadOnly, "fixed", 0, 3, 0, "old", 'C', "fixed", "fix"},
        {"read-only cut", kSingle | kReadOnly, "fixed", 0, 3, 0, "old", 'X', "fixed", "old"},
        {"read-only paste", kSingle | kReadOnly, "fixed", 0, 5, 0, "new", 'V', "fixed", "new"},
        {"multi-line read-only copy", kMulti | kReadOnly, "one\r\ntwo", 0, 7, 0, "old", 'C', "one\r\ntwo", "one\ntwo"},
        {"multi-line read-only cut", kMulti | kReadOnly, "one\r\ntwo", 0, 7, 0, "old", 'X', "one\r\ntwo", "old"},
        {"multi-line read-only paste", kMulti | kReadOnly, "one\r\ntwo", 0, 7, 0, "new", 'V', "one\r\ntwo", "new"},
        {"password copy", kSingle | dlg::ES_PASSWORD, "secret", 0, 6, 0, "old", 'C', "secret", "old"},
        {"password cut", kSingle | dlg::ES_PASSWORD, "secret", 0, 6, 0, "old", 'X', "secret", "old"},
    };
    for (const Case& c : cases) {
        // Both routes must give the same result, and each gets a newly made edit because the first
        // pass may have changed the text.
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (byKey ? " by key" : " by message"));
            HWND edit = MakeEdit(c.style, c.text);
            if (c.limit) SendMessage(edit, dlg::EM_LIMITTEXT, c.limit, 0);
            SendMessage(edit, dlg::EM_SETSEL, static_cast<WPARAM>(c.selStart), c.selEnd);
            // The clipboard is filled anew on each pass, so a row that expects "old" proves the
            // command left it alone, and no earlier row's text can satisfy a check.
            ASSERT_TRUE(SetClipboardText(c.clipboardBefore));
            // Whatever the edit reported while it was created, focused and prepared is dropped
            // here, so the count below covers the command alone.
            recorder->reports.clear();
            if (byKey) {
                KeyWith(VK_CONTROL, c.key);
            } else {
                SendMessage(edit, c.key == 'C' ? WM_COPY : c.key == 'X' ? WM_CUT : WM_PASTE, 0, 0);
            }
            EXPECT_EQ(GetWindowText(edit), c.textAfter);
            EXPECT_EQ(GetClipboardText(), c.clipboardAfter);
            // The expected notification follows from the row itself: differing texts before and
            // after require at least one WM_COMMAND from the edit, equal texts require none. The
            // notification code and the exact number are not checked.
            const bool changed = std::string(c.textAfter) != c.text;
            EXPECT_EQ(recorder->Count(WM_COMMAND, kEditId) > 0, changed) << "change notifications";
            // This covers cuts and pastes that had no effect, such as those on a read-only edit;
            // copy rows are left out because nothing was refused there.
            if (!changed && c.key != 'C') {
                EXPECT_EQ(Selection(edit), std::make_pair(c.selStart, c.selEnd)) << "a refused edit keeps its selection";
            }
            DestroyWindow(edit);
        }
    }
}

TEST_F(EditClipboardTest, CopyAnswersWhetherTheSelectionWentOntoTheClipboard) {
    for (const std::uint32_t style : {kSingle, kMulti}) {
        HWND edit = MakeEdit(style, "abc");
        SendMessage(edit, dlg::EM_SETSEL, 0, 0);
        EXPECT_EQ(SendMessage(edit, WM_COPY, 0, 0), 0);
        // An end of -1 stands for the end of the text, so 1 to -1 in "abc" selects "bc".
        SendMessage(edit, dlg::EM_SETSEL, 1, -1);
        EXPECT_EQ(SendMessage(edit, WM_COPY, 0, 0), 1);
        EXPECT_EQ(GetClipboardText(), "bc");
        DestroyWindow(edit);
    }
}

TEST_F(EditClipboardTest, CutThenPasteMovesTextAndLeavesTheCaretAfterIt) {
    // Single line: the first word moved to the end, then pasted once more.
    HWND single = MakeEdit(kSingle, "hello world");
    // The range 0 to 6 takes the space after "hello" along, which is why the pasted text later
    // ends in a space.
    SendMessage(single, dlg::EM_SETSEL, 0, 6);
    KeyWith(VK_CONTROL, 'X');
    EXPECT_EQ(GetWindowText(single), "world");
    EXPECT_EQ(Selection(single), std::make_pair(0, 0));
    Key(VK_END);
    KeyWith(VK_CONTROL, 'V');
    EXPECT_EQ(GetWindowText(single), "worldhello ");
    // End put the caret at 5, after "world"; the six pasted characters move it to 11.
    EXPECT_EQ(Selection(single), std::make_pair(11, 11));
    // Pasting again shows that a paste leaves the clipboard filled.
    KeyWith(VK_CONTROL, 'V');
    EXPECT_EQ(GetWindowText(single), "worldhello hello ");

    // Ctrl with Alt is AltGr, which types characters: no clipboard command.
    events::Key(VK_MENU, true);
    KeyWith(VK_CONTROL, 'V');
    events::Key(VK_MENU, false);
    Pump();
    EXPECT_EQ(GetWindowText(single), "worldhello hello ");
    DestroyWindow(single);

    // Multi-line: the first line, selected with Shift+Down, moved below the second.
    HWND multi = MakeEdit(kMulti, "one\r\ntwo");
    // The new edit's caret stands at the start, so Shift+Down selects the first line together with
    // its break, and the cut leaves no empty line behind.
    KeyWith(VK_SHIFT, VK_DOWN);
    KeyWith(VK_CONTROL, 'X');
    EXPECT_EQ(GetWindowText(multi), "two");
    EXPECT_EQ(GetClipboardText(), "one\n");
    Key(VK_END);
    // The typed return opens a second line below "two" for the paste to land on.
    Char(U'\r');
    KeyWith(VK_CONTROL, 'V');
    EXPECT_EQ(GetWindowText(multi), "two\r\none\r\n");
    // Three letters, a break, three letters and a break make 8 positions. The pasted text ends in
    // a break, so the caret stands on an empty third line, which the line count includes.
    EXPECT_EQ(Selection(multi), std::make_pair(8, 8));
    EXPECT_EQ(SendMessage(multi, dlg::EM_GETLINECOUNT, 0, 0), 3);
}

}  // namespace
}  // namespace dlgtest
