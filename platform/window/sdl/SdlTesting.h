#pragma once

// Test entry points of the SDL backend: they feed SDL's own event queue, so the backend's
// translation runs as it does for real input. Each answers false when the SDL backend is not
// running or SDL refuses the event.

#include "platform/window/WinTypes.h"

namespace wnd::sdl {

// The virtual key for an SDL key name ("Escape", "Left", "A", "Keypad 4", ...); 0 when SDL
// does not know the name or the key has no virtual key.
int VirtualKeyFromKeyName(const char* sdlKeyName);

bool PushKeyEvent(const char* sdlKeyName, bool down);
bool PushTextEvent(const char* utf8);
// `button`: 1 left, 2 middle, 3 right. Coordinates in the top-level window's client area.
bool PushMouseButtonEvent(HWND topLevel, int x, int y, int button, bool down, int clicks = 1);
bool PushMouseMotionEvent(HWND topLevel, int x, int y);
bool PushMouseWheelEvent(HWND topLevel, int notches);
bool PushFocusEvent(HWND topLevel, bool gained);

}  // namespace wnd::sdl
