// Xlib's fatal I/O error, turned into an immediate end of the process.

#include "platform/window/sdl/DisplayLoss.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include <X11/Xlib.h>

#include "platform/window/Display.h"

namespace {

std::atomic<void (*)()> gReport{nullptr};
// Set when the first connection breaks: a report that itself touches a display (or a second
// connection breaking on another thread) must not report twice.
std::atomic<bool> gLost{false};

[[noreturn]] int OnFatalIoError(Display*) {
    if (!gLost.exchange(true)) {
        if (void (*report)() = gReport.load()) {
            report();
        } else {
            static const char kLine[] = "Display connection lost\n";
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
        }
    }
    // No destructor and no atexit handler may run: they would talk to the dead display.
    // The kernel releases the instance lock and every descriptor with the process.
    _exit(1);
}

}  // namespace

namespace wnd {

void SetDisplayLostReport(void (*report)()) { gReport.store(report); }

}  // namespace wnd

namespace wnd::x11 {

void WatchForDisplayLoss() {
    // The handler is process-wide: it covers SDL's connection, the GL driver's use of it and
    // the connection of our own that checks foreign windows.
    XSetIOErrorHandler(OnFatalIoError);
}

}  // namespace wnd::x11
