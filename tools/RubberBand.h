#pragma once

// The marquee of the selection tools: a white rectangle two pixels thick drawn straight onto
// the input window's surface, over the last frame the device presented there, so that a drag
// never renders the scene again. The pixels under each edge are saved before the edge is drawn
// and put back when the rectangle moves, only where an edge actually changed.
//
// Geometry (client pixels, ends exclusive): the top edge is rows top and top + 1 from left to
// right, the bottom edge rows bottom and bottom + 1; the left edge is columns left and left + 1
// from top + 2 to bottom, the right edge columns right - 2 and right - 1 over the same rows.
// The four strips hold what lies under them: the horizontal ones client width x 2 (indexed by
// the window's x), the vertical ones 2 x client height (by its y).
//
// The tool owns its band: Begin when a marquee drag starts (and again after each frame, which
// painted over it), Update on the drag's moves, Reset when the marquee is dropped. The
// overloads with a DC work on any surface (the tests' in-memory one); the others on the current
// view's input window. User-interface thread only.

#include <climits>

#include "app/Control.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/WinTypes.h"

class RubberBand {
public:
    static constexpr int kNone = INT_MAX;
    // Thinner or narrower than this, the edges are not drawn and every update saves and restores
    // whole edges.
    static constexpr int kSmallest = 4;

    RubberBand() = default;

    // Takes the client rectangle (the view's input window's without one) and makes the four
    // strips at its size.
    void Begin();
    void Begin(const wnd::RECT& client);
    // The rectangle spanned by the two points, each held to the client rectangle.
    void Update(const CPoint& a, const CPoint& b);
    void Update(gdi::DC& dc, const CPoint& a, const CPoint& b);
    // Forgets the rectangle without repainting (the next frame paints the window again).
    void Reset() { mRect = {kNone, kNone, kNone, kNone}; }
    // Draws the current rectangle.
    void Draw(gdi::DC& dc) const;

    bool HasRect() const { return mRect.left != kNone; }
    const wnd::RECT& Rect() const { return mRect; }

private:
    enum Edge { kTop, kBottom, kLeft, kRight, kEdges };
    // One edge: the row (or column) it starts on, the span along it, and whether it runs
    // along x.
    struct EdgeSpan {
        int line;
        int from;
        int to;
        bool horizontal;
    };
    static EdgeSpan SpanOf(Edge edge, const wnd::RECT& r);
    // Puts the strip's pixels of [from, to) back (restore) or takes them (save).
    void Restore(gdi::DC& dc, Edge edge, const EdgeSpan& s, int from, int to);
    void Save(gdi::DC& dc, Edge edge, const EdgeSpan& s, int from, int to);

    wnd::RECT mRect{kNone, kNone, kNone, kNone};
    wnd::RECT mClient{};
    gdi::Bitmap mStrips[kEdges];
};
