// The vertical scroll bar drawn inside the multi-line edit and the list view.

#include <algorithm>

#include "platform/dialog/ScrollBar_local.h"

namespace dlg::detail {

namespace {

constexpr gdi::COLORREF kColorTrack = gdi::RGB(236, 234, 230);

// A small filled triangle pointing up or down, centred in `r`.
void DrawArrow(gdi::DC& dc, const RECT& r, bool up, gdi::COLORREF colour) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < 4; ++i) {
        const int y = up ? cy - 2 + i : cy + 1 - i;
        gdi::FillSolidRect(dc, {cx - i, y, cx + i + 1, y + 1}, colour);
    }
}

}  // namespace

void VScrollBar::SetRange(int total, int page) {
    mTotal = std::max(0, total);
    mPage = std::max(1, page);
    mPos = std::clamp(mPos, 0, MaxPosition());
}

int VScrollBar::MaxPosition() const { return std::max(0, mTotal - mPage); }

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
        case SB_PAGEUP: return SetPosition(mPos - std::max(1, mPage - 1));
        case SB_PAGEDOWN: return SetPosition(mPos + std::max(1, mPage - 1));
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return SetPosition(thumbPos);
        case SB_TOP: return SetPosition(0);
        case SB_BOTTOM: return SetPosition(MaxPosition());
        default: return false;
    }
}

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

bool VScrollBar::Press(const RECT& bar, POINT p) {
    if (!PtInRect(bar, p) || !Scrollable()) return false;
    if (p.y < bar.top + kWidth) return Scroll(SB_LINEUP);
    if (p.y >= bar.bottom - kWidth) return Scroll(SB_LINEDOWN);
    int top = 0, height = 0;
    Thumb(bar, top, height);
    if (p.y < top) return Scroll(SB_PAGEUP);
    if (p.y >= top + height) return Scroll(SB_PAGEDOWN);
    mDragging = true;
    mGrab = p.y - top;
    return false;
}

bool VScrollBar::Drag(const RECT& bar, POINT p) {
    if (!mDragging) return false;
    int top = 0, height = 0;
    Thumb(bar, top, height);
    const int room = RectHeight(bar) - 2 * kWidth - height;
    if (room <= 0) return false;
    const int wanted = p.y - mGrab - (bar.top + kWidth);
    const long long scaled = static_cast<long long>(wanted) * MaxPosition();
    return SetPosition(static_cast<int>((scaled + (scaled >= 0 ? room / 2 : -room / 2)) / room));
}

}  // namespace dlg::detail
