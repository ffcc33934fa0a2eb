// The CLIPBOARD selection over our own X connection (see X11Clipboard.h).

#include "platform/window/sdl/X11Clipboard.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/window/sdl/X11Support.h"

namespace wnd::x11 {

namespace {

// Holds one clipboard value of one type, offers it to other X clients and fetches theirs, over a
// separate connection opened on first use. Nothing runs in the background: requests from other
// programs wait in the event queue until ServeClipboard or the wait loop in Convert passes them to
// Handle, so ServeClipboard must be called regularly while a value is held. Queries drain that
// queue first to learn whether ownership was lost, then answer from memory or ask the owner. The
// state is in unlocked globals, so calls must not overlap.
Display* gDisplay = nullptr;
::Window gWindow = 0;
Atom gClipboard = None;
Atom gTargets = None;
Atom gIncr = None;
Atom gReceive = None;  // the property on our window that owners write their answer into
// The type and bytes below count only while this is true.
bool gOwned = false;
std::string gOwnedType;
std::string gOwnedBytes;

bool Connect() {
    if (gDisplay) return true;
    gDisplay = XOpenDisplay(nullptr);
    if (!gDisplay) return false;
    // Done before any other request: Xlib's default error handler ends the process, and Answer
    // writes to other clients' windows, which may vanish at any time.
    TolerateErrorsOn(gDisplay);
    gWindow = XCreateSimpleWindow(gDisplay, DefaultRootWindow(gDisplay), 0, 0, 1, 1, 0, 0, 0);
    gClipboard = XInternAtom(gDisplay, "CLIPBOARD", False);
    gTargets = XInternAtom(gDisplay, "TARGETS", False);
    gIncr = XInternAtom(gDisplay, "INCR", False);
    gReceive = XInternAtom(gDisplay, "TARNWICK_SELECTION", False);
    return true;
}

// The most one property write may carry on this server, in bytes.
std::size_t PropertyLimit() {
    // Xlib counts in 4-byte units and gives 0 here when the server lacks big requests. A plain
    // limit of 65535 units then leaves 65535 * 4 - 1024 = 261116 bytes.
    long units = XExtendedMaxRequestSize(gDisplay);
    if (units <= 0) units = XMaxRequestSize(gDisplay);
    const long bytes = units * 4 - 1024;  // room for the request's own header
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

void Answer(const XSelectionRequestEvent& request) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = gDisplay;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;  // refused unless set below
    // Clients of the oldest convention name no property: the target is the property then.
    const Atom property = request.property != None ? request.property : request.target;
    if (gOwned && request.selection == gClipboard) {
        const Atom type = XInternAtom(gDisplay, gOwnedType.c_str(), False);
        if (request.target == gTargets) {
            const Atom list[2] = {gTargets, type};
            XChangeProperty(gDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list), 2);
            reply.property = property;
        } else if (request.target == type) {
            XChangeProperty(gDisplay, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(gOwnedBytes.data()),
                            static_cast<int>(gOwnedBytes.size()));
            reply.property = property;
        }
    }
    // Sent on refusal too, with property None, so that the requestor need not wait for a timeout.
    XEvent event{};
    event.xselection = reply;
    XSendEvent(gDisplay, request.requestor, False, NoEventMask, &event);
}

void Handle(const XEvent& event) {
    if (event.type == SelectionRequest) {
        Answer(event.xselectionrequest);
    } else if (event.type == SelectionClear && event.xselectionclear.selection == gClipboard) {
        gOwned = false;  // someone else copied something
        gOwnedType.clear();
        gOwnedBytes.clear();
    }
}

// Asks the owner to convert the selection to `target` and reads its answer: the property's
// type and bytes (32-bit items come as Xlib's longs). False when refused or late.
bool Convert(Atom target, Atom* type, std::string* bytes, std::size_t maxBytes, int timeoutMs) {
    XDeleteProperty(gDisplay, gWindow, gReceive);
    XConvertSelection(gDisplay, gClipboard, target, gReceive, gWindow, CurrentTime);
    XFlush(gDisplay);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool answered = false;
    bool refused = false;
    while (!answered) {
        while (XPending(gDisplay) && !answered) {
            XEvent event;
            XNextEvent(gDisplay, &event);
            if (event.type == SelectionNotify && event.xselection.requestor == gWindow) {
                answered = true;
                refused = event.xselection.property == None;
            } else {
                Handle(event);  // we may be asked ourselves meanwhile
            }
        }
        if (answered) break;
        // Reached only with Xlib's queue empty, since poll sees the socket but not events already
        // read from it. The deadline is tested after the drain, so an answer that has arrived
        // still counts.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{ConnectionNumber(gDisplay), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 20)));
    }
    if (refused) return false;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // One byte more than allowed tells an over-long answer from one that fits exactly.
    const long longs = static_cast<long>(maxBytes / 4 + 1);
    const int status = XGetWindowProperty(gDisplay, gWindow, gReceive, 0, longs, True, AnyPropertyType,
                                          &actualType, &format, &count, &after, &data);
    // With maxBytes 100 the read asks for 26 units, or 104 bytes. A 200-byte answer leaves 96 in
    // `after` and fails here; a 102-byte one arrives whole and fails the count check below.
    // Answers sent in pieces (INCR) are turned down.
    bool ok = status == Success && actualType != None && actualType != gIncr && after == 0;
    if (ok) {
        // Xlib hands 32-bit items as longs.
        const std::size_t itemSize = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
        if (count > maxBytes / itemSize) {
            ok = false;
        } else {
            bytes->assign(reinterpret_cast<const char*>(data), count * itemSize);
            *type = actualType;
        }
    }
    if (data) XFree(data);
    return ok;
}

bool OthersOwn() {
    // A pending SelectionClear must be handled first, or gOwned would still claim a value already
    // replaced.
    ServeClipboard();
    if (gOwned) return false;
    return XGetSelectionOwner(gDisplay, gClipboard) != None;
}

}  // namespace

bool SetClipboardData(const std::string& type, const std::string& bytes, std::size_t maxBytes) {
    // Connect comes before PropertyLimit, which needs the display. The limit applies because
    // Answer writes the value in a single request.
    if (type.empty() || bytes.size() > maxBytes || !Connect() || bytes.size() > PropertyLimit()) return false;
    XSetSelectionOwner(gDisplay, gClipboard, gWindow, CurrentTime);
    // The server may ignore the request without an error, so ownership is asked back before the
    // stored value changes.
    if (XGetSelectionOwner(gDisplay, gClipboard) != gWindow) return false;
    gOwned = true;
    gOwnedType = type;
    gOwnedBytes = bytes;
    return true;
}

bool OwnsClipboard() {
    ServeClipboard();
    return gOwned;
}

bool ClipboardOffers(const std::string& type, int timeoutMs) {
    if (type.empty() || !Connect()) return false;
    if (!OthersOwn()) return gOwned && gOwnedType == type;
    const Atom wanted = XInternAtom(gDisplay, type.c_str(), False);
    Atom actualType = None;
    std::string list;
    // The atoms arrive as longs, so the bytes can be read as an Atom array below.
    if (!Convert(gTargets, &actualType, &list, 4096 * sizeof(Atom), timeoutMs) || actualType != XA_ATOM) return false;
    const auto* atoms = reinterpret_cast<const Atom*>(list.data());
    for (std::size_t i = 0; i < list.size() / sizeof(Atom); ++i) {
        if (atoms[i] == wanted) return true;
    }
    return false;
}

bool GetClipboardData(const std::string& type, std::string* bytes, std::size_t maxBytes, int timeoutMs) {
    if (type.empty() || !Connect()) return false;
    if (!OthersOwn()) {
        if (!gOwned || gOwnedType != type) return false;
        *bytes = gOwnedBytes;
        return true;
    }
    const Atom wanted = XInternAtom(gDisplay, type.c_str(), False);
    Atom actualType = None;
    // An owner may answer with another type; that counts as failure, though `bytes` already holds
    // its data.
    return Convert(wanted, &actualType, bytes, maxBytes, timeoutMs) && actualType == wanted;
}

void ServeClipboard() {
    if (!gDisplay) return;
    // XPending also flushes when the queue is empty, so replies buffered by Answer leave before
    // the loop ends.
    while (XPending(gDisplay)) {
        XEvent event;
        XNextEvent(gDisplay, &event);
        Handle(event);
    }
}

void CloseClipboard() {
    if (!gDisplay) return;
    XCloseDisplay(gDisplay);
    // A null display makes the next Connect open a new connection and intern the atoms again. The
    // server drops our selection along with the window, so the value is forgotten here too.
    gDisplay = nullptr;
    gWindow = 0;
    gOwned = false;
    gOwnedType.clear();
    gOwnedBytes.clear();
}

}  // namespace wnd::x11
