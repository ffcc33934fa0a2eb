// The pan, zoom and orbit tools: the left drag of each.

#include "tools/ViewTools.h"

#include "render/View.h"

bool ViewTool::OnLButtonDown(const CPoint& p) {
    // The base goes first in all three handlers; true means a navigation has taken the input.
    if (Tool::OnLButtonDown(p)) return true;
    if (!CanDrag()) return true;
    BeginCapture();
    // Together with the drag start set by BeginCapture, this is the fixed origin that each Drag
    // measures from.
    SaveCamera();
    return true;
}

bool ViewTool::OnMouseMove(const CPoint& p) {
    if (Tool::OnMouseMove(p)) return true;
    if (!mCapturing) return false;
    Drag(p);
    return true;
}

bool ViewTool::OnLButtonUp(const CPoint& p) {
    if (Tool::OnLButtonUp(p)) return true;
    if (!mCapturing) return false;
    EndCapture();
    return true;
}

// Drag works from the camera saved at the press, so the next movement would discard a wheel zoom
// made meanwhile.
bool ViewTool::OnMouseWheel(int lines) { return mCapturing ? false : Tool::OnMouseWheel(lines); }

void PanTool::Drag(const CPoint& p) {
    if (gView) gView->PanDrag(p, mDragStart, mSavedEye, mSavedTarget);
}

void ZoomTool::Drag(const CPoint& p) {
    if (gView) gView->ZoomDrag(p, mDragStart, mSavedEye);
}

// Without a view this answers true, and Drag then does nothing.
bool OrbitTool::CanDrag() const { return !gView || !gView->IsTopDown(); }

void OrbitTool::Drag(const CPoint& p) {
    if (gView) gView->OrbitDrag(p, mDragStart, mSavedEye);
}
