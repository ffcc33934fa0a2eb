#pragma once

// Shared inside platform/dialog only: the vertical scroll bar that the multi-line edit and the
// list view draw inside their client area (on the right, kWidth pixels wide), in units the
// control chooses (lines, rows).

#include "platform/dialog/Controls_local.h"

namespace dlg::detail {

class VScrollBar {
public:
    static constexpr int kWidth = kScrollBarWidth;

    // `total` units, of which `page` are visible at once. The position is kept in range.
    void SetRange(int total, int page);
    int Position() const { return mPos; }
    int Page() const { return mPage; }
    int MaxPosition() const;
    bool Scrollable() const { return mTotal > mPage; }
    // Answers whether the position changed.
    bool SetPosition(int pos);
    // Applies a WM_VSCROLL code (the thumb position for SB_THUMBPOSITION); answers whether the
    // position changed.
    bool Scroll(int code, int thumbPos = 0);

    // The bar's place in a client rectangle.
    static RECT Place(const RECT& client) { return {client.right - kWidth, client.top, client.right, client.bottom}; }
    void Paint(gdi::DC& dc, const RECT& bar, bool enabled) const;

    // A press on the bar: the arrows move a line, the track a page, the thumb starts a drag
    // (the caller captures the mouse until Release). Answers whether the position changed.
    bool Press(const RECT& bar, POINT p);
    bool Drag(const RECT& bar, POINT p);
    // What a press at `p` does without doing it: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN,
    // or SB_THUMBTRACK on the thumb; -1 outside the bar or when nothing can scroll.
    int PartAt(const RECT& bar, POINT p) const;
    // Starts a thumb drag at `p` (on the thumb), and the position the thumb dragged to `p`
    // stands for; the position itself is left alone.
    void BeginDrag(const RECT& bar, POINT p);
    int DragPosition(const RECT& bar, POINT p) const;
    void Release() { mDragging = false; }
    bool Dragging() const { return mDragging; }

private:
    // The thumb's top and height in the track between the two arrow squares.
    void Thumb(const RECT& bar, int& top, int& height) const;

    int mTotal = 0;
    int mPage = 1;
    int mPos = 0;
    bool mDragging = false;
    int mGrab = 0;  // where the thumb was taken, from its top
};

}  // namespace dlg::detail
