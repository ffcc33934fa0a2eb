#pragma once

// What a backend reports to the window layer, in the layer's own terms. The SDL backend
// translates its events into these calls; tests call them directly to drive windows through
// the same paths (mostly with the null backend). Coordinates are in the client area of the
// top-level window named; a call naming a dead or non-top-level window is ignored.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/WinTypes.h"

namespace wnd::events {

enum class MouseButton { Left, Right, Middle, X1, X2 };

// Mouse input: routed to the capture window, else to the deepest visible, enabled window at
// the point (WM_SETCURSOR first). A press on an inactive top-level window activates it.
// `clicks` is 2 for the second press of a double click.
void MouseMove(HWND topLevel, int x, int y);
void MouseButtonEvent(HWND topLevel, int x, int y, MouseButton button, bool down, int clicks = 1);
// `delta` in WHEEL_DELTA units (120 per notch, positive away from the user). Goes to the focus
// window, else to the window under the cursor.
void MouseWheel(HWND topLevel, int delta);

// Key input goes to the focus window, else to the active window. Alt held (without Ctrl), or
// F10, makes it WM_SYSKEYDOWN/WM_SYSKEYUP. `scancode` only travels in lParam.
void Key(int virtualKey, bool down, bool repeat = false, int scancode = 0);
// A typed character (Unicode code point) from the system's text input.
void Char(char32_t codePoint);

// Files dropped at a client point: WM_DROPFILES is posted to the window there that accepts files,
// or to its nearest ancestor that does (DropFiles.h); nothing when none does. `files` are native
// paths.
void DropFiles(HWND topLevel, int x, int y, const std::vector<std::string>& files);

// Activation as the system sees it.
void Activate(HWND topLevel);
void DeactivateApp();

// Changes the system made to a top-level window.
void Moved(HWND topLevel, int x, int y);
void Resized(HWND topLevel, int width, int height);
void Minimized(HWND topLevel);
void Maximized(HWND topLevel);
void Restored(HWND topLevel);
void Exposed(HWND topLevel);
// The user asked to close the window: WM_SYSCOMMAND(SC_CLOSE) is posted to it.
void CloseRequested(HWND topLevel);
// The foreign window behind a wrapper is gone: the wrapper and its children are destroyed.
void ForeignGone(HWND wrapper);

}  // namespace wnd::events
