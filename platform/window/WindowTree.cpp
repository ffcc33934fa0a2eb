// The window tree: creation and destruction, relations, attributes, showing and geometry.
//
// Sections: geometry helpers - creation - destruction - relations - attributes - show and
// enable - moving and sizing - full screen.
//
// Any SendMessage may run program code that destroys windows, so a WindowRec pointer is
// looked up again (Rec) after every message sent.

#include <algorithm>

#include "platform/window/Display.h"
#include "platform/window/Input.h"
#include "platform/window/WindowEvents.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace detail {

// Geometry helpers --------------------------------------------------------------------------

RECT ClientInsets(const WindowRec& rec) {
    // The RECT carries four edge widths, not a rectangle. A top-level window loses only the
    // strip's height at the top; its border styles take nothing from the client area.
    if (!rec.IsChild()) return {0, rec.topBar ? rec.topBar->height : 0, 0, 0};
    int edge = 0;
    if (rec.style & WS_BORDER) edge += 1;
    if (rec.exStyle & WS_EX_CLIENTEDGE) edge += 2;
    if (rec.exStyle & WS_EX_STATICEDGE) edge += 1;
    return {edge, edge, edge, edge};
}

RECT ClientRectOf(const WindowRec& rec) {
    // A 100 x 40 child with WS_BORDER and WS_EX_CLIENTEDGE has an edge of 3 and so a client area
    // of 94 x 34. One narrower than its two edges gets width 0, not a negative one.
    const RECT in = ClientInsets(rec);
    return {0, 0, std::max(0, RectWidth(rec.rect) - in.left - in.right),
            std::max(0, RectHeight(rec.rect) - in.top - in.bottom)};
}

// Climbs parent links until it meets a window that is not a child. If a parent is already gone,
// the last live window on the way is the answer; a dead handle gives null.
HWND RootOf(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    while (rec && rec->IsChild()) {
        WindowRec* parent = Rec(rec->parent);
        if (!parent) break;
        rec = parent;
    }
    return rec ? rec->self : nullptr;
}

POINT ClientOriginInSurface(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return {};
    if (!rec->IsChild()) {
        const RECT in = ClientInsets(*rec);
        return {in.left, in.top};
    }
    // Adds up the offsets from the top-level down. Under a strip 20 pixels high, a child at (10,
    // 5) with a 1-pixel border has its client origin at (0 + 10 + 1, 20 + 5 + 1) = (11, 26).
    const POINT parent = ClientOriginInSurface(rec->parent);
    const RECT in = ClientInsets(*rec);
    return {parent.x + rec->rect.left + in.left, parent.y + rec->rect.top + in.top};
}

POINT ClientOriginOnScreen(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return {};
    HWND root = RootOf(hwnd);
    const POINT inSurface = ClientOriginInSurface(hwnd);
    const WindowRec* top = Rec(root);
    // Surface (0, 0) is the corner of the top-level's window rectangle, so adding that corner is
    // enough: surface point (11, 26) in a window at (100, 200) is (111, 226) on screen.
    return {top->rect.left + inSurface.x, top->rect.top + inSurface.y};
}

namespace {

// Whether a point of the parent's client area is inside the child's region.
bool InRegion(const WindowRec& child, POINT parentClient) {
    if (child.region.empty()) return true;
    // Region rectangles count from the child's outer corner, border included, so only the child's
    // position is subtracted and not its insets.
    const POINT p{parentClient.x - child.rect.left, parentClient.y - child.rect.top};
    return std::any_of(child.region.begin(), child.region.end(), [&](const RECT& r) { return PtInRect(r, p); });
}

}  // namespace

// Walks down one level at a time. Children are listed topmost first, so the first one that is
// visible and holds the point wins, and the search goes on inside it. The point is not tested
// against the top-level itself: one that meets no child answers the top-level.
HWND HitTest(HWND topLevel, POINT client) {
    WindowRec* rec = Rec(topLevel);
    if (!rec || !(rec->style & WS_VISIBLE) || (rec->style & WS_DISABLED)) return nullptr;
    for (;;) {
        WindowRec* next = nullptr;
        for (HWND child : rec->children) {
            WindowRec* c = Rec(child);
            if (!c || !(c->style & WS_VISIBLE) || !PtInRect(c->rect, client)) continue;
            if (!InRegion(*c, client)) continue;
            // A disabled child takes no input: the press belongs to the window holding it.
            if (c->style & WS_DISABLED) return rec->self;
            next = c;
            break;
        }
        if (!next) return rec->self;
        // Moves the point into the child's client coordinates for the next round: (15, 12) over a
        // child at (10, 5) with a 1-pixel border becomes (4, 6).
        const RECT in = ClientInsets(*next);
        client.x -= next->rect.left + in.left;
        client.y -= next->rect.top + in.top;
        rec = next;
    }
}

void ResizeSurface(WindowRec& top) {
    // The surface is the whole system window: the client area and the strip above it.
    const int width = std::max(0, RectWidth(top.rect));
    const int height = std::max(0, RectHeight(top.rect));
    // With nothing changed the pixels are kept. The buffer's own length is compared as well, so a
    // record whose buffer does not match its noted size still gets one.
    if (width == top.surfaceWidth && height == top.surfaceHeight &&
        top.backing.size() == static_cast<size_t>(width) * height) {
        return;
    }
    top.surfaceWidth = width;
    top.surfaceHeight = height;
    // The old picture is discarded for opaque black, so the whole tree is invalidated below. The
    // storage may move too: a DrawContext obtained earlier must not be used after this.
    top.backing.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    top.dirty = {};
    InvalidateTree(top.self, nullptr, true);
}

// Reports the current size and place whether or not they changed, unlike ApplyRect. A minimised
// window reports size 0, and minimised takes precedence over maximised.
void SendSizeAndMove(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return;
    const RECT client = ClientRectOf(*rec);
    const UINT kind = (rec->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (rec->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(hwnd, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(client.right, client.bottom));
    rec = Rec(hwnd);
    if (!rec) return;
    // WM_MOVE carries the client area's corner, not the window's, so the insets are added. They
    // are read afresh, as the WM_SIZE handler may have changed the window.
    const RECT in = ClientInsets(*rec);
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rec->rect.left + in.left, rec->rect.top + in.top));
}

namespace {

// Answers the live list itself, topmost first, so changes to it change the z-order. The reference
// must not be kept across a message, which may destroy the parent that owns the list.
std::vector<HWND>& SiblingList(WindowRec& rec) {
    if (rec.IsChild()) {
        if (WindowRec* parent = Rec(rec.parent)) return parent->children;
    }
    return S().topLevels;
}

void Unlink(WindowRec& rec) {
    std::vector<HWND>& list = SiblingList(rec);
    list.erase(std::remove(list.begin(), list.end(), rec.self), list.end());
}

RECT DefaultTopLevelRect(int x, int y, int width, int height) {
    const RECT desk = B().DesktopRect();
    // CW_USEDEFAULT in the width decides both dimensions, and in x both coordinates. The size is
    // settled first because centring needs it: on a 1920 x 1080 desktop the default 800 x 600
    // window lands at (560, 240).
    if (width == CW_USEDEFAULT) {
        width = std::min(800, RectWidth(desk));
        height = std::min(600, RectHeight(desk));
    }
    if (x == CW_USEDEFAULT) {
        x = desk.left + (RectWidth(desk) - width) / 2;
        y = desk.top + (RectHeight(desk) - height) / 2;
    }
    return {x, y, x + std::max(0, width), y + std::max(0, height)};
}

}  // namespace

// Creation ----------------------------------------------------------------------------------

HWND CreateWindowImpl(std::uint32_t exStyle, const std::string& className, const std::string& text,
                      std::uint32_t style, int x, int y, int width, int height, HWND parent, int id,
                      void* createParam) {
    State& s = S();
    Window* object = s.creating;
    // Cleared before any check or message, so a window created from within this one's WM_CREATE,
    // or after a failure here, does not pick up the same object.
    s.creating = nullptr;

    WNDCLASS cls;
    if (!className.empty() && !GetClassInfo(className, &cls)) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // All refusals up to here come before a slot is taken, so there is nothing to undo. An owner
    // must be alive just as a parent must.
    if (child && !Rec(parent)) return nullptr;
    if (parent && !Rec(parent)) return nullptr;
    if (!child && !B().CanCreateWindows()) return nullptr;

    WindowRec* rec = AllocWindow();
    const HWND hwnd = rec->self;
    rec->className = className;
    rec->classStyle = cls.style;
    rec->classCursor = cls.cursor;
    rec->background = cls.background;
    // The show bits are left out because ShowWindow and SetShowState do nothing when the bit they
    // would set is already there. They are applied at the end, once the creation messages have
    // been answered.
    rec->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    rec->exStyle = exStyle;
    rec->id = id;
    rec->text = text;
    rec->proc = std::make_shared<const WNDPROC>(cls.proc);
    if (object) {
        rec->object = object;
        // With an object attached, its thunk becomes the procedure and the class's own procedure
        // is handed to the object as the one it replaced. This comes before the first message, so
        // the object sees WM_NCCREATE.
        rec->proc = std::make_shared<const WNDPROC>(WindowAccess::Thunk(object));
        rec->procToken = WindowAccess::Attach(object, hwnd, cls.proc);
    }

    if (child) {
        rec->parent = parent;
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
        rec->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
        // A new child goes to the bottom of the z-order, since the list runs from the top; a new
        // top-level window goes to the front of its list instead.
        Rec(parent)->children.push_back(hwnd);
    } else {
        // The owner is always a top-level window: a child passed as `parent` is replaced by its
        // root.
        rec->owner = parent ? RootOf(parent) : nullptr;
        rec->rect = DefaultTopLevelRect(x, y, width, height);
        rec->fullscreen = (style & WS_POPUP) && rec->rect == B().DesktopRect();
        if (!B().CreateNative(*rec)) {
            // The window is in no list yet and has received no message, so detaching the object
            // and freeing the slot undoes everything.
            if (object) WindowAccess::Attach(object, nullptr, {});
            FreeWindow(hwnd);
            return nullptr;
        }
        s.topLevels.insert(s.topLevels.begin(), hwnd);
        ResizeSurface(*rec);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = createParam;
    cs.id = id;
    cs.hwndParent = parent;
    // The rectangle reported is the resolved one, with CW_USEDEFAULT replaced and negative sizes
    // raised to 0, while `style` still holds the show bits the caller gave. The two name pointers
    // refer to the caller's strings and are valid only during these messages.
    cs.x = rec->rect.left;
    cs.y = rec->rect.top;
    cs.cx = RectWidth(rec->rect);
    cs.cy = RectHeight(rec->rect);
    cs.style = style;
    cs.lpszName = text.c_str();
    cs.lpszClass = className.c_str();
    cs.dwExStyle = exStyle;
    // WM_NCCREATE refuses with 0 and WM_CREATE with -1. After the first refusal WM_CREATE is not
    // sent, but the window still gets WM_DESTROY and WM_NCDESTROY through DestroyWindow.
    if (!SendMessage(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!IsWindow(hwnd)) return nullptr;
    if (!child && (style & WS_THICKFRAME)) {
        // The system keeps the user's sizing at the window's limit; the window starts there.
        const SIZE least = MinTrackSize(hwnd);
        if (WindowRec* r = Rec(hwnd)) B().SetNativeMinimumSize(*r, least.cx, least.cy);
        // Passing the current rectangle is enough, as ApplyRect enlarges it itself: a 100 x 80
        // window with a limit of 320 x 200 becomes 320 x 200.
        if (WindowRec* r = Rec(hwnd); r && (RectWidth(r->rect) < least.cx || RectHeight(r->rect) < least.cy)) {
            ApplyRect(hwnd, r->rect, false, false);
        }
    }
    if (!IsWindow(hwnd)) return nullptr;
    SendSizeAndMove(hwnd);
    if (!IsWindow(hwnd)) return nullptr;
    if (style & WS_MINIMIZE) {
        SetShowState(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE, false);
    } else if (style & WS_MAXIMIZE) {
        SetShowState(hwnd, SW_SHOWMAXIMIZED, false);
    } else if (style & WS_VISIBLE) {
        ShowWindow(hwnd, SW_SHOW);
    }
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Destruction -------------------------------------------------------------------------------

namespace {

// The window hears of its end before its children do. The child list is copied because handlers
// may change it, and `destroying` keeps a window already being destroyed from getting WM_DESTROY
// again.
void SendDestroyDown(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return;
    rec->destroying = true;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    rec = Rec(hwnd);
    if (!rec) return;
    const std::vector<HWND> children = rec->children;
    for (HWND child : children) {
        WindowRec* c = Rec(child);
        if (c && !c->destroying) SendDestroyDown(child);
    }
}

void FinishDestroy(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return;
    // A copy is needed here since each child removes itself from its parent's list as it finishes.
    const std::vector<HWND> children = rec->children;
    for (HWND child : children) FinishDestroy(child);
    KillWindowTimers(hwnd);
    DropQueuedMessages(hwnd);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);
    rec = Rec(hwnd);
    if (!rec) return;
    // Messages sent from WM_NCDESTROY may have queued more; they must not outlive the window.
    KillWindowTimers(hwnd);
    DropQueuedMessages(hwnd);
    // Unlink needs the record's parent link and the backend needs the record, so the slot is freed
    // last. Running() is asked because B() would start a new backend if a handler had shut the
    // layer down.
    Unlink(*rec);
    if (!rec->IsChild() && Running()) B().DestroyNative(*rec, rec->foreignGone);
    FreeWindow(hwnd);
}

}  // namespace

// Ends every window without sending a message. Objects are detached first so that none keeps a
// handle to a window that is gone. FreeWindow only empties slots and never shrinks the vector, so
// the loop stays valid.
void DestroyAllSilently() {
    State& s = S();
    for (auto& slot : s.slots) {
        if (!slot) continue;
        if (slot->object) WindowAccess::Attach(slot->object, nullptr, {});
        if (!slot->IsChild() && s.backend) s.backend->DestroyNative(*slot, slot->foreignGone);
        FreeWindow(slot->self);
    }
    s.topLevels.clear();
}

}  // namespace detail

using namespace detail;

HWND CreateWindowEx(std::uint32_t exStyle, const std::string& className, const std::string& text,
                    std::uint32_t style, int x, int y, int width, int height, HWND parent, int id,
                    void* createParam) {
    return CreateWindowImpl(exStyle, className, text, style, x, y, width, height, parent, id, createParam);
}

bool IsWindow(HWND hwnd) { return Running() && Rec(hwnd) != nullptr; }

bool DestroyWindow(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    // A handler that destroys its own window again during WM_DESTROY ends here, and the call in
    // progress finishes the work.
    if (rec->destroying) return true;
    rec->destroying = true;

    // Owned windows go first, as their owner's lifetime bounds theirs.
    if (!rec->IsChild()) {
        // Copied because each DestroyWindow below takes entries out of the list. Windows owned by
        // those windows go the same way, by recursion.
        const std::vector<HWND> tops = S().topLevels;
        for (HWND t : tops) {
            WindowRec* owned = Rec(t);
            if (owned && owned->owner == hwnd && !owned->destroying) DestroyWindow(t);
        }
    }
    rec = Rec(hwnd);
    if (!rec) return true;
    if (rec->IsChild() && (rec->style & WS_VISIBLE)) {
        // What lay beneath a visible child has to be painted again by its parent, since they share
        // one surface.
        const RECT area = rec->rect;
        InvalidateTree(rec->parent, &area, true);
    }
    // Focus, capture and the like are given up before WM_DESTROY. That can run handlers, so the
    // record is looked up again.
    ForgetWindowInput(hwnd);
    rec = Rec(hwnd);
    if (!rec) return true;
    rec->destroying = false;  // SendDestroyDown marks it again
    SendDestroyDown(hwnd);
    FinishDestroy(hwnd);
    return true;
}

HWND CreateWindowFromForeign(unsigned long nativeId) {
    if (nativeId == 0) return nullptr;
    WindowRec* rec = AllocWindow();
    const HWND hwnd = rec->self;
    // The wrapper counts as visible from the start and gets no creation messages. Its empty
    // procedure means DefWindowProc, and it joins the top-level list at the bottom.
    rec->style = WS_VISIBLE | WS_CLIPCHILDREN;
    rec->foreign = true;
    rec->foreignId = nativeId;
    rec->proc = std::make_shared<const WNDPROC>();
    if (!B().AttachForeign(*rec, nativeId)) {
        FreeWindow(hwnd);
        return nullptr;
    }
    S().topLevels.push_back(hwnd);
    ResizeSurface(*rec);
    return hwnd;
}

bool IsForeignWindow(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec && rec->foreign;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return {};
    WNDPROC previous = rec->proc ? *rec->proc : WNDPROC{};
    rec->proc = std::make_shared<const WNDPROC>(std::move(proc));
    // Clearing the token shows that the procedure on top is no longer the one a Window object
    // installed, which its UnsubclassWindow has to know.
    rec->procToken = 0;
    return previous;
}

LRESULT CallWindowProc(const WNDPROC& proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

// Relations ---------------------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return nullptr;
    return rec->IsChild() ? rec->parent : rec->owner;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return nullptr;
    if (relation == GW_CHILD) return rec->children.empty() ? nullptr : rec->children.front();
    if (relation == GW_OWNER) return rec->owner;
    // The list runs from top to bottom, so GW_HWNDNEXT goes to the window beneath and GW_HWNDPREV
    // to the one above; both answer null at the ends.
    const std::vector<HWND>& list = SiblingList(*rec);
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return nullptr;
    switch (relation) {
        case GW_HWNDFIRST: return list.front();
        case GW_HWNDLAST: return list.back();
        case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : *(it + 1);
        case GW_HWNDPREV: return it == list.begin() ? nullptr : *(it - 1);
        default: return nullptr;
    }
}

HWND GetAncestor(HWND hwnd, UINT flags) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return nullptr;
    switch (flags) {
        case GA_PARENT: return rec->IsChild() ? rec->parent : nullptr;
        case GA_ROOT: return RootOf(hwnd);
        case GA_ROOTOWNER: {
            // From the top-level window the owner links are followed as long as they name live
            // windows. A dialog owned by a main window thus answers the main window, for its
            // controls too.
            WindowRec* top = Rec(RootOf(hwnd));
            while (top && Rec(top->owner)) top = Rec(top->owner);
            return top ? top->self : nullptr;
        }
        default: return nullptr;
    }
}

bool IsChild(HWND parent, HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!Rec(parent)) return false;
    // A window is not its own child, and ownership does not count: the climb ends at the first
    // top-level window.
    while (rec && rec->IsChild()) {
        if (rec->parent == parent) return true;
        rec = Rec(rec->parent);
    }
    return false;
}

std::vector<HWND> GetChildWindows(HWND parent) {
    WindowRec* rec = Rec(parent);
    return rec ? rec->children : std::vector<HWND>{};
}

std::vector<HWND> GetTopLevelWindows() { return Running() ? S().topLevels : std::vector<HWND>{}; }

HWND GetDlgItem(HWND parent, int id) {
    WindowRec* rec = Rec(parent);
    if (!rec) return nullptr;
    for (HWND child : rec->children) {
        WindowRec* c = Rec(child);
        // With duplicate ids the topmost sibling answers, so a change of z-order can change the
        // result.
        if (c && c->id == id) return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec ? rec->id : 0;
}

// Attributes --------------------------------------------------------------------------------

LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return 0;
    switch (index) {
        case GWL_STYLE: return static_cast<LONG_PTR>(rec->style);
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(rec->exStyle);
        case GWL_ID: return rec->id;
        case GWLP_USERDATA: return rec->userData;
        case GWLP_HWNDPARENT: return HandleToParam(GetParent(hwnd));
        default: return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return 0;
    // Read before the switch overwrites it. An index the switch does not know changes nothing and
    // answers 0.
    const LONG_PTR previous = GetWindowLongPtr(hwnd, index);
    switch (index) {
        case GWL_STYLE: {
            // The kind of window (child or top-level) is fixed at creation.
            const std::uint32_t kind = rec->style & WS_CHILD;
            rec->style = (static_cast<std::uint32_t>(value) & ~WS_CHILD) | kind;
            break;
        }
        case GWL_EXSTYLE: rec->exStyle = static_cast<std::uint32_t>(value); break;
        case GWL_ID: rec->id = static_cast<int>(value); break;
        case GWLP_USERDATA: rec->userData = value; break;
        case GWLP_HWNDPARENT:
            // Only a top-level window can get a new owner this way; a child keeps its parent. A
            // child handle is resolved to its root, and null or a dead handle leaves the window
            // without an owner.
            if (!rec->IsChild()) rec->owner = RootOf(ParamToHandle(value));
            break;
        default: return 0;
    }
    return previous;
}

std::string GetClassName(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec ? rec->className : std::string();
}

bool SetWindowText(HWND hwnd, const std::string& text) {
    if (!Rec(hwnd)) return false;
    // The procedure may refuse or handle the text itself, so the result is its answer. The pointer
    // is valid only while the message runs.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::string GetWindowText(HWND hwnd) {
    // Read straight from the record without a message, so a procedure that keeps its text
    // elsewhere is not asked.
    WindowRec* rec = Rec(hwnd);
    return rec ? rec->text : std::string();
}

bool SetWindowIcon(HWND hwnd, int width, int height, const std::uint32_t* pixels) {
    WindowRec* rec = Rec(hwnd);
    if (!rec || rec->IsChild() || rec->foreign) return false;
    B().SetNativeIcon(*rec, width, height, pixels);
    return true;
}

// Show and enable ---------------------------------------------------------------------------

namespace detail {

void OnWindowHidden(HWND hwnd) {
    State& s = S();
    // The focus is dropped when it lies anywhere inside the hidden window, then activation passes
    // on if this window had it.
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) SetFocus(nullptr);
    if (s.active == hwnd) ActivateNextAfter(hwnd);
}

namespace {

bool ChangeVisibility(HWND hwnd, bool visible) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    const bool was = (rec->style & WS_VISIBLE) != 0;
    if (was == visible) return was;
    // Sent before the style bit changes, so a handler that asks IsWindowVisible still sees the old
    // state. It may destroy the window, hence the new lookup.
    SendMessage(hwnd, WM_SHOWWINDOW, visible ? 1 : 0, 0);
    rec = Rec(hwnd);
    if (!rec) return was;
    if (visible) {
        rec->style |= WS_VISIBLE;
    } else {
        rec->style &= ~WS_VISIBLE;
    }
    if (!rec->IsChild()) {
        B().SetNativeVisible(*rec, visible);
        if (visible) InvalidateTree(hwnd, nullptr, true);
    } else if (visible) {
        InvalidateTree(hwnd, nullptr, true);
    } else {
        // The child's place now shows its parent, which has to paint that area; the child itself
        // has nothing to draw.
        const RECT area = rec->rect;
        InvalidateTree(rec->parent, &area, true);
    }
    if (!visible) OnWindowHidden(hwnd);
    return was;
}

bool Activates(const WindowRec& rec, int command) {
    if (rec.IsChild() || rec.foreign || (rec.exStyle & WS_EX_NOACTIVATE)) return false;
    return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
           command == SW_SHOWMAXIMIZED || command == SW_SHOWDEFAULT;
}

}  // namespace

void SetShowState(HWND hwnd, int command, bool fromSystem) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return;
    switch (command) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE: {
            if (rec->style & WS_MINIMIZE) return;
            // Only a normal window's rectangle is saved. A maximised one has its normal rectangle
            // saved already, and its present one would overwrite it with the full area.
            if (!(rec->style & WS_MAXIMIZE)) rec->restoreRect = rec->rect;
            rec->style = (rec->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            // With `fromSystem` the change has already happened on screen, so it is only recorded
            // here and not requested again.
            if (!rec->IsChild() && !fromSystem) B().SetNativeShowState(*rec, SW_MINIMIZE);
            SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
            rec = Rec(hwnd);
            if (rec && S().active == hwnd) ActivateNextAfter(hwnd);
            return;
        }
        case SW_SHOWMAXIMIZED: {
            if (rec->style & WS_MAXIMIZE) return;
            if (!(rec->style & WS_MINIMIZE)) rec->restoreRect = rec->rect;
            rec->style = (rec->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            if (!rec->IsChild() && !fromSystem) B().SetNativeShowState(*rec, SW_MAXIMIZE);
            // A maximised child fills its parent's client area, a top-level window the desktop.
            const RECT full = rec->IsChild() ? ClientRectOf(*Rec(rec->parent)) : B().DesktopRect();
            // Passed as coming from the system even when the program asked: the backend was told
            // through SetNativeShowState, so ApplyRect has only the record, the surface and the
            // messages to bring up to date.
            ApplyRect(hwnd, full, true, true);
            return;
        }
        default: {  // restore
            if (!(rec->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
            const bool wasMaximized = (rec->style & WS_MAXIMIZE) != 0;
            rec->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            if (!rec->IsChild() && !fromSystem) B().SetNativeShowState(*rec, SW_RESTORE);
            // Minimising never altered the rectangle, so ApplyRect would find no difference and
            // send nothing. That case sends its size and move messages directly and repaints.
            if (wasMaximized && !IsRectEmpty(rec->restoreRect)) {
                ApplyRect(hwnd, rec->restoreRect, true, true);
            } else {
                SendSizeAndMove(hwnd);
                InvalidateTree(hwnd, nullptr, true);
            }
            return;
        }
    }
}

}  // namespace detail

bool ShowWindow(HWND hwnd, int command) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    const bool was = (rec->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        ChangeVisibility(hwnd, false);
        return was;
    }
    // Every command but SW_HIDE first makes the window visible, then changes its state, and
    // activates it last. SW_SHOW leaves a minimised or maximised window as it is.
    ChangeVisibility(hwnd, true);
    switch (command) {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
        case SW_SHOWMAXIMIZED:
            SetShowState(hwnd, command, false);
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
        case SW_SHOWDEFAULT:
            SetShowState(hwnd, SW_RESTORE, false);
            break;
        default:
            break;
    }
    rec = Rec(hwnd);
    if (rec && Activates(*rec, command)) SetActiveWindow(hwnd);
    return was;
}

bool IsWindowVisible(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    for (;;) {
        // One hidden ancestor is enough for false. Being minimised does not count as hidden.
        if (!(rec->style & WS_VISIBLE)) return false;
        if (!rec->IsChild()) return true;
        rec = Rec(rec->parent);
        if (!rec) return false;
    }
}

bool IsIconic(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec && (rec->style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec && (rec->style & WS_MAXIMIZE);
}

bool EnableWindow(HWND hwnd, bool enable) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    const bool wasDisabled = (rec->style & WS_DISABLED) != 0;
    // The two flags have opposite senses, so unequal means nothing to do: enabling (true) a window
    // that is not disabled (false) returns here, with no WM_ENABLE.
    if (wasDisabled != enable) return wasDisabled;
    if (enable) {
        rec->style &= ~WS_DISABLED;
    } else {
        rec->style |= WS_DISABLED;
    }
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    if (!enable && Rec(hwnd)) {
        State& s = S();
        // The focus goes even when a descendant holds it, while the capture is released only if
        // this very window has it.
        if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) SetFocus(nullptr);
        if (s.capture == hwnd) ReleaseCapture();
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    return rec && !(rec->style & WS_DISABLED);
}

// Moving and sizing -------------------------------------------------------------------------

bool GetWindowRect(HWND hwnd, RECT* rect) {
    WindowRec* rec = Rec(hwnd);
    if (!rec || !rect) return false;
    if (!rec->IsChild()) {
        *rect = rec->rect;
        return true;
    }
    // A child's rectangle is relative to its parent's client area: with that origin at (111, 226)
    // on screen, {5, 5, 25, 15} becomes {116, 231, 136, 241}.
    const POINT origin = ClientOriginOnScreen(rec->parent);
    *rect = OffsetRect(rec->rect, origin.x, origin.y);
    return true;
}

bool GetClientRect(HWND hwnd, RECT* rect) {
    WindowRec* rec = Rec(hwnd);
    if (!rec || !rect) return false;
    *rect = ClientRectOf(*rec);
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* point) {
    if (!Rec(hwnd) || !point) return false;
    const POINT origin = ClientOriginOnScreen(hwnd);
    point->x += origin.x;
    point->y += origin.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) {
    if (!Rec(hwnd) || !point) return false;
    const POINT origin = ClientOriginOnScreen(hwnd);
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

namespace detail {

SIZE MinTrackSize(HWND hwnd) {
    const WindowRec* rec = Rec(hwnd);
    // Only top-level windows with a sizing frame have a limit; for others no message is sent. The
    // handler may destroy the window, so callers look their record up again after this call.
    if (!rec || rec->IsChild() || !(rec->style & WS_THICKFRAME)) return {0, 0};
    MINMAXINFO info;
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return {std::max(0, info.ptMinTrackSize.x), std::max(0, info.ptMinTrackSize.y)};
}

// All moves and sizes of existing windows end here: limit the size, record it, tell the backend,
// fit the surface, invalidate, then send WM_SIZE and WM_MOVE. `fromSystem` means the native window
// already has the wanted rectangle.
void ApplyRect(HWND hwnd, const RECT& wanted, bool redraw, bool fromSystem) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return;
    RECT rect = wanted;
    bool clamped = false;
    if (!rec->IsChild() && !rec->fullscreen && !(rec->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        const SIZE least = MinTrackSize(hwnd);
        rec = Rec(hwnd);
        if (!rec) return;
        // The top-left corner stays and the window grows right and down: {100, 100, 200, 180} with
        // a limit of 320 x 200 becomes {100, 100, 420, 300}. Full-screen, maximised and minimised
        // windows are exempt.
        if (RectWidth(rect) < least.cx) rect.right = rect.left + least.cx;
        if (RectHeight(rect) < least.cy) rect.bottom = rect.top + least.cy;
        clamped = !(rect == wanted);
    }
    const RECT old = rec->rect;
    if (old == rect) {
        // The system sized the window below its limit: it goes back to the size it keeps.
        if (clamped && fromSystem) B().SetNativeRect(*rec);
        return;
    }
    const bool visible = (rec->style & WS_VISIBLE) != 0;
    // The child's old place belongs to the parent again and has to be repainted, besides the new
    // place further down.
    if (rec->IsChild() && visible && redraw) InvalidateTree(rec->parent, &old, true);
    rec->rect = rect;
    if (!rec->IsChild()) {
        // A rectangle the system reported is sent back only when the limit changed it. The surface
        // is fitted before WM_SIZE, so a handler that draws at once finds the new size.
        if (!fromSystem || clamped) B().SetNativeRect(*rec);
        ResizeSurface(*rec);
    }
    const bool moved = old.left != rect.left || old.top != rect.top;
    const bool sized = RectWidth(old) != RectWidth(rect) || RectHeight(old) != RectHeight(rect);
    if (visible && redraw) InvalidateTree(hwnd, nullptr, true);
    if (sized) {
        const RECT client = ClientRectOf(*rec);
        const UINT kind = (rec->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
        rec = Rec(hwnd);
        if (!rec) return;
    }
    if (moved) {
        const RECT in = ClientInsets(*rec);
        // The position comes from the record and not from `rect`, since the WM_SIZE handler may
        // have moved the window again.
        SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(rec->rect.left + in.left, rec->rect.top + in.top));
    }
}

}  // namespace detail

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    if (!Rec(hwnd)) return false;
    ApplyRect(hwnd, {x, y, x + std::max(0, width), y + std::max(0, height)}, repaint, false);
    return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    // The steps run in a fixed order: hide, z-order, rectangle, show, activate. If a handler
    // destroys the window on the way, the rest is skipped and the answer is still true.
    if (flags & SWP_HIDEWINDOW) ChangeVisibility(hwnd, false);
    rec = Rec(hwnd);
    if (!rec) return true;
    RECT r = rec->rect;
    // Moving comes before sizing because the new right and bottom are counted from the new left
    // and top. With both SWP_NOMOVE and SWP_NOSIZE the rectangle stays as it is.
    if (!(flags & SWP_NOMOVE)) r = OffsetRect(r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = SiblingList(*rec);
        // Taken out first so that it is never listed twice. An `insertAfter` that is not a
        // sibling, or is the window itself, is then not found and puts the window on top.
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        if (insertAfter == HWND_BOTTOM) {
            list.push_back(hwnd);
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            list.insert(list.begin(), hwnd);
        } else {
            auto it = std::find(list.begin(), list.end(), insertAfter);
            list.insert(it == list.end() ? list.begin() : it + 1, hwnd);
        }
        // Only these two values change the topmost flag; HWND_TOP merely reorders the list.
        if (!rec->IsChild() && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
            const bool topmost = insertAfter == HWND_TOPMOST;
            rec->exStyle = topmost ? (rec->exStyle | WS_EX_TOPMOST) : (rec->exStyle & ~WS_EX_TOPMOST);
            B().SetNativeTopmost(*rec, topmost);
        }
        if (rec->style & WS_VISIBLE) InvalidateTree(hwnd, nullptr, true);
    }
    ApplyRect(hwnd, r, !(flags & SWP_NOREDRAW), false);
    if (flags & SWP_SHOWWINDOW) ChangeVisibility(hwnd, true);
    rec = Rec(hwnd);
    // A visible top-level window is activated even by a plain move, so callers that only place a
    // window pass SWP_NOACTIVATE.
    if (rec && !rec->IsChild() && !rec->foreign && (rec->style & WS_VISIBLE) && !(flags & SWP_NOACTIVATE) &&
        !(rec->exStyle & WS_EX_NOACTIVATE)) {
        SetActiveWindow(hwnd);
    }
    return true;
}

HWND WindowFromPoint(POINT screenPoint) {
    if (!Running()) return nullptr;
    for (HWND top : S().topLevels) {
        WindowRec* rec = Rec(top);
        // The first top-level window that holds the point decides, as the list runs from the top.
        // If it is disabled, HitTest answers null and the windows beneath it are not tried.
        if (!rec || !(rec->style & WS_VISIBLE) || (rec->style & WS_MINIMIZE) || !PtInRect(rec->rect, screenPoint)) continue;
        const RECT in = ClientInsets(*rec);
        // The strip belongs to the top-level window, whatever its children: with the window at y
        // 200 and a strip of 20, screen y 210 lies above 220 and answers `top`.
        if (screenPoint.y < rec->rect.top + in.top) return top;
        return HitTest(top, {screenPoint.x - rec->rect.left - in.left, screenPoint.y - rec->rect.top - in.top});
    }
    return nullptr;
}

// Full screen -------------------------------------------------------------------------------

bool SetFullscreenDesktop(HWND topLevel, bool fullscreen) {
    WindowRec* rec = Rec(topLevel);
    if (!rec || rec->IsChild() || rec->foreign) return false;
    if (rec->fullscreen == fullscreen) return true;
    rec->fullscreen = fullscreen;
    // Saved before the backend changes anything, so leaving full screen can return to it.
    if (fullscreen) rec->restoreRect = rec->rect;
    B().SetNativeFullscreen(*rec, fullscreen);
    rec = Rec(topLevel);
    if (!rec) return false;
    const RECT target = fullscreen ? B().DesktopRect() : rec->restoreRect;
    // The backend has made the change already, hence `fromSystem`. When leaving with no saved
    // rectangle, the window keeps the one it has.
    if (!IsRectEmpty(target)) ApplyRect(topLevel, target, true, true);
    return true;
}

bool IsFullscreenDesktop(HWND topLevel) {
    WindowRec* rec = Rec(topLevel);
    return rec && rec->fullscreen;
}

}  // namespace wnd
