// Host windows of another X client, for preview embedding tests.

#include "platform/window/ForeignHost.h"

#include <cstdlib>
#include <set>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace wnd::foreignhost {

namespace {

Display* gDisplay = nullptr;
std::set<unsigned long> gWindows;
bool gFailed = false;

int TrapError(Display*, XErrorEvent*) {
    gFailed = true;
    return 0;
}

// Runs a request with errors caught instead of ending the process.
template <typename Fn>
bool Trapped(Fn fn) {
    gFailed = false;
    XSync(gDisplay, False);
    auto previous = XSetErrorHandler(TrapError);
    const bool ok = fn();
    XSync(gDisplay, False);
    XSetErrorHandler(previous);
    return ok && !gFailed;
}

bool Connect() {
    if (gDisplay) return true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    gDisplay = XOpenDisplay(name);
    return gDisplay != nullptr;
}

}  // namespace

bool Available() { return Connect(); }

unsigned long Create(int width, int height, bool takesButtons) {
    if (!Connect()) return 0;
    const int screen = DefaultScreen(gDisplay);
    const ::Window window = XCreateSimpleWindow(gDisplay, RootWindow(gDisplay, screen), 0, 0,
                                                static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                                BlackPixel(gDisplay, screen), 0x808080);
    if (!window) return 0;
    XStoreName(gDisplay, window, "preview host");
    if (takesButtons) XSelectInput(gDisplay, window, ButtonPressMask | ButtonReleaseMask | ExposureMask);
    XMapWindow(gDisplay, window);
    XSync(gDisplay, False);
    gWindows.insert(window);
    return window;
}

bool Destroy(unsigned long id) {
    if (!gDisplay || !gWindows.erase(id)) return false;
    return Trapped([&] {
        XDestroyWindow(gDisplay, static_cast<::Window>(id));
        return true;
    });
}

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
        const std::uint32_t channel = m ? static_cast<std::uint32_t>(value * 255 / m) : 0;
        out = (out << 8) | channel;
    }
    XDestroyImage(image);
    *rgb = out;
    return true;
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
