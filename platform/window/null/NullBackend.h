#pragma once

// Controls of the in-memory window backend, for tests. Input is injected through
// platform/window/WindowEvents.h; this header adds the clock, the desktop and foreign windows.
// Every function does nothing (or answers 0) while another backend runs.

#include <cstdint>

namespace wnd::null {

// The backend's clock starts at 0 and moves only when a test advances it (or when
// WaitMessage waits). Timers fall due against it.
void AdvanceTimeMs(std::uint64_t ms);
std::uint64_t NowMs();

// The desktop's size (1024 x 768 until set).
void SetDesktopSize(int width, int height);

// Foreign windows that CreateWindowFromForeign can wrap: registered with their client size,
// removed to play the host destroying its window (noticed at the next message retrieval).
void AddForeignWindow(unsigned long id, int width, int height);
void RemoveForeignWindow(unsigned long id);

// The cursor last shown (null while hidden) and how many times the system cursor changed.
const void* ShownCursor();
int CursorChanges();

}  // namespace wnd::null
