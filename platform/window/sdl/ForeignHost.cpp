// Windows and the clipboard of another X client, for preview embedding and clipboard tests.

#include "platform/window/ForeignHost.h"

#include <cstdlib>
#include <set>

#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace wnd::foreignhost {

namespace {

// Plays another X client from within this process, over a connection of its own, so the server
// treats its windows and requests as a stranger's. Connect() opens the shared connection on first
// need, Create() records each window in gWindows, Destroy() and ReadPixel() accept only ids found
// there, and CloseAll() takes everything down. OfferClipboard() stands apart, with a private
// connection and none of the shared state. That state has no lock, so the calls that use it belong
// on one thread.
Display* gDisplay = nullptr;
std::set<unsigned long> gWindows;
bool gFailed = false;

// Xlib ignores the value returned; returning at all is what keeps the process alive, since the
// default handler exits.
int TrapError(Display*, XErrorEvent*) {
    gFailed = true;
    return 0;
}

// Runs a request with errors caught instead of ending the process.
template <typename Fn>
bool Trapped(Fn fn) {
    gFailed = false;
    // X errors arrive late. This round trip delivers those of earlier requests to the previous
    // handler, so they are not blamed on fn.
    XSync(gDisplay, False);
    auto previous = XSetErrorHandler(TrapError);
    const bool ok = fn();
    // Waits for the errors of fn's own requests while TrapError is still installed; a one-way
    // request such as XDestroyWindow would otherwise fail after the handler was put back.
    XSync(gDisplay, False);
    XSetErrorHandler(previous);
    return ok && !gFailed;
}

// A failed attempt leaves gDisplay null, so the next call tries again.
bool Connect() {
    if (gDisplay) return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    gDisplay = XOpenDisplay(name);
    return gDisplay != nullptr;
}

}  // namespace

bool Available() { return Connect(); }

// Both sizes must be at least 1: the server refuses a window with a zero side, and these requests
// run outside Trapped().
unsigned long Create(int width, int height, bool takesButtons, bool covered) {
    if (!Connect()) return 0;
    const int screen = DefaultScreen(gDisplay);
    const ::Window window = XCreateSimpleWindow(gDisplay, RootWindow(gDisplay, screen), 0, 0,
                                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                                BlackPixel(gDisplay, screen), 0x808080);
    if (!window) return 0;
    XStoreName(gDisplay, window, "preview host");
    // The server grants button presses on a window to one client at a time, so another client
    // asking for them here gets an error.
    if (takesButtons) XSelectInput(gDisplay, window, ButtonPressMask | ButtonReleaseMask | ExposureMask);
    if (covered) {
        // The cover hides whatever is drawn into the window itself. It is not recorded in
        // gWindows, because it is destroyed along with its parent.
        const ::Window cover = XCreateSimpleWindow(gDisplay, window, 0, 0, static_cast<unsigned>(width),
                                                   static_cast<unsigned>(height), 0, BlackPixel(gDisplay, screen),
                                                   0x20A040);
        if (cover) XMapWindow(gDisplay, cover);
    }
    XMapWindow(gDisplay, window);
    // The id may be used over another connection next, and the server must know the window by
    // then.
    XSync(gDisplay, False);
    gWindows.insert(window);
    return window;
}

// The id leaves gWindows even if the server then refuses the request, so a second call with it
// returns false.
bool Destroy(unsigned long id) {
    if (!gDisplay || !gWindows.erase(id)) return false;
    return Trapped([&] {
        XDestroyWindow(gDisplay, static_cast<::Window>(id));
        return true;
    });
}

// Gives 0xRRGGBB and writes *rgb only on success. A point outside the window, or a window that is
// not viewable, makes XGetImage fail.
bool ReadPixel(unsigned long id, int x, int y, std::uint32_t* rgb) {
    if (!gDisplay || !gWindows.count(id)) return false;
    XImage* image = nullptr;
    const bool ok = Trapped([&] {
        image = XGetImage(gDisplay, static_cast<::Window>(id), x, y, 1, 1, AllPlanes, ZPixmap);
        return image != nullptr;
    });
    if (!ok || !image) {
        if (image) XDestroyImage(image);
        return false;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    std::uint32_t out = 0;
    for (unsigned long mask : masks) {
        // Scale each channel to 8 bits whatever the visual's layout.
        unsigned long value = pixel & mask;
        unsigned long m = mask;
        while (m && !(m & 1)) {
            m >>= 1;
            value >>= 1;
        }
        // With a green mask of 0x07E0, five shifts leave m = 63, and a pixel part of 0x0400
        // becomes 32, so the channel is 32 * 255 / 63 = 129. An empty mask gives 0.
        const std::uint32_t channel = m ? static_cast<std::uint32_t>(value * 255 / m) : 0;
        out = (out << 8) | channel;
    }
    XDestroyImage(image);
    *rgb = out;
    return true;
}

// A throwaway window asks the clipboard's owner to convert its data, and the owner leaves the
// bytes in a property of that window. pump lets an owner living on this same thread answer while
// the loop waits. *bytes is written only on success.
bool ReadClipboard(const std::string& type, std::string* bytes, const std::function<void()>& pump) {
    if (!Connect()) return false;
    const int screen = DefaultScreen(gDisplay);
    const ::Window window = XCreateSimpleWindow(gDisplay, RootWindow(gDisplay, screen), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(gDisplay, "CLIPBOARD", False);
    const Atom target = XInternAtom(gDisplay, type.c_str(), False);
    const Atom property = XInternAtom(gDisplay, "FOREIGN_HOST_PASTE", False);
    XConvertSelection(gDisplay, clipboard, target, property, window, CurrentTime);
    XFlush(gDisplay);
    bool answered = false;
    bool ok = false;
    // 400 rounds of 5 ms give the owner about two seconds, plus whatever pump takes.
    for (int i = 0; i < 400 && !answered; ++i) {
        if (pump) pump();
        while (XPending(gDisplay)) {
            XEvent event;
            XNextEvent(gDisplay, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == window) {
                answered = true;
                // None means that the owner refused the type or that nobody owns the clipboard.
                ok = event.xselection.property != None;
            }
        }
        if (!answered) usleep(5000);
    }
    if (ok) {
        Atom actual = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, so 1 << 24 admits 64 MiB. Requiring the target's type
        // and format 8 makes count a number of bytes and turns away an incremental transfer, which
        // arrives under another type.
        ok = XGetWindowProperty(gDisplay, window, property, 0, 1 << 24, True, AnyPropertyType, &actual, &format,
                                &count, &after, &data) == Success &&
             actual == target && format == 8;
        if (ok) bytes->assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
    }
    XDestroyWindow(gDisplay, window);
    XSync(gDisplay, False);
    return ok;
}

unsigned long ClipboardOwner() {
    if (!Connect()) return 0;
    return XGetSelectionOwner(gDisplay, XInternAtom(gDisplay, "CLIPBOARD", False));
}

void OfferClipboard(const std::string& type, const std::string& bytes, int serveMs) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom offered = XInternAtom(display, type.c_str(), False);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    XSync(display, False);
    for (int waited = 0; waited < serveMs; waited += 5) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Another client took the clipboard: the events already queued are still handled, then
            // the outer loop ends.
            if (event.type == SelectionClear) waited = serveMs;
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = request.property;
            if (request.target == targets) {
                // Xlib takes format 32 data as an array of longs, which is what Atom is, even
                // where a long has 64 bits.
                const Atom list[2] = {targets, offered};
                XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list), 2);
            } else if (request.target == offered) {
                XChangeProperty(display, request.requestor, request.property, offered, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
            } else {
                reply.xselection.property = None;
            }
            // The reply goes out after the property is written, since the requestor may read it as
            // soon as it is told.
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
        usleep(5000);
    }
    // Closing the connection also destroys the window and gives up the clipboard.
    XCloseDisplay(display);
}

void CloseAll() {
    if (!gDisplay) return;
    for (unsigned long id : gWindows) {
        Trapped([&] {
            XDestroyWindow(gDisplay, static_cast<::Window>(id));
            return true;
        });
    }
    gWindows.clear();
    XCloseDisplay(gDisplay);
    gDisplay = nullptr;
}

}  // namespace wnd::foreignhost
