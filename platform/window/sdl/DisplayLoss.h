#pragma once

// The end of the program when its X display connection breaks (the server ended, the socket
// closed). Xlib's own reaction is exit(): the process's static destructors then take the
// windows down through the dead connection, where SDL waits for replies that never come, and
// the process spins for ever while it keeps the instance lock. The handler installed here
// reports the loss and ends the process at once instead (wnd::SetDisplayLostReport).

namespace wnd::x11 {

// Installs the fatal I/O error handler over Xlib's default. Call once SDL's X11 video is up;
// calling again changes nothing.
void WatchForDisplayLoss();

}  // namespace wnd::x11
