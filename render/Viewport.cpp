// The viewport: device creation, the frame render, the lost-device check and the input window.

#include "render/Viewport.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppWindowClass.h"
#include "app/Scene.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "render/Device.h"
#include "render/HwDevice.h"
#include "render/RealtimeWin.h"
#include "render/RenderContext.h"
#include "render/SwDevice.h"

namespace {

// Runs the window the program draws in: construction makes the child window, then the realtime
// window, then a device initialised with both. PaintIfNeeded decides whether a frame is due and
// asks the application to render its controls, while RenderFrame does the device work for a given
// camera. Window messages pass through ForwardInputMessage first, and WindowProc deals with what
// it declines. Cursor, capture and client-size calls go through GetInputWindow, so they follow the
// device in and out of full screen.
constexpr const char* kViewportClass = "TarnwickViewport";

bool SceneInRealtime() { return gScene && gScene->IsRealtime(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Input shared with the realtime window

CPoint MessagePoint(wnd::LPARAM lParam) { return CPoint{wnd::GET_X_LPARAM(lParam), wnd::GET_Y_LPARAM(lParam)}; }

int WheelScrollLines() { return 3; }

// Multiplies before dividing so that part notches count: at three lines, a delta of 40 gives 120 /
// 120 = 1 and -120 gives -3. The division truncates toward zero, so 30 gives 90 / 120 = 0, and no
// remainder is carried to the next message.
int WheelSteps(int delta, int linesPerNotch) {
    if (linesPerNotch == -1) return 10;
    return linesPerNotch * delta / wnd::WHEEL_DELTA;
}

// The result depends on the message alone: without an application the input is still reported as
// handled, so a caller never passes it on to default processing.
bool ForwardInputMessage(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    // The mouse buttons; a double click counts as another press.
    static constexpr struct {
        wnd::UINT msg;
        bool (App::*handler)(const CPoint&);
    } kButtons[] = {
        {wnd::WM_LBUTTONDOWN, &App::OnLButtonDown}, {wnd::WM_LBUTTONDBLCLK, &App::OnLButtonDown},
        {wnd::WM_LBUTTONUP, &App::OnLButtonUp},     {wnd::WM_MBUTTONDOWN, &App::OnMButtonDown},
        {wnd::WM_MBUTTONUP, &App::OnMButtonUp},     {wnd::WM_RBUTTONDOWN, &App::OnRButtonDown},
        {wnd::WM_RBUTTONUP, &App::OnRButtonUp},
    };
    App* app = gApp;
    for (const auto& b : kButtons) {
        if (b.msg != msg) continue;
        if (app) (app->*b.handler)(MessagePoint(lParam));
        return true;
    }
    switch (msg) {
        case wnd::WM_KEYDOWN:
        case wnd::WM_KEYUP:
            if (app) msg == wnd::WM_KEYDOWN ? app->OnKeyDown(static_cast<int>(wParam)) : app->OnKeyUp(static_cast<int>(wParam));
            return true;
        case wnd::WM_MOUSEWHEEL: {
            const int steps = WheelSteps(wnd::GET_WHEEL_DELTA_WPARAM(wParam), WheelScrollLines());
            if (steps != 0 && app) app->OnMouseWheel(steps);
            return true;
        }
        default:
            return false;
    }
}

// The right and bottom edges count as outside. With left 100 and right 500, x = 500 moves to 100
// (jump -400) and x = 99 moves to 499 (jump 400). If the window rectangle can't be read, the jump
// is zero and the point stays as it was.
wnd::POINT WrapCursorInWindow(wnd::HWND window, wnd::POINT& point, bool wrapX, bool wrapY) {
    wnd::RECT r;
    if (!wnd::GetWindowRect(window, &r)) return {};
    wnd::POINT screen = point;
    wnd::ClientToScreen(window, &screen);
    const wnd::POINT old = screen;
    if (wrapY) {
        if (screen.y >= r.bottom) {
            screen.y = r.top;
        } else if (screen.y < r.top) {
            screen.y = r.bottom - 1;
        }
    }
    if (wrapX) {
        if (screen.x >= r.right) {
            screen.x = r.left;
        } else if (screen.x < r.left) {
            screen.x = r.right - 1;
        }
    }
    const wnd::POINT jump{screen.x - old.x, screen.y - old.y};
    if (jump.x != 0 || jump.y != 0) wnd::SetCursorPos(screen.x, screen.y);
    wnd::ScreenToClient(window, &screen);
    point = screen;
    return jump;
}

// ---------------------------------------------------------------------------------------------
// Construction and the device

const char* Viewport::ClassName() { return kViewportClass; }

Viewport::Viewport(wnd::HWND parent, const wnd::RECT& rect) {
    // No background: every frame covers the whole window.
    RegisterWindowClassOnce(kViewportClass, wnd::IDC_ARROW);
    if (!Create(0, kViewportClass, "", wnd::WS_CHILD | wnd::WS_VISIBLE | wnd::WS_CLIPSIBLINGS, rect, parent, 0)) {
        App::Fatal("Error creating viewport window");
        return;
    }
    // Must exist before CreateRenderDevice, which hands it to the device's Init. Its parent is the
    // top-level window, not the view.
    mRealtimeWin = std::make_unique<RealtimeWin>(wnd::GetAncestor(parent, wnd::GA_ROOT));
    CreateRenderDevice();
    SetToolCursor(gApp ? gApp->GetCursor(0) : nullptr);
}

// The device stays: the application deletes it after the windows.
Viewport::~Viewport() = default;

// The object frees itself here, so it must come from new, and no member may be touched afterwards.
void Viewport::PostNcDestroy() { delete this; }

void Viewport::CreateRenderDevice() {
    if (!gSoftwareDevice) {
        auto hardware = std::make_unique<HwDevice>();
        // Ownership leaves the unique_ptr only once Init succeeds. A failed hardware device is
        // destroyed at the end of this block, before the software device starts on the same
        // window.
        if (hardware->Init(GetHwnd(), mRealtimeWin.get())) mDevice = hardware.release();
    }
    if (!mDevice) {
        // Software drawing: asked for, or the hardware could not start.
        auto software = std::make_unique<SwDevice>();
        if (!software->Init(GetHwnd(), mRealtimeWin.get())) {
            software.reset();
            App::FatalId(3519, "");
            return;
        }
        mDevice = software.release();
    }
}

// ---------------------------------------------------------------------------------------------
// Frames

void Viewport::RenderFrame(const Camera& camera, const Matrix& projection) {
    Device* device = mDevice;
    // When BeginFrame refuses, the whole frame is dropped, including the movie step.
    if (!device || !device->BeginFrame()) return;
    RenderContext rc(camera, projection);
    // Only the scene is skipped for a lost device; EndFrame and Present still follow the
    // successful BeginFrame.
    if (!device->IsLost() && gScene) gScene->RenderScene(rc);
    device->EndFrame(rc);
    device->Present();
    if (gScene) gScene->UpdateMovie();
}

bool Viewport::PaintIfNeeded() {
    if (!GetHwnd() || !mDevice) return false;
    wnd::RECT update;
    // Turns a pending system repaint into an owed frame, alongside requests made through
    // SetRedraw.
    if (wnd::GetUpdateRect(GetHwnd(), &update)) mRedraw = true;
    if (!mRedraw) return false;
    // Leaves mRedraw set, so the owed frame waits for a later frame number or a restored device.
    if (gFrameCount == mLastFrame || mDevice->IsLost()) return false;
    // Recorded before rendering, so a nested call during the same frame stops at the check above.
    mLastFrame = gFrameCount;
    if (gApp) gApp->RenderControls();
    mRedraw = false;
    return true;
}

void Viewport::CheckLostDevice() {
    if (!mDevice) return;
    // Restoring comes first, so full screen is given up only if the device is still lost
    // afterwards.
    mDevice->RestoreIfLost();
    if (mDevice->IsFullscreen() && mDevice->IsLost()) {
        App::Log("Viewport: lost device detected. Minimizing app");
        mDevice->SetFullscreen(false);
    }
}

// ---------------------------------------------------------------------------------------------
// The input window

wnd::HWND Viewport::GetInputWindow() const {
    if (mDevice && mDevice->IsFullscreen() && mRealtimeWin) return mRealtimeWin->GetHwnd();
    return GetHwnd();
}

void Viewport::SetToolCursor(wnd::HCURSOR cursor) {
    if (!gScene) return;
    if (SceneInRealtime()) {
        mToolCursor = nullptr;
        wnd::SetCursor(nullptr);
        return;
    }
    // Kept even when the mouse is elsewhere, because WM_SETCURSOR shows it once the mouse comes
    // back.
    mToolCursor = cursor;
    wnd::POINT p;
    wnd::GetCursorPos(&p);
    const wnd::HWND input = GetInputWindow();
    wnd::ScreenToClient(input, &p);
    wnd::RECT client;
    wnd::GetClientRect(input, &client);
    if (wnd::PtInRect(client, p)) wnd::SetCursor(cursor);
}

wnd::RECT Viewport::GetClientRect() const {
    wnd::RECT r;
    wnd::GetClientRect(GetInputWindow(), &r);
    // Keeps the size above zero for a collapsed window, so callers can divide by it.
    r.right = std::max(r.right, 8);
    r.bottom = std::max(r.bottom, 8);
    return r;
}

wnd::POINT Viewport::GetCursorPos() const {
    wnd::POINT p;
    wnd::GetCursorPos(&p);
    wnd::ScreenToClient(GetInputWindow(), &p);
    return p;
}

void Viewport::SetCapture() { wnd::SetCapture(GetInputWindow()); }

// The point is a copy, so the caller gets only the jump and not the wrapped position.
wnd::POINT Viewport::WrapCursor(wnd::POINT point) { return WrapCursorInWindow(GetInputWindow(), point, true, true); }

// ---------------------------------------------------------------------------------------------
// Messages

wnd::LRESULT Viewport::WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    if (ForwardInputMessage(msg, wParam, lParam)) return 0;
    switch (msg) {
        case wnd::WM_MOUSEMOVE:
            // In full screen the realtime window has the mouse; what reaches the hidden
            // viewport is not the user's.
            if (mDevice && mDevice->IsFullscreen()) return 0;
            // Moving the mouse over the viewport takes the keyboard focus, which brings key
            // messages here.
            if (wnd::GetFocus() != GetHwnd()) wnd::SetFocus(GetHwnd());
            if (gApp) gApp->OnMouseMove(MessagePoint(lParam));
            return 0;
        case wnd::WM_SETCURSOR:
            if (SceneInRealtime()) {
                mToolCursor = nullptr;
                wnd::SetCursor(nullptr);
            } else {
                wnd::SetCursor(mToolCursor);
            }
            // A nonzero answer stops further processing from replacing the cursor just set.
            return 1;
        case wnd::WM_CLOSE:
            // Closing is passed to the main frame; the viewport doesn't destroy itself here.
            if (gApp) gApp->PostCloseToMainFrameWindow();
            return 0;
        case wnd::WM_SYSCOMMAND:
            // The system uses the low four bits of wParam itself, so they are masked off before
            // comparing. Returning 0 keeps the screen saver from starting during realtime.
            if ((static_cast<wnd::UINT>(wParam) & 0xFFF0u) == wnd::SC_SCREENSAVE && SceneInRealtime()) return 0;
            break;
        case wnd::WM_SETFOCUS:
            return 0;
        case wnd::WM_SIZE: {
            App::Log("Viewport resized");
            const wnd::LRESULT result = Default(msg, wParam, lParam);
            // The next frame resets the device at the new size.
            if (mDevice) mDevice->OnDeviceLost();
            return result;
        }
        case wnd::WM_PAINT:
            // Without validation the window would stay dirty and WM_PAINT would keep arriving,
            // even when nothing is drawn below.
            wnd::ValidateRect(GetHwnd(), nullptr);
            if (mDevice && !mDevice->IsLost() && !SceneInRealtime() && gApp) gApp->RenderControls();
            return 0;
        case wnd::WM_ERASEBKGND:
            // 1 reports the background as erased; 0 during a move or size loop leaves it marked
            // for erasing.
            return GetDeviceHost().InMoveSizeLoop() ? 0 : 1;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}
