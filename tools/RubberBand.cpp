// The marquee drawn with the interface's drawing layer over the presented frame.

#include "tools/RubberBand.h"

#include <algorithm>
#include <cstdlib>

#include "platform/window/Paint.h"
#include "render/View.h"
#include "tools/ViewInput.h"

namespace {

// Shared by the strips, SpanOf and the copies; Draw spells the same two pixels out as pairs of
// lines, so the two must change together.
constexpr int kThickness = 2;

}  // namespace

void RubberBand::Begin() {
    // Without a view or link the client is an empty rectangle: later updates hold both points to
    // 0,0 and nothing is drawn.
    ViewportLink* link = gView ? gView->GetViewportLink() : nullptr;
    Begin(link ? link->GetClientRect() : wnd::RECT{});
}

void RubberBand::Begin(const wnd::RECT& client) {
    mClient = client;
    const int width = std::max(0, wnd::RectWidth(client));
    const int height = std::max(0, wnd::RectHeight(client));
    mStrips[kTop] = gdi::Bitmap(width, kThickness);
    mStrips[kBottom] = gdi::Bitmap(width, kThickness);
    mStrips[kLeft] = gdi::Bitmap(kThickness, height);
    mStrips[kRight] = gdi::Bitmap(kThickness, height);
}

// For the rectangle left 10, top 20, right 110, bottom 80 this gives top row 20 and bottom row 80
// over x 10 to 110, and columns 10 and 108 over y 22 to 80. The vertical edges start two rows down
// and stop before the bottom edge, so no pixel is kept in two strips.
RubberBand::EdgeSpan RubberBand::SpanOf(Edge edge, const wnd::RECT& r) {
    switch (edge) {
        case kTop: return {r.top, r.left, r.right, true};
        case kBottom: return {r.bottom, r.left, r.right, true};
        case kLeft: return {r.left, r.top + kThickness, r.bottom, false};
        default: return {r.right - kThickness, r.top + kThickness, r.bottom, false};
    }
}

void RubberBand::Restore(gdi::DC& dc, Edge edge, const EdgeSpan& s, int from, int to) {
    if (to <= from) return;
    if (s.horizontal) {
        // The strip is addressed by the window's own coordinate, so a part of an edge can be put
        // back without knowing where the edge began when it was saved.
        gdi::BitBlt(dc, from, s.line, to - from, kThickness, mStrips[edge], from, 0, gdi::SRCCOPY);
    } else {
        gdi::BitBlt(dc, s.line, from, kThickness, to - from, mStrips[edge], 0, from, gdi::SRCCOPY);
    }
}

void RubberBand::Save(gdi::DC& dc, Edge edge, const EdgeSpan& s, int from, int to) {
    if (to <= from || mStrips[edge].Empty()) return;
    gdi::DC strip(mStrips[edge]);
    if (s.horizontal) {
        gdi::BitBlt(strip, from, 0, to - from, kThickness, dc, from, s.line, gdi::SRCCOPY);
    } else {
        gdi::BitBlt(strip, 0, from, kThickness, to - from, dc, s.line, from, gdi::SRCCOPY);
    }
}

void RubberBand::Update(const CPoint& a, const CPoint& b) {
    wnd::HWND window = ViewInputWindow();
    if (!window) return;
    const wnd::DrawContext context = wnd::GetDrawContext(window);
    if (!context.IsValid()) return;
    {
        // The inner block ends the DC's life before its context is released.
        gdi::DC dc(context);
        Update(dc, a, b);
    }
    wnd::ReleaseDrawContext(context);
}

void RubberBand::Update(gdi::DC& dc, const CPoint& a, const CPoint& b) {
    // The upper limit is the width itself because right is exclusive. In an 800 x 600 client a
    // drag from (50, 40) to (-10, 900) becomes left 0, top 40, right 50, bottom 600.
    const auto holdX = [this](int x) { return std::clamp(x, 0, std::max(0, wnd::RectWidth(mClient))); };
    const auto holdY = [this](int y) { return std::clamp(y, 0, std::max(0, wnd::RectHeight(mClient))); };
    const wnd::RECT next{holdX(std::min(a.x, b.x)), holdY(std::min(a.y, b.y)), holdX(std::max(a.x, b.x)),
                         holdY(std::max(a.y, b.y))};
    // A band this small is not drawn, so no part of an edge may be taken as still standing.
    const bool force = wnd::RectHeight(next) <= kSmallest || wnd::RectWidth(next) <= kSmallest;
    const bool hadRect = HasRect();

    // All four edges are put back before any is saved. Otherwise a new edge crossing an old one
    // would save white band pixels as background and leave them behind later.
    for (int e = 0; e < kEdges && hadRect; ++e) {
        const Edge edge = static_cast<Edge>(e);
        const EdgeSpan o = SpanOf(edge, mRect);
        const EdgeSpan n = SpanOf(edge, next);
        // An edge counts as standing when it keeps its row or column and the old and new spans
        // overlap. If left goes from 100 to 110, the top edge gives back only x 100 to 110.
        if (!force && o.line == n.line && std::max(o.from, n.from) < std::min(o.to, n.to)) {
            // Only what the edge no longer covers.
            if (o.from < n.from) Restore(dc, edge, o, o.from, n.from);
            if (n.to < o.to) Restore(dc, edge, o, n.to, o.to);
        } else {
            Restore(dc, edge, o, o.from, o.to);
        }
    }
    for (int e = 0; e < kEdges; ++e) {
        const Edge edge = static_cast<Edge>(e);
        const EdgeSpan n = SpanOf(edge, next);
        if (hadRect) {
            const EdgeSpan o = SpanOf(edge, mRect);
            // This must stay the same test as in the restoring pass, or a strip would hold pixels
            // that do not match the window.
            if (!force && o.line == n.line && std::max(o.from, n.from) < std::min(o.to, n.to)) {
                // The strip still holds what lies under the part the edge kept.
                if (n.from < o.from) Save(dc, edge, n, n.from, o.from);
                if (o.to < n.to) Save(dc, edge, n, o.to, n.to);
                continue;
            }
        }
        Save(dc, edge, n, n.from, n.to);
    }
    // Replaced only now, since both passes compare with the old rectangle.
    mRect = next;
    Draw(dc);
}

void RubberBand::Draw(gdi::DC& dc) const {
    if (!HasRect()) return;
    const gdi::Pen previous = dc.SelectPen(gdi::Pen{gdi::PS_SOLID, 1, gdi::RGB(255, 255, 255)});
    const wnd::RECT& r = mRect;
    if (std::abs(wnd::RectWidth(r)) > kSmallest) {
        // Each pair of one-pixel lines makes one edge. The horizontal edges depend on the width
        // alone and the vertical ones on the height, so a band 30 wide and 3 high shows only its
        // top and bottom.
        for (int y : {r.top, r.top + 1, r.bottom, r.bottom + 1}) {
            dc.MoveTo(r.left, y);
            dc.LineTo(r.right, y);
        }
    }
    if (std::abs(wnd::RectHeight(r)) > kSmallest) {
        for (int x : {r.left, r.left + 1, r.right - 2, r.right - 1}) {
            dc.MoveTo(x, r.top + kThickness);
            dc.LineTo(x, r.bottom);
        }
    }
    dc.SelectPen(previous);
}
