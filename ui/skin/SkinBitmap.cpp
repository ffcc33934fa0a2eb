/*
 * Draws one interface image with GDI, or mixes its pixels into another image in memory. Drawing
 * reads the bitmap itself, while the pixel operations work on a separate copy made on demand, so
 * their results show only after that copy is written back. Multiply, add and copy share one
 * clipped loop and leave the write-back to the caller; the alpha blend has its own loop and writes
 * the target back itself. Captions go on last, over the image.
 */
#include "ui/skin/SkinBitmap.h"

#include <algorithm>

#include "app/App.h"
#include "ui/skin/Skin.h"

using wnd::POINT;
using wnd::RECT;

namespace {

constexpr gdi::COLORREF kKey = gdi::RGB(255, 0, 255);

// Shifts 0, 8 and 16 pick the three colour bytes: 0x00804020 with shift 8 gives 0x40.
int Channel(std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

}  // namespace

SkinBitmap::SkinBitmap(int resourceId, std::string caption, unsigned format)
    : mCaption(std::move(caption)), mFormat(format | gdi::DT_SINGLELINE), mResourceId(resourceId) {
    // A failed load is not fatal: the bitmap stays empty, GetPixels answers null and the pixel
    // operations return without touching the target.
    if (auto loaded = gdi::LoadBitmapResource(resourceId)) {
        mBitmap = std::move(*loaded);
    } else {
        App::Log("Error loading bitmap %d", resourceId);
    }
}

SkinBitmap::SkinBitmap(int width, int height) : mBitmap(width, height), mFormat(gdi::DT_SINGLELINE) {}

std::uint32_t* SkinBitmap::GetPixels() {
    // The copy is taken once. Anything drawn into the bitmap afterwards is not seen here until the
    // buffer is released, and PutPixels would overwrite it.
    if (mCache.empty() && !mBitmap.Empty()) {
        mCache.assign(mBitmap.Pixels(), mBitmap.Pixels() + static_cast<std::size_t>(Width()) * Height());
    }
    return mCache.empty() ? nullptr : mCache.data();
}

void SkinBitmap::PutPixels(bool release) {
    if (mCache.empty()) return;
    std::copy(mCache.begin(), mCache.end(), mBitmap.Pixels());
    if (release) {
        // clear() alone keeps the memory. Pointers obtained from GetPixels are invalid from here
        // on.
        mCache.clear();
        mCache.shrink_to_fit();
    }
}

void SkinBitmap::DrawCaption(gdi::DC& dc, RECT rect) const {
    if (mCaption.empty()) return;
    const gdi::Font* old = dc.SelectFont(gAppFont);
    gdi::DrawText(dc, mCaption, rect, mFormat);
    dc.SelectFont(old);
}

void SkinBitmap::Draw(gdi::DC& dc, const RECT& destination, const POINT* source) const {
    const POINT from = source ? *source : POINT{0, 0};
    gdi::BitBlt(dc, destination.left, destination.top, wnd::RectWidth(destination), wnd::RectHeight(destination),
                mBitmap, from.x, from.y, gdi::SRCCOPY);
    DrawCaption(dc, destination);
}

void SkinBitmap::StretchDraw(gdi::DC& dc, const RECT& destination, const RECT* source) const {
    const RECT from = source ? *source : RECT{0, 0, Width(), Height()};
    // This mode drops surplus rows and columns instead of merging their colours; it stays set on
    // the DC.
    dc.SetStretchBltMode(gdi::COLORONCOLOR);
    gdi::StretchBlt(dc, destination.left, destination.top, wnd::RectWidth(destination), wnd::RectHeight(destination),
                    mBitmap, from.left, from.top, wnd::RectWidth(from), wnd::RectHeight(from), gdi::SRCCOPY);
    DrawCaption(dc, destination);
}

void SkinBitmap::DrawTransparent(gdi::DC& dc, POINT at, const RECT* source) const {
    const RECT from = source ? *source : RECT{0, 0, Width(), Height()};
    const int w = wnd::RectWidth(from), h = wnd::RectHeight(from);
    gdi::TransparentBlt(dc, at.x, at.y, w, h, mBitmap, from.left, from.top, w, h, kKey);
    if (!mCaption.empty()) {
        const int oldMode = dc.SetBkMode(gdi::TRANSPARENT);
        DrawCaption(dc, {at.x, at.y, at.x + Width(), at.y + Height()});
        dc.SetBkMode(oldMode);
    }
}

// Stores op(source pixel, target pixel) in the target's buffer wherever both bitmaps have a pixel.
// Bounds are tested per pixel, so negative positions are allowed: with at.x = -3 and source.left =
// 0, columns 0 to 2 are skipped and column 3 lands in target column 0.
template <typename Op>
void SkinBitmap::Combine(SkinBitmap& target, POINT at, const RECT& source, Op op) {
    std::uint32_t* src = GetPixels();
    std::uint32_t* dst = target.GetPixels();
    if (!src || !dst) return;
    for (int i = 0; i < wnd::RectHeight(source); ++i) {
        const int sy = source.top + i, ty = at.y + i;
        if (sy < 0 || sy >= Height() || ty < 0 || ty >= target.Height()) continue;
        for (int j = 0; j < wnd::RectWidth(source); ++j) {
            const int sx = source.left + j, tx = at.x + j;
            if (sx < 0 || sx >= Width() || tx < 0 || tx >= target.Width()) continue;
            std::uint32_t& d = dst[static_cast<std::size_t>(ty) * target.Width() + tx];
            d = op(src[static_cast<std::size_t>(sy) * Width() + sx], d);
        }
    }
}

void SkinBitmap::MultiplyInto(SkinBitmap& target, POINT at, const RECT& source) {
    Combine(target, at, source, [](std::uint32_t s, std::uint32_t d) {
        std::uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            // The added 255 makes white neutral: 255 * 255 + 255 = 65280 gives 255 after the
            // shift, where the bare product 65025 would give 254. Black still gives 0.
            const int v = (Channel(s, shift) * Channel(d, shift) + 255) >> 8;
            out |= static_cast<std::uint32_t>(v) << shift;
        }
        return out;
    });
}

void SkinBitmap::AddInto(SkinBitmap& target, POINT at, const RECT& source) {
    Combine(target, at, source, [](std::uint32_t s, std::uint32_t d) {
        std::uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            // The sum is capped so that it cannot spill into the next byte: 200 + 100 gives 255.
            const int v = std::min(255, Channel(s, shift) + Channel(d, shift));
            out |= static_cast<std::uint32_t>(v) << shift;
        }
        return out;
    });
}

void SkinBitmap::CopyInto(SkinBitmap& target, POINT at, const RECT& source) {
    // Takes over the whole 32-bit value, top byte included, whereas multiply and add keep the
    // target's top byte.
    Combine(target, at, source, [](std::uint32_t s, std::uint32_t) { return s; });
}

// With a source 10 wide and offset.x = 2, columns 0 to 7 land at at.x + 2 to at.x + 9, and columns
// 8 and 9 are dropped. The alpha is read at the source position, so it moves with the image.
void SkinBitmap::BlendInto(SkinBitmap& target, POINT at, const RECT& source, SkinBitmap& alpha, POINT offset) {
    std::uint32_t* src = GetPixels();
    std::uint32_t* dst = target.GetPixels();
    std::uint32_t* alp = alpha.GetPixels();
    if (!src || !dst || !alp) return;
    const int w = wnd::RectWidth(source), h = wnd::RectHeight(source);
    for (int i = 0; i < h; ++i) {
        // The shifted image is cut at the source rectangle.
        if (i + offset.y >= h || i + offset.y < 0) continue;
        const int sy = source.top + i, ty = at.y + offset.y + i;
        if (sy < 0 || sy >= Height() || sy >= alpha.Height() || ty < 0 || ty >= target.Height()) continue;
        for (int j = 0; j < w; ++j) {
            if (j + offset.x >= w || j + offset.x < 0) continue;
            const int sx = source.left + j, tx = at.x + offset.x + j;
            if (sx < 0 || sx >= Width() || sx >= alpha.Width() || tx < 0 || tx >= target.Width()) continue;
            const std::uint32_t s = src[static_cast<std::size_t>(sy) * Width() + sx];
            const int a = Channel(alp[static_cast<std::size_t>(sy) * alpha.Width() + sx], 0);
            std::uint32_t& d = dst[static_cast<std::size_t>(ty) * target.Width() + tx];
            std::uint32_t out = d & 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                // Each byte moves from the target towards the source by a/256 of the gap: target
                // 255, source 0 and a = 255 give -65025 >> 8 = -255, so the result is 0.
                const int dc = Channel(d, shift);
                // >> on a negative product rounds towards minus infinity, as the blend wants.
                const int v = dc + (((Channel(s, shift) - dc) * a) >> 8);
                out |= static_cast<std::uint32_t>(std::clamp(v, 0, 255)) << shift;
            }
            d = out;
        }
    }
    target.PutPixels(true);
}
