// The controls that show a value in a range: the trackbar ("msctls_trackbar32") and the
// progress bar ("msctls_progress32").

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/dialog/Controls_local.h"
#include "platform/window/VirtualKeys.h"

namespace dlg::detail {

namespace {

// State of one trackbar, kept per window in Tracks(). MoveTo and the TBM_ handlers keep min <= pos
// <= max, and page and line at 1 or more; PosFromX relies on that order for its clamp.
struct TrackState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 20;
    int line = 1;
    bool dragging = false;
    bool keyMoved = false;
};

// State of one progress bar. A range message stores low and high as given, so low may exceed high
// and pos may lie outside them until the next position message.
struct ProgressState {
    int low = 0;
    int high = 100;
    int pos = 0;
    int step = 10;
};

StateMap<TrackState>& Tracks() {
    static StateMap<TrackState> map;
    return map;
}

StateMap<ProgressState>& Progresses() {
    static StateMap<ProgressState> map;
    return map;
}

constexpr int kThumbWidth = 11;

// The channel's usable span in client pixels: the thumb's centre runs from `left` to `right`.
void Channel(HWND hwnd, int& left, int& right, int& height) {
    // Half of the 11-pixel thumb is 5, so a client 200 wide gives left 7 and right 192, with 2
    // pixels free beside the thumb at either end. In a narrow client right falls back to left, and
    // PosFromX then answers min.
    RECT c{};
    GetClientRect(hwnd, &c);
    left = kThumbWidth / 2 + 2;
    right = std::max(left, c.right - kThumbWidth / 2 - 3);
    height = c.bottom;
}

// Scales pos onto the channel in double, so the product cannot overflow an int. With range 0 to
// 100, pos 25 and a span of 7 to 192 this is 7 + round(46.25) = 53. An empty range puts the thumb
// at the left end instead of dividing by zero.
int ThumbX(HWND hwnd, const TrackState& st) {
    int left = 0, right = 0, h = 0;
    Channel(hwnd, left, right, h);
    if (st.max <= st.min) return left;
    return left + static_cast<int>(std::lround(static_cast<double>(st.pos - st.min) * (right - left) / (st.max - st.min)));
}

// The inverse of ThumbX: x 53 in a span of 7 to 192 gives 46 * 100 / 185 = 24.9, rounded to 25.
// The clamp matters during a drag, when the captured mouse can report x outside the channel.
int PosFromX(HWND hwnd, const TrackState& st, int x) {
    int left = 0, right = 0, h = 0;
    Channel(hwnd, left, right, h);
    if (right <= left || st.max <= st.min) return st.min;
    const double v = st.min + static_cast<double>(x - left) * (st.max - st.min) / (right - left);
    return std::clamp(static_cast<int>(std::lround(v)), st.min, st.max);
}

// The code goes in the low word and pos in the high word, which holds just 16 bits; a parent with
// a larger range has to ask with TBM_GETPOS.
void NotifyScroll(HWND hwnd, int code, int pos) {
    HWND parent = GetParent(hwnd);
    if (parent) SendMessage(parent, WM_HSCROLL, MAKEWPARAM(code, pos), HandleToParam(hwnd));
}

// Stores the position before telling the parent, so that a TBM_GETPOS sent from its handler gets
// the new value. The parent is told even when the clamp leaves pos unchanged, as with an arrow key
// at the end of the range.
void MoveTo(HWND hwnd, TrackState& st, int pos, int code) {
    pos = std::clamp(pos, st.min, st.max);
    if (pos != st.pos) {
        st.pos = pos;
        InvalidateRect(hwnd, nullptr, false);
    }
    NotifyScroll(hwnd, code, code == TB_THUMBTRACK || code == TB_THUMBPOSITION ? pos : 0);
}

void PaintTrack(HWND hwnd, gdi::DC& dc, const RECT& client) {
    TrackState& st = Tracks().Get(hwnd);
    gdi::FillRect(dc, client, QueryControlColours(hwnd, dc, WM_CTLCOLORSTATIC));
    int left = 0, right = 0, h = 0;
    Channel(hwnd, left, right, h);
    const int thumbH = std::max(8, std::min(h - 4, 20));
    const int top = (h - thumbH) / 2;
    const int cy = top + thumbH / 2;
    DrawSunkenEdge(dc, {left - 2, cy - 2, right + 3, cy + 2});
    if ((GetWindowLongPtr(hwnd, GWL_STYLE) & TBS_AUTOTICKS) && st.max > st.min && st.max - st.min <= 100) {
        for (int v = st.min; v <= st.max; ++v) {
            // A copy of the state with another pos lets ThumbX place the tick exactly where the
            // thumb's centre would stand for that value.
            TrackState tmp = st;
            tmp.pos = v;
            const int x = ThumbX(hwnd, tmp);
            gdi::FillSolidRect(dc, {x, top + thumbH + 1, x + 1, top + thumbH + 4}, kColorText);
        }
    }
    const int x = ThumbX(hwnd, st);
    const RECT thumb{x - kThumbWidth / 2, top, x - kThumbWidth / 2 + kThumbWidth, top + thumbH};
    gdi::FillSolidRect(dc, thumb, IsWindowEnabled(hwnd) ? kColorFace : kColorHighlight);
    DrawRaisedEdge(dc, thumb);
    if (HasFocus(hwnd)) DrawFocusRect(dc, client);
}

void PaintProgress(HWND hwnd, gdi::DC& dc, const RECT& client) {
    const ProgressState& st = Progresses().Get(hwnd);
    gdi::FillRect(dc, client, QueryControlColours(hwnd, dc, WM_CTLCOLORSTATIC));
    if (st.high <= st.low) return;
    const RECT inner{1, 1, client.right - 1, client.bottom - 1};
    // The product is taken in 64 bits because width times a large range can exceed an int. pos is
    // clamped since a range change leaves it as it was. In a client 200 wide, pos 30 of 0 to 100
    // gives 198 * 30 / 100 = 59.
    const int width = static_cast<int>(static_cast<long long>(RectWidth(inner)) * (std::clamp(st.pos, st.low, st.high) - st.low) /
                                       (st.high - st.low));
    if (GetWindowLongPtr(hwnd, GWL_STYLE) & PBS_SMOOTH) {
        gdi::FillSolidRect(dc, {inner.left, inner.top, inner.left + width, inner.bottom}, kColorSelection);
        return;
    }
    // A block that starts inside the filled width is drawn whole, cut short only by the inner
    // edge. With an inner height of 18 and a width of 59, 12-pixel blocks start at 1, 15, 29, 43
    // and 57, and the last one reaches 69.
    const int block = std::max(4, RectHeight(inner) * 2 / 3);
    for (int x = inner.left; x < inner.left + width; x += block + 2) {
        gdi::FillSolidRect(dc, {x, inner.top, std::min(x + block, inner.right), inner.bottom}, kColorSelection);
    }
}

}  // namespace

LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintTrack(hwnd, dc, client); };
    if (CommonControlMessage(Tracks(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, false);
            return 0;
        case WM_LBUTTONDOWN: {
            TrackState& st = Tracks().Get(hwnd);
            SetFocus(hwnd);
            const int x = GET_X_LPARAM(lParam);
            const int thumb = ThumbX(hwnd, st);
            // A press within 5 pixels of the thumb's centre starts a drag. Elsewhere it moves one
            // page toward the pointer and sends TB_ENDTRACK at once, because WM_LBUTTONUP reports
            // nothing without a drag.
            if (std::abs(x - thumb) <= kThumbWidth / 2) {
                st.dragging = true;
                SetCapture(hwnd);
            } else {
                MoveTo(hwnd, st, st.pos + (x < thumb ? -st.page : st.page), x < thumb ? TB_PAGEUP : TB_PAGEDOWN);
                NotifyScroll(hwnd, TB_ENDTRACK, 0);
            }
            return 0;
        }
        case WM_MOUSEMOVE: {
            TrackState* st = Tracks().Find(hwnd);
            if (!st || !st->dragging) return 0;
            const int pos = PosFromX(hwnd, *st, GET_X_LPARAM(lParam));
            // MoveTo would notify even for an unchanged pos, so mouse moves within one unit are
            // dropped here.
            if (pos != st->pos) MoveTo(hwnd, *st, pos, TB_THUMBTRACK);
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED: {
            TrackState* st = Tracks().Find(hwnd);
            if (!st || !st->dragging) return 0;
            // ReleaseCapture sends WM_CAPTURECHANGED back to this case, so dragging has to be
            // false by then or the parent would get the closing codes twice. Capture lost some
            // other way ends the drag at the last tracked position.
            st->dragging = false;
            if (msg == WM_LBUTTONUP) ReleaseCapture();
            NotifyScroll(hwnd, TB_THUMBPOSITION, st->pos);
            NotifyScroll(hwnd, TB_ENDTRACK, 0);
            return 0;
        }
        case WM_KEYDOWN: {
            TrackState& st = Tracks().Get(hwnd);
            switch (static_cast<int>(wParam)) {
                case VK_LEFT: case VK_UP: MoveTo(hwnd, st, st.pos - st.line, TB_LINEUP); break;
                case VK_RIGHT: case VK_DOWN: MoveTo(hwnd, st, st.pos + st.line, TB_LINEDOWN); break;
                case VK_PRIOR: MoveTo(hwnd, st, st.pos - st.page, TB_PAGEUP); break;
                case VK_NEXT: MoveTo(hwnd, st, st.pos + st.page, TB_PAGEDOWN); break;
                case VK_HOME: MoveTo(hwnd, st, st.min, TB_TOP); break;
                case VK_END: MoveTo(hwnd, st, st.max, TB_BOTTOM); break;
                default: return DefWindowProc(hwnd, msg, wParam, lParam);
            }
            // Auto-repeat brings many WM_KEYDOWNs but one WM_KEYUP, so the parent gets a single
            // TB_ENDTRACK after the run. Keys left to DefWindowProc do not set this.
            st.keyMoved = true;
            return 0;
        }
        case WM_KEYUP: {
            TrackState& st = Tracks().Get(hwnd);
            if (st.keyMoved) {
                st.keyMoved = false;
                NotifyScroll(hwnd, TB_ENDTRACK, 0);
            }
            return 0;
        }
        case TBM_GETPOS: return Tracks().Get(hwnd).pos;
        case TBM_GETRANGEMIN: return Tracks().Get(hwnd).min;
        case TBM_GETRANGEMAX: return Tracks().Get(hwnd).max;
        case TBM_SETPOS:
        case TBM_SETRANGE:
        case TBM_SETRANGEMIN:
        case TBM_SETRANGEMAX: {
            TrackState& st = Tracks().Get(hwnd);
            if (msg == TBM_SETPOS) st.pos = static_cast<int>(lParam);
            if (msg == TBM_SETRANGE) {
                // Both ends are signed 16-bit words: 0xFFCE arrives as -50, not 65486.
                st.min = static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam)));
                st.max = static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            }
            if (msg == TBM_SETRANGEMIN) st.min = static_cast<int>(lParam);
            if (msg == TBM_SETRANGEMAX) st.max = static_cast<int>(lParam);
            // std::clamp below needs min <= max, so a minimum set above the maximum pulls the
            // maximum up with it. A range change also resets page to a fifth of the span, so a
            // caller's own page size has to be sent after the range.
            if (st.max < st.min) st.max = st.min;
            if (msg != TBM_SETPOS) st.page = std::max(1, (st.max - st.min) / 5);
            st.pos = std::clamp(st.pos, st.min, st.max);
            if (wParam || msg == TBM_SETPOS) InvalidateRect(hwnd, nullptr, false);
            return 0;
        }
        case TBM_SETPAGESIZE: {
            TrackState& st = Tracks().Get(hwnd);
            const int old = st.page;
            st.page = std::max(1, static_cast<int>(lParam));
            return old;
        }
        case TBM_SETLINESIZE: {
            TrackState& st = Tracks().Get(hwnd);
            const int old = st.line;
            st.line = std::max(1, static_cast<int>(lParam));
            return old;
        }
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

LRESULT ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintProgress(hwnd, dc, client); };
    if (CommonControlMessage(Progresses(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case PBM_SETRANGE:
        case PBM_SETRANGE32: {
            ProgressState& st = Progresses().Get(hwnd);
            // Taken before the fields are overwritten; it carries just the low 16 bits of each
            // end.
            const LRESULT old = static_cast<LRESULT>(MAKELPARAM(st.low, st.high));
            if (msg == PBM_SETRANGE) {
                st.low = static_cast<int>(LOWORD(static_cast<std::uintptr_t>(lParam)));
                st.high = static_cast<int>(HIWORD(static_cast<std::uintptr_t>(lParam)));
            } else {
                st.low = static_cast<int>(wParam);
                st.high = static_cast<int>(lParam);
            }
            InvalidateRect(hwnd, nullptr, false);
            return old;
        }
        case PBM_GETRANGE: {
            const ProgressState& st = Progresses().Get(hwnd);
            return wParam ? st.low : st.high;
        }
        case PBM_SETPOS:
        case PBM_DELTAPOS:
        case PBM_STEPIT: {
            ProgressState& st = Progresses().Get(hwnd);
            const int old = st.pos;
            if (msg == PBM_SETPOS) st.pos = static_cast<int>(wParam);
            else if (msg == PBM_DELTAPOS) st.pos += static_cast<int>(wParam);
            else st.pos += st.step;
            // std::clamp needs its bounds in order, and low may exceed high here. Stepping stops
            // at the end: pos 95 with step 10 in 0 to 100 becomes 100.
            st.pos = std::clamp(st.pos, std::min(st.low, st.high), std::max(st.low, st.high));
            if (st.pos != old) InvalidateRect(hwnd, nullptr, false);
            return old;
        }
        case PBM_SETSTEP: {
            ProgressState& st = Progresses().Get(hwnd);
            return std::exchange(st.step, static_cast<int>(wParam));
        }
        case PBM_GETPOS:
            return Progresses().Get(hwnd).pos;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail
