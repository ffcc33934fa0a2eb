#pragma once

// Shared inside platform/dialog only: the vertical scroll bar that the multi-line edit and the
// list view draw inside their client area (on the right, kWidth pixels wide), in units the
// control chooses (lines, rows).

#include "platform/dialog/Controls_local.h"

namespace dlg::detail {

// WM_VSCROLL codes (LOWORD(wParam)).
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;

class VScrollBar {
public:
    static constexpr int kWidth = 16;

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
