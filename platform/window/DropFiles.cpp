// Dropped files: the drops waiting for their window to read and release them.

#include "platform/window/DropFiles.h"

#include <map>
#include <vector>

#include "platform/window/MessageLoop.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace {

// Keeps the file list of a drop under a numeric handle from the moment the drop is reported until
// DragFinish erases it. events::DropFiles picks the accepting window, stores files and point, and
// posts WM_DROPFILES. The receiver hands wParam back to the query functions, which answer zero,
// empty or false for a handle not in the shared table.
struct Drop {
    std::vector<std::string> files;
    POINT point;
};

struct Drops {
    std::map<WPARAM, Drop> pending;
    WPARAM next = 0;
};

Drops& D() {
    static Drops drops;
    return drops;
}

const Drop* Find(WPARAM drop) {
    const auto it = D().pending.find(drop);
    return it == D().pending.end() ? nullptr : &it->second;
}

}  // namespace

void DragAcceptFiles(HWND hwnd, bool accept) {
    detail::WindowRec* rec = detail::Rec(hwnd);
    if (!rec) return;
    if (accept) rec->exStyle |= WS_EX_ACCEPTFILES;
    else rec->exStyle &= ~WS_EX_ACCEPTFILES;
}

UINT DragQueryFileCount(WPARAM drop) {
    const Drop* d = Find(drop);
    return d ? static_cast<UINT>(d->files.size()) : 0;
}

std::string DragQueryFile(WPARAM drop, UINT index) {
    const Drop* d = Find(drop);
    return d && index < d->files.size() ? d->files[index] : std::string();
}

bool DragQueryPoint(WPARAM drop, POINT* point) {
    const Drop* d = Find(drop);
    if (!d || !point) return false;
    *point = d->point;
    return true;
}

void DragFinish(WPARAM drop) { D().pending.erase(drop); }

namespace events {

void DropFiles(HWND topLevel, int x, int y, const std::vector<std::string>& files) {
    detail::WindowRec* top = detail::Rec(topLevel);
    if (!top || top->parent || files.empty()) return;
    HWND target = detail::HitTest(topLevel, {x, y});
    if (!target) target = topLevel;
    // Climbs from the hit window to the nearest one with WS_EX_ACCEPTFILES. A drop that nobody
    // accepts returns below, before anything is stored.
    while (target) {
        detail::WindowRec* rec = detail::Rec(target);
        if (!rec) return;
        if (rec->exStyle & WS_EX_ACCEPTFILES) break;
        target = rec->parent;
    }
    if (!target) return;
    POINT point{x, y};
    ClientToScreen(topLevel, &point);
    ScreenToClient(target, &point);
    // Raised before use, so the first handle is 1.
    const WPARAM id = ++D().next;
    D().pending[id] = Drop{files, point};
    // If posting fails, no window will ever learn the handle, so the entry is erased here.
    if (!PostMessage(target, WM_DROPFILES, id, 0)) DragFinish(id);
}

}  // namespace events
}  // namespace wnd
