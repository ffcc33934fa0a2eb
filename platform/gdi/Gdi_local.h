#pragma once

// Shared inside platform/gdi only: clipped pixel loops over a DC's target.

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace gdi::detail {

// Calls f(row pointer, x0, x1, y) for every clipped span of a device rectangle, with x0..x1
// (exclusive) and y in target pixels.
template <typename F>
void ForEachSpan(const DC& dc, const RECT& deviceRect, F&& f) {
    if (!dc.IsValid()) return;
    const DC::Target& t = dc.Raw();
    const RECT r = wnd::OffsetRect(deviceRect, t.origin.x, t.origin.y);
    for (const RECT& clip : dc.ClipInTarget().Rects()) {
        const RECT c = wnd::IntersectRect(r, clip);
        if (wnd::IsRectEmpty(c)) continue;
        for (int y = c.top; y < c.bottom; ++y) {
            f(t.pixels + static_cast<std::size_t>(y) * t.pitch, c.left, c.right, y);
        }
    }
}

// The colour a brush gives the target pixel (tx, ty); brushes repeat from the DC's origin.
std::uint32_t BrushPixel(const DC& dc, const Brush& brush, int tx, int ty);

// A line in the current pen from a to b; the end point is drawn only when `includeEnd`.
void DrawLine(DC& dc, POINT a, POINT b, bool includeEnd);

// Blends one colour over a pixel with coverage 0..255.
inline std::uint32_t BlendPixel(std::uint32_t dst, std::uint32_t colour, unsigned coverage) {
    if (coverage >= 255) return colour | 0xFF000000u;
    std::uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((dst >> shift) & 0xFF);
        const int c = static_cast<int>((colour >> shift) & 0xFF);
        const int v = d + ((c - d) * static_cast<int>(coverage) + 127) / 255;
        out |= static_cast<std::uint32_t>(v) << shift;
    }
    return out;
}

}  // namespace gdi::detail
