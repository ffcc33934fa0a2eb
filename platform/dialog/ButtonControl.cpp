// The "Button" class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons.

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/window/VirtualKeys.h"

namespace dlg::detail {

namespace {

// What a button window remembers between messages. The button's kind is not kept here but read
// from the window style, because BM_SETSTYLE can change it.
struct ButtonState {
    int check = 0;          // BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the mouse is captured after a press
    // Set from the first space key-down until key-up or loss of focus, so that auto-repeat does
    // not count as new presses.
    bool spaceDown = false;
};

// One map serves all buttons, keyed by window. The mouse move, release and capture handlers use
// Find and do nothing when there is no entry.
StateMap<ButtonState>& States() {
    static StateMap<ButtonState> map;
    return map;
}

bool IsRadio(std::uint32_t type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsCheck(std::uint32_t type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// Unchecks the other radio buttons of the group that `hwnd` belongs to (WS_GROUP starts one).
void UncheckGroupMates(HWND hwnd) {
    HWND first = hwnd;
    // Walks back to the control that starts the group, or to the first sibling when none has
    // WS_GROUP.
    while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP)) {
        HWND prev = GetWindow(first, GW_HWNDPREV);
        if (!prev) break;
        first = prev;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The starting control usually has WS_GROUP itself, so only a later one ends the group.
        // With A (group), B, C and D (group), a click on C walks back to A, unchecks A and B, and
        // stops at D.
        if (w != first && (GetWindowLongPtr(w, GWL_STYLE) & WS_GROUP)) break;
        if (w != hwnd && GetClassName(w) == "Button" && IsRadio(ButtonType(w))) {
            // Sent as a message rather than written into the state, so that the mate also repaints
            // and an automatic one gives up its tab stop.
            SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The automatic kinds change their own check first, so the parent already sees the new value when
// BN_CLICKED arrives. Other kinds only notify and leave the check to the parent. The notification
// comes last, and nothing here uses the window after it.
void Click(HWND hwnd) {
    const std::uint32_t type = ButtonType(hwnd);
    ButtonState& st = States().Get(hwnd);
    if (type == BS_AUTOCHECKBOX) {
        SendMessage(hwnd, BM_SETCHECK, st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    } else if (type == BS_AUTO3STATE) {
        // Cycles unchecked, checked, indeterminate and back: 0, 1, 2, 0.
        SendMessage(hwnd, BM_SETCHECK, static_cast<WPARAM>((st.check + 1) % 3), 0);
    } else if (type == BS_AUTORADIOBUTTON) {
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroupMates(hwnd);
    }
    NotifyParent(hwnd, BN_CLICKED);
}

// Owner-drawn buttons, push buttons and group boxes each finish in their own branch and return;
// what remains is drawn as a box or circle with a label.
void PaintButton(HWND hwnd, gdi::DC& dc, const RECT& client) {
    const std::uint32_t style = static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE));
    const std::uint32_t type = style & BS_TYPEMASK;
    const ButtonState& st = States().Get(hwnd);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = HasFocus(hwnd);
    const std::string text = GetWindowText(hwnd);

    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemState = (st.pushed ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) | (focused ? ODS_FOCUS : 0);
        dis.hwndItem = hwnd;
        dis.hDC = &dc;
        dis.rcItem = client;
        // The parent does all the drawing during this call. The structure is on the stack, so its
        // address must not be kept afterwards.
        SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        return;
    }

    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) {
        gdi::FillRect(dc, client, QueryControlColours(hwnd, dc, WM_CTLCOLORBTN));
        RECT r = client;
        if (type == BS_DEFPUSHBUTTON || focused) {
            gdi::Draw3dRect(dc, r, kColorText, kColorText);
            // The dark frame takes the outermost pixel, so the edge and the label are laid out one
            // pixel further in.
            r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        }
        if (st.pushed) {
            gdi::Draw3dRect(dc, r, kColorShadow, kColorShadow);
        } else {
            DrawRaisedEdge(dc, r);
        }
        RECT textRect = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        // The label moves one pixel right and down with the press.
        if (st.pushed) textRect = wnd::OffsetRect(textRect, 1, 1);
        DrawControlText(dc, text, textRect, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE, enabled);
        if (focused) DrawFocusRect(dc, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3});
        return;
    }

    gdi::FillRect(dc, client, QueryControlColours(hwnd, dc, WM_CTLCOLORSTATIC));
    const gdi::TextMetrics tm = gdi::GetTextMetrics(dc);

    if (type == BS_GROUPBOX) {
        // Starts the frame at half the text height, so that its top line meets the middle of the
        // caption.
        const int top = tm.height / 2;
        const RECT frame{client.left, top, client.right, client.bottom};
        const gdi::SIZE ext = gdi::GetTextExtentPoint(dc, text);
        dc.SaveDC();
        // Cuts a gap in the frame for the caption. For a text 40 pixels wide the gap runs from 6
        // to 50 and the text from 8 to 48, leaving two pixels on either side. RestoreDC must come
        // before the caption is drawn, or the caption would be clipped away too.
        if (!text.empty()) dc.ExcludeClipRect({6, 0, 6 + ext.cx + 4, tm.height});
        gdi::Draw3dRect(dc, frame, kColorShadow, kColorHighlight);
        // The second rectangle lies one pixel inside with the two colours swapped, which makes the
        // line look like an engraved groove.
        gdi::Draw3dRect(dc, {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}, kColorHighlight,
                        kColorShadow);
        dc.RestoreDC();
        DrawControlText(dc, text, {8, 0, client.right - 8, tm.height}, gdi::DT_SINGLELINE, enabled);
        return;
    }

    // Check boxes and radio buttons: the box, then the label beside it.
    const int box = 13;
    // Centres the box vertically: in a client height of 21 it starts at 4.
    const int by = (client.bottom - box) / 2;
    const bool leftText = (style & BS_LEFTTEXT) != 0;
    const int bx = leftText ? client.right - box : 0;
    const gdi::COLORREF well = (st.pushed || !enabled) ? kColorFace : kColorWindow;
    if (IsRadio(type)) {
        dc.SelectPen({gdi::PS_SOLID, 1, kColorShadow});
        auto wellBrush = gdi::Brush::CreateSolid(well);
        gdi::Brush* old = dc.SelectBrush(wellBrush.get());
        gdi::Ellipse(dc, {bx, by, bx + box - 1, by + box - 1});
        // The old brush goes back before the local one is destroyed, so the device context is not
        // left with a dangling pointer. The dot's brush below follows the same rule.
        dc.SelectBrush(old);
        if (st.check == BST_CHECKED) {
            auto dot = gdi::Brush::CreateSolid(enabled ? kColorText : kColorShadow);
            dc.SelectPen({gdi::PS_NULL, 1, 0});
            old = dc.SelectBrush(dot.get());
            gdi::Ellipse(dc, {bx + 4, by + 4, bx + 8, by + 8});
            dc.SelectBrush(old);
        }
    } else {
        DrawCheckBox(dc, bx, by, st.check, enabled, st.pushed);
    }
    RECT textRect = leftText ? RECT{0, 0, bx - 4, client.bottom} : RECT{box + 4, 0, client.right, client.bottom};
    const unsigned format = (style & BS_MULTILINE) ? gdi::DT_WORDBREAK : (gdi::DT_SINGLELINE | gdi::DT_VCENTER);
    DrawControlText(dc, text, textRect, format, enabled);
    if (focused && !text.empty()) {
        const gdi::SIZE ext = gdi::GetTextExtentPoint(dc, text);
        const int ty = (client.bottom - tm.height) / 2;
        // The focus frame hugs the text rather than the whole label area, and is cut at the area's
        // right edge when the text is wider.
        DrawFocusRect(dc, {textRect.left - 1, ty - 1, std::min(textRect.right, textRect.left + ext.cx + 1), ty + tm.height + 1});
    }
}

void SetPushed(HWND hwnd, ButtonState& st, bool pushed) {
    // Mouse moves call this repeatedly during a drag; the early return repaints only when the look
    // really changes.
    if (st.pushed == pushed) return;
    st.pushed = pushed;
    InvalidateRect(hwnd, nullptr, false);
}

}  // namespace

void DrawCheckBox(gdi::DC& dc, int x, int y, int check, bool enabled, bool pushed) {
    constexpr int box = kCheckBoxSize;
    DrawSunkenEdge(dc, {x, y, x + box, y + box});
    const gdi::COLORREF well = (pushed || !enabled) ? kColorFace : kColorWindow;
    gdi::FillSolidRect(dc, {x + 2, y + 2, x + box - 2, y + box - 2}, check == BST_INDETERMINATE ? kColorFace : well);
    if (check == BST_UNCHECKED) return;
    // A tick through a 7 x 7 cell: down-right for three pixels, then up-right.
    const gdi::COLORREF colour = (!enabled || check == BST_INDETERMINATE) ? kColorShadow : kColorText;
    for (int i = 0; i < 7; ++i) {
        // The seven columns start at rows 5, 6, 7, 6, 5, 4 and 3 below y, and each is three pixels
        // high.
        const int yy = i < 3 ? y + 5 + i : y + 7 - (i - 2);
        gdi::FillSolidRect(dc, {x + 3 + i, yy, x + 4 + i, yy + 3}, colour);
    }
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintButton(hwnd, dc, client); };
    // The shared handler goes first and gets the painting as a callback; the switch below sees
    // only what it did not take.
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) return common;
    const std::uint32_t type = ButtonType(hwnd);
    switch (msg) {
        case WM_GETDLGCODE:
            if (type == BS_GROUPBOX) return DLGC_STATIC;
            if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            // An owner-drawn button is a push button drawn by someone else.
            if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            return DLGC_BUTTON;
        case WM_SETTEXT:
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            // New text goes through the default procedure before the repaint is requested; the
            // other three messages need only the repaint.
            const LRESULT r = msg == WM_SETTEXT ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
            if (msg == WM_KILLFOCUS) {
                ButtonState& st = States().Get(hwnd);
                st.spaceDown = false;
                // During a mouse press the pushed look follows the pointer, so losing the focus
                // does not clear it; only a press made with the space bar is cancelled.
                if (!st.tracking) st.pushed = false;
            }
            InvalidateRect(hwnd, nullptr, true);
            return r;
        }
        case WM_LBUTTONDOWN: {
            if (type == BS_GROUPBOX) return 0;
            ButtonState& st = States().Get(hwnd);
            SetFocus(hwnd);
            SetCapture(hwnd);
            st.tracking = true;
            SetPushed(hwnd, st, true);
            return 0;
        }
        case WM_MOUSEMOVE: {
            ButtonState* st = States().Find(hwnd);
            if (!st || !st->tracking) return 0;
            RECT client{};
            GetClientRect(hwnd, &client);
            // Dragging off the button raises it and dragging back presses it again, so the look
            // shows whether a release would click.
            SetPushed(hwnd, *st, PtInRect(client, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
            return 0;
        }
        case WM_LBUTTONUP: {
            ButtonState* st = States().Find(hwnd);
            if (!st || !st->tracking) return 0;
            // Read before SetPushed clears it: the release counts as a click only when the pointer
            // was last seen over the button.
            const bool click = st->pushed;
            // Cleared before ReleaseCapture, so that a resulting WM_CAPTURECHANGED finds no press
            // left to cancel.
            st->tracking = false;
            SetPushed(hwnd, *st, false);
            ReleaseCapture();
            // Releasing the capture can run other handlers, so the window is checked again before
            // the click.
            if (click && IsWindow(hwnd)) Click(hwnd);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Capture lost in the middle of a press cancels it without a click.
            if (ButtonState* st = States().Find(hwnd); st && st->tracking) {
                st->tracking = false;
                SetPushed(hwnd, *st, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (static_cast<int>(wParam) == VK_SPACE && type != BS_GROUPBOX) {
                ButtonState& st = States().Get(hwnd);
                if (!st.spaceDown) {
                    st.spaceDown = true;
                    SetPushed(hwnd, st, true);
                }
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_KEYUP:
            if (static_cast<int>(wParam) == VK_SPACE) {
                ButtonState& st = States().Get(hwnd);
                // The space bar may have gone down in another control, or the press may have been
                // cancelled by a focus change; neither clicks.
                if (!st.spaceDown) return 0;
                st.spaceDown = false;
                SetPushed(hwnd, st, false);
                Click(hwnd);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case BM_CLICK:
            // A click by message skips the pressed look but has the same effect on check and
            // parent as a real one.
            if (IsWindowEnabled(hwnd) && type != BS_GROUPBOX) Click(hwnd);
            return 0;
        case BM_GETCHECK:
            return (IsCheck(type) || IsRadio(type)) ? States().Get(hwnd).check : 0;
        case BM_SETCHECK: {
            if (!IsCheck(type) && !IsRadio(type)) return 0;
            ButtonState& st = States().Get(hwnd);
            int v = static_cast<int>(wParam);
            // Kinds without a third state take indeterminate as checked. The clamp then keeps
            // other values within 0 to 2, which Click's cycle and the drawing expect.
            if (v == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) v = BST_CHECKED;
            v = std::clamp(v, 0, 2);
            if (st.check != v) {
                st.check = v;
                InvalidateRect(hwnd, nullptr, false);
            }
            // A checked radio button is the group's tab stop.
            if (type == BS_AUTORADIOBUTTON) {
                const auto style = GetWindowLongPtr(hwnd, GWL_STYLE);
                // Runs even when the check did not change, so the tab stop always agrees with it.
                SetWindowLongPtr(hwnd, GWL_STYLE, v == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
            }
            return 0;
        }
        case BM_GETSTATE: {
            const ButtonState& st = States().Get(hwnd);
            // The check uses only the low two bits, so the pushed and focus flags can be combined
            // with it.
            return st.check | (st.pushed ? BST_PUSHED : 0) | (HasFocus(hwnd) ? BST_FOCUS : 0);
        }
        case BM_SETSTATE: {
            ButtonState& st = States().Get(hwnd);
            // Changes only the look: no check is altered and the parent is not told.
            SetPushed(hwnd, st, wParam != 0);
            return 0;
        }
        case BM_SETSTYLE: {
            const auto style = GetWindowLongPtr(hwnd, GWL_STYLE);
            // Only the low 16 bits, which hold the button styles, are replaced; window styles such
            // as WS_TABSTOP survive. A style of 0x50010000 with wParam 1 becomes 0x50010001.
            SetWindowLongPtr(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(0xFFFF)) | static_cast<LONG_PTR>(wParam & 0xFFFF));
            if (lParam) InvalidateRect(hwnd, nullptr, true);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail
