// Fills, outlines, polygons and blits. Every operation walks the DC's clip rectangles, so
// nothing is written outside the clip region or the target.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Gdi_local.h"

namespace gdi {
namespace detail {

// Turns drawing calls into writes of 32-bit pixel words in the DC's target. Shapes are broken down
// into rectangles or single pixels, which end in a few fill routines, while the image calls share
// one template that maps destination pixels to source pixels and leaves the mixing to a callback.
// Callers pass device coordinates; the span walker hands back target coordinates, so code that
// needs a device position subtracts the target's origin again. Pen, brush, text colours and brush
// origin are read from the DC at the time of the call.
std::uint32_t BrushPixel(const DC& dc, const Brush& brush, int tx, int ty) {
    if (!brush.IsPattern()) return ToPixel(brush.Colour());
    const Bitmap& p = brush.Pattern();
    const POINT org = dc.GetBrushOrg();
    const DC::Target& t = dc.Raw();
    // Device coordinates, then the pattern cell measured from the brush origin.
    int px = (tx - t.origin.x - org.x) % p.Width();
    int py = (ty - t.origin.y - org.y) % p.Height();
    // The % operator keeps the sign of its left side, so positions left of or above the brush
    // origin need this. With a pattern 8 wide, -3 % 8 is -3 and becomes column 5.
    if (px < 0) px += p.Width();
    if (py < 0) py += p.Height();
    const std::uint32_t v = p.At(px, py);
    // A monochrome pattern holds no colours of its own: non-zero cells take the background colour
    // and zero cells the text colour. The mask keeps the alpha byte out of the test.
    if (p.Monochrome()) return ToPixel((v & 0xFFFFFFu) ? dc.GetBkColor() : dc.GetTextColor());
    return v | 0xFF000000u;
}

// Bresenham's line for all directions, with `dy` kept negative so that one error term serves both
// axes. From (0,0) to (4,2) it starts with err = 2 and visits (0,0), (1,1), (2,1), (3,2), then
// (4,2) only if `includeEnd` is set. Without `includeEnd`, a line whose ends coincide draws
// nothing.
void DrawLine(DC& dc, POINT a, POINT b, bool includeEnd) {
    const Pen& pen = dc.GetPen();
    if (pen.style == PS_NULL) return;
    const std::uint32_t colour = ToPixel(pen.colour);
    // A pen of width 0 still draws one pixel.
    const int w = std::max(1, pen.width);
    int x0 = a.x, y0 = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    int step = 0;
    for (;;) {
        const bool atEnd = x0 == b.x && y0 == b.y;
        if (atEnd && !includeEnd) break;
        // Dots fall on even steps, counted afresh for each line, so a dotted line starts with a
        // visible pixel.
        const bool dotOn = pen.style != PS_DOT || (step & 1) == 0;
        if (dotOn) {
            // A square of `w` pixels is stamped at each step. For w = 3 it covers x0 - 1 to x0 +
            // 1; for an even width the extra pixel goes right and down.
            const RECT spot{x0 - (w - 1) / 2, y0 - (w - 1) / 2, x0 - (w - 1) / 2 + w, y0 - (w - 1) / 2 + w};
            ForEachSpan(dc, spot, [&](std::uint32_t* row, int l, int r, int) { std::fill(row + l, row + r, colour); });
        }
        ++step;
        if (atEnd) break;
        // Both tests below use the error from before either update, which is what allows a
        // diagonal step.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace detail

using detail::ForEachSpan;

// A missing or null brush leaves the target untouched, so callers can pass the DC's brush without
// checking it.
void FillRect(DC& dc, const RECT& r, const Brush* brush) {
    if (!brush || brush->IsNull()) return;
    if (!brush->IsPattern()) {
        const std::uint32_t c = ToPixel(brush->Colour());
        ForEachSpan(dc, r, [&](std::uint32_t* row, int l, int rr, int) { std::fill(row + l, row + rr, c); });
        return;
    }
    ForEachSpan(dc, r, [&](std::uint32_t* row, int l, int rr, int y) {
        // The x and y here are target coordinates, as BrushPixel expects, so the pattern stays
        // fixed to the brush origin rather than to the rectangle's corner.
        for (int x = l; x < rr; ++x) row[x] = detail::BrushPixel(dc, *brush, x, y);
    });
}

void FillSolidRect(DC& dc, const RECT& r, COLORREF colour) {
    const std::uint32_t c = ToPixel(colour);
    ForEachSpan(dc, r, [&](std::uint32_t* row, int l, int rr, int) { std::fill(row + l, row + rr, c); });
}

void FrameRect(DC& dc, const RECT& r, const Brush* brush) {
    if (wnd::IsRectEmpty(r)) return;
    FillRect(dc, {r.left, r.top, r.right, r.top + 1}, brush);
    FillRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, brush);
    // The sides leave out the first and last rows, which the two fills above have already covered.
    FillRect(dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, brush);
    FillRect(dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, brush);
}

void Draw3dRect(DC& dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (wnd::IsRectEmpty(r)) return;
    // The top and left strips stop one pixel short, so the top-right and bottom-left corners
    // belong to `bottomRight`.
    FillSolidRect(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    FillSolidRect(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    FillSolidRect(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    FillSolidRect(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

void Rectangle(DC& dc, const RECT& r) {
    if (wnd::IsRectEmpty(r)) return;
    const Pen& pen = dc.GetPen();
    // The outline lies wholly inside `r`, and the interior shrinks by its width: a pen of width 2
    // on 0 to 10 leaves 2 to 8 for the brush. With a null pen the brush covers the full rectangle.
    const int w = pen.style == PS_NULL ? 0 : std::max(1, pen.width);
    FillRect(dc, {r.left + w, r.top + w, r.right - w, r.bottom - w}, dc.GetBrush());
    if (w == 0) return;
    const COLORREF c = pen.colour;
    FillSolidRect(dc, {r.left, r.top, r.right, r.top + w}, c);
    FillSolidRect(dc, {r.left, r.bottom - w, r.right, r.bottom}, c);
    FillSolidRect(dc, {r.left, r.top + w, r.left + w, r.bottom - w}, c);
    FillSolidRect(dc, {r.right - w, r.top + w, r.right, r.bottom - w}, c);
}

void PatBlt(DC& dc, int x, int y, int width, int height, std::uint32_t rop) {
    const RECT r{x, y, x + width, y + height};
    if (rop == BLACKNESS) return FillSolidRect(dc, r, RGB(0, 0, 0));
    if (rop == WHITENESS) return FillSolidRect(dc, r, RGB(255, 255, 255));
    FillRect(dc, r, dc.GetBrush());
}

// Fills row by row from the sorted crossings of the edges, then draws the outline over the fill.
// Two points enclose nothing, so they get the outline only.
void Polygon(DC& dc, const POINT* points, int count, int fillMode) {
    if (!points || count < 2) return;
    const Brush* brush = dc.GetBrush();
    if (brush && !brush->IsNull() && count >= 3) {
        int top = points[0].y, bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        struct Crossing {
            double x;
            int dir;
        };
        std::vector<Crossing> xs;
        for (int y = top; y < bottom; ++y) {
            // Rows are sampled at the pixel centre. Vertices have whole coordinates, so `cy` never
            // meets one, and a horizontal edge never passes the test below, which also keeps its
            // division away from zero.
            const double cy = y + 0.5;
            xs.clear();
            for (int i = 0; i < count; ++i) {
                const POINT a = points[i], b = points[(i + 1) % count];
                if ((a.y <= cy && cy < b.y) || (b.y <= cy && cy < a.y)) {
                    // For an edge from (0,0) to (4,8), row 2 has cy = 2.5 and crosses at x = 1.25.
                    const double x = a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y);
                    xs.push_back({x, b.y > a.y ? 1 : -1});
                }
            }
            std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
            int winding = 0;
            for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
                winding += xs[k].dir;
                // WINDING fills wherever the edge directions do not cancel out; otherwise every
                // second span is filled. For two nested squares drawn in the same direction, the
                // count runs 1, 2, 1, so WINDING fills the inner square too, while the alternate
                // rule leaves it open.
                const bool inside = fillMode == WINDING ? winding != 0 : (k % 2) == 0;
                if (!inside) continue;
                // Pixels whose centres lie inside the span.
                const int x0 = static_cast<int>(std::ceil(xs[k].x - 0.5));
                // Rounding both ends alike makes the span half-open: a crossing at 1.25 gives 1
                // and one at 1.75 gives 2. Shapes sharing an edge therefore neither overlap nor
                // leave a gap.
                const int x1 = static_cast<int>(std::ceil(xs[k + 1].x - 0.5));
                FillRect(dc, {x0, y, x1, y + 1}, brush);
            }
        }
    }
    // Each edge leaves out its end point, because the next edge starts there. The modulo closes
    // the figure back to the first point.
    for (int i = 0; i < count; ++i) detail::DrawLine(dc, points[i], points[(i + 1) % count], false);
}

// Tests each pixel centre against the ellipse scaled to a unit circle. In a 4 by 4 rectangle,
// pixel (0,0) gives 0.5625 + 0.5625 = 1.125 and stays out, while (1,0) gives 0.0625 + 0.5625 =
// 0.625 and is drawn. The empty check above the division keeps the radii from being zero.
void Ellipse(DC& dc, const RECT& r) {
    if (wnd::IsRectEmpty(r)) return;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = wnd::RectWidth(r) / 2.0, ry = wnd::RectHeight(r) / 2.0;
    auto inside = [&](int x, int y) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    const Pen& pen = dc.GetPen();
    const bool outline = pen.style != PS_NULL;
    const Brush* brush = dc.GetBrush();
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (!inside(x, y)) continue;
            // A pixel is on the edge when one of its four neighbours is outside. Without a pen
            // such pixels fall through to the brush.
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && outline) {
                FillSolidRect(dc, {x, y, x + 1, y + 1}, pen.colour);
            } else if (brush && !brush->IsNull()) {
                FillRect(dc, {x, y, x + 1, y + 1}, brush);
            }
        }
    }
}

// Blits ----------------------------------------------------------------------------------

namespace {

// A common view of a DC or a bitmap for Blit. It owns nothing, so the surface must outlive it;
// `pitch` counts pixels, not bytes.
struct Source {
    const std::uint32_t* pixels;
    int pitch;
    RECT bounds;   // readable area in source pixels
    POINT origin;  // source device (0, 0) in source pixels
};

Source SourceOf(const DC& src) {
    const DC::Target& t = src.Raw();
    return {t.pixels, t.pitch, src.BoundsInTarget(), t.origin};
}

Source SourceOf(const Bitmap& bmp) { return {bmp.Pixels(), bmp.Width(), {0, 0, bmp.Width(), bmp.Height()}, {0, 0}}; }

// The logical codes set the alpha byte again because the operation spoils it: two opaque pixels
// combined with XOR would end with alpha 0. A plain copy passes the source word on with its alpha.
std::uint32_t Combine(std::uint32_t d, std::uint32_t s, std::uint32_t rop) {
    switch (rop) {
        case SRCAND: return (d & s) | 0xFF000000u;
        case SRCPAINT: return (d | s) | 0xFF000000u;
        case SRCINVERT: return (d ^ s) | 0xFF000000u;
        default: return s;
    }
}

// Maps every destination pixel of (x, y, w, h) to a source pixel of (sx, sy, sw, sh) by
// nearest sampling and calls f(destination word, source word) where the source is readable.
template <typename F>
void Blit(DC& dst, int x, int y, int w, int h, const Source& src, int sx, int sy, int sw, int sh, F&& f) {
    // Negative sizes draw nothing rather than mirroring, and zero must not reach the divisions
    // below.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || !src.pixels) return;
    const DC::Target& t = dst.Raw();
    const bool same = sw == w && sh == h;
    ForEachSpan(dst, {x, y, x + w, y + h}, [&](std::uint32_t* row, int l, int r, int ty) {
        const int j = ty - t.origin.y - y;
        // Samples at the centre of each destination pixel. Shrinking 4 rows to 2 reads rows 1 and
        // 3; enlarging 2 to 4 reads 0, 0, 1, 1. The result stays below `sh`, and equal sizes skip
        // the arithmetic.
        const int srcY = sy + (same ? j : static_cast<int>((static_cast<long long>(2 * j + 1) * sh) / (2LL * h))) +
                         src.origin.y;
        if (srcY < src.bounds.top || srcY >= src.bounds.bottom) return;
        const std::uint32_t* srcRow = src.pixels + static_cast<std::size_t>(srcY) * src.pitch;
        for (int tx = l; tx < r; ++tx) {
            const int i = tx - t.origin.x - x;
            const int srcX = sx + (same ? i : static_cast<int>((static_cast<long long>(2 * i + 1) * sw) / (2LL * w))) +
                             src.origin.x;
            // Where the source has no pixel, the destination keeps what it had.
            if (srcX < src.bounds.left || srcX >= src.bounds.right) continue;
            f(row[tx], srcRow[srcX]);
        }
    });
}

}  // namespace

void BitBlt(DC& dst, int x, int y, int width, int height, const DC& src, int sx, int sy, std::uint32_t rop) {
    // These codes use no source pixels, so `src` is not looked at.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) return PatBlt(dst, x, y, width, height, rop);
    // Source and destination may be the same surface: copy the source block first.
    const Source s = SourceOf(src);
    Bitmap copy(width, height, 0);
    bool any = false;
    for (int j = 0; j < height; ++j) {
        const int yy = sy + j + s.origin.y;
        for (int i = 0; i < width; ++i) {
            const int xx = sx + i + s.origin.x;
            if (xx < s.bounds.left || xx >= s.bounds.right || yy < s.bounds.top || yy >= s.bounds.bottom) {
                copy.At(i, j) = 0x00000000u;  // alpha 0 marks "unreadable"
            } else {
                // Alpha serves as the "readable" flag in the copy, so it is set to 255 whatever
                // the source pixel held.
                copy.At(i, j) = s.pixels[static_cast<std::size_t>(yy) * s.pitch + xx] | 0xFF000000u;
                any = true;
            }
        }
    }
    if (!any) return;
    Blit(dst, x, y, width, height, SourceOf(copy), 0, 0, width, height, [&](std::uint32_t& d, std::uint32_t v) {
        if (v >> 24) d = Combine(d, v, rop);
    });
}

// Unlike the DC version, this reads the bitmap directly while writing, with no copy in between.
void BitBlt(DC& dst, int x, int y, int width, int height, const Bitmap& src, int sx, int sy, std::uint32_t rop) {
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) return PatBlt(dst, x, y, width, height, rop);
    Blit(dst, x, y, width, height, SourceOf(src), sx, sy, width, height,
         [&](std::uint32_t& d, std::uint32_t s) { d = Combine(d, s, rop); });
}

// Nearest sampling picks existing pixels and never averages, so scaling brings in no new colours.
void StretchBlt(DC& dst, int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                std::uint32_t rop) {
    Blit(dst, x, y, width, height, SourceOf(src), sx, sy, sw, sh,
         [&](std::uint32_t& d, std::uint32_t s) { d = Combine(d, s, rop); });
}

void TransparentBlt(DC& dst, int x, int y, int width, int height, const Bitmap& src, int sx, int sy, int sw, int sh,
                    COLORREF key) {
    const std::uint32_t keyRgb = ToPixel(key) & 0xFFFFFFu;
    Blit(dst, x, y, width, height, SourceOf(src), sx, sy, sw, sh, [&](std::uint32_t& d, std::uint32_t s) {
        // The key is compared without alpha. Since scaled pixels are never blended, the key colour
        // stays exact and leaves no tinted fringe.
        if ((s & 0xFFFFFFu) != keyRgb) d = s | 0xFF000000u;
    });
}

void AlphaBlend(DC& dst, int x, int y, const Bitmap& src) {
    // The top byte of each source word is its opacity and goes to BlendPixel apart from the
    // colour.
    Blit(dst, x, y, src.Width(), src.Height(), SourceOf(src), 0, 0, src.Width(), src.Height(),
         [&](std::uint32_t& d, std::uint32_t s) { d = detail::BlendPixel(d, s & 0xFFFFFFu, s >> 24); });
}

}  // namespace gdi
