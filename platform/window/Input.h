#pragma once

// Keyboard focus, mouse capture, activation and the keyboard and mouse state.
//
// Activation: one top-level window of ours is active while the application has the user's
// attention. When the application gains it, every top-level window receives
// WM_ACTIVATEAPP(TRUE) before WM_ACTIVATE; when it loses it, WM_ACTIVATE(WA_INACTIVE) goes to
// the active window, WM_ACTIVATEAPP(FALSE) to every top-level window, then WM_KILLFOCUS.

#include "platform/window/WinTypes.h"

namespace wnd {

// Sends WM_KILLFOCUS to the window losing the focus and WM_SETFOCUS to the one getting it
// (activating its top-level window first). Null removes the focus. Answers the previous
// focus window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Activates the top-level window (a child's top-level window). Answers the previous one.
HWND SetActiveWindow(HWND hwnd);
// The active top-level window, null while the application is not active.
HWND GetActiveWindow();
bool IsApplicationActive();

// Sends all mouse input to the window until released. The window losing the capture gets
// WM_CAPTURECHANGED (lParam: the new capture window or null); the capture is also lost when
// its window is destroyed or the application is deactivated.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Key state by virtual key (mouse buttons included): bit 0x8000 while down (the answer is
// then negative), bit 1 toggled by each press (Caps Lock and the like).
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

// The cursor position in screen coordinates. SetCursorPos moves the real pointer as well.
bool GetCursorPos(POINT* point);
bool SetCursorPos(int x, int y);

// The lines a window scrolls per wheel notch (WHEEL_DELTA), or WHEEL_PAGESCROLL for a page.
// The desktop keeps no such setting here: the answer is the usual three lines.
UINT GetWheelScrollLines();

}  // namespace wnd
