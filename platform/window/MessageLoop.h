#pragma once

// The message queue of the user-interface thread: posting and sending, the quit convention,
// peeking, waiting, nested modal loops and timers.
//
// Retrieval order: posted and input messages first (in the order they came), then WM_QUIT once
// PostQuitMessage was called, then WM_PAINT for windows with an update region (parents before
// children), then WM_TIMER for due timers. WM_PAINT and WM_TIMER are made when asked for, so
// they never pile up. When nothing is left, painted top-level surfaces are presented.

#include <cstdint>
#include <functional>

#include "platform/window/Messages.h"
#include "platform/window/WinTypes.h"

namespace wnd {

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::uint64_t time = 0;  // GetMessageClockMs() when it was queued
    POINT pt;                // cursor position (screen) when it was queued
};

// Queues a message for the window (null: a message for the thread itself, which
// DispatchMessage does not deliver). False for a dead window.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once and answers its result; 0 for a dead window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Asks the message loop to end: the next retrieval that finds no posted message answers
// WM_QUIT with `exitCode` in its wParam.
void PostQuitMessage(int exitCode);

// Takes in what the system has for us, then looks for a message for `hwnd` (and its
// children; null for any) in [minMsg, maxMsg] (0, 0 for all). PM_REMOVE takes it out of the
// queue; PM_NOREMOVE leaves it (a timer stays due, a quit stays posted).
bool PeekMessage(MSG* msg, HWND hwnd, UINT minMsg, UINT maxMsg, UINT removeFlags);
// Waits for and removes the next message: 1, or 0 for WM_QUIT. -1 when nothing can ever
// arrive (the in-memory backend has no queued message, no timer and no clock of its own).
int GetMessage(MSG* msg, HWND hwnd, UINT minMsg, UINT maxMsg);
// Blocks until a message is waiting or `timeoutMs` has passed (negative: no limit), without
// taking the message. Answers whether one is waiting. On the in-memory backend waiting moves
// its clock forward instead (to the next timer, at most by the timeout).
bool WaitMessage(int timeoutMs = -1);
// Makes WM_CHAR from key presses that carry a control character (Backspace, Tab, Enter,
// Escape, Ctrl+letter); printable characters arrive as WM_CHAR from the system's text input.
bool TranslateMessage(const MSG* msg);
// Calls the procedure of the message's window; 0 for thread messages and dead windows.
LRESULT DispatchMessage(const MSG* msg);

// The class library's pump: GetMessage, TranslateMessage, DispatchMessage. False when the
// message was WM_QUIT (or nothing can ever arrive); the quit code is then QuitCode().
bool PumpMessage();
int QuitCode();

// A nested loop for modal windows: dispatches messages until `done` answers true (checked
// after every message) and answers true. When WM_QUIT arrives it is posted again for the
// outer loop and the answer is false; false too when nothing can ever arrive.
bool RunModalLoop(const std::function<bool()>& done);

// The clock of message times and timers, in milliseconds.
std::uint64_t GetMessageClockMs();

// Timers deliver WM_TIMER (wParam = id) through the queue. A window timer is replaced by
// SetTimer with the same id; SetTimer answers the id (for a null window a new id is made).
// Intervals below USER_TIMER_MINIMUM are raised to it. A timer never fires for a destroyed
// window. 0 on failure.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT intervalMs);
bool KillTimer(HWND hwnd, UINT_PTR id);

}  // namespace wnd
