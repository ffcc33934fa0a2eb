// The "Edit" class with ES_MULTILINE: lines of text wrapped at word boundaries to the control's
// width, a caret that moves by character, line and page, selection by keys and mouse, and a
// vertical scroll bar with WS_VSCROLL. Line breaks come in as "\r\n", "\n" or "\r" and are kept
// as "\r\n" in the window text, as the original's edits hand their text out. What is copied
// to the clipboard has "\n" line breaks, which is what other Linux programs expect to paste.
//
// Sections: layout, editing, clipboard, painting, keys, the class procedure.

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/dialog/ScrollBar_local.h"
#include "platform/window/Clipboard.h"
#include "platform/window/VirtualKeys.h"

namespace dlg::detail {

namespace {

constexpr UINT_PTR kBlinkTimer = 1;
// The timer toggles the caret, so it is shown for 530 ms and then hidden for as long.
constexpr UINT kBlinkMs = 530;
constexpr int kInset = 2;
constexpr int kWheelLines = 3;

// Offsets into the state's text. At a wrap the next line starts at this one's end; at a line break
// it starts one further: "ab\ncd" gives {0,2} and {3,5}.
struct Line {
    std::size_t start = 0;
    std::size_t end = 0;  // exclusive; the line break is not part of the line
};

// What one control keeps between messages. Caret, anchor and limit count characters of `text`,
// where a line break is one, not the two it takes in the window text. `lines` is derived from the
// text, font and width, and may be relied on only while layoutValid is true.
struct MultiEditState {
    std::u32string text;  // lines separated by U'\n'
    std::size_t caret = 0;
    // The fixed end of the selection while the caret moves; it may lie on either side of the
    // caret, and equality means no selection.
    std::size_t anchor = 0;
    std::size_t limit = 30000;
    std::vector<Line> lines;
    bool layoutValid = false;
    // Pixels from the left of the line; -1 means that the next vertical move takes it from the
    // caret.
    int preferredX = -1;  // kept while moving up and down
    // The blink phase; painting also asks for the focus.
    bool caretShown = false;
    bool selecting = false;
    // Cleared by WM_SETREDRAW to hold back repaints during a series of changes.
    bool redraw = true;
    VScrollBar bar;  // its position is the first visible line
};

StateMap<MultiEditState>& States() {
    static StateMap<MultiEditState> map;
    return map;
}

std::uint32_t StyleOf(HWND hwnd) { return static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }
// At least 1, because VisibleLines and HitIndex divide by it.
int LineHeight(HWND hwnd) { return std::max(1, ControlFont(hwnd)->Metrics().height); }

// Control characters (a tab) show as a blank.
char32_t Shown(char32_t c) { return c < 32 ? U' ' : c; }

// Adds plain glyph advances, as Layout and IndexAtX do, so wrapping, caret position and mouse hits
// agree. Measuring in another way in one of them would pull these apart.
int SpanWidth(const gdi::Font* font, std::u32string_view text) {
    int w = 0;
    for (char32_t c : text) w += font->GetGlyph(Shown(c)).advance;
    return w;
}

// Replaces one character by one, so the painted text keeps the widths that were measured.
std::string ShownUtf8(std::u32string_view text) {
    std::u32string shown(text);
    for (char32_t& c : shown) c = Shown(c);
    return gdi::EncodeUtf8(shown);
}

// Layout -------------------------------------------------------------------------------------

// Where text goes: the client area inside the inset, left of the scroll bar.
RECT TextArea(HWND hwnd) {
    RECT c{};
    GetClientRect(hwnd, &c);
    const int right = (StyleOf(hwnd) & WS_VSCROLL) ? c.right - VScrollBar::kWidth : c.right;
    // The lower bounds keep the rectangle from turning inside out in a control smaller than its
    // insets.
    return {kInset, kInset, std::max(kInset, right - kInset), std::max(kInset, c.bottom - kInset)};
}

// Counts whole lines: 50 pixels at a line height of 16 give 3. The minimum of 1 lets Page Up and
// Page Down move even in a very low control.
int VisibleLines(HWND hwnd) { return std::max(1, RectHeight(TextArea(hwnd)) / LineHeight(hwnd)); }

// Breaks each paragraph into lines that fit `width`: after the last blank that fits, or
// within a word longer than the line.
void Layout(HWND hwnd, MultiEditState& st) {
    const gdi::Font* font = ControlFont(hwnd);
    const int width = std::max(1, RectWidth(TextArea(hwnd)));
    st.lines.clear();
    std::size_t start = 0;
    const std::size_t n = st.text.size();
    // Runs once per paragraph, also for empty text, so there is at least one line afterwards. A
    // final line break gives an empty last line for the caret: "abc\n" ends with {4,4}.
    for (;;) {
        std::size_t stop = st.text.find(U'\n', start);
        if (stop == std::u32string::npos) stop = n;
        std::size_t lineStart = start;
        int x = 0;
        std::size_t lastBreak = std::u32string::npos;
        for (std::size_t i = start; i < stop; ++i) {
            const char32_t c = st.text[i];
            const int advance = font->GetGlyph(Shown(c)).advance;
            // A blank may hang over the right edge rather than start the next line. The test
            // against lineStart puts at least one character on a line, so a width below one glyph
            // still makes progress.
            if (x + advance > width && i > lineStart && c != U' ') {
                // With room for 5 equal glyphs, "ab cdef" overflows at the e (index 5); the last
                // blank is at 2, so the cut is 3 and the lines are {0,3} and {3,7}. "abcdefg" has
                // no blank and is cut at 5.
                const std::size_t cut = lastBreak != std::u32string::npos ? lastBreak + 1 : i;
                st.lines.push_back({lineStart, cut});
                lineStart = cut;
                lastBreak = std::u32string::npos;
                // The part of the word carried over to the new line already takes up width, here
                // that of "cd".
                x = SpanWidth(font, std::u32string_view(st.text).substr(lineStart, i - lineStart));
            }
            if (c == U' ') lastBreak = i;
            x += advance;
        }
        st.lines.push_back({lineStart, stop});
        if (stop >= n) break;
        start = stop + 1;
    }
    st.layoutValid = true;
    // The bar counts in lines, so its range has to follow each new layout.
    st.bar.SetRange(static_cast<int>(st.lines.size()), VisibleLines(hwnd));
}

// The way in for handlers that read `lines`. Size and font changes merely mark the layout invalid,
// and the work is done here at the next use; edits lay out at once in TextChanged.
MultiEditState& Laid(HWND hwnd) {
    MultiEditState& st = States().Get(hwnd);
    if (!st.layoutValid) Layout(hwnd, st);
    return st;
}

// The line that shows `index`; at a wrap the index belongs to the line it starts.
std::size_t LineOf(const MultiEditState& st, std::size_t index) {
    auto it = std::upper_bound(st.lines.begin(), st.lines.end(), index,
                               [](std::size_t i, const Line& l) { return i < l.start; });
    return it == st.lines.begin() ? 0 : static_cast<std::size_t>(it - st.lines.begin()) - 1;
}

int XOf(HWND hwnd, const MultiEditState& st, std::size_t line, std::size_t index) {
    const Line& l = st.lines[line];
    // The clamp lets callers pass an index outside the line and get the x of its nearer end.
    index = std::clamp(index, l.start, l.end);
    return SpanWidth(ControlFont(hwnd), std::u32string_view(st.text).substr(l.start, index - l.start));
}

// The index nearest x pixels into `line`.
std::size_t IndexAtX(HWND hwnd, const MultiEditState& st, std::size_t line, int x) {
    const Line& l = st.lines[line];
    const gdi::Font* font = ControlFont(hwnd);
    int pen = 0;
    for (std::size_t i = l.start; i < l.end; ++i) {
        const int advance = font->GetGlyph(Shown(st.text[i])).advance;
        // The middle of a glyph divides its two sides: with an advance of 10 at the line start, x
        // = 4 gives the index before it and x = 5 the one after. A negative x gives the line
        // start.
        if (x < pen + advance / 2) return i;
        pen += advance;
    }
    return l.end;
}

std::size_t HitIndex(HWND hwnd, MultiEditState& st, POINT p) {
    const RECT area = TextArea(hwnd);
    // Division rounds towards zero, so a point just above the area would count as row 0. The
    // explicit -1 makes a drag above the text reach the line before the first visible one, and
    // MoveCaret then scrolls to it.
    const int row = (p.y - area.top) < 0 ? -1 : (p.y - area.top) / LineHeight(hwnd);
    const int line = std::clamp(st.bar.Position() + row, 0, static_cast<int>(st.lines.size()) - 1);
    return IndexAtX(hwnd, st, static_cast<std::size_t>(line), p.x - area.left);
}

void Invalidate(HWND hwnd, const MultiEditState& st) {
    // No erasing is asked for, because painting fills the whole client area itself.
    if (st.redraw) InvalidateRect(hwnd, nullptr, false);
}

void ScrollCaretIntoView(HWND hwnd, MultiEditState& st) {
    const int line = static_cast<int>(LineOf(st, st.caret));
    const int visible = VisibleLines(hwnd);
    if (line < st.bar.Position()) st.bar.SetPosition(line);
    else if (line >= st.bar.Position() + visible) st.bar.SetPosition(line - visible + 1);
}

// Editing ------------------------------------------------------------------------------------

// The window text: line breaks as "\r\n".
void StoreText(HWND hwnd, const MultiEditState& st) {
    std::u32string out;
    out.reserve(st.text.size() + st.text.size() / 32);
    for (char32_t c : st.text) {
        if (c == U'\n') out += U'\r';
        out += c;
    }
    const std::string utf8 = gdi::EncodeUtf8(out);
    // Goes straight to DefWindowProc: sending WM_SETTEXT to the control would run its own handler,
    // which resets the caret and calls TextChanged again.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.c_str()));
}

// Every line break form becomes one U'\n'.
std::u32string Normalise(std::u32string text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == U'\r') {
            out += U'\n';
            // Skips the second half of a "\r\n" pair, so "\r\r\n" becomes two breaks, not three.
            if (i + 1 < text.size() && text[i + 1] == U'\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Must follow each successful ReplaceSelection. The window text is stored before the parent is
// notified, so a handler that reads it gets the new text, and the lines are rebuilt before
// scrolling, which looks up the caret's line.
void TextChanged(HWND hwnd, MultiEditState& st) {
    StoreText(hwnd, st);
    Layout(hwnd, st);
    ScrollCaretIntoView(hwnd, st);
    Invalidate(hwnd, st);
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

// The ordered, half-open range, whichever way the selection was made.
std::pair<std::size_t, std::size_t> Selection(const MultiEditState& st) {
    return {std::min(st.caret, st.anchor), std::max(st.caret, st.anchor)};
}

// Replaces the selection with `piece`, cut to the limit. False (and nothing changed) for a
// read-only control when `byUser`.
bool ReplaceSelection(HWND hwnd, MultiEditState& st, std::u32string piece, bool byUser) {
    // This changes the text and caret but leaves `lines` stale with layoutValid still set, so the
    // caller has to run TextChanged when the answer is true.
    if (byUser && ReadOnly(hwnd)) return false;
    const auto [a, b] = Selection(st);
    const std::size_t kept = st.text.size() - (b - a);
    // The room counts what the selection frees: a full text of 10 with 4 selected keeps 6 and
    // takes 4 more. A limit lowered beneath the present length gives 0 instead of wrapping around.
    const std::size_t room = st.limit > kept ? st.limit - kept : 0;
    if (piece.size() > room) piece.resize(room);
    // Typing into a full control changes nothing, so no change is reported. With a selection, an
    // empty piece is a deletion and goes on.
    if (byUser && piece.empty() && a == b) return false;
    st.text.replace(a, b - a, piece);
    st.caret = st.anchor = a + piece.size();
    st.preferredX = -1;
    return true;
}

// Clipboard ----------------------------------------------------------------------------------

// The selection onto the clipboard; false when nothing went there.
bool CopySelection(const MultiEditState& st) {
    const auto [a, b] = Selection(st);
    if (a == b) return false;
    return SetClipboardText(gdi::EncodeUtf8(std::u32string_view(st.text).substr(a, b - a)));
}

void CutSelection(HWND hwnd, MultiEditState& st) {
    // A selection the clipboard did not take is kept rather than lost.
    if (ReadOnly(hwnd) || !CopySelection(st)) return;
    if (ReplaceSelection(hwnd, st, {}, true)) TextChanged(hwnd, st);
}

// The clipboard's text replaces the selection, as far as the limit allows. Line breaks and
// tabs (shown as blanks) are kept; other control characters could not have been typed, so
// they are not pasted either.
void PasteText(HWND hwnd, MultiEditState& st) {
    // Line breaks are unified before the filter, which would otherwise remove a lone "\r" and join
    // two lines.
    std::u32string piece = Normalise(gdi::DecodeUtf8(GetClipboardText()));
    std::erase_if(piece, [](char32_t c) { return (c < 32 && c != U'\n' && c != U'\t') || c == 127; });
    if (!piece.empty() && ReplaceSelection(hwnd, st, std::move(piece), true)) TextChanged(hwnd, st);
}

// Ctrl+C, Ctrl+X and Ctrl+V (not with Alt: Ctrl+Alt is AltGr, which types characters).
bool OnClipboardKey(HWND hwnd, MultiEditState& st, int vk) {
    // The letter keys' virtual codes are the capital letters, whatever Shift says. A shortcut
    // counts as handled even when it had nothing to copy or was refused by a read-only control.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) return false;
    switch (vk) {
        case 'C': CopySelection(st); return true;
        case 'X': CutSelection(hwnd, st); return true;
        case 'V': PasteText(hwnd, st); return true;
        default: return false;
    }
}

// Painting -----------------------------------------------------------------------------------

void PaintMultiEdit(HWND hwnd, gdi::DC& dc, const RECT& client) {
    MultiEditState& st = Laid(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    gdi::Brush* brush =
        QueryControlColours(hwnd, dc, (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    gdi::FillRect(dc, client, brush);
    // Read after the colour query, since the parent may set the text colour on the DC while
    // answering.
    const gdi::COLORREF textColour = enabled ? dc.GetTextColor() : kColorGrayText;
    const RECT area = TextArea(hwnd);
    const int lineHeight = LineHeight(hwnd);
    const auto [selA, selB] = Selection(st);
    const bool focused = HasFocus(hwnd);
    const bool showSelection = selA != selB && (focused || (StyleOf(hwnd) & ES_NOHIDESEL));

    dc.SaveDC();
    dc.IntersectClipRect(area);
    dc.SetBkMode(gdi::TRANSPARENT);
    const std::size_t first = static_cast<std::size_t>(st.bar.Position());
    // Continues to the bottom edge rather than for VisibleLines rows, so a partly visible last
    // line is drawn as well.
    for (std::size_t i = first; i < st.lines.size(); ++i) {
        const int y = area.top + static_cast<int>(i - first) * lineHeight;
        if (y >= area.bottom) break;
        const Line& l = st.lines[i];
        const std::u32string_view shown = std::u32string_view(st.text).substr(l.start, l.end - l.start);
        dc.SetTextColor(textColour);
        // The whole line is drawn first in the normal colour; the selected part is then covered
        // and drawn again at the same x.
        gdi::TextOut(dc, area.left, y, ShownUtf8(shown));
        const std::size_t a = std::max(selA, l.start), b = std::min(selB, l.end);
        // In "a\n\nb", all selected, the empty middle line has a == b, and the 4-pixel strip is
        // what shows that it is included.
        const bool breakSelected = selA <= l.end && selB > l.end;  // show the selected line break
        if (showSelection && (a < b || breakSelected)) {
            const int x0 = area.left + XOf(hwnd, st, i, a);
            const int x1 = area.left + XOf(hwnd, st, i, b) + (breakSelected ? 4 : 0);
            gdi::FillSolidRect(dc, {x0, y, x1, y + lineHeight}, kColorSelection);
            dc.SetTextColor(kColorSelectionText);
            if (a < b) gdi::TextOut(dc, x0, y, ShownUtf8(std::u32string_view(st.text).substr(a, b - a)));
        }
    }
    // Drawn after the text and selection to stay on top. A caret above the first visible line is
    // skipped, and one below the area is cut off by the clip.
    if (focused && st.caretShown) {
        const std::size_t line = LineOf(st, st.caret);
        const int row = static_cast<int>(line) - st.bar.Position();
        if (row >= 0) {
            const int x = area.left + XOf(hwnd, st, line, st.caret);
            const int y = area.top + row * lineHeight;
            gdi::FillSolidRect(dc, {x, y, x + 1, y + lineHeight}, kColorText);
        }
    }
    dc.RestoreDC();
    // The bar lies outside the text area, so it is painted after the clip is lifted.
    if (StyleOf(hwnd) & WS_VSCROLL) st.bar.Paint(dc, VScrollBar::Place(client), enabled);
}

// Keys ---------------------------------------------------------------------------------------

void MoveCaret(HWND hwnd, MultiEditState& st, std::size_t to, bool extend, bool keepX = false) {
    // The clamp lets the Right key pass caret + 1 even at the end of the text.
    st.caret = std::min(to, st.text.size());
    if (!extend) st.anchor = st.caret;
    if (!keepX) st.preferredX = -1;
    // Starts in the visible phase, so the caret does not vanish while it is being moved.
    st.caretShown = true;
    ScrollCaretIntoView(hwnd, st);
    Invalidate(hwnd, st);
}

// The index `delta` lines above or below the caret, at the remembered column.
std::size_t VerticalTarget(HWND hwnd, MultiEditState& st, int delta) {
    const std::size_t line = LineOf(st, st.caret);
    if (st.preferredX < 0) st.preferredX = XOf(hwnd, st, line, st.caret);
    const long target = std::clamp(static_cast<long>(line) + delta, 0L, static_cast<long>(st.lines.size()) - 1);
    return IndexAtX(hwnd, st, static_cast<std::size_t>(target), st.preferredX);
}

bool OnKey(HWND hwnd, MultiEditState& st, int vk) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const auto [selA, selB] = Selection(st);
    // Refers into `lines`, which TextChanged rebuilds, so it must not be used after an edit.
    const Line& line = st.lines[LineOf(st, st.caret)];
    switch (vk) {
        case VK_LEFT:
            // Without Shift, a selection collapses to its left end instead of moving the caret one
            // further; Right does the same to the right end.
            MoveCaret(hwnd, st, (!shift && selA != selB) ? selA : (st.caret > 0 ? st.caret - 1 : 0), shift);
            return true;
        case VK_RIGHT:
            MoveCaret(hwnd, st, (!shift && selA != selB) ? selB : st.caret + 1, shift);
            return true;
        case VK_UP: MoveCaret(hwnd, st, VerticalTarget(hwnd, st, -1), shift, true); return true;
        case VK_DOWN: MoveCaret(hwnd, st, VerticalTarget(hwnd, st, 1), shift, true); return true;
        case VK_PRIOR: MoveCaret(hwnd, st, VerticalTarget(hwnd, st, -VisibleLines(hwnd)), shift, true); return true;
        case VK_NEXT: MoveCaret(hwnd, st, VerticalTarget(hwnd, st, VisibleLines(hwnd)), shift, true); return true;
        case VK_HOME: MoveCaret(hwnd, st, ctrl ? 0 : line.start, shift); return true;
        case VK_END: MoveCaret(hwnd, st, ctrl ? st.text.size() : line.end, shift); return true;
        case VK_DELETE:
            // Tested before the anchor moves; otherwise a read-only control would be left with one
            // character selected.
            if (ReadOnly(hwnd)) return true;
            // With no selection, the next character is selected and then removed like any other
            // selection; a line break counts as one character.
            if (selA == selB && st.caret < st.text.size()) st.anchor = st.caret + 1;
            if (ReplaceSelection(hwnd, st, {}, true)) TextChanged(hwnd, st);
            return true;
        default: return false;
    }
}

void OnChar(HWND hwnd, MultiEditState& st, char32_t c) {
    // Control keys arrive as characters: 1 is Ctrl+A and 8 is Backspace.
    if (c == 1) {  // Ctrl+A
        st.anchor = 0;
        MoveCaret(hwnd, st, st.text.size(), true);
        return;
    }
    if (c == 8) {
        if (ReadOnly(hwnd)) return;
        // The mirror of Delete: the character before the caret is selected and removed. At the
        // start of the text the range stays empty and nothing is reported.
        if (st.caret == st.anchor && st.caret > 0) st.anchor = st.caret - 1;
        if (ReplaceSelection(hwnd, st, {}, true)) TextChanged(hwnd, st);
        return;
    }
    if (c == U'\r' || c == U'\n') c = U'\n';
    else if (c < 32 || c == 127) return;
    if (ReplaceSelection(hwnd, st, std::u32string(1, c), true)) TextChanged(hwnd, st);
}

// Moves the view alone; the caret stays where it is, possibly out of sight.
void ScrollTo(HWND hwnd, MultiEditState& st, int code, int pos = 0) {
    if (st.bar.Scroll(code, pos)) Invalidate(hwnd, st);
}

}  // namespace

// The class procedure ---------------------------------------------------------------------------

LRESULT MultiLineEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Done before the common handling, which may answer the message and return.
    if (msg == WM_SETFONT) {
        if (MultiEditState* st = States().Find(hwnd)) st->layoutValid = false;
    }
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintMultiEdit(hwnd, dc, client); };
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_CREATE: {
            MultiEditState& st = States().Get(hwnd);
            // The text given at creation is brought to one break form and written back, so the
            // window text has "\r\n" from the start.
            st.text = Normalise(gdi::DecodeUtf8(GetWindowText(hwnd)));
            StoreText(hwnd, st);
            return 0;
        }
        case WM_SIZE:
            States().Get(hwnd).layoutValid = false;
            return 0;
        case WM_SETTEXT: {
            MultiEditState& st = States().Get(hwnd);
            const char* text = reinterpret_cast<const char*>(lParam);
            st.text = Normalise(gdi::DecodeUtf8(text ? text : ""));
            // The limit applies after line breaks are unified, so each counts as one.
            if (st.text.size() > st.limit) st.text.resize(st.limit);
            st.caret = st.anchor = 0;
            st.bar.SetPosition(0);
            TextChanged(hwnd, st);
            return 1;
        }
        case WM_GETDLGCODE: {
            LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
            // Enter makes a new line where the style asks for it; else it reaches the dialog's
            // default button.
            const MSG* m = reinterpret_cast<const MSG*>(lParam);
            // Enter is recognised as a key and as a character, since the question can be asked for
            // either message.
            const bool enter = m && ((m->message == WM_KEYDOWN && m->wParam == static_cast<WPARAM>(VK_RETURN)) ||
                                     (m->message == WM_CHAR && m->wParam == U'\r'));
            if (enter && (StyleOf(hwnd) & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_SETREDRAW: {
            MultiEditState& st = States().Get(hwnd);
            st.redraw = wParam != 0;
            // Turning redraw on repaints what was held back; when turning it off, the cleared flag
            // makes this call do nothing.
            Invalidate(hwnd, st);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            MultiEditState& st = States().Get(hwnd);
            st.caretShown = msg == WM_SETFOCUS;
            // The timer runs only while the control has the focus.
            if (msg == WM_SETFOCUS) SetTimer(hwnd, kBlinkTimer, kBlinkMs);
            else KillTimer(hwnd, kBlinkTimer);
            Invalidate(hwnd, st);
            NotifyParent(hwnd, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kBlinkTimer) {
                MultiEditState& st = States().Get(hwnd);
                st.caretShown = !st.caretShown;
                Invalidate(hwnd, st);
            }
            return 0;
        case WM_ENABLE:
            Invalidate(hwnd, States().Get(hwnd));
            return 0;
        case WM_KEYDOWN: {
            MultiEditState& st = Laid(hwnd);
            if (OnKey(hwnd, st, static_cast<int>(wParam)) || OnClipboardKey(hwnd, st, static_cast<int>(wParam))) return 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        case WM_CHAR:
            OnChar(hwnd, Laid(hwnd), static_cast<char32_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            MultiEditState& st = Laid(hwnd);
            SetFocus(hwnd);
            RECT client{};
            GetClientRect(hwnd, &client);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const RECT bar = VScrollBar::Place(client);
            if ((StyleOf(hwnd) & WS_VSCROLL) && PtInRect(bar, p)) {
                if (st.bar.Press(bar, p)) Invalidate(hwnd, st);
                // Only dragging the thumb needs the capture; the other parts of the bar are done
                // with the press.
                if (st.bar.Dragging()) SetCapture(hwnd);
                return 0;
            }
            // A plain click sets both ends of the selection, while Shift keeps the anchor and
            // extends to the point.
            MoveCaret(hwnd, st, HitIndex(hwnd, st, p), (GetKeyState(VK_SHIFT) & 0x8000) != 0);
            st.selecting = true;
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE: {
            MultiEditState* st = States().Find(hwnd);
            if (!st) return 0;
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (st->bar.Dragging()) {
                RECT client{};
                GetClientRect(hwnd, &client);
                if (st->bar.Drag(VScrollBar::Place(client), p)) Invalidate(hwnd, *st);
            } else if (st->selecting) {
                // The anchor stays where the button went down. Beyond the top or bottom edge, the
                // hit line is outside the view and MoveCaret scrolls to it.
                MoveCaret(hwnd, *st, HitIndex(hwnd, *st, p), true);
            }
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (MultiEditState* st = States().Find(hwnd); st && (st->selecting || st->bar.Dragging())) {
                // The drag states are cleared before the capture is released, because the release
                // brings WM_CAPTURECHANGED back here, which then finds nothing to do.
                st->selecting = false;
                st->bar.Release();
                if (msg == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_MOUSEWHEEL: {
            const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            MultiEditState& st = Laid(hwnd);
            // Turning the wheel away from the user gives a positive delta and a smaller position:
            // 120 is one notch, three lines up.
            if (st.bar.SetPosition(st.bar.Position() - notches * kWheelLines)) Invalidate(hwnd, st);
            return 0;
        }
        case WM_VSCROLL:
            ScrollTo(hwnd, Laid(hwnd), static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)));
            return 0;
        case EM_GETSEL: {
            const auto [a, b] = Selection(States().Get(hwnd));
            return static_cast<LRESULT>(MAKELPARAM(static_cast<int>(a), static_cast<int>(b)));
        }
        case EM_SETSEL: {
            MultiEditState& st = Laid(hwnd);
            const auto size = static_cast<LONG_PTR>(st.text.size());
            // Passing through int restores the sign of a -1 that arrives as 0xFFFFFFFF. A negative
            // start drops the selection at the caret; a negative end means the end of the text, so
            // 0 and -1 select everything.
            const auto start = static_cast<LONG_PTR>(static_cast<int>(wParam));
            const auto end = static_cast<LONG_PTR>(lParam);
            if (start < 0) {
                st.anchor = st.caret;
            } else {
                st.anchor = static_cast<std::size_t>(std::min(start, size));
                st.caret = static_cast<std::size_t>(end < 0 ? size : std::min(end, size));
            }
            Invalidate(hwnd, st);
            return 0;
        }
        case EM_REPLACESEL: {
            MultiEditState& st = Laid(hwnd);
            const char* text = reinterpret_cast<const char*>(lParam);
            // Not a user edit, so it also works on a read-only control and reports a change even
            // for an empty replacement.
            if (ReplaceSelection(hwnd, st, Normalise(gdi::DecodeUtf8(text ? text : "")), false)) TextChanged(hwnd, st);
            return 0;
        }
        // WM_COPY answers whether the selection went onto the clipboard.
        case WM_COPY:
            return CopySelection(States().Get(hwnd)) ? 1 : 0;
        case WM_CUT:
            CutSelection(hwnd, Laid(hwnd));
            return 0;
        case WM_PASTE:
            PasteText(hwnd, Laid(hwnd));
            return 0;
        case EM_LIMITTEXT:
            // Zero stands for practically no limit. Text already longer is not shortened; it just
            // takes no more input.
            States().Get(hwnd).limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam);
            return 0;
        case EM_SETREADONLY: {
            const auto style = GetWindowLongPtr(hwnd, GWL_STYLE);
            SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY)));
            // The colours depend on this style, so the control is painted again.
            Invalidate(hwnd, States().Get(hwnd));
            return 1;
        }
        case EM_GETLINECOUNT:
            return static_cast<LRESULT>(Laid(hwnd).lines.size());
        case EM_GETFIRSTVISIBLELINE:
            return Laid(hwnd).bar.Position();
        case EM_LINEINDEX: {
            MultiEditState& st = Laid(hwnd);
            // -1 asks for the line of the caret; a line past the last answers -1.
            const int line = static_cast<int>(wParam) < 0 ? static_cast<int>(LineOf(st, st.caret)) : static_cast<int>(wParam);
            return line < static_cast<int>(st.lines.size()) ? static_cast<LRESULT>(st.lines[static_cast<std::size_t>(line)].start) : -1;
        }
        case EM_LINEFROMCHAR: {
            MultiEditState& st = Laid(hwnd);
            const int index = static_cast<int>(wParam);
            return static_cast<LRESULT>(LineOf(st, index < 0 ? st.caret : static_cast<std::size_t>(index)));
        }
        case EM_LINESCROLL: {
            MultiEditState& st = Laid(hwnd);
            // Positive counts scroll down. The horizontal count in wParam is not used, as the
            // lines are wrapped to the width.
            if (st.bar.SetPosition(st.bar.Position() + static_cast<int>(lParam))) Invalidate(hwnd, st);
            return 1;
        }
        case EM_SCROLLCARET: {
            MultiEditState& st = Laid(hwnd);
            // EM_SETSEL does not scroll, so a program sends this afterwards to bring the caret
            // into view.
            ScrollCaretIntoView(hwnd, st);
            Invalidate(hwnd, st);
            return 1;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail
