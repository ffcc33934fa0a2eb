#pragma once

// The X11 side of preview embedding, kept out of the SDL backend so that Xlib's macros stay
// in one file. A foreign window belongs to another program and may vanish at any moment;
// Xlib's default reaction to an error about it is to end the process, so while we track one
// an error handler swallows errors that name it.

namespace wnd::x11 {

// Installs the tolerant error handler for SDL's own windows: a wake-up event SDL sends to a
// window of ours that is destroyed meanwhile is dropped instead of ending the program.
void IgnoreLostWakeups();
// Starts tracking a foreign window (installs the tolerant error handler on first use).
void Track(unsigned long id);
// True when the X server still has the window and no error has named it since tracking
// began. Asks over a connection of our own, with errors trapped.
bool Alive(unsigned long id);
// A mapped child window of `parent` covering the parent's whole area, made over a connection
// of our own. Hosts built on a toolkit fill their window with a widget of their own, so a
// picture drawn into the host's window itself would lie underneath it; a fresh child stacks
// above the host's children. When the host destroys its window the child goes with it. 0
// when the parent is gone. The child lives until DestroyChild or Shutdown.
unsigned long CreateCoveringChild(unsigned long parent);
// Destroys a child made above; nothing when it is already gone.
void DestroyChild(unsigned long id);
// The window a DestroyNotify in an SDL_SysWMmsg names; 0 for any other message.
unsigned long DestroyedWindow(const void* sysWmMessage);
// The X display connection SDL uses for its window (null when not on X11), and a flush of
// it that waits for the errors of what was sent, so they meet the tolerant handler now.
void* DisplayOf(void* sdlWindow);
void SyncDisplay(void* display);
// False only when the window lives on an X server that runs no window manager (no
// _NET_SUPPORTING_WM_CHECK on the root window): there nobody honours a full-screen request.
bool HasWindowManager(void* sdlWindow);
// Errors on this connection (one of our own, not SDL's) are swallowed: they name windows of
// other clients that may vanish at any moment.
void TolerateErrorsOn(void* display);
// Forgets every tracked window, restores the previous error handler and closes our
// connection.
void Shutdown();

}  // namespace wnd::x11
