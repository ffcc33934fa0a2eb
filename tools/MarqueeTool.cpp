// The press, the 2-pixel rule, the marquee band and its redraw after each frame.

#include "tools/MarqueeTool.h"

#include <algorithm>
#include <cstdlib>

void MarqueeTool::TrackPress(const CPoint& p) {
    // Each axis is tested alone: a movement of (2, 2) is still a click, (3, 0) is a drag. mMoved
    // then stays set, so moving back to the start doesn't make it a click again.
    if (!mMoved && (std::abs(p.x - mDragStart.x) > kClickPixels || std::abs(p.y - mDragStart.y) > kClickPixels)) {
        mMoved = true;
        if (WantsMarquee()) mBand.Begin();
    }
    if (mPressed && mMoved && WantsMarquee()) mBand.Update(mDragStart, p);
}

bool MarqueeTool::OnLButtonDown(const CPoint& p) {
    if (Tool::OnLButtonDown(p)) return true;
    if (mCapturing) return true;
    BeginCapture();
    mPressed = true;
    mMoved = false;
    mBand.Reset();
    return true;
}

bool MarqueeTool::OnLButtonUp(const CPoint& p) {
    if (Tool::OnLButtonUp(p)) return true;
    if (!mCapturing) return false;
    EndCapture();
    if (mPressed) {
        // Any drag direction gives an ordered rectangle: from (10, 40) to (30, 20) it is 10, 20,
        // 29, 39.
        const wnd::RECT marquee{std::min(mDragStart.x, p.x), std::min(mDragStart.y, p.y), std::max(mDragStart.x, p.x) - 1,
                                std::max(mDragStart.y, p.y) - 1};
        ResolvePress(p, mMoved, marquee);
    }
    mPressed = false;
    mMoved = false;
    mBand.Reset();
    return true;
}

void MarqueeTool::Update() {
    if (mCapturing && mMoved && !mPressed) RequestRedraw();
    if (mBandToRedraw) {
        // The flag is cleared first, so each rendered frame leads to at most one redraw of the
        // band.
        mBandToRedraw = false;
        if (mPressed) mBand.Update(mDragStart, mLastMouse);
    }
}

void MarqueeTool::Render(RenderContext&) {
    if (!mBand.HasRect()) return;
    mBand.Reset();
    mBand.Begin();
    mBandToRedraw = true;
}
