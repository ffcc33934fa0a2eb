// The vertical scroll bar drawn inside the multi-line edit and the list view, and the "ScrollBar"
// control made of it.

#include <algorithm>

#include "platform/dialog/ScrollBar_local.h"
#include "platform/window/Input.h"

namespace dlg::detail {

namespace {

constexpr gdi::COLORREF kColorTrack = gdi::RGB(236, 234, 230);

// A small filled triangle pointing up or down, centred in `r`.
void DrawArrow(gdi::DC& dc, const RECT& r, bool up, gdi::COLORREF colour) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Row i is 2i + 1 pixels wide, from 1 to 7, and both directions cover the same four rows, cy -
    // 2 to cy + 1.
    for (int i = 0; i < 4; ++i) {
        const int y = up ? cy - 2 + i : cy + 1 - i;
        gdi::FillSolidRect(dc, {cx - i, y, cx + i + 1, y + 1}, colour);
    }
}

}  // namespace

// Positions run from 0 to total - page, so 100 lines with a page of 10 end at 90. Shrinking the
// range pulls the position back inside it; a page of at least 1 keeps the last position below the
// total.
void VScrollBar::SetRange(int total, int page) {
    mTotal = std::max(0, total);
    mPage = std::max(1, page);
    mPos = std::clamp(mPos, 0, MaxPosition());
}

int VScrollBar::MaxPosition() const { return std::max(0, mTotal - mPage); }

// True only if the clamped position differs from the old one; Scroll, Press and Drag pass this
// answer on to their callers.
bool VScrollBar::SetPosition(int pos) {
    pos = std::clamp(pos, 0, MaxPosition());
    if (pos == mPos) return false;
    mPos = pos;
    return true;
}

bool VScrollBar::Scroll(int code, int thumbPos) {
    switch (code) {
        case SB_LINEUP: return SetPosition(mPos - 1);
        case SB_LINEDOWN: return SetPosition(mPos + 1);
        // A page step keeps one line of the old page in view: a page of 10 moves by 9. The floor
        // of 1 lets a one-line page still move.
        case SB_PAGEUP: return SetPosition(mPos - std::max(1, mPage - 1));
        case SB_PAGEDOWN: return SetPosition(mPos + std::max(1, mPage - 1));
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return SetPosition(thumbPos);
        case SB_TOP: return SetPosition(0);
        case SB_BOTTOM: return SetPosition(MaxPosition());
        default: return false;
    }
}

// The thumb takes the share of the track that the page takes of the total, but at least 8 pixels.
// With a track of 200, total 100 and page 10 it is 20 high, leaving room 180; position 45 of 90
// puts it 90 below the track's top. Height 0 means no thumb, and a track under 8 must end there
// because the clamp needs 8 <= track.
void VScrollBar::Thumb(const RECT& bar, int& top, int& height) const {
    const int trackTop = bar.top + kWidth, track = std::max(0, RectHeight(bar) - 2 * kWidth);
    if (!Scrollable() || track < 8) {
        top = trackTop;
        height = 0;
        return;
    }
    height = std::clamp(static_cast<int>(static_cast<long long>(track) * mPage / mTotal), 8, track);
    const int room = track - height;
    top = trackTop + (MaxPosition() > 0 ? static_cast<int>(static_cast<long long>(room) * mPos / MaxPosition()) : 0);
}

void VScrollBar::Paint(gdi::DC& dc, const RECT& bar, bool enabled) const {
    const bool active = enabled && Scrollable();
    gdi::FillSolidRect(dc, bar, kColorTrack);
    const RECT up{bar.left, bar.top, bar.right, bar.top + kWidth};
    const RECT down{bar.left, bar.bottom - kWidth, bar.right, bar.bottom};
    for (const RECT& r : {up, down}) {
        gdi::FillSolidRect(dc, r, kColorFace);
        DrawRaisedEdge(dc, r);
    }
    DrawArrow(dc, up, true, active ? kColorText : kColorShadow);
    DrawArrow(dc, down, false, active ? kColorText : kColorShadow);
    int top = 0, height = 0;
    Thumb(bar, top, height);
    if (!active || height == 0) return;
    const RECT thumb{bar.left, top, bar.right, top + height};
    gdi::FillSolidRect(dc, thumb, kColorFace);
    DrawRaisedEdge(dc, thumb);
}

// Answers with the SB_ code for the point, or -1 outside the bar or with nothing to scroll.
// SB_LINEUP is 0, so callers must test for a negative value, not for zero.
int VScrollBar::PartAt(const RECT& bar, POINT p) const {
    if (!PtInRect(bar, p) || !Scrollable()) return -1;
    if (p.y < bar.top + kWidth) return SB_LINEUP;
    if (p.y >= bar.bottom - kWidth) return SB_LINEDOWN;
    int top = 0, height = 0;
    Thumb(bar, top, height);
    if (p.y < top) return SB_PAGEUP;
    if (p.y >= top + height) return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

// Remembers how far below the thumb's top it was grabbed, so that it does not jump to the pointer
// on the first move.
void VScrollBar::BeginDrag(const RECT& bar, POINT p) {
    int top = 0, height = 0;
    Thumb(bar, top, height);
    mDragging = true;
    mGrab = p.y - top;
}

// The inverse of Thumb, rounded to the nearest position: with room 180 and a last position of 90,
// a thumb wanted 91 pixels down gives (8190 + 90) / 180 = 46. It uses the thumb's height but not
// its current top, so moving the position during a drag does not disturb the result.
int VScrollBar::DragPosition(const RECT& bar, POINT p) const {
    int top = 0, height = 0;
    Thumb(bar, top, height);
    const int room = RectHeight(bar) - 2 * kWidth - height;
    if (room <= 0) return mPos;
    const int wanted = p.y - mGrab - (bar.top + kWidth);
    const long long scaled = static_cast<long long>(wanted) * MaxPosition();
    return std::clamp(static_cast<int>((scaled + (scaled >= 0 ? room / 2 : -room / 2)) / room), 0, MaxPosition());
}

// Taking hold of the thumb returns false because the position has not changed yet; Drag moves it
// later.
bool VScrollBar::Press(const RECT& bar, POINT p) {
    const int part = PartAt(bar, p);
    if (part == SB_THUMBTRACK) {
        BeginDrag(bar, p);
        return false;
    }
    return part >= 0 && Scroll(part);
}

bool VScrollBar::Drag(const RECT& bar, POINT p) { return mDragging && SetPosition(DragPosition(bar, p)); }

// ---------------------------------------------------------------------------------------------
// The "ScrollBar" control

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatDelayMs = 400;
constexpr UINT kRepeatMs = 50;

// The bar inside counts from 0; min is added to whatever goes out to the parent and subtracted
// from what comes in.
struct BarState {
    VScrollBar bar;
    int min = 0;
    int held = -1;  // the SB_ code of the part held down, -1 for none
    int track = 0;  // where a dragged thumb stands, from the start of the range
};

StateMap<BarState>& BarStates() {
    static StateMap<BarState> map;
    return map;
}

RECT BarRect(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// Only reports: the control's own position changes when SBM_SETSCROLLINFO arrives, so the parent
// has to answer with that for the thumb to move. The high word carries 16 bits; SIF_TRACKPOS gives
// the full value during a drag.
void Tell(HWND hwnd, int code, int position) {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessage(parent, WM_VSCROLL, MAKEWPARAM(code, position), HandleToParam(hwnd));
}

// The part under the pointer still is the part held: the press repeats.
void Repeat(HWND hwnd, BarState& st) {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(hwnd, &p);
    // Sliding off the held part pauses the repeat without ending the press, and coming back
    // resumes it. A held page part also stops once the thumb has moved under the pointer.
    if (st.held >= 0 && st.bar.PartAt(BarRect(hwnd), p) == st.held) Tell(hwnd, st.held, 0);
}

// Reached from both the button's release and the loss of capture; the first test lets a second
// call pass without telling the parent again. release is false when the capture is already gone.
void EndPress(HWND hwnd, BarState& st, bool release) {
    if (st.held < 0 && !st.bar.Dragging()) return;
    KillTimer(hwnd, kRepeatTimer);
    st.held = -1;
    // Where the thumb was let go, while the drag (and its track position) still stands.
    if (st.bar.Dragging()) Tell(hwnd, SB_THUMBPOSITION, st.min + st.track);
    st.bar.Release();
    // The press is over before the capture goes (its loss comes back here and finds nothing).
    if (release) ReleaseCapture();
    Tell(hwnd, SB_ENDSCROLL, 0);
    InvalidateRect(hwnd, nullptr, false);
}

}  // namespace

LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) {
        BarStates().Get(hwnd).bar.Paint(dc, client, IsWindowEnabled(hwnd));
    };
    if (CommonControlMessage(BarStates(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case SBM_SETSCROLLINFO: {
            BarState& st = BarStates().Get(hwnd);
            const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
            if (info) {
                const int total = st.bar.MaxPosition() + st.bar.Page();
                int min = st.min, max = st.min + total - 1;
                int page = st.bar.Page();
                if (info->fMask & SIF_RANGE) {
                    min = info->nMin;
                    max = std::max(info->nMin, info->nMax);
                }
                if (info->fMask & SIF_PAGE) page = static_cast<int>(info->nPage);
                // Worked out as an absolute value before st.min changes and before SetRange clamps
                // the stored one. At 45 in 0 to 99, a new range of 10 to 109 stores 35 and still
                // reports 45.
                const int position = (info->fMask & SIF_POS) ? info->nPos : st.min + st.bar.Position();
                st.min = min;
                // Both ends belong to the range, hence the + 1: 0 to 99 is a total of 100.
                st.bar.SetRange(max - min + 1, std::max(1, page));
                st.bar.SetPosition(position - min);
            }
            if (wParam) InvalidateRect(hwnd, nullptr, false);
            return st.min + st.bar.Position();
        }
        case SBM_GETSCROLLINFO: {
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if (!info) return 0;
            const BarState& st = BarStates().Get(hwnd);
            if (info->fMask & SIF_RANGE) {
                info->nMin = st.min;
                info->nMax = st.min + st.bar.MaxPosition() + st.bar.Page() - 1;
            }
            if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(st.bar.Page());
            if (info->fMask & SIF_POS) info->nPos = st.min + st.bar.Position();
            if (info->fMask & SIF_TRACKPOS) {
                info->nTrackPos = st.min + (st.bar.Dragging() ? st.track : st.bar.Position());
            }
            return 1;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            BarState& st = BarStates().Get(hwnd);
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            const int part = st.bar.PartAt(BarRect(hwnd), p);
            if (part < 0) return 0;
            SetCapture(hwnd);
            if (part == SB_THUMBTRACK) {
                st.bar.BeginDrag(BarRect(hwnd), p);
                // Without a move, the release then reports the position the thumb already had.
                st.track = st.bar.Position();
                return 0;
            }
            st.held = part;
            Tell(hwnd, part, 0);
            // The parent may have destroyed the control while handling the message, so the window
            // is checked before the timer is set.
            if (IsWindow(hwnd)) SetTimer(hwnd, kRepeatTimer, kRepeatDelayMs);
            return 0;
        }
        case WM_MOUSEMOVE: {
            BarState* st = BarStates().Find(hwnd);
            if (!st || !st->bar.Dragging()) return 0;
            const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            st->track = st->bar.DragPosition(BarRect(hwnd), p);
            Tell(hwnd, SB_THUMBTRACK, st->min + st->track);
            return 0;
        }
        case WM_TIMER:
            if (wParam != kRepeatTimer) return DefWindowProc(hwnd, msg, wParam, lParam);
            if (BarState* st = BarStates().Find(hwnd)) {
                // Setting the same timer id again replaces the first 400 ms delay with the 50 ms
                // rate. It comes before Repeat, since the parent's handler may end the press, and
                // a timer set after that would keep running.
                SetTimer(hwnd, kRepeatTimer, kRepeatMs);
                Repeat(hwnd, *st);
            }
            return 0;
        case WM_LBUTTONUP:
            if (BarState* st = BarStates().Find(hwnd)) EndPress(hwnd, *st, true);
            return 0;
        case WM_CAPTURECHANGED:
            if (BarState* st = BarStates().Find(hwnd)) EndPress(hwnd, *st, false);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail

namespace dlg {

// Returns the position now in force, after clamping, which may differ from info.nPos.
int SetScrollInfo(HWND bar, const SCROLLINFO& info, bool redraw) {
    return static_cast<int>(SendMessage(bar, SBM_SETSCROLLINFO, redraw ? 1 : 0, reinterpret_cast<LPARAM>(&info)));
}

// The caller sets info.fMask first; just the fields it names are filled in.
bool GetScrollInfo(HWND bar, SCROLLINFO& info) {
    return SendMessage(bar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

}  // namespace dlg
