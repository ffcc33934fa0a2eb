// The tool base: capture, cursors, and the camera navigation every tool shares.

#include "tools/Tool.h"

#include "app/App.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "render/View.h"

namespace {

Tool::ContextMenuHook gContextMenu = nullptr;

}  // namespace

Tool::Tool(int index, std::uint32_t magic) : SceneTool(index, magic) {}

Tool::~Tool() {
    if (mCapturing && gView) {
        if (ViewportLink* link = Link()) link->ReleaseCapture();
        mCapturing = false;
        RequestRedraw();
    }
}

void Tool::SetContextMenuHook(ContextMenuHook hook) { gContextMenu = hook; }

Tool::ContextMenuHook Tool::GetContextMenuHook() { return gContextMenu; }

ViewportLink* Tool::Link() { return gView ? gView->GetViewportLink() : nullptr; }

void Tool::RequestRedraw() {
    if (ViewportLink* link = Link()) link->SetRedraw();
}

void Tool::ShowCursor(int entry) {
    wnd::HCURSOR cursor = gApp ? gApp->GetCursor(entry) : nullptr;
    ViewportLink* link = Link();
    if (cursor && link) link->SetToolCursor(cursor);
}

void Tool::ApplyCursor() { ShowCursor(kCursorArrow); }

void Tool::SaveCamera() {
    if (!gView) return;
    mSavedEye = gView->GetEye();
    mSavedTarget = gView->GetAt();
}

void Tool::ScrollDragAtEdge() {
    if (mCapturing && mNavMode == kNavNone && gView && gView->EdgeScroll(mLastMouse)) OnMouseMove(mLastMouse);
}

// ---------------------------------------------------------------------------------------------
// Capture

void Tool::BeginCapture() {
    if (mCapturing) return;
    if (ViewportLink* link = Link()) link->SetCapture();
    mCapturing = true;
    mDragStart = mLastMouse;
}

void Tool::EndCapture() {
    if (!gView || !mCapturing) return;
    if (ViewportLink* link = Link()) link->ReleaseCapture();
    mCapturing = false;
    RequestRedraw();
}

// ---------------------------------------------------------------------------------------------
// Per frame and keys

void Tool::Update() {
    if (mCapturing) RequestRedraw();
    // A drag in progress follows the scrolled view.
    if (ArrowKeyScroll()) OnMouseMove(mLastMouse);
}

bool Tool::ArrowKeyScroll() {
    if (!gDevice) return false;
    const wnd::RECT r = gDevice->GetViewportRect();
    const int width = wnd::RectWidth(r);
    const int height = wnd::RectHeight(r);
    CPoint p{width / 2, height / 2};
    if (mArrowLeft) p.x = -kArrowScrollReach;
    if (mArrowRight) p.x = width + kArrowScrollReach;
    if (mArrowUp) p.y = -kArrowScrollReach;
    if (mArrowDown) p.y = height + kArrowScrollReach;
    if (!mArrowLeft && !mArrowRight && !mArrowUp && !mArrowDown) return false;
    if (mNavMode != kNavNone) return true;
    return gView && gView->EdgeScroll(p);
}

bool Tool::SetArrowKey(int virtualKey, bool down) {
    switch (virtualKey) {
        case wnd::VK_LEFT: mArrowLeft = down; return true;
        case wnd::VK_UP: mArrowUp = down; return true;
        case wnd::VK_RIGHT: mArrowRight = down; return true;
        case wnd::VK_DOWN: mArrowDown = down; return true;
        default: return false;
    }
}

bool Tool::OnKeyDown(int virtualKey) { return SetArrowKey(virtualKey, true); }

bool Tool::OnKeyUp(int virtualKey) { return SetArrowKey(virtualKey, false); }

// ---------------------------------------------------------------------------------------------
// Mouse

bool Tool::OnLButtonDown(const CPoint& p) {
    mLastMouse = p;
    return mNavMode != kNavNone;
}

bool Tool::OnLButtonUp(const CPoint& p) {
    mLastMouse = p;
    return mNavMode != kNavNone;
}

bool Tool::OnMButtonDown(const CPoint& p) {
    mLastMouse = p;
    // A middle press while the right button waits to orbit turns it into a pan.
    if (mNavMode != kNavOrbitPending && (mCapturing || mNavMode != kNavNone)) return false;
    BeginCapture();
    SaveCamera();
    mNavMode = kNavPan;
    ShowCursor(kCursorPan);
    return true;
}

bool Tool::EndNavigationButton() {
    if (mCapturing && mNavMode != kNavNone) {
        EndCapture();
        mNavMode = kNavNone;
        ApplyCursor();
        return true;
    }
    if (mNavMode == kNavOrbitPending && !mCapturing) {
        // Something else ended the press's capture (a placement tool finishing while the right
        // button was down): the release only ends the pending orbit and takes no capture again,
        // which nothing would ever release.
        mNavMode = kNavNone;
        return true;
    }
    return !(mCapturing || mNavMode != kNavNone);
}

bool Tool::OnMButtonUp(const CPoint& p) {
    mLastMouse = p;
    return EndNavigationButton();
}

bool Tool::OnRButtonDown(const CPoint& p) {
    mLastMouse = p;
    if (mNavMode == kNavOrbitPending) return true;
    if (mCapturing || mNavMode != kNavNone) return false;
    BeginCapture();
    SaveCamera();
    mNavMode = kNavOrbitPending;
    return true;
}

bool Tool::OnRButtonUp(const CPoint& p) {
    mLastMouse = p;
    // A right click that never became an orbit asks for the context menu; one whose capture
    // was ended meanwhile is no click any more.
    const bool click = mNavMode == kNavOrbitPending && mCapturing;
    const bool handled = EndNavigationButton();
    if (!click) return handled;
    if (!AllowsContextMenu()) return false;
    wnd::POINT screen{p.x, p.y};
    if (gView && gView->GetHwnd()) wnd::ClientToScreen(gView->GetHwnd(), &screen);
    if (gContextMenu) gContextMenu(screen);
    ApplyCursor();
    return true;
}

bool Tool::OnMouseWheel(int lines) {
    if (mNavMode != kNavNone || !gView) return false;
    SaveCamera();
    CPoint from{0, kWheelPixelsPerLine * lines};
    gView->ZoomDrag(CPoint{0, 0}, from, mSavedEye);
    return true;
}

bool Tool::OnMouseMove(const CPoint& p) {
    mLastMouse = p;
    if (mNavMode != kNavDolly && wnd::GetKeyState(wnd::VK_LBUTTON) < 0 && wnd::GetKeyState(wnd::VK_RBUTTON) < 0) {
        // Both buttons: whatever either started ends, and a dolly begins. A right press that
        // was waiting to orbit gives up its capture here, or the dolly could never begin and
        // the capture would outlive the buttons.
        if (mNavMode == kNavOrbitPending) {
            EndCapture();
            mNavMode = kNavNone;
        }
        mDollyStartRelease = true;
        OnLButtonUp(p);
        OnRButtonUp(p);
        mDollyStartRelease = false;
        if (mNavMode == kNavOrbitPending || (!mCapturing && mNavMode == kNavNone)) {
            BeginCapture();
            SaveCamera();
            mNavMode = kNavDolly;
            ShowCursor(kCursorDolly);
        }
    }
    if (!gView) return mNavMode != kNavNone;
    switch (mNavMode) {
        case kNavNone:
            return false;
        case kNavPan:
            gView->PanDrag(p, mDragStart, mSavedEye, mSavedTarget);
            break;
        case kNavDolly:
            gView->ZoomDrag(p, mDragStart, mSavedEye);
            break;
        case kNavOrbit:
            gView->OrbitDrag(p, mDragStart, mSavedEye);
            break;
        case kNavOrbitPending:
            if (!gView->IsTopDown()) {
                BeginCapture();
                SaveCamera();
                mNavMode = kNavOrbit;
                ShowCursor(kCursorOrbit);
                gView->OrbitDrag(p, mDragStart, mSavedEye);
            }
            break;
        default:
            break;
    }
    return true;
}
