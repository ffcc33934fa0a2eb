// The "ComboBox" class as a drop-down list (the one kind the program uses): a field showing
// the chosen item and a list that drops below it. The list is a child window of the combo's
// top-level window, placed over everything else there, so it needs no system window of its
// own; while it is down the combo holds the mouse capture and routes the list's input.

#include <strings.h>

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/window/VirtualKeys.h"

namespace dlg::detail {

namespace {

struct ComboItem {
    std::string text;
    // The caller's own value: 0 for a new item, then whatever CB_SETITEMDATA stores.
    LPARAM data = 0;
};

struct ComboState {
    std::vector<ComboItem> items;
    // Index of the chosen item, -1 for none. Inserting and deleting shift it so that it stays with
    // the same item.
    int sel = -1;
    int listHeight = 100;  // wanted pixel height of the dropped list (from the template)
    int extent = 0;        // the widest item in pixels (CB_SETHORIZONTALEXTENT)
    bool dropped = false;
    // Set and cleared together with `dropped`; null while the list is up.
    HWND list = nullptr;
    // The highlighted row of the dropped list. It becomes `sel` when CloseList is told to accept,
    // so cancelling leaves the choice as it was.
    int hot = -1;
    int top = 0;               // first visible item of the list
    bool pressedInList = false;  // the button went down (or moved) over the list
};

// The list window's link back to its combo. Items, highlight and scroll position stay in
// ComboState, so there is one copy of them.
struct ListState {
    HWND combo = nullptr;
};

StateMap<ComboState>& States() {
    static StateMap<ComboState> map;
    return map;
}

StateMap<ListState>& ListStates() {
    static StateMap<ListState> map;
    return map;
}

// Row height for sizing, painting, scrolling and hit testing alike; if one of them used another
// value, clicks would land on the wrong item. A font height of 14 gives rows of 16.
int ItemHeight(HWND combo) { return ControlFont(combo)->Metrics().height + 2; }
int FieldHeight(HWND combo) { return ControlFont(combo)->Metrics().height + 8; }
int ButtonWidth() { return 16; }

// Whole rows that fit in the list, at least 1. Without a list it is 0, which makes ScrollToShow do
// nothing.
int VisibleCount(HWND combo, const ComboState& st) {
    if (!st.list) return 0;
    RECT c{};
    GetClientRect(st.list, &c);
    return std::max(1, c.bottom / ItemHeight(combo));
}

// Holds the window to the height of the field, whatever height it was created with or the font now
// asks for. MoveWindow takes parent coordinates, hence the conversion from the screen rectangle.
void FixHeight(HWND combo) {
    RECT r{};
    GetWindowRect(combo, &r);
    POINT p{r.left, r.top};
    ScreenToClient(GetParent(combo), &p);
    const int h = FieldHeight(combo);
    if (RectHeight(r) != h) MoveWindow(combo, p.x, p.y, RectWidth(r), h, true);
}

// Scrolls by the least amount that brings `index` into view. With 10 items, 4 visible rows and top
// 0, index 6 gives top 3; the clamp keeps top at 6 or less, so no blank rows follow the last item.
void ScrollToShow(HWND combo, ComboState& st, int index) {
    const int visible = VisibleCount(combo, st);
    if (index < 0 || visible <= 0) return;
    if (index < st.top) st.top = index;
    if (index >= st.top + visible) st.top = index - visible + 1;
    st.top = std::clamp(st.top, 0, std::max(0, static_cast<int>(st.items.size()) - visible));
}

void CloseList(HWND combo, ComboState& st, bool accept) {
    if (!st.dropped) return;
    // The state is cleared before the window goes and the capture is released: a WM_CAPTURECHANGED
    // or WM_KILLFOCUS arriving meanwhile calls CloseList again, which must then return at once.
    st.dropped = false;
    const int chosen = st.hot;
    HWND list = st.list;
    st.list = nullptr;
    if (list) DestroyWindow(list);
    if (GetCapture() == combo) ReleaseCapture();
    InvalidateRect(combo, nullptr, false);
    NotifyParent(combo, CBN_CLOSEUP);
    // The parent may have destroyed the combo or changed its items while handling CBN_CLOSEUP, so
    // the state is looked up again and the index is checked against the present count.
    if (!IsWindow(combo)) return;
    ComboState* now = States().Find(combo);
    if (!now) return;
    if (accept && chosen >= 0 && chosen < static_cast<int>(now->items.size())) {
        // Accepting the item that was already chosen sends CBN_SELENDOK without CBN_SELCHANGE.
        const bool changed = chosen != now->sel;
        now->sel = chosen;
        InvalidateRect(combo, nullptr, false);
        if (changed) NotifyParent(combo, CBN_SELCHANGE);
        NotifyParent(combo, CBN_SELENDOK);
    } else {
        NotifyParent(combo, CBN_SELENDCANCEL);
    }
}

void DropList(HWND combo, ComboState& st) {
    if (st.dropped || !IsWindowEnabled(combo)) return;
    // Sent before the items are counted, so a parent that fills the combo in response gets a list
    // of the right height. It may also destroy the combo, hence the check that follows.
    NotifyParent(combo, CBN_DROPDOWN);
    if (!IsWindow(combo)) return;
    HWND root = GetAncestor(combo, GA_ROOT);
    RECT field{};
    GetWindowRect(combo, &field);
    RECT rootRect{};
    GetClientRect(root, &rootRect);
    POINT below{field.left, field.bottom};
    POINT above{field.left, field.top};
    ScreenToClient(root, &below);
    ScreenToClient(root, &above);
    const int itemH = ItemHeight(combo);
    const int count = std::max(1, static_cast<int>(st.items.size()));
    // The template's height is cut to whole rows and 2 pixels are added for the border. With rows
    // of 16, a list height of 100 and 10 items, this is min(160, 96) + 2 = 98; an empty combo
    // still gets one row.
    int wanted = std::min(count * itemH, std::max(itemH, st.listHeight - st.listHeight % itemH)) + 2;
    // Below the field when it fits, else above it, else wherever there is more room.
    const int roomBelow = rootRect.bottom - below.y, roomAbove = above.y;
    int y = below.y;
    if (wanted > roomBelow) {
        if (roomAbove > roomBelow) {
            wanted = std::min(wanted, std::max(itemH + 2, roomAbove - roomAbove % itemH + 2));
            y = above.y - wanted;
        } else {
            // Whole rows again, with the border taken off first: room for 60 pixels and rows of 16
            // give 60 - 58 % 16 = 50, which is three rows and the border.
            wanted = std::min(wanted, std::max(itemH + 2, roomBelow - (roomBelow - 2) % itemH));
        }
    }
    // Wide items widen the list (with WS_HSCROLL), which then moves left to stay in the window.
    int width = RectWidth(field);
    int x = below.x;
    if ((static_cast<std::uint32_t>(GetWindowLongPtr(combo, GWL_STYLE)) & WS_HSCROLL) && st.extent + 8 > width) {
        // For example, an extent of 200 in a root 300 wide makes the list 208 wide, and a field at
        // x 150 has its list moved left to 92.
        width = std::min<int>(st.extent + 8, RectWidth(rootRect));
        x = std::max<int>(0, std::min<int>(x, rootRect.right - width));
    }
    HWND list = CreateWindowEx(0, "ComboLBox", "", WS_CHILD | WS_BORDER, x, y, width, wanted, root, 0);
    if (!list) return;
    // The link must be in place before the list is shown, since PaintList finds the items through
    // it.
    ListStates().Get(list).combo = combo;
    SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    st.list = list;
    st.dropped = true;
    st.hot = st.sel;
    st.top = 0;
    st.pressedInList = false;
    ScrollToShow(combo, st, st.hot);
    // Shown without activation so that the focus stays with the combo, which closes the list when
    // it loses it.
    ShowWindow(list, SW_SHOWNA);
    SetCapture(combo);
    InvalidateRect(combo, nullptr, false);
}

// The list item under a point of the combo's client area; -1 outside the list.
int ListItemAt(HWND combo, const ComboState& st, POINT comboPoint) {
    if (!st.list) return -1;
    POINT p = comboPoint;
    // Combo and list have different origins, so the point goes through screen coordinates.
    ClientToScreen(combo, &p);
    ScreenToClient(st.list, &p);
    RECT c{};
    GetClientRect(st.list, &c);
    if (!PtInRect(c, p)) return -1;
    // With top 3 and rows of 16, a point 40 pixels down is item 3 + 2 = 5. Blank space below the
    // last item counts as outside.
    const int index = st.top + p.y / ItemHeight(combo);
    return index < static_cast<int>(st.items.size()) ? index : -1;
}

// Moves the highlight and keeps it in view. The parent is not told, because nothing is chosen
// until the list closes.
void SetHot(HWND combo, ComboState& st, int hot) {
    if (st.hot == hot) return;
    st.hot = hot;
    ScrollToShow(combo, st, hot);
    if (st.list) InvalidateRect(st.list, nullptr, false);
}

// A choice made by key or wheel while the list is up. The index is held to the ends of the list,
// so going up from item 0 gives 0 again and sends no notice.
void SelectByUser(HWND combo, ComboState& st, int index) {
    index = std::clamp(index, 0, static_cast<int>(st.items.size()) - 1);
    if (st.items.empty() || index == st.sel) return;
    st.sel = index;
    InvalidateRect(combo, nullptr, false);
    NotifyParent(combo, CBN_SELCHANGE);
}

void PaintCombo(HWND combo, gdi::DC& dc, const RECT& client) {
    ComboState& st = States().Get(combo);
    const bool enabled = IsWindowEnabled(combo);
    DrawSunkenEdge(dc, client);
    const RECT inner{2, 2, client.right - 2, client.bottom - 2};
    // Asked for before the focus colours are set, so that the selection's text colour replaces any
    // the query leaves in the DC.
    gdi::Brush* brush = QueryControlColours(combo, dc, enabled ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC);
    gdi::FillRect(dc, inner, brush);
    const RECT button{inner.right - ButtonWidth(), inner.top, inner.right, inner.bottom};
    gdi::FillSolidRect(dc, button, kColorFace);
    if (st.dropped) gdi::Draw3dRect(dc, button, kColorShadow, kColorShadow);
    else DrawRaisedEdge(dc, button);
    // The arrow moves one pixel right and down while the list is open, to go with the flat,
    // pressed button.
    const int ax = (button.left + button.right) / 2 - 3 + (st.dropped ? 1 : 0);
    const int ay = (button.top + button.bottom) / 2 - 1 + (st.dropped ? 1 : 0);
    // Four rows, 7, 5, 3 and 1 pixels wide, form the downward arrow.
    for (int i = 0; i < 4; ++i) {
        gdi::FillSolidRect(dc, {ax + i, ay + i, ax + 7 - i, ay + i + 1}, enabled ? kColorText : kColorShadow);
    }
    RECT text{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
    // While the list is down the highlight is shown there, so the field is drawn without it.
    const bool focused = HasFocus(combo) && !st.dropped;
    if (focused) {
        gdi::FillSolidRect(dc, text, kColorSelection);
        dc.SetTextColor(kColorSelectionText);
    }
    if (st.sel >= 0 && st.sel < static_cast<int>(st.items.size())) {
        RECT t{text.left + 2, text.top, text.right, text.bottom};
        DrawControlText(dc, st.items[static_cast<std::size_t>(st.sel)].text, t,
                        gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS, enabled);
    }
    if (focused) DrawFocusRect(dc, text);
}

void PaintList(HWND list, gdi::DC& dc, const RECT& client) {
    const ListState* ls = ListStates().Find(list);
    ComboState* st = ls ? States().Find(ls->combo) : nullptr;
    gdi::FillSolidRect(dc, client, kColorWindow);
    if (!st) return;
    dc.SelectFont(ControlFont(ls->combo));
    const int itemH = ItemHeight(ls->combo);
    // Starts at the first visible item and goes on until the client area is filled, so a row cut
    // off at the bottom is drawn too.
    for (int i = st->top, y = 0; i < static_cast<int>(st->items.size()) && y < client.bottom; ++i, y += itemH) {
        RECT r{0, y, client.right, y + itemH};
        const bool hot = i == st->hot;
        if (hot) gdi::FillSolidRect(dc, r, kColorSelection);
        dc.SetTextColor(hot ? kColorSelectionText : kColorText);
        dc.SetBkMode(gdi::TRANSPARENT);
        RECT t{r.left + 3, r.top, r.right - 2, r.bottom};
        gdi::DrawText(dc, st->items[static_cast<std::size_t>(i)].text, t,
                      gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
    }
    // More items than fit: a thin bar tells where the shown part lies.
    const int visible = std::max(1, client.bottom / itemH);
    const int count = static_cast<int>(st->items.size());
    if (count > visible) {
        // Top and bottom are in proportion to the item count: a height of 96 with 10 items, 6
        // visible and top 2 gives a bar from 19 to 76. It is kept at least 4 pixels long so that
        // it stays visible in long lists.
        const int barTop = client.bottom * st->top / count;
        const int barBottom = client.bottom * (st->top + visible) / count;
        gdi::FillSolidRect(dc, {client.right - 3, barTop, client.right, std::max(barTop + 4, barBottom)}, kColorShadow);
    }
}

// Returns whether the key was used; ComboProc passes the others to DefWindowProc. With the list
// down the arrows move just the highlight, with it up they change the selection and notify the
// parent at once.
bool OnComboKey(HWND combo, ComboState& st, int vk) {
    const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // F4 and Alt with an arrow toggle the list, and closing it this way accepts the highlighted
    // item. Alt combinations arrive as WM_SYSKEYDOWN, which is why ComboProc sends that message
    // here as well.
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (st.dropped) CloseList(combo, st, true);
        else DropList(combo, st);
        return true;
    }
    const int last = static_cast<int>(st.items.size()) - 1;
    if (st.dropped) {
        switch (vk) {
            case VK_UP: SetHot(combo, st, std::max(0, st.hot - 1)); return true;
            case VK_DOWN: SetHot(combo, st, std::min(last, st.hot + 1)); return true;
            case VK_HOME: SetHot(combo, st, 0); return true;
            case VK_END: SetHot(combo, st, last); return true;
            case VK_RETURN: CloseList(combo, st, true); return true;
            case VK_ESCAPE: CloseList(combo, st, false); return true;
            default: return false;
        }
    }
    switch (vk) {
        case VK_UP:
        // With nothing chosen, up picks the first item, and so does down, as -1 + 1 is 0.
        case VK_LEFT: SelectByUser(combo, st, st.sel < 0 ? 0 : st.sel - 1); return true;
        case VK_DOWN:
        case VK_RIGHT: SelectByUser(combo, st, st.sel + 1); return true;
        case VK_HOME: SelectByUser(combo, st, 0); return true;
        case VK_END: SelectByUser(combo, st, last); return true;
        default: return false;
    }
}

// A typed letter chooses the next item that starts with it.
void OnComboChar(HWND combo, ComboState& st, char32_t c) {
    // Control characters, such as those from Enter, Escape and Backspace, are not searched for.
    if (c < 32 || st.items.empty()) return;
    // Folds A to Z alone; other letters must match exactly.
    auto lower = [](char32_t x) { return (x >= U'A' && x <= U'Z') ? x + 32 : x; };
    const int n = static_cast<int>(st.items.size());
    const int from = st.dropped ? st.hot : st.sel;
    for (int k = 1; k <= n; ++k) {
        // The search starts after the current item and wraps: from item 2 of 5 it tries 3, 4, 0,
        // 1, 2. Typing the same letter again thus steps through all items that begin with it.
        const int i = ((from < 0 ? -1 : from) + k) % n;
        const std::u32string t = gdi::DecodeUtf8(st.items[static_cast<std::size_t>(i)].text);
        if (!t.empty() && lower(t[0]) == lower(c)) {
            if (st.dropped) SetHot(combo, st, i);
            else SelectByUser(combo, st, i);
            return;
        }
    }
}

// Handles the mouse for field and list together, as the capture brings the list's input here in
// combo coordinates. For the wheel, `lParam` carries the message's wParam instead of a point.
LRESULT ComboMouse(HWND combo, ComboState& st, UINT msg, LPARAM lParam) {
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client{};
    GetClientRect(combo, &client);
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (!st.dropped) {
                SetFocus(combo);
                // Taking the focus sends notices to the parent, which may destroy the combo in
                // response.
                if (IsWindow(combo)) DropList(combo, st);
                return 0;
            }
            // Pressing on an item just highlights it; the release chooses it. A press anywhere
            // else, the field included, closes the list without a choice.
            if (ListItemAt(combo, st, p) >= 0) {
                st.pressedInList = true;
                SetHot(combo, st, ListItemAt(combo, st, p));
                return 0;
            }
            CloseList(combo, st, false);
            return 0;
        case WM_MOUSEMOVE:
            if (st.dropped) {
                const int item = ListItemAt(combo, st, p);
                if (item >= 0) {
                    // Dragging from the field into the list with the button held counts as a press
                    // there, so press, drag and release choose in one movement. Releasing over the
                    // field after the opening click leaves the list down.
                    st.pressedInList = st.pressedInList || (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
                    SetHot(combo, st, item);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (st.dropped && st.pressedInList && ListItemAt(combo, st, p) >= 0) {
                SetHot(combo, st, ListItemAt(combo, st, p));
                CloseList(combo, st, true);
            }
            return 0;
        case WM_MOUSEWHEEL: {
            // A delta of 120 gives -1, one row up, and -240 gives 2 down. Deltas smaller than one
            // notch divide to 0 and do nothing.
            const int steps = -GET_WHEEL_DELTA_WPARAM(static_cast<WPARAM>(lParam)) / WHEEL_DELTA;
            if (st.dropped) {
                const int visible = VisibleCount(combo, st);
                // The wheel scrolls the view and leaves the highlight on its item, even if that
                // goes out of sight.
                st.top = std::clamp(st.top + steps, 0, std::max(0, static_cast<int>(st.items.size()) - visible));
                InvalidateRect(st.list, nullptr, false);
            } else if (steps != 0) {
                // With the list up, the selection moves by one item for each message, however
                // large the delta.
                SelectByUser(combo, st, st.sel + (steps > 0 ? 1 : -1));
            }
            return 0;
        }
        default:
            return 0;
    }
}

}  // namespace

LRESULT ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintCombo(hwnd, dc, client); };
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) {
        // The field's height follows the font, so it is set anew once the shared handler has dealt
        // with the message.
        if (msg == WM_SETFONT) FixHeight(hwnd);
        return common;
    }
    switch (msg) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            ComboState& st = States().Get(hwnd);
            // The height at creation covers field and dropped list together: 120 with a font
            // height of 14 leaves 120 - 22 = 98 for the list. It must be read before FixHeight
            // shrinks the window.
            if (cs) st.listHeight = std::max(ItemHeight(hwnd), cs->cy - FieldHeight(hwnd));
            FixHeight(hwnd);
            return 0;
        }
        case WM_DESTROY:
            // The list is a child of the top-level window, not of the combo, so it would outlive
            // the combo if it were not destroyed here. No closing notices are sent in this case.
            if (ComboState* st = States().Find(hwnd); st && st->list) {
                HWND list = st->list;
                st->list = nullptr;
                st->dropped = false;
                DestroyWindow(list);
            }
            return 0;
        case WM_GETDLGCODE: {
            const ComboState& st = States().Get(hwnd);
            // While the list is down the combo asks for all keys, so that Enter and Escape close
            // the list and do not reach the dialog's buttons.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (st.dropped ? DLGC_WANTALLKEYS : 0);
        }
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, false);
            NotifyParent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS: {
            ComboState& st = States().Get(hwnd);
            CloseList(hwnd, st, false);
            InvalidateRect(hwnd, nullptr, false);
            NotifyParent(hwnd, CBN_KILLFOCUS);
            return 0;
        }
        case WM_ENABLE:
            if (!wParam) CloseList(hwnd, States().Get(hwnd), false);
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        case WM_CAPTURECHANGED:
            // Someone else took the mouse: the list cannot stay down without it.
            if (ParamToHandle(lParam) != hwnd) CloseList(hwnd, States().Get(hwnd), false);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (OnComboKey(hwnd, States().Get(hwnd), static_cast<int>(wParam))) return 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CHAR:
            OnComboChar(hwnd, States().Get(hwnd), static_cast<char32_t>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            return ComboMouse(hwnd, States().Get(hwnd), msg, lParam);
        case WM_MOUSEWHEEL:
            // The wheel delta is in wParam, so that is handed over in place of the position.
            return ComboMouse(hwnd, States().Get(hwnd), msg, static_cast<LPARAM>(wParam));
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            ComboState& st = States().Get(hwnd);
            const char* text = reinterpret_cast<const char*>(lParam);
            int at = static_cast<int>(st.items.size());
            // A negative index appends, and one past the end is cut to the end.
            if (msg == CB_INSERTSTRING && static_cast<int>(wParam) >= 0) at = std::min(at, static_cast<int>(wParam));
            st.items.insert(st.items.begin() + at, ComboItem{text ? text : "", 0});
            // Inserting at or before the chosen item moves it down one: sel 2 becomes 3 after an
            // insert at 1.
            if (st.sel >= at) ++st.sel;
            return at;
        }
        case CB_DELETESTRING: {
            ComboState& st = States().Get(hwnd);
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st.items.size())) return CB_ERR;
            st.items.erase(st.items.begin() + i);
            // Deleting the chosen item leaves nothing chosen; deleting an earlier one moves the
            // index back, so sel 3 becomes 2 when item 1 goes. The parent gets no CBN_SELCHANGE.
            if (st.sel == i) st.sel = -1;
            else if (st.sel > i) --st.sel;
            InvalidateRect(hwnd, nullptr, false);
            return static_cast<LRESULT>(st.items.size());
        }
        case CB_RESETCONTENT: {
            ComboState& st = States().Get(hwnd);
            // Closed while the items still exist, so the closing notices go out with the old
            // contents in place.
            CloseList(hwnd, st, false);
            st.items.clear();
            st.sel = -1;
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        }
        case CB_GETCOUNT:
            return static_cast<LRESULT>(States().Get(hwnd).items.size());
        case CB_GETCURSEL:
            return States().Get(hwnd).sel;
        case CB_SETCURSEL: {
            ComboState& st = States().Get(hwnd);
            const int i = static_cast<int>(wParam);
            // An index out of range clears the selection, and the -1 is also the answer. Unlike a
            // choice by the user, this sends no notice.
            st.sel = (i >= 0 && i < static_cast<int>(st.items.size())) ? i : -1;
            InvalidateRect(hwnd, nullptr, false);
            return st.sel;
        }
        case CB_GETLBTEXT:
        case CB_GETLBTEXTLEN: {
            const ComboState& st = States().Get(hwnd);
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st.items.size())) return CB_ERR;
            const std::string& t = st.items[static_cast<std::size_t>(i)].text;
            // `lParam` points to a std::string here, not to a character buffer as in the Win32
            // message. The answer is the length in bytes, with or without a copy.
            if (msg == CB_GETLBTEXT && lParam) *reinterpret_cast<std::string*>(lParam) = t;
            return static_cast<LRESULT>(t.size());
        }
        case CB_GETITEMDATA:
        case CB_SETITEMDATA: {
            ComboState& st = States().Get(hwnd);
            const int i = static_cast<int>(wParam);
            if (i < 0 || i >= static_cast<int>(st.items.size())) return CB_ERR;
            if (msg == CB_SETITEMDATA) st.items[static_cast<std::size_t>(i)].data = lParam;
            return st.items[static_cast<std::size_t>(i)].data;
        }
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING: {
            ComboState& st = States().Get(hwnd);
            const char* text = reinterpret_cast<const char*>(lParam);
            const std::string wanted = text ? text : "";
            const int n = static_cast<int>(st.items.size());
            const int start = static_cast<int>(wParam);
            for (int k = 1; k <= n; ++k) {
                // Begins after `start` and wraps, so `start` itself is tried last; a negative
                // start searches from item 0.
                const int i = ((start < 0 ? -1 : start) + k) % n;
                const std::string& t = st.items[static_cast<std::size_t>(i)].text;
                // Both ignore case, but CB_SELECTSTRING compares just the prefix: "re" finds "Red"
                // there and not with CB_FINDSTRINGEXACT. An empty prefix matches the first item
                // tried.
                const bool match = msg == CB_FINDSTRINGEXACT
                                       ? strcasecmp(t.c_str(), wanted.c_str()) == 0
                                       : strncasecmp(t.c_str(), wanted.c_str(), wanted.size()) == 0;
                if (!match) continue;
                if (msg == CB_SELECTSTRING) {
                    st.sel = i;
                    InvalidateRect(hwnd, nullptr, false);
                }
                return i;
            }
            return CB_ERR;
        }
        case CB_SHOWDROPDOWN: {
            ComboState& st = States().Get(hwnd);
            if (wParam) DropList(hwnd, st);
            else CloseList(hwnd, st, false);
            return 1;
        }
        case CB_GETDROPPEDSTATE:
            return States().Get(hwnd).dropped ? 1 : 0;
        case CB_SETHORIZONTALEXTENT:
            // Read by DropList, so a new extent shows the next time the list opens, and then just
            // with WS_HSCROLL.
            States().Get(hwnd).extent = std::max(0, static_cast<int>(wParam));
            return 0;
        case CB_GETHORIZONTALEXTENT:
            return States().Get(hwnd).extent;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The list window just paints; mouse and keys are handled by the combo, which holds capture and
// focus.
LRESULT ComboListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintList(hwnd, dc, client); };
    if (CommonControlMessage(ListStates(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_NCPAINT: {
            const DrawContext* ctx = reinterpret_cast<const DrawContext*>(wParam);
            if (!ctx) return 0;
            gdi::DC dc(*ctx);
            RECT r{};
            GetWindowRect(hwnd, &r);
            // Window coordinates from 0, 0: this frame takes one pixel on each side, the 2 that
            // DropList adds to the height of the rows.
            gdi::Draw3dRect(dc, {0, 0, RectWidth(r), RectHeight(r)}, kColorText, kColorText);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail
