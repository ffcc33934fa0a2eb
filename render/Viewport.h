#pragma once

// The viewport: the child window of the view in which every frame is drawn while the program
// runs windowed, and the window that creates the render device (hardware first, software as
// the fallback). It owns the realtime window, the full-screen popup the device presents into,
// runs the per-frame lost-device check and the frame render, and answers the tools' questions
// about the input window: the realtime window while the device is full screen, else the
// viewport itself.
//
// The viewport lives as long as its window (it deletes itself when the window is destroyed);
// the device it made outlives it and is deleted by the application. Single-threaded.

#include <memory>

#include "app/Control.h"
#include "platform/window/Window.h"

class Camera;
class Device;
class RealtimeWin;
struct Matrix;

class Viewport final : public wnd::Window {
public:
    // Creates the child window of `parent` at `rect`, the realtime window and the device.
    // Failures end the program ("Error creating viewport window", string 3519 when neither
    // device starts).
    Viewport(wnd::HWND parent, const wnd::RECT& rect);
    ~Viewport() override;

    // One frame: begin, the scene (unless the device is lost), end with the overlays, present,
    // then the movie recorder's step.
    void RenderFrame(const Camera& camera, const Matrix& projection);
    // Renders one frame when one is owed and none was rendered for this frame number yet.
    bool PaintIfNeeded();
    // Once per frame: resets a lost device; a device still lost in full screen leaves it.
    void CheckLostDevice();

    // A repaint is owed (set by the view's transforms and redraw requests).
    void SetRedraw() { mRedraw = true; }
    bool NeedsRedraw() const { return mRedraw; }

    // The tools' cursor: none while realtime runs, else shown at once when the mouse is over
    // the input window.
    void SetToolCursor(wnd::HCURSOR cursor);
    wnd::HCURSOR GetToolCursor() const { return mToolCursor; }
    // The input window's client rectangle, at least 8 x 8.
    wnd::RECT GetClientRect() const;
    // The cursor in the input window's client coordinates.
    wnd::POINT GetCursorPos() const;
    void SetCapture();
    // A dragging cursor (at `point`, client coordinates) that left the input window reappears
    // at the opposite edge; the jump (new - old) is returned.
    wnd::POINT WrapCursor(wnd::POINT point);

    wnd::HWND GetInputWindow() const;
    RealtimeWin* GetRealtimeWin() const { return mRealtimeWin.get(); }
    Device* GetDevice() const { return mDevice; }
    int LastRenderedFrame() const { return mLastFrame; }

    static const char* ClassName();

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    void CreateRenderDevice();

    bool mRedraw = true;
    int mLastFrame = -1;
    std::unique_ptr<RealtimeWin> mRealtimeWin;
    wnd::HCURSOR mToolCursor = nullptr;
    Device* mDevice = nullptr;
};

// The input messages both the viewport and the realtime window hand to the application in the
// same way: the mouse buttons (a double click counts as another press), the keys and the
// wheel. True when the message was one of them (it is then handled).
bool ForwardInputMessage(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam);
// The client point of a mouse message.
CPoint MessagePoint(wnd::LPARAM lParam);
// Whole lines for a wheel movement of `delta` (120 a notch) with `linesPerNotch` lines a notch
// (-1: a page a notch, which always gives +10 whatever the direction).
int WheelSteps(int delta, int linesPerNotch);
// Lines a wheel notch scrolls (the desktop has no such setting here: three, the usual value).
int WheelScrollLines();

// Moves a cursor that left the window's screen rectangle to the opposite edge on the axes
// asked for; answers the jump and updates `point` (client coordinates).
wnd::POINT WrapCursorInWindow(wnd::HWND window, wnd::POINT& point, bool wrapX, bool wrapY);
