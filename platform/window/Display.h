#pragma once

// Bringing the window layer up and down, choosing its backend, and what the display offers.
//
// Backends, chosen by name from one table: "sdl" (real windows; SDL's video starts on first
// need) and "null" (in memory: never opens a window; tests drive its input and clock, see
// null/NullBackend.h). The name comes from Init's argument, else $TW_WINDOW_BACKEND, else
// "sdl". SDL with SDL_VIDEODRIVER=offscreen works without a screen.

#include <string>

#include "platform/window/WinTypes.h"

namespace wnd {

// Starts the layer with the named backend (null: the default rule above). False for an
// unknown name. Calling it again while running changes nothing and answers true. Every
// other function starts the layer with the default backend when needed.
bool Init(const char* backendName = nullptr);
// Destroys every remaining window without sending it messages, drops the queue and timers
// and releases the system's resources. The layer can be started again afterwards.
void Shutdown();
bool IsInitialised();
std::string BackendName();

// True when windows can be created (SDL's video started, offscreen included).
bool CanCreateWindows();
// True when a person can see our windows: a real display (not the offscreen or dummy
// driver, not the null backend).
bool HasRealDisplay();
// SDL's video driver ("x11", "wayland", "offscreen", ...), "null" for the null backend,
// empty when video could not start.
std::string VideoDriverName();

// When the connection to the X display breaks for good (the server ended), the process ends
// at once with status 1: no destructor, atexit handler or window call runs, since each would
// wait on the dead connection. `report` runs first, once, on the thread that noticed; it must
// not touch the display. Without one, "Display connection lost" goes to standard error.
void SetDisplayLostReport(void (*report)());

// SM_CXSCREEN, SM_CYSCREEN (the desktop's size), SM_SWAPBUTTON and a few frame sizes.
int GetSystemMetrics(int index);
RECT GetDesktopRect();

}  // namespace wnd
