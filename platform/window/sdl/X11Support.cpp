// Xlib error handling and checks for foreign windows.

#include "platform/window/sdl/X11Support.h"

#include <algorithm>
#include <set>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace wnd::x11 {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);

ErrorHandler gPrevious = nullptr;
bool gInstalled = false;
// Never destroyed: the backend's own static destructor still reaches it at exit, and the
// order in which the two would be destroyed is not ours to choose.
std::set<unsigned long>& gTracked = *new std::set<unsigned long>();
std::set<unsigned long> gErrored;
Display* gCheck = nullptr;
bool gCheckFailed = false;
std::set<Display*> gTolerated;

// X_SendEvent's request code (Xproto.h).
constexpr unsigned char kSendEventRequest = 25;

int TolerantHandler(Display* display, XErrorEvent* error) {
    if (display == gCheck) {
        gCheckFailed = true;
        return 0;
    }
    if (gTolerated.count(display)) return 0;
    // SDL wakes a blocked wait by sending an event to one of its windows over a second
    // connection. When that window is destroyed meanwhile over the main connection (a dialog
    // closed by the very key that woke the wait), the server answers BadWindow; the lost
    // wake-up is harmless, but Xlib's default handler would end the program.
    if (error->error_code == BadWindow && error->request_code == kSendEventRequest) return 0;
    if (gTracked.count(error->resourceid)) {
        gErrored.insert(error->resourceid);
        return 0;
    }
    return gPrevious ? gPrevious(display, error) : 0;
}

void Install() {
    if (gInstalled) return;
    gPrevious = XSetErrorHandler(TolerantHandler);
    gInstalled = true;
}

}  // namespace

void IgnoreLostWakeups() { Install(); }

void Track(unsigned long id) {
    Install();
    gTracked.insert(id);
    gErrored.erase(id);
}

bool Alive(unsigned long id) {
    if (gErrored.count(id)) return false;
    if (!gCheck) gCheck = XOpenDisplay(nullptr);
    if (!gCheck) return false;
    Install();
    gCheckFailed = false;
    XWindowAttributes attributes;
    const Status ok = XGetWindowAttributes(gCheck, static_cast<::Window>(id), &attributes);
    XSync(gCheck, False);
    return ok != 0 && !gCheckFailed;
}

void TolerateErrorsOn(void* display) {
    Install();
    gTolerated.insert(static_cast<Display*>(display));
}

unsigned long CreateCoveringChild(unsigned long parent) {
    if (!Alive(parent)) return 0;  // also opens our connection
    gCheckFailed = false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(gCheck, static_cast<::Window>(parent), &attributes)) return 0;
    XSetWindowAttributes set{};
    set.background_pixmap = None;  // the picture is the background; the host's shows meanwhile
    const ::Window child = XCreateWindow(gCheck, static_cast<::Window>(parent), 0, 0,
                                         static_cast<unsigned>(std::max(1, attributes.width)),
                                         static_cast<unsigned>(std::max(1, attributes.height)), 0, CopyFromParent,
                                         InputOutput, CopyFromParent, CWBackPixmap, &set);
    XMapWindow(gCheck, child);
    XSync(gCheck, False);
    if (gCheckFailed || !child) return 0;
    Track(child);
    return child;
}

void DestroyChild(unsigned long id) {
    if (!gCheck || !id) return;
    XDestroyWindow(gCheck, static_cast<::Window>(id));
    XSync(gCheck, False);
    gCheckFailed = false;  // it may have gone with its parent; it stays tracked for SDL's late requests
}

unsigned long DestroyedWindow(const void* sysWmMessage) {
    const auto* message = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
    if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
    const XEvent& event = message->msg.x11.event;
    return event.type == DestroyNotify ? event.xdestroywindow.window : 0;
}

void* DisplayOf(void* sdlWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) && info.subsystem == SDL_SYSWM_X11) {
        return info.info.x11.display;
    }
    return nullptr;
}

void SyncDisplay(void* display) {
    if (display) XSync(static_cast<Display*>(display), False);
}

bool HasWindowManager(void* sdlWindow) {
    auto* display = static_cast<Display*>(DisplayOf(sdlWindow));
    if (!display) return true;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                                          &type, &format, &count, &after, &data);
    const bool present = status == Success && type != None && count > 0;
    if (data) XFree(data);
    return present;
}

void Shutdown() {
    if (gCheck) {
        XCloseDisplay(gCheck);
        gCheck = nullptr;
    }
    if (gInstalled) {
        const ErrorHandler current = XSetErrorHandler(gPrevious);
        // Someone installed a handler over ours (and chains to us): leave theirs in place.
        if (current != TolerantHandler) XSetErrorHandler(current);
        gInstalled = false;
        gPrevious = nullptr;
    }
    gTracked.clear();
    gErrored.clear();
    gTolerated.clear();
}

}  // namespace wnd::x11
