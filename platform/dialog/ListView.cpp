// The "SysListView32" class in report form: header, rows of cells, full-row selection, a
// check box per row, a vertical scroll bar when the rows do not fit.

#include "platform/dialog/ListView.h"

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/dialog/ScrollBar_local.h"
#include "platform/dialog/ToolTip.h"
#include "platform/window/Input.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/VirtualKeys.h"

namespace dlg {

namespace detail {
namespace {

constexpr int kCellPad = 6;
constexpr int kImageGap = 4;
constexpr int kWheelRows = 3;

// A column's heading and layout; columns lie side by side from x = 0 in vector order, so inserting
// one moves those after it.
struct Column {
    std::string text;
    int width = 0;
    int format = LVCFMT_LEFT;
    // Index into the header image list; -1 draws no image.
    int image = -1;
};

// The cells need not match the columns in number: painting and reading check the size, and setting
// a text grows the row. The state holds the selected and focused bits together with the check
// box's image index.
struct Row {
    std::vector<std::string> cells;
    UINT state = 0;
};

// All that one list window keeps between messages, found by its handle through States().
struct ListState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    std::uint32_t exStyle = 0;
    // Borrowed from whoever sent LVM_SETHEADERIMAGELIST and not freed here, so it has to outlive
    // its use by the header.
    const ImageList* headerImages = nullptr;
    VScrollBar bar;  // its position is the first visible row
    // The row the keyboard moves from, -1 for none. Choose sets it together with the row's
    // LVIS_FOCUSED bit.
    int focus = -1;
    // The info tip: the cell under the resting pointer and since when it rests there.
    HWND tip = nullptr;
    // The cell the tip belongs to or is waiting for; both are -1 when the pointer rests on none.
    int tipRow = -1;
    int tipColumn = -1;
    std::uint64_t restingSinceMs = 0;
    bool tipTimer = false;
};

constexpr UINT_PTR kTipTimer = 0x7117;

StateMap<ListState>& States() {
    static StateMap<ListState> map;
    return map;
}

std::uint32_t StyleOf(HWND hwnd) { return static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)); }
int FontHeight(HWND hwnd) { return ControlFont(hwnd)->Metrics().height; }
// Zero without a header, which lets the row geometry below use one formula for both kinds of list.
// A font 13 high gives a header of 21.
int HeaderHeight(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : FontHeight(hwnd) + 8; }
// The check box counts even in a list without check boxes, so switching that style leaves the row
// height alone.
int RowHeight(HWND hwnd) { return std::max(FontHeight(hwnd) + 3, kCheckBoxSize + 3); }

RECT Client(HWND hwnd) {
    RECT c{};
    GetClientRect(hwnd, &c);
    return c;
}

// Counts whole rows only, and at least 1 so that a tiny window still has a page. With a client
// height of 200, a header of 21 and rows of 16, 179 / 16 gives 11.
int VisibleRows(HWND hwnd) { return std::max(1, (Client(hwnd).bottom - HeaderHeight(hwnd)) / RowHeight(hwnd)); }

// Refreshes the scroll range; the bar shows only while the rows do not fit.
void UpdateBar(HWND hwnd, ListState& st) {
    st.bar.SetRange(static_cast<int>(st.rows.size()), VisibleRows(hwnd));
}

// The area rows and header use: left of the scroll bar when it shows.
int ContentRight(HWND hwnd, const ListState& st) {
    const RECT c = Client(hwnd);
    return st.bar.Scrollable() ? c.right - VScrollBar::kWidth : c.right;
}

// Rows above the first visible one get a rectangle too, higher up and outside the row area;
// callers clip or skip. With a header of 21, rows of 16 and position 5, row 7 spans 53 to 69.
RECT RowRect(HWND hwnd, const ListState& st, int row) {
    const int top = HeaderHeight(hwnd) + (row - st.bar.Position()) * RowHeight(hwnd);
    return {0, top, ContentRight(hwnd, st), top + RowHeight(hwnd)};
}

bool HasChecks(const ListState& st) { return (st.exStyle & LVS_EX_CHECKBOXES) != 0; }

// The check box of a row lies at the start of its first cell.
RECT CheckRect(HWND hwnd, const ListState& st, int row) {
    const RECT r = RowRect(hwnd, st, row);
    const int y = r.top + (RectHeight(r) - kCheckBoxSize) / 2;
    return {2, y, 2 + kCheckBoxSize, y + kCheckBoxSize};
}

// Sends synchronously, so the structure can live on the caller's stack, and the parent may write
// an answer into it, as TrackTip expects for the tip text. The parent may also change or destroy
// the list before this returns, so callers must check what they use afterwards.
void Notify(HWND hwnd, NMHDR& hdr, int code) {
    hdr.hwndFrom = hwnd;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    hdr.code = code;
    HWND parent = GetParent(hwnd);
    if (parent && (StyleOf(hwnd) & WS_CHILD)) SendMessage(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Changes the bits of `mask` of a row's state and tells the parent.
void SetRowState(HWND hwnd, ListState& st, int row, UINT state, UINT mask) {
    // The index is not checked here; callers pass a row that exists.
    Row& r = st.rows[static_cast<std::size_t>(row)];
    const UINT old = r.state;
    // Bits outside the mask survive: clearing LVIS_SELECTED | LVIS_FOCUSED on a checked row keeps
    // its check.
    r.state = (r.state & ~mask) | (state & mask);
    // An unchanged row sends nothing, which lets Choose clear all the other rows without flooding
    // the parent.
    if (r.state == old) return;
    InvalidateRect(hwnd, nullptr, false);
    NMLISTVIEW nm;
    // Both states go out whole, not just the masked bits, so a parent compares them to learn what
    // changed. Notify comes last because a parent that inserts rows in its handler would leave r
    // dangling.
    nm.iItem = row;
    nm.uNewState = r.state;
    nm.uOldState = old;
    Notify(hwnd, nm.hdr, LVN_ITEMCHANGED);
}

// State image 2 is the ticked box. Image 1, and 0 for a row that never got a box, count as
// unchecked.
bool Checked(const Row& r) { return (r.state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2); }

void ToggleCheck(HWND hwnd, ListState& st, int row) {
    // The space key arrives here for lists without check boxes as well, so the style is tested
    // along with the index.
    if (!HasChecks(st) || row < 0 || row >= static_cast<int>(st.rows.size())) return;
    const bool now = !Checked(st.rows[static_cast<std::size_t>(row)]);
    SetRowState(hwnd, st, row, INDEXTOSTATEIMAGEMASK(now ? 2 : 1), LVIS_STATEIMAGEMASK);
}

// Scrolls no further than needed. With 11 visible rows from position 0, row 11 moves the position
// to 1, which makes it the last row shown; a row above the view becomes the first.
void EnsureVisible(HWND hwnd, ListState& st, int row) {
    const int visible = VisibleRows(hwnd);
    if (row < st.bar.Position()) st.bar.SetPosition(row);
    else if (row >= st.bar.Position() + visible) st.bar.SetPosition(row - visible + 1);
}

// Selects one row (single selection) and gives it the focus.
void Choose(HWND hwnd, ListState& st, int row) {
    if (st.rows.empty()) return;
    // Keys may ask for a row before the first or past the last, so Up on row 0 stays on row 0.
    row = std::clamp(row, 0, static_cast<int>(st.rows.size()) - 1);
    for (int i = 0; i < static_cast<int>(st.rows.size()); ++i) {
        // The other rows are cleared before the chosen one is set, so the parent hears of a
        // deselection first and may find no row selected in between.
        if (i != row) SetRowState(hwnd, st, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    SetRowState(hwnd, st, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    st.focus = row;
    EnsureVisible(hwnd, st, row);
    // Needed even when no state changed, since the line above may have scrolled the list.
    InvalidateRect(hwnd, nullptr, false);
}

// Gives -1 over the header, over the scroll bar and below the last row. The lower edge of the
// window is not tested here.
int HitRow(HWND hwnd, const ListState& st, POINT p, UINT* flags) {
    if (flags) *flags = LVHT_NOWHERE;
    if (p.y < HeaderHeight(hwnd) || p.x < 0 || p.x >= ContentRight(hwnd, st)) return -1;
    // The inverse of RowRect: with a header of 21, rows of 16 and position 5, y = 60 gives 5 + 39
    // / 16 = 7.
    const int row = st.bar.Position() + (p.y - HeaderHeight(hwnd)) / RowHeight(hwnd);
    if (row < 0 || row >= static_cast<int>(st.rows.size())) return -1;
    // Anything in the row outside the box counts as the label, including the space right of the
    // last column.
    if (flags) *flags = (HasChecks(st) && PtInRect(CheckRect(hwnd, st, row), p)) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    return row;
}

// Left edges belong to their column and right edges to the next: with widths 100 and 50, x = 100
// is column 1 and x = 150 is none. A column of width 0 can't be hit.
int HitColumn(const ListState& st, int x) {
    int left = 0;
    for (std::size_t c = 0; c < st.columns.size(); ++c) {
        if (x >= left && x < left + st.columns[c].width) return static_cast<int>(c);
        left += st.columns[c].width;
    }
    return -1;
}

// Also forgets the cell, so the next pointer move over the rows starts a fresh wait. The tip
// window itself is kept for reuse.
void HideTip(HWND hwnd, ListState& st) {
    ToolTip_Hide(st.tip);
    st.tipRow = st.tipColumn = -1;
    if (st.tipTimer) KillTimer(hwnd, kTipTimer);
    st.tipTimer = false;
}

// Follows the pointer over the rows: a new cell starts the wait, a cell rested on long enough
// shows its tip, and a pointer that left the rows (the list gets no message then, so a timer
// looks) hides it.
void TrackTip(HWND hwnd, ListState& st) {
    if (!(st.exStyle & LVS_EX_INFOTIP)) return;
    POINT screen{};
    GetCursorPos(&screen);
    POINT p = screen;
    ScreenToClient(hwnd, &p);
    const RECT client = Client(hwnd);
    int row = -1, column = -1;
    // A timer tick can come with the pointer anywhere on the screen, and HitRow ignores the lower
    // edge, so the client area is tested first.
    if (PtInRect(client, p) && IsWindowVisible(hwnd)) {
        row = HitRow(hwnd, st, p, nullptr);
        column = row >= 0 ? HitColumn(st, p.x) : -1;
    }
    if (row < 0 || column < 0) {
        HideTip(hwnd, st);
        return;
    }
    const std::uint64_t now = GetMessageClockMs();
    // Moving to another cell restarts the wait; a timer already running just goes on.
    if (row != st.tipRow || column != st.tipColumn) {
        ToolTip_Hide(st.tip);
        st.tipRow = row;
        st.tipColumn = column;
        st.restingSinceMs = now;
    }
    // The timer repeats until HideTip stops it, so one start covers both the wait and the later
    // watch for the pointer leaving.
    if (!st.tipTimer) st.tipTimer = SetTimer(hwnd, kTipTimer, kInfoTipPollMs) != 0;
    // A tip already up for this cell is left where it is, though the pointer may move within the
    // cell.
    if (ToolTip_IsShown(st.tip) || now - st.restingSinceMs < static_cast<std::uint64_t>(kInfoTipDelayMs)) return;
    NMLVGETINFOTIP nm;
    const Row& r = st.rows[static_cast<std::size_t>(row)];
    // The cell's own text is the default; the parent may replace it, or empty it to show no tip.
    if (static_cast<std::size_t>(column) < r.cells.size()) nm.text = r.cells[static_cast<std::size_t>(column)];
    nm.iItem = row;
    nm.iSubItem = column;
    Notify(hwnd, nm.hdr, LVN_GETINFOTIP);
    // The parent's handler may have destroyed the list, so the window is tested before st is used
    // again. After an empty answer the parent is asked again at the next tick or move.
    if (!IsWindow(hwnd) || nm.text.empty()) return;
    // Made on first need, and made again if the earlier tip window is gone.
    if (!IsWindow(st.tip)) st.tip = CreateToolTip(hwnd);
    // Below the pointer's arrow, so the tip does not sit under the pointer.
    ToolTip_Show(st.tip, nm.text, {screen.x + 2, screen.y + 20});
}

// Texts stay on one line and end in an ellipsis when too long; DT_NOPREFIX shows an ampersand as
// it is. Left alignment is the default and adds no flag.
unsigned CellFormat(int format) {
    unsigned f = gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS;
    if (format == LVCFMT_RIGHT) f |= gdi::DT_RIGHT;
    else if (format == LVCFMT_CENTER) f |= gdi::DT_CENTER;
    return f;
}

void PaintHeader(HWND hwnd, const ListState& st, gdi::DC& dc, int right) {
    const int height = HeaderHeight(hwnd);
    if (height == 0) return;
    gdi::FillSolidRect(dc, {0, 0, right, height}, kColorFace);
    int x = 0;
    for (const Column& c : st.columns) {
        const RECT cell{x, 0, x + c.width, height};
        DrawRaisedEdge(dc, cell);
        RECT text{cell.left + kCellPad, cell.top, cell.right - kCellPad, cell.bottom};
        // An index outside the image list draws nothing, and the text then keeps the full cell.
        if (st.headerImages && c.image >= 0 && c.image < st.headerImages->Count()) {
            dc.SaveDC();
            // Keeps an image larger than the cell from covering the raised edge or the
            // neighbouring column.
            dc.IntersectClipRect({cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2});
            // Centred vertically: a 16 high image in a header of 21 starts at 2. A taller one
            // starts above 0 and is cut by the clip.
            st.headerImages->Draw(dc, c.image, text.left, (height - st.headerImages->Height()) / 2);
            dc.RestoreDC();
            text.left += st.headerImages->Width() + kImageGap;
        }
        DrawControlText(dc, c.text, text, CellFormat(c.format), true);
        x += c.width;
    }
    // The header runs on past the last column as an empty button.
    if (x < right) DrawRaisedEdge(dc, {x, 0, right + 2, height});
}

void PaintList(HWND hwnd, gdi::DC& dc, const RECT& client) {
    ListState& st = States().Get(hwnd);
    // Comes before any geometry, because WM_SIZE only invalidates and the range may be out of
    // date. ContentRight depends on whether the bar shows.
    UpdateBar(hwnd, st);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = HasFocus(hwnd);
    const int right = ContentRight(hwnd, st);
    gdi::FillSolidRect(dc, client, enabled ? kColorWindow : kColorFace);
    PaintHeader(hwnd, st, dc, right);

    dc.SaveDC();
    // Keeps cell texts and a partly visible last row out of the header and the scroll bar.
    dc.IntersectClipRect({0, HeaderHeight(hwnd), right, client.bottom});
    // Without the focus, a selection is drawn only under LVS_SHOWSELALWAYS, and then in the face
    // colour with normal text.
    const bool showSelection = focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
    for (int i = st.bar.Position(); i < static_cast<int>(st.rows.size()); ++i) {
        const RECT r = RowRect(hwnd, st, i);
        // Stops at the first row wholly below the window, so a partly visible one is still drawn.
        if (r.top >= client.bottom) break;
        const Row& row = st.rows[static_cast<std::size_t>(i)];
        const bool selected = showSelection && (row.state & LVIS_SELECTED);
        if (selected) gdi::FillSolidRect(dc, r, focused ? kColorSelection : kColorFace);
        dc.SetTextColor(selected && focused ? kColorSelectionText : (enabled ? kColorText : kColorGrayText));
        int x = 0;
        for (std::size_t c = 0; c < st.columns.size(); ++c) {
            const Column& col = st.columns[c];
            RECT cell{x + kCellPad, r.top, x + col.width - kCellPad, r.bottom};
            if (c == 0 && HasChecks(st)) {
                const RECT box = CheckRect(hwnd, st, i);
                DrawCheckBox(dc, box.left, box.top, Checked(row) ? BST_CHECKED : BST_UNCHECKED, enabled, false);
                // The first cell's text begins after the box; its right edge stays with the
                // column.
                cell.left = box.right + kImageGap;
            }
            // A row with fewer cells than columns leaves the rest blank.
            if (c < row.cells.size()) {
                dc.SetBkMode(gdi::TRANSPARENT);
                gdi::DrawText(dc, row.cells[c], cell, CellFormat(col.format));
            }
            x += col.width;
        }
        if (focused && i == st.focus) DrawFocusRect(dc, r);
    }
    dc.RestoreDC();
    // Drawn after RestoreDC, since the clip for the rows excludes the bar's strip.
    if (st.bar.Scrollable()) st.bar.Paint(dc, VScrollBar::Place(client), enabled);
}

int InsertColumn(ListState& st, int index, const LVCOLUMN& col) {
    Column c;
    if (col.mask & LVCF_TEXT) c.text = col.text;
    if (col.mask & LVCF_WIDTH) c.width = std::max(0, col.cx);
    if (col.mask & LVCF_FMT) c.format = col.fmt;
    if (col.mask & LVCF_IMAGE) c.image = col.iImage;
    // An index past the end appends: with 2 columns, 9 becomes 2, and 2 is what the caller gets
    // back.
    index = std::clamp(index, 0, static_cast<int>(st.columns.size()));
    st.columns.insert(st.columns.begin() + index, std::move(c));
    for (Row& r : st.rows) {
        // Moves the existing texts along with their columns: cells a, b with a column inserted at
        // 1 become a, blank, b. Shorter rows need nothing, as a missing cell reads as blank.
        if (static_cast<std::size_t>(index) < r.cells.size()) r.cells.insert(r.cells.begin() + index, std::string());
    }
    return index;
}

// Returns whether the key was used; the caller passes the others to DefWindowProc. An empty list
// uses none.
bool OnKey(HWND hwnd, ListState& st, int vk) {
    if (st.rows.empty()) return false;
    const int last = static_cast<int>(st.rows.size()) - 1;
    // One row less than fits, so a row of the old page stays in view: 11 visible rows give a step
    // of 10.
    const int page = std::max(1, VisibleRows(hwnd) - 1);
    const int at = st.focus < 0 ? 0 : st.focus;
    switch (vk) {
        case VK_UP: Choose(hwnd, st, at - 1); return true;
        // With no focused row, at is already 0, so adding 1 would skip the first row.
        case VK_DOWN: Choose(hwnd, st, st.focus < 0 ? 0 : at + 1); return true;
        case VK_PRIOR: Choose(hwnd, st, at - page); return true;
        case VK_NEXT: Choose(hwnd, st, at + page); return true;
        case VK_HOME: Choose(hwnd, st, 0); return true;
        case VK_END: Choose(hwnd, st, last); return true;
        case VK_SPACE: ToggleCheck(hwnd, st, at); return true;
        default: return false;
    }
}

void OnPress(HWND hwnd, ListState& st, POINT p, bool twice) {
    SetFocus(hwnd);
    const RECT bar = VScrollBar::Place(Client(hwnd));
    // The bar is tested before the rows, and a press on it ends here without a click notification.
    if (st.bar.Scrollable() && PtInRect(bar, p)) {
        if (st.bar.Press(bar, p)) InvalidateRect(hwnd, nullptr, false);
        // With the capture, the drag goes on when the pointer leaves the window; the button's
        // release gives it back.
        if (st.bar.Dragging()) SetCapture(hwnd);
        return;
    }
    UINT flags = 0;
    const int row = HitRow(hwnd, st, p, &flags);
    if (row >= 0) {
        // The row is selected before its box is toggled, so the parent hears of the selection
        // first. A double click comes through here for its second press too, so two quick clicks
        // on a box toggle it twice.
        Choose(hwnd, st, row);
        if (flags == LVHT_ONITEMSTATEICON) ToggleCheck(hwnd, st, row);
    }
    // Header presses send no click. The window is tested because the notifications above may have
    // led the parent to destroy it.
    if (p.y < HeaderHeight(hwnd) || !IsWindow(hwnd)) return;
    NMITEMACTIVATE nm;
    // A press below the last row is still reported, with -1 as the item.
    nm.iItem = row;
    nm.ptAction = p;
    Notify(hwnd, nm.hdr, twice ? NM_DBLCLK : NM_CLICK);
}

}  // namespace

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintList(hwnd, dc, client); };
    // The handler shared by the controls gets the message first; when it returns true, common
    // holds the result and nothing below runs.
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_GETDLGCODE:
            // Claims the arrow keys, which a dialog would otherwise use to move between controls.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
        case WM_SIZE:
            // These change colours or layout, which PaintList works out anew. No erase is asked
            // for because it fills the background itself.
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        case WM_KEYDOWN:
            HideTip(hwnd, States().Get(hwnd));
            if (OnKey(hwnd, States().Get(hwnd), static_cast<int>(wParam))) return 0;
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            HideTip(hwnd, States().Get(hwnd));
            OnPress(hwnd, States().Get(hwnd), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, msg == WM_LBUTTONDBLCLK);
            return 0;
        case WM_MOUSEMOVE: {
            ListState* st = States().Find(hwnd);
            if (st && st->bar.Dragging() &&
                st->bar.Drag(VScrollBar::Place(Client(hwnd)), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                InvalidateRect(hwnd, nullptr, false);
            }
            // No tip is tracked while the scroll thumb is being dragged.
            if (st && !st->bar.Dragging()) TrackTip(hwnd, *st);
            return 0;
        }
        case WM_TIMER:
            if (wParam != kTipTimer) return DefWindowProc(hwnd, msg, wParam, lParam);
            if (ListState* st = States().Find(hwnd)) TrackTip(hwnd, *st);
            return 0;
        case WM_DESTROY:
            if (ListState* st = States().Find(hwnd)) {
                // Stops the timer before the window goes; the tip is a window of its own and is
                // destroyed separately.
                HideTip(hwnd, *st);
                if (IsWindow(st->tip)) DestroyWindow(st->tip);
                st->tip = nullptr;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
            if (ListState* st = States().Find(hwnd); st && st->bar.Dragging()) {
                // The drag ends before the capture is released, so the WM_CAPTURECHANGED that
                // follows finds nothing to do. When the capture was lost by other means there is
                // none left to release.
                st->bar.Release();
                if (msg == WM_LBUTTONUP) ReleaseCapture();
            }
            return 0;
        case WM_MOUSEWHEEL: {
            ListState& st = States().Get(hwnd);
            HideTip(hwnd, st);
            // The window may have been resized since the last paint, so the range is refreshed
            // before the position moves.
            UpdateBar(hwnd, st);
            // Turning the wheel away from the user scrolls up: a delta of 120 takes position 10 to
            // 7, and -240 takes it to 16.
            if (st.bar.SetPosition(st.bar.Position() - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelRows)) {
                InvalidateRect(hwnd, nullptr, false);
            }
            return 0;
        }
        case WM_VSCROLL: {
            ListState& st = States().Get(hwnd);
            UpdateBar(hwnd, st);
            if (st.bar.Scroll(static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam)))) {
                InvalidateRect(hwnd, nullptr, false);
            }
            return 0;
        }
        case LVM_INSERTCOLUMN:
        case LVM_SETCOLUMN: {
            const auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
            ListState& st = States().Get(hwnd);
            const int index = static_cast<int>(wParam);
            if (!col) return -1;
            InvalidateRect(hwnd, nullptr, false);
            if (msg == LVM_INSERTCOLUMN) return InsertColumn(st, index, *col);
            if (index < 0 || index >= static_cast<int>(st.columns.size())) return 0;
            Column& c = st.columns[static_cast<std::size_t>(index)];
            // Fields outside the mask keep their values, which lets ListView_SetColumnImage set an
            // image without touching text or width.
            if (col->mask & LVCF_TEXT) c.text = col->text;
            if (col->mask & LVCF_WIDTH) c.width = std::max(0, col->cx);
            if (col->mask & LVCF_FMT) c.format = col->fmt;
            if (col->mask & LVCF_IMAGE) c.image = col->iImage;
            return 1;
        }
        case LVM_GETCOLUMNWIDTH: {
            const ListState& st = States().Get(hwnd);
            // A negative index turns into a huge unsigned one, so the single comparison below
            // rejects it too.
            const auto index = static_cast<std::size_t>(wParam);
            return index < st.columns.size() ? st.columns[index].width : 0;
        }
        case LVM_SETHEADERIMAGELIST: {
            ListState& st = States().Get(hwnd);
            // The previous list is handed back to the sender, with whom its ownership stays.
            const ImageList* old = st.headerImages;
            st.headerImages = reinterpret_cast<const ImageList*>(lParam);
            InvalidateRect(hwnd, nullptr, false);
            return reinterpret_cast<LRESULT>(old);
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            ListState& st = States().Get(hwnd);
            const std::uint32_t old = st.exStyle;
            // A zero wParam replaces all the styles. With LVS_EX_CHECKBOXES as the mask and 0 as
            // lParam, only the check boxes go off.
            const std::uint32_t mask = wParam ? static_cast<std::uint32_t>(wParam) : 0xFFFFFFFFu;
            st.exStyle = (st.exStyle & ~mask) | (static_cast<std::uint32_t>(lParam) & mask);
            // Only the switch from off to on resets the rows to unchecked; setting the style again
            // keeps their checks.
            if (HasChecks(st) && !(old & LVS_EX_CHECKBOXES)) {
                for (Row& r : st.rows) r.state = (r.state & ~LVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(1);
            }
            InvalidateRect(hwnd, nullptr, false);
            return static_cast<LRESULT>(old);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LRESULT>(States().Get(hwnd).exStyle);
        case LVM_INSERTITEM: {
            const auto* item = reinterpret_cast<const LVITEM*>(lParam);
            ListState& st = States().Get(hwnd);
            if (!item || item->iItem < 0) return -1;
            // An index past the end appends the row; a negative one was refused above.
            const int index = std::min(item->iItem, static_cast<int>(st.rows.size()));
            Row row;
            // At least one cell, so the text has a place even before the first column exists.
            row.cells.resize(std::max<std::size_t>(1, st.columns.size()));
            if (item->mask & LVIF_TEXT) row.cells[0] = item->text;
            if (HasChecks(st)) row.state = INDEXTOSTATEIMAGEMASK(1);
            // Applied after the unchecked default, so the caller's state may set the check as
            // well. Inserting sends no LVN_ITEMCHANGED.
            if (item->mask & LVIF_STATE) row.state = (row.state & ~item->stateMask) | (item->state & item->stateMask);
            st.rows.insert(st.rows.begin() + index, std::move(row));
            // The focus stays with its row: focus 3 becomes 4 after an insertion at 2. With no
            // focus, -1 is below any index and stays.
            if (st.focus >= index) ++st.focus;
            UpdateBar(hwnd, st);
            InvalidateRect(hwnd, nullptr, false);
            return index;
        }
        case LVM_DELETEALLITEMS: {
            ListState& st = States().Get(hwnd);
            // The rows go without a notification to the parent, selected ones included.
            st.rows.clear();
            st.focus = -1;
            st.bar.SetRange(0, 1);
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(States().Get(hwnd).rows.size());
        case LVM_SETITEMTEXT:
        case LVM_GETITEMTEXT: {
            auto* item = reinterpret_cast<LVITEM*>(lParam);
            ListState& st = States().Get(hwnd);
            const auto row = static_cast<std::size_t>(wParam);
            if (!item || row >= st.rows.size() || item->iSubItem < 0) return 0;
            std::vector<std::string>& cells = st.rows[row].cells;
            const auto sub = static_cast<std::size_t>(item->iSubItem);
            if (msg == LVM_GETITEMTEXT) {
                // A cell that was never set reads as empty; the result is the text's length.
                item->text = sub < cells.size() ? cells[sub] : std::string();
                return static_cast<LRESULT>(item->text.size());
            }
            // Writing past the last cell grows the row with blanks, so column 3 in a row of one
            // cell gives four. The column itself need not exist yet.
            if (sub >= cells.size()) cells.resize(sub + 1);
            cells[sub] = item->text;
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        case LVM_SETITEMSTATE: {
            const auto* item = reinterpret_cast<const LVITEM*>(lParam);
            ListState& st = States().Get(hwnd);
            const int row = static_cast<int>(wParam);
            if (!item || row >= static_cast<int>(st.rows.size())) return 0;
            // A negative row stands for the whole list: -1 runs from 0 to the last row, while 4
            // runs once.
            for (int i = row < 0 ? 0 : row; i <= (row < 0 ? static_cast<int>(st.rows.size()) - 1 : row); ++i) {
                SetRowState(hwnd, st, i, item->state, item->stateMask);
                // SetRowState notifies the parent, which may destroy the list, so the loop stops
                // before touching st again.
                if (!IsWindow(hwnd)) return 0;
            }
            return 1;
        }
        case LVM_GETITEMSTATE: {
            const ListState& st = States().Get(hwnd);
            const auto row = static_cast<std::size_t>(wParam);
            // Only the bits asked for in lParam come back; a row out of range gives 0.
            return row < st.rows.size() ? static_cast<LRESULT>(st.rows[row].state & static_cast<UINT>(lParam)) : 0;
        }
        case LVM_GETNEXTITEM: {
            const ListState& st = States().Get(hwnd);
            const UINT want = static_cast<UINT>(lParam) & (LVIS_SELECTED | LVIS_FOCUSED);
            // The search starts after wParam, so -1 begins at row 0 and a found row can be passed
            // back to get the next. A row must have all the wanted bits, and with none wanted the
            // next row matches.
            for (int i = static_cast<int>(static_cast<int>(wParam)) + 1; i < static_cast<int>(st.rows.size()); ++i) {
                if ((st.rows[static_cast<std::size_t>(i)].state & want) == want) return i;
            }
            return -1;
        }
        case LVM_HITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info) return -1;
            const ListState& st = States().Get(hwnd);
            info->iItem = HitRow(hwnd, st, info->pt, &info->flags);
            info->iSubItem = 0;
            return info->iItem;
        }
        case LVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            const ListState& st = States().Get(hwnd);
            const int row = static_cast<int>(wParam);
            // A row scrolled out of view is accepted, so the rectangle may lie outside the client
            // area.
            if (!rect || row < 0 || row >= static_cast<int>(st.rows.size())) return 0;
            *rect = RowRect(hwnd, st, row);
            return 1;
        }
        case LVM_ENSUREVISIBLE: {
            ListState& st = States().Get(hwnd);
            UpdateBar(hwnd, st);
            EnsureVisible(hwnd, st, static_cast<int>(wParam));
            InvalidateRect(hwnd, nullptr, false);
            return 1;
        }
        case LVM_GETTOPINDEX:
            return States().Get(hwnd).bar.Position();
        case LVM_GETCOUNTPERPAGE:
            return VisibleRows(hwnd);
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail

// The calls over the messages -------------------------------------------------------------------

int ListView_InsertColumn(HWND list, int column, const std::string& text, int width, int format) {
    LVCOLUMN col;
    // The mask names the fields that count; the new column starts without an image.
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.text = text;
    col.cx = width;
    col.fmt = format;
    return static_cast<int>(SendMessage(list, LVM_INSERTCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
}

bool ListView_SetColumnImage(HWND list, int column, int image) {
    LVCOLUMN col;
    col.mask = LVCF_IMAGE;
    col.iImage = image;
    return SendMessage(list, LVM_SETCOLUMN, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)) != 0;
}

// Returns where the row really went, which is the end for an index past it, or -1 for a negative
// one.
int ListView_InsertItem(HWND list, int row, const std::string& text) {
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.text = text;
    return static_cast<int>(SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
}

bool ListView_SetItemText(HWND list, int row, int column, const std::string& text) {
    LVITEM item;
    // No mask is set, because LVM_SETITEMTEXT reads only the column and the text.
    item.iSubItem = column;
    item.text = text;
    return SendMessage(list, LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string ListView_GetItemText(HWND list, int row, int column) {
    LVITEM item;
    item.iSubItem = column;
    // The handler writes into item.text and leaves it untouched for a bad row or a negative
    // column.
    SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return item.text;
}

int ListView_GetItemCount(HWND list) { return static_cast<int>(SendMessage(list, LVM_GETITEMCOUNT, 0, 0)); }

bool ListView_DeleteAllItems(HWND list) { return SendMessage(list, LVM_DELETEALLITEMS, 0, 0) != 0; }

void ListView_SetCheckState(HWND list, int row, bool checked) {
    LVITEM item;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    // The mask limits the change to the check box, so selection and focus stay. A negative row
    // sets the check of the whole list, as LVM_SETITEMSTATE takes it.
    item.stateMask = LVIS_STATEIMAGEMASK;
    SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool ListView_GetCheckState(HWND list, int row) {
    const auto state = static_cast<UINT>(SendMessage(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_STATEIMAGEMASK));
    // A row out of range gives state 0, which reads as unchecked.
    return state == INDEXTOSTATEIMAGEMASK(2);
}

std::uint32_t ListView_SetExtendedStyle(HWND list, std::uint32_t styles) {
    // The zero mask makes styles the complete new set, so a style left out is switched off. The
    // result is the old set.
    return static_cast<std::uint32_t>(SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(styles)));
}

int ListView_HitTest(HWND list, POINT p) {
    LVHITTESTINFO info;
    info.pt = p;
    return static_cast<int>(SendMessage(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

int ListView_GetSelectedRow(HWND list) {
    // Starting from -1 covers row 0 as well. If several rows were selected by message, this is the
    // topmost; with none it is -1.
    return static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

bool ListView_GetRowRect(HWND list, int row, RECT* rect) {
    // On failure the caller's rectangle is left as it was.
    return SendMessage(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(rect)) != 0;
}

}  // namespace dlg
