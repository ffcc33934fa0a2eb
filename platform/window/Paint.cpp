// Update regions, WM_PAINT support, drawing contexts on the top-level surfaces, and their
// presentation.

#include <algorithm>
#include <cstring>

#include "platform/window/Paint.h"
#include "platform/window/Window_local.h"

namespace wnd {
namespace detail {

namespace {

// The drawing context of a window: its client area within its top-level's surface, clipped
// by every ancestor's client area.
DrawContext MakeContext(HWND hwnd) {
    DrawContext dc;
    WindowRec* top = Rec(RootOf(hwnd));
    // With no surface yet the caller gets the default context, so the drawing functions test
    // IsValid before they touch pixels.
    if (!top || top->backing.empty()) return dc;
    dc.hwnd = hwnd;
    dc.surface = {top->backing.data(), top->surfaceWidth, top->surfaceHeight, top->surfaceWidth};
    dc.origin = ClientOriginInSurface(hwnd);
    RECT clip{0, 0, top->surfaceWidth, top->surfaceHeight};
    // The walk starts at the window itself and ends after the first ancestor that is not a child.
    // A client area spanning x 10 to 110 inside a parent's that ends at 80 is left with 10 to 80.
    for (WindowRec* rec = Rec(hwnd); rec; rec = rec->IsChild() ? Rec(rec->parent) : nullptr) {
        const POINT origin = ClientOriginInSurface(rec->self);
        clip = IntersectRect(clip, OffsetRect(ClientRectOf(*rec), origin.x, origin.y));
    }
    dc.clip = clip;
    return dc;
}

// Changes are joined into one bounding rectangle per top-level window: (0,0,10,10) and
// (90,90,100,100) are presented as (0,0,100,100).
void MarkDirty(const DrawContext& dc, const RECT& surfaceRect) {
    WindowRec* top = Rec(RootOf(dc.hwnd));
    if (!top) return;
    top->dirty = UnionRect(top->dirty, IntersectRect(surfaceRect, {0, 0, top->surfaceWidth, top->surfaceHeight}));
}

// The part of a client rectangle that may be drawn, in surface coordinates.
RECT ClipClient(const DrawContext& dc, const RECT& clientRect) {
    return IntersectRect(OffsetRect(clientRect, dc.origin.x, dc.origin.y), dc.clip);
}

// The window rectangle of a child, clipped by its ancestors' client areas.
DrawContext MakeWindowContext(HWND hwnd) {
    DrawContext dc;
    WindowRec* rec = Rec(hwnd);
    WindowRec* top = Rec(RootOf(hwnd));
    if (!rec || !top || top->backing.empty()) return dc;
    if (!rec->IsChild()) return MakeContext(hwnd);
    dc.hwnd = hwnd;
    dc.surface = {top->backing.data(), top->surfaceWidth, top->surfaceHeight, top->surfaceWidth};
    const POINT parentOrigin = ClientOriginInSurface(rec->parent);
    // A child's rect is relative to its parent's client area, so here (0,0) is the corner of the
    // whole window, frame included, and not of its client area.
    dc.origin = {parentOrigin.x + rec->rect.left, parentOrigin.y + rec->rect.top};
    RECT clip = OffsetRect(RECT{0, 0, RectWidth(rec->rect), RectHeight(rec->rect)}, dc.origin.x, dc.origin.y);
    // Starts at the parent: including the window's own client area would clip away the frame this
    // context exists to draw.
    for (WindowRec* a = Rec(rec->parent); a; a = a->IsChild() ? Rec(a->parent) : nullptr) {
        const POINT origin = ClientOriginInSurface(a->self);
        clip = IntersectRect(clip, OffsetRect(ClientRectOf(*a), origin.x, origin.y));
    }
    // FillRect and DrawPixels index the surface straight from the clip, so it must not reach past
    // the surface.
    clip = IntersectRect(clip, {0, 0, top->surfaceWidth, top->surfaceHeight});
    dc.clip = clip;
    return dc;
}

// The strip above a top-level window's client area, drawn by its owner.
void PaintTopBar(HWND hwnd) {
    WindowRec* top = Rec(hwnd);
    if (!top || top->IsChild() || !top->topBar || !top->topBar->paint || top->backing.empty()) return;
    // This copy keeps the bar alive if its paint callback replaces or removes it through
    // SetTopBar.
    const std::shared_ptr<TopBar> bar = top->topBar;
    DrawContext dc;
    dc.hwnd = hwnd;
    dc.surface = {top->backing.data(), top->surfaceWidth, top->surfaceHeight, top->surfaceWidth};
    dc.origin = {0, 0};
    dc.clip = IntersectRect({0, 0, top->surfaceWidth, bar->height}, {0, 0, top->surfaceWidth, top->surfaceHeight});
    if (IsRectEmpty(dc.clip)) return;
    // The callback may destroy the window, so top is not used after it; MarkDirty looks the record
    // up again from the handle.
    bar->paint(hwnd, dc, top->surfaceWidth);
    MarkDirty(dc, dc.clip);
}

// Paints a window before its children, since they share its pixels. A hidden window ends the
// descent, and its whole branch keeps its update regions.
void PaintSubtree(HWND hwnd) {
    WindowRec* rec = Rec(hwnd);
    if (!rec || !(rec->style & WS_VISIBLE)) return;
    if (!IsRectEmpty(rec->update)) SendMessage(hwnd, WM_PAINT, 0, 0);
    rec = Rec(hwnd);
    if (!rec) return;
    // Paint handlers can create or destroy children, so the loop runs over a copy. It goes
    // backwards, which leaves the first child's pixels on top where siblings overlap.
    const std::vector<HWND> children = rec->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) PaintSubtree(*it);
}

// When presentation is held back, the dirty rectangle stays and goes on growing until a later call
// can show it.
void PresentTop(WindowRec& top) {
    if (IsRectEmpty(top.dirty) || top.destroying || !top.presentSurface || !(top.style & WS_VISIBLE) ||
        (top.style & WS_MINIMIZE)) {
        return;
    }
    const RECT dirty = top.dirty;
    // Cleared before the call, so that anything marked while Present runs is kept for the next
    // round.
    top.dirty = {};
    B().Present(top, dirty);
}

}  // namespace

void InvalidateTree(HWND hwnd, const RECT* clientRect, bool erase) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return;
    const RECT client = ClientRectOf(*rec);
    const RECT area = clientRect ? IntersectRect(*clientRect, client) : client;
    if (IsRectEmpty(area)) return;
    rec->update = UnionRect(rec->update, area);
    if (erase) rec->eraseOwed = true;
    // Children share the surface: whatever the parent repaints over them they repaint too.
    for (HWND child : rec->children) {
        WindowRec* c = Rec(child);
        if (!c || !(c->style & WS_VISIBLE)) continue;
        const RECT overlap = IntersectRect(area, c->rect);
        if (IsRectEmpty(overlap)) continue;
        const RECT in = ClientInsets(*c);
        // Converts from the parent's client coordinates to the child's. For a child at (20,30)
        // with insets of 2, an overlap of (20,30,60,50) becomes (-2,-2,38,18), and the recursive
        // call cuts that to the child's client area.
        const RECT local = OffsetRect(overlap, -(c->rect.left + in.left), -(c->rect.top + in.top));
        InvalidateTree(child, &local, erase);
    }
}

// Sends no paint messages; it only hands over what has already been drawn into the surfaces.
void PresentDirtySurfaces() {
    if (!Running()) return;
    for (HWND hwnd : S().topLevels) {
        if (WindowRec* top = Rec(hwnd)) PresentTop(*top);
    }
}

}  // namespace detail

using namespace detail;

bool BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowRec* rec = Rec(hwnd);
    if (!rec || !ps) return false;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = rec->update;
    const bool erase = rec->eraseOwed;
    // The owed region is taken over before any handler runs, so an invalidation made during
    // painting survives for the next WM_PAINT.
    rec->update = {};
    rec->eraseOwed = false;
    const RECT insets = ClientInsets(*rec);
    if (!rec->IsChild()) {
        PaintTopBar(hwnd);
        rec = Rec(hwnd);
        if (!rec) return false;
    } else if (insets.left || insets.top || insets.right || insets.bottom) {
        DrawContext frame = MakeWindowContext(hwnd);
        if (frame.IsValid()) {
            SendMessage(hwnd, WM_NCPAINT, reinterpret_cast<WPARAM>(&frame), 0);
            if (Rec(hwnd)) MarkDirty(frame, frame.clip);
        }
        rec = Rec(hwnd);
        if (!rec) return false;
    }
    // Built only now because the bar callback or the WM_NCPAINT handler may have moved or resized
    // the window.
    ps->dc = MakeContext(hwnd);
    ps->dc.clip = ClipClient(ps->dc, ps->rcPaint);
    if (erase) {
        const LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&ps->dc), 0);
        // A zero answer means the handler did not erase, and fErase passes that duty on to the
        // painter.
        ps->fErase = erased == 0;
        // The erase handler may have destroyed or moved the window; the context must follow.
        if (!Rec(hwnd)) {
            ps->dc = DrawContext{};
            return false;
        }
        const DrawContext fresh = MakeContext(hwnd);
        ps->dc.surface = fresh.surface;
        ps->dc.origin = fresh.origin;
        ps->dc.clip = IntersectRect(ps->dc.clip, fresh.clip);
    }
    return true;
}

// Only marks the painted area as dirty; the pixels are shown by a later PresentTop. The update
// region was already cleared in BeginPaint.
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (ps && Rec(hwnd) && ps->dc.IsValid()) MarkDirty(ps->dc, ps->dc.clip);
}

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    if (!Rec(hwnd)) return false;
    InvalidateTree(hwnd, rect, erase);
    return true;
}

bool ValidateRect(HWND hwnd, const RECT* rect) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    // The update region is kept as one rectangle, so only a rectangle covering it clears it.
    if (!rect || IntersectRect(rec->update, *rect) == rec->update) {
        rec->update = {};
        rec->eraseOwed = false;
    }
    return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect) {
    WindowRec* rec = Rec(hwnd);
    if (!rec) return false;
    if (rect) *rect = rec->update;
    return !IsRectEmpty(rec->update);
}

bool UpdateWindow(HWND hwnd) {
    if (!Rec(hwnd)) return false;
    // A window inside a hidden one keeps its paint owed until it can be seen: drawn now it
    // would land in the surface where the hidden parent is not.
    if (!IsWindowVisible(hwnd)) return true;
    // Looked up first, because a paint handler may destroy hwnd and the root could then no longer
    // be reached from it.
    const HWND root = RootOf(hwnd);
    PaintSubtree(hwnd);
    if (WindowRec* top = Rec(root)) PresentTop(*top);
    return true;
}

void PresentSurface(HWND hwnd) {
    if (!Rec(hwnd)) return;
    if (WindowRec* top = Rec(RootOf(hwnd))) PresentTop(*top);
}

DrawContext GetDrawContext(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return {};
    return MakeContext(hwnd);
}

DrawContext GetWindowDrawContext(HWND hwnd) {
    if (!IsWindowVisible(hwnd)) return {};
    return MakeWindowContext(hwnd);
}

// FillRect and DrawPixels mark what they change themselves; this covers pixels written directly
// through the context, by marking its whole clip.
void ReleaseDrawContext(const DrawContext& dc) {
    if (dc.IsValid()) MarkDirty(dc, dc.clip);
}

void FillRect(const DrawContext& dc, const RECT& rect, std::uint32_t argb) {
    if (!dc.IsValid()) return;
    const RECT r = ClipClient(dc, rect);
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = dc.surface.pixels + static_cast<size_t>(y) * dc.surface.pitch;
        std::fill(row + r.left, row + r.right, argb);
    }
    MarkDirty(dc, r);
}

void DrawPixels(const DrawContext& dc, int x, int y, int width, int height, const std::uint32_t* pixels, int pitch) {
    if (!dc.IsValid() || !pixels || width <= 0 || height <= 0) return;
    const RECT r = ClipClient(dc, {x, y, x + width, y + height});
    if (IsRectEmpty(r)) return;
    // Skips the source columns cut off on the left: with origin 10, x = -5 and a clip starting at
    // 10, copying begins at source column 5. Both pitches count pixels, not bytes.
    const int srcX = r.left - (dc.origin.x + x);
    const int srcY = r.top - (dc.origin.y + y);
    for (int row = r.top; row < r.bottom; ++row) {
        const std::uint32_t* src = pixels + static_cast<size_t>(srcY + row - r.top) * pitch + srcX;
        std::uint32_t* dst = dc.surface.pixels + static_cast<size_t>(row) * dc.surface.pitch + r.left;
        std::memcpy(dst, src, static_cast<size_t>(RectWidth(r)) * sizeof(std::uint32_t));
    }
    MarkDirty(dc, r);
}

// Returns 0 outside the clip or without a surface, which a caller cannot tell from a stored pixel
// of 0.
std::uint32_t ReadPixel(HWND hwnd, int x, int y) {
    const DrawContext dc = MakeContext(hwnd);
    if (!dc.IsValid()) return 0;
    const POINT p{dc.origin.x + x, dc.origin.y + y};
    if (!PtInRect(dc.clip, p)) return 0;
    return dc.surface.pixels[static_cast<size_t>(p.y) * dc.surface.pitch + p.x];
}

// Drawing goes on collecting in the dirty rectangle while this is off; turning it on presents
// nothing by itself.
void EnableSurfacePresentation(HWND topLevel, bool enable) {
    WindowRec* rec = Rec(topLevel);
    if (rec && !rec->IsChild()) rec->presentSurface = enable;
}

bool SetTopBar(HWND topLevel, std::shared_ptr<TopBar> bar) {
    WindowRec* rec = Rec(topLevel);
    if (!rec || rec->IsChild()) return false;
    // Changes the caller's own object, as the bar is shared. A null bar removes the strip.
    if (bar) bar->height = std::max(0, bar->height);
    rec->topBar = std::move(bar);
    // The surface keeps its size; the client area below the strip changes.
    SendSizeAndMove(topLevel);
    // The size and move handlers may have destroyed the window, hence the new lookup.
    if (Rec(topLevel)) InvalidateTree(topLevel, nullptr, true);
    return true;
}

std::shared_ptr<TopBar> GetTopBar(HWND topLevel) {
    WindowRec* rec = Rec(topLevel);
    return rec && !rec->IsChild() ? rec->topBar : nullptr;
}

// Draws into the surface at once but leaves the presenting to a later call.
void RedrawTopBar(HWND topLevel) { PaintTopBar(topLevel); }

}  // namespace wnd
