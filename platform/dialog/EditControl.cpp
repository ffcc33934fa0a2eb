// The "Edit" class, single-line: typing, the caret, selection by keys and mouse, horizontal
// scrolling, the number-only and read-only styles, and copy, cut and paste through the
// clipboard (Ctrl+C, Ctrl+X, Ctrl+V and WM_COPY, WM_CUT, WM_PASTE). Multi-line edits are
// MultiLineEdit.cpp.

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/window/Clipboard.h"
#include "platform/window/VirtualKeys.h"

namespace dlg::detail {

namespace {

// The timer runs from WM_SETFOCUS to WM_KILLFOCUS, and each tick flips caretShown, so a full blink
// takes two ticks, 1060 ms.
constexpr UINT_PTR kCaretTimer = 1;
constexpr UINT kCaretBlinkMs = 530;
constexpr int kMargin = 2;

// The text is held decoded, one element per code point, so caret, anchor and limit count code
// points, not bytes of UTF-8. The selection lies between anchor and caret in either order, and
// equal values mean none. Both must stay within 0 to text.size(), so code that shortens the text
// has to move them too.
struct EditState {
    std::u32string text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    int scroll = 0;  // pixels of text scrolled out on the left
    std::size_t limit = 30000;
    bool caretShown = false;
    bool selecting = false;
};

StateMap<EditState>& States() {
    static StateMap<EditState> map;
    return map;
}

std::uint32_t StyleOf(HWND hwnd) { return static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// A password becomes one asterisk per code point, so an index into the real text is also valid in
// the shown text, and widths and hit tests work on what is painted.
std::u32string Shown(HWND hwnd, const EditState& st) {
    if (StyleOf(hwnd) & ES_PASSWORD) return std::u32string(st.text.size(), U'*');
    return st.text;
}

// Pixel width of the text in front of `index`, measured from the start of the text and not from
// the window; scrolling is not included.
int TextX(HWND hwnd, const EditState& st, std::size_t index) {
    return ControlFont(hwnd)->TextWidth(std::u32string_view(Shown(hwnd, st)).substr(0, index));
}

int ClientWidth(HWND hwnd) {
    RECT c{};
    GetClientRect(hwnd, &c);
    return c.right;
}

// The left edge of the text in client pixels (alignment and scrolling).
int TextLeft(HWND hwnd, const EditState& st) {
    const std::uint32_t style = StyleOf(hwnd);
    const int room = ClientWidth(hwnd) - 2 * kMargin;
    const int width = TextX(hwnd, st, st.text.size());
    // Centring and right alignment count only while the text is narrower than the room; wider text
    // starts at the left and scrolls. With a room of 100 and a text of 40 pixels, centred text
    // starts at 2 + 30 = 32.
    if (width < room && (style & ES_CENTER)) return kMargin + (room - width) / 2;
    if (width < room && (style & ES_RIGHT)) return kMargin + room - width;
    return kMargin - st.scroll;
}

// Scrolls by the least amount that brings the caret into view: with a room of 100 and the caret at
// 130, a scroll of 0 becomes 30. The last step caps the scroll at the text's overflow, so deleting
// text pulls the rest back to the right edge, and text that fits has scroll 0.
void KeepCaretVisible(HWND hwnd, EditState& st) {
    const int room = std::max(1, ClientWidth(hwnd) - 2 * kMargin);
    const int x = TextX(hwnd, st, st.caret);
    if (x - st.scroll > room) st.scroll = x - room;
    if (x < st.scroll) st.scroll = x;
    st.scroll = std::max(0, std::min(st.scroll, std::max(0, TextX(hwnd, st, st.text.size()) - room)));
}

// Turns a client x into a caret position. The split is at the middle of each glyph: with the text
// starting at 2 and a first advance of 8, x = 5 gives index 0 and x = 6 gives index 1. Points left
// of the text give 0 and points beyond it give its length.
std::size_t HitIndex(HWND hwnd, const EditState& st, int x) {
    const int left = TextLeft(hwnd, st);
    const gdi::Font* font = ControlFont(hwnd);
    const std::u32string shown = Shown(hwnd, st);
    int pen = left;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const int adv = font->GetGlyph(shown[i]).advance;
        if (x < pen + adv / 2) return i;
        pen += adv;
    }
    return shown.size();
}

void StoreText(HWND hwnd, const EditState& st) {
    const std::string utf8 = gdi::EncodeUtf8(st.text);
    // Goes straight to DefWindowProc. Sending WM_SETTEXT to the window would come back through
    // EditProc, which resets the caret and scroll and calls Changed again.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(utf8.c_str()));
}

// To be called after every edit of st.text. The notifications come last, so a parent that reads
// the control in answer to them finds the window text and scroll position already up to date.
void Changed(HWND hwnd, EditState& st) {
    StoreText(hwnd, st);
    KeepCaretVisible(hwnd, st);
    InvalidateRect(hwnd, nullptr, false);
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

void Redraw(HWND hwnd, EditState& st) {
    KeepCaretVisible(hwnd, st);
    InvalidateRect(hwnd, nullptr, false);
}

bool HasSelection(const EditState& st) { return st.caret != st.anchor; }

// Without a selection this erases nothing and leaves the caret in place, so Insert can call it
// unconditionally. It only changes the state; the caller follows with Changed.
void DeleteSelection(EditState& st) {
    const std::size_t a = std::min(st.caret, st.anchor), b = std::max(st.caret, st.anchor);
    st.text.erase(a, b - a);
    st.caret = st.anchor = a;
}

// Replaces the selection with `piece`. The read-only and digit checks come before anything is
// changed, so a refused piece leaves text and selection as they were; one non-digit refuses the
// whole piece in a number edit. An accepted empty piece still deletes the selection and answers
// true.
bool Insert(HWND hwnd, EditState& st, std::u32string piece) {
    const std::uint32_t style = StyleOf(hwnd);
    if (style & ES_READONLY) return false;
    for (char32_t& c : piece) {
        if ((style & ES_UPPERCASE) && c >= U'a' && c <= U'z') c -= 32;
        if ((style & ES_LOWERCASE) && c >= U'A' && c <= U'Z') c += 32;
    }
    if (style & ES_NUMBER) {
        for (char32_t c : piece) {
            if (c < U'0' || c > U'9') return false;
        }
    }
    DeleteSelection(st);
    // Measured after the selection is gone, so replaced characters make room for new ones: with a
    // limit of 10, a full text and 3 characters selected, a piece of 5 is cut to its first 3.
    const std::size_t room = st.limit > st.text.size() ? st.limit - st.text.size() : 0;
    if (piece.size() > room) piece.resize(room);
    st.text.insert(st.caret, piece);
    st.caret += piece.size();
    st.anchor = st.caret;
    return true;
}

// The selection onto the clipboard; false when nothing went there. A password stays in its
// edit.
bool Copy(HWND hwnd, const EditState& st) {
    if (!HasSelection(st) || (StyleOf(hwnd) & ES_PASSWORD)) return false;
    const std::size_t a = std::min(st.caret, st.anchor), b = std::max(st.caret, st.anchor);
    return SetClipboardText(gdi::EncodeUtf8(std::u32string_view(st.text).substr(a, b - a)));
}

void Cut(HWND hwnd, EditState& st) {
    // Checked before Copy, so cutting in a read-only edit leaves the clipboard alone as well.
    if (StyleOf(hwnd) & ES_READONLY) return;
    // A selection the clipboard did not take is kept rather than lost.
    if (!Copy(hwnd, st)) return;
    DeleteSelection(st);
    Changed(hwnd, st);
}

// The clipboard's first line replaces the selection, as far as the limit allows. Control
// characters could not have been typed, so they are not pasted either.
void Paste(HWND hwnd, EditState& st) {
    std::u32string piece = gdi::DecodeUtf8(GetClipboardText());
    // Without a line break find_first_of gives npos and the minimum keeps the whole piece;
    // "ab\r\ncd" is cut to "ab".
    piece.resize(std::min(piece.size(), piece.find_first_of(U"\r\n")));
    std::erase_if(piece, [](char32_t c) { return c < 32 || c == 127; });
    // The test for an empty piece matters because Insert would delete the selection for it;
    // pasting nothing must leave the text unchanged.
    if (!piece.empty() && Insert(hwnd, st, std::move(piece))) Changed(hwnd, st);
}

// Ctrl+C, Ctrl+X and Ctrl+V (not with Alt: Ctrl+Alt is AltGr, which types characters).
bool OnClipboardKey(HWND hwnd, EditState& st, int vk) {
    // The three keys count as used even when the clipboard operation did nothing, so they do not
    // go on to DefWindowProc.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000)) return false;
    switch (vk) {
        case 'C': Copy(hwnd, st); return true;
        case 'X': Cut(hwnd, st); return true;
        case 'V': Paste(hwnd, st); return true;
        default: return false;
    }
}

void PaintEdit(HWND hwnd, gdi::DC& dc, const RECT& client) {
    EditState& st = States().Get(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    // A read-only or disabled edit asks for its colours as a static control does, so a parent's
    // OnCtlColor sees CTLCOLOR_STATIC for it.
    gdi::Brush* brush = QueryControlColours(hwnd, dc, (readOnly || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    gdi::FillRect(dc, client, brush);
    const gdi::Font* font = ControlFont(hwnd);
    const int lineHeight = font->Metrics().height;
    const int top = std::max(0, (client.bottom - lineHeight) / 2);
    const int left = TextLeft(hwnd, st);
    const std::u32string shown = Shown(hwnd, st);

    dc.SaveDC();
    // The clip reaches one pixel into each margin to leave room for the caret. In a client 100
    // wide, a caret at the end of scrolled text sits at x = 98 and fills up to 99, exactly the
    // clip's right edge.
    dc.IntersectClipRect({kMargin - 1, 0, client.right - kMargin + 1, client.bottom});
    dc.SetBkMode(gdi::TRANSPARENT);
    // Set after QueryControlColours, so grey wins over a text colour the parent chose.
    if (!enabled) dc.SetTextColor(kColorGrayText);
    gdi::TextOut(dc, left, top, gdi::EncodeUtf8(shown));
    const bool focused = HasFocus(hwnd);
    // The whole text is already drawn; the selected part is painted over it with its own
    // background and colour. Both edges are measured as prefixes from the start of the text, so
    // they agree with TextX and the caret.
    if (HasSelection(st) && (focused || (StyleOf(hwnd) & ES_NOHIDESEL))) {
        const std::size_t a = std::min(st.caret, st.anchor), b = std::max(st.caret, st.anchor);
        const int x0 = left + font->TextWidth(std::u32string_view(shown).substr(0, a));
        const int x1 = left + font->TextWidth(std::u32string_view(shown).substr(0, b));
        gdi::FillSolidRect(dc, {x0, top, x1, top + lineHeight}, kColorSelection);
        dc.SetTextColor(kColorSelectionText);
        gdi::TextOut(dc, x0, top, gdi::EncodeUtf8(shown.substr(a, b - a)));
    }
    if (focused && st.caretShown) {
        const int cx = left + font->TextWidth(std::u32string_view(shown).substr(0, st.caret));
        gdi::FillSolidRect(dc, {cx, top, cx + 1, top + lineHeight}, kColorText);
    }
    dc.RestoreDC();
}

// Answers true when the key was used. Movement keys only compute `to` and share the code after the
// switch; Delete changes the text and returns by itself.
bool OnKey(HWND hwnd, EditState& st, int vk) {
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    std::size_t to = st.caret;
    switch (vk) {
        case VK_LEFT:
            // Without Shift, an arrow key first collapses a selection to its end on that side
            // instead of moving one character from the caret.
            if (!shift && HasSelection(st)) to = std::min(st.caret, st.anchor);
            else if (to > 0) --to;
            // Moves on to the start of a word: in "one two" with the caret at 7, the step above
            // gives 6 and the second loop stops at 4, just after the space.
            if (ctrl) {
                while (to > 0 && st.text[to - 1] == U' ') --to;
                while (to > 0 && st.text[to - 1] != U' ') --to;
            }
            break;
        case VK_RIGHT:
            if (!shift && HasSelection(st)) to = std::max(st.caret, st.anchor);
            else if (to < st.text.size()) ++to;
            if (ctrl) {
                while (to < st.text.size() && st.text[to] != U' ') ++to;
                while (to < st.text.size() && st.text[to] == U' ') ++to;
            }
            break;
        case VK_HOME: to = 0; break;
        case VK_END: to = st.text.size(); break;
        case VK_DELETE:
            // Answers true although nothing happens, so the key is used up here; the same goes for
            // Delete at the end of the text.
            if (StyleOf(hwnd) & ES_READONLY) return true;
            if (HasSelection(st)) DeleteSelection(st);
            else if (st.caret < st.text.size()) st.text.erase(st.caret, 1);
            else return true;
            Changed(hwnd, st);
            return true;
        default:
            return false;
    }
    st.caret = to;
    // With Shift the anchor stays behind and the selection grows or shrinks; without it the anchor
    // follows and no selection remains.
    if (!shift) st.anchor = to;
    // Shows the caret at once at its new place, even if the blink was in its dark half.
    st.caretShown = true;
    Redraw(hwnd, st);
    return true;
}

void OnChar(HWND hwnd, EditState& st, char32_t c) {
    const bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    if (c == 1) {  // Ctrl+A
        st.anchor = 0;
        st.caret = st.text.size();
        Redraw(hwnd, st);
        return;
    }
    // Backspace. At the start of the text with no selection it returns before Changed, so the
    // parent gets no EN_CHANGE for it.
    if (c == 8) {
        if (readOnly) return;
        if (HasSelection(st)) DeleteSelection(st);
        else if (st.caret > 0) {
            st.text.erase(st.caret - 1, 1);
            st.anchor = --st.caret;
        } else {
            return;
        }
        Changed(hwnd, st);
        return;
    }
    // Drops the remaining control characters, such as Tab, Enter, Escape and those that Ctrl with
    // a letter produces.
    if (c < 32 || c == 127) return;
    if (Insert(hwnd, st, std::u32string(1, c))) Changed(hwnd, st);
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Comes before any use of States(), so a multi-line edit is handled entirely by the other
    // procedure.
    if (StyleOf(hwnd) & ES_MULTILINE) return MultiLineEditProc(hwnd, msg, wParam, lParam);
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintEdit(hwnd, dc, client); };
    // The handling shared by the controls gets each message first; what it takes ends here with
    // its answer and does not reach the switch.
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_CREATE: {
            EditState& st = States().Get(hwnd);
            // Text given at creation is picked up from the window itself. No notification is sent
            // for it.
            st.text = gdi::DecodeUtf8(GetWindowText(hwnd));
            return 0;
        }
        // Text set by the program is cut to the limit and, like typing, sends EN_UPDATE and
        // EN_CHANGE, also when it equals the old text. A null pointer counts as empty text.
        case WM_SETTEXT: {
            EditState& st = States().Get(hwnd);
            const char* text = reinterpret_cast<const char*>(lParam);
            st.text = gdi::DecodeUtf8(text ? text : "");
            if (st.text.size() > st.limit) st.text.resize(st.limit);
            st.caret = st.anchor = 0;
            st.scroll = 0;
            Changed(hwnd, st);
            return 1;
        }
        case WM_GETDLGCODE:
            // Claims characters and arrow keys from the dialog manager, and says that EM_SETSEL is
            // understood. Tab and Enter are not claimed, so they keep moving the focus and
            // pressing the default button.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETFOCUS: {
            EditState& st = States().Get(hwnd);
            st.caretShown = true;
            SetTimer(hwnd, kCaretTimer, kCaretBlinkMs);
            InvalidateRect(hwnd, nullptr, false);
            NotifyParent(hwnd, EN_SETFOCUS);
            return 0;
        }
        case WM_KILLFOCUS: {
            EditState& st = States().Get(hwnd);
            st.caretShown = false;
            KillTimer(hwnd, kCaretTimer);
            InvalidateRect(hwnd, nullptr, false);
            NotifyParent(hwnd, EN_KILLFOCUS);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kCaretTimer) {
                EditState& st = States().Get(hwnd);
                st.caretShown = !st.caretShown;
                InvalidateRect(hwnd, nullptr, false);
            }
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        case WM_KEYDOWN: {
            EditState& st = States().Get(hwnd);
            // Movement and editing keys are tried first, then the clipboard keys; only a key
            // neither uses goes to the default handling.
            if (OnKey(hwnd, st, static_cast<int>(wParam)) || OnClipboardKey(hwnd, st, static_cast<int>(wParam))) return 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        case WM_CHAR:
            OnChar(hwnd, States().Get(hwnd), static_cast<char32_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            EditState& st = States().Get(hwnd);
            // Focus comes first, so the click decides the final caret position even if gaining the
            // focus changed the selection.
            SetFocus(hwnd);
            st.caret = HitIndex(hwnd, st, GET_X_LPARAM(lParam));
            // Shift with a click keeps the old anchor and so extends the selection to the clicked
            // place.
            if (!(GetKeyState(VK_SHIFT) & 0x8000)) st.anchor = st.caret;
            st.selecting = true;
            st.caretShown = true;
            // The capture keeps mouse moves coming when the pointer leaves the window, so a drag
            // past the edge still extends the selection and Redraw scrolls it into view.
            SetCapture(hwnd);
            Redraw(hwnd, st);
            return 0;
        }
        case WM_MOUSEMOVE: {
            EditState* st = States().Find(hwnd);
            if (!st || !st->selecting) return 0;
            st->caret = HitIndex(hwnd, *st, GET_X_LPARAM(lParam));
            Redraw(hwnd, *st);
            return 0;
        }
        case WM_LBUTTONUP:
            if (EditState* st = States().Find(hwnd); st && st->selecting) {
                // Cleared before the capture is released, so the drag is already over when
                // WM_CAPTURECHANGED arrives.
                st->selecting = false;
                ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Ends the drag when something else takes the capture and no button-up will arrive.
            if (EditState* st = States().Find(hwnd)) st->selecting = false;
            return 0;
        case EM_GETSEL: {
            const EditState& st = States().Get(hwnd);
            const auto a = static_cast<int>(std::min(st.caret, st.anchor));
            const auto b = static_cast<int>(std::max(st.caret, st.anchor));
            // The lower index goes in the low word and the higher in the high word, whichever way
            // the selection was made.
            return static_cast<LRESULT>(MAKELPARAM(a, b));
        }
        case EM_SETSEL: {
            EditState& st = States().Get(hwnd);
            const auto size = static_cast<LONG_PTR>(st.text.size());
            // The cast through int turns a -1 passed as an unsigned WPARAM back into a negative
            // number, which the test below relies on.
            const LONG_PTR start = static_cast<LONG_PTR>(static_cast<int>(wParam));
            const LONG_PTR end = static_cast<LONG_PTR>(lParam);
            if (start < 0) {
                st.anchor = st.caret;  // -1 start: no selection
            } else {
                st.anchor = static_cast<std::size_t>(std::min(start, size));
                // A negative end means the end of the text, so 0 and -1 select everything. Larger
                // values are cut to the text's length, and equal ones just place the caret.
                st.caret = static_cast<std::size_t>(end < 0 ? size : std::min(end, size));
            }
            Redraw(hwnd, st);
            return 0;
        }
        case EM_REPLACESEL: {
            EditState& st = States().Get(hwnd);
            const char* text = reinterpret_cast<const char*>(lParam);
            // Unlike WM_SETTEXT this obeys the read-only and number styles. Empty or null text
            // deletes the selection.
            if (Insert(hwnd, st, gdi::DecodeUtf8(text ? text : ""))) Changed(hwnd, st);
            return 0;
        }
        // WM_COPY answers whether the selection went onto the clipboard.
        case WM_COPY:
            return Copy(hwnd, States().Get(hwnd)) ? 1 : 0;
        case WM_CUT:
            Cut(hwnd, States().Get(hwnd));
            return 0;
        case WM_PASTE:
            Paste(hwnd, States().Get(hwnd));
            return 0;
        case EM_LIMITTEXT: {
            EditState& st = States().Get(hwnd);
            // Zero lifts the limit for practical purposes. Text already longer than a new limit is
            // kept; Insert then finds no room until enough is deleted.
            st.limit = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam);
            return 0;
        }
        case EM_SETREADONLY: {
            const auto style = GetWindowLongPtr(hwnd, GWL_STYLE);
            SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~static_cast<LONG_PTR>(ES_READONLY)));
            // The repaint is needed because PaintEdit asks for different colours when the edit is
            // read-only.
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail
