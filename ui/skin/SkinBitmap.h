#pragma once

// A bitmap of the interface: a resource image (or a blank bitmap) with an optional caption, the
// drawing operations the skin and the skinned controls use, and pixel operations between the
// cached pixel buffers of two bitmaps.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"

class SkinBitmap {
public:
    // Loads bitmap resource `resourceId`; the caption's DrawText format is `format` with
    // DT_SINGLELINE added. A resource that does not load leaves an empty bitmap (logged).
    SkinBitmap(int resourceId, std::string caption = {}, unsigned format = 0);
    // A blank bitmap of the given size (black), no caption.
    SkinBitmap(int width, int height);

    int Width() const { return mBitmap.Width(); }
    int Height() const { return mBitmap.Height(); }
    bool Empty() const { return mBitmap.Empty(); }
    int ResourceId() const { return mResourceId; }
    const std::string& Caption() const { return mCaption; }
    void SetCaption(std::string caption) { mCaption = std::move(caption); }
    unsigned Format() const { return mFormat; }
    gdi::Bitmap& Bitmap() { return mBitmap; }
    const gdi::Bitmap& Bitmap() const { return mBitmap; }

    // The cached pixel buffer (width x height, 32-bit, top-down), made from the bitmap on the
    // first call; later calls answer the same buffer until it is released.
    std::uint32_t* GetPixels();
    bool HasPixels() const { return !mCache.empty(); }
    // Writes the cached buffer back into the bitmap, and frees it when `release`. Nothing
    // happens without a buffer.
    void PutPixels(bool release);

    // Copies a destination-sized block from `source` (default (0, 0)), then the caption into
    // the destination in gAppFont with the bitmap's format.
    void Draw(gdi::DC& dc, const wnd::RECT& destination, const wnd::POINT* source = nullptr) const;
    // Stretches the source rectangle (default the whole bitmap) over the destination.
    void StretchDraw(gdi::DC& dc, const wnd::RECT& destination, const wnd::RECT* source = nullptr) const;
    // Copies the source rectangle (default the whole bitmap) to `at`, leaving the destination
    // unchanged where the bitmap is magenta; the caption is drawn transparently.
    void DrawTransparent(gdi::DC& dc, wnd::POINT at, const wnd::RECT* source = nullptr) const;

    // Pixel operations from this bitmap's buffer into the target's, over the source rectangle
    // placed at `at` in the target. Every position outside either bitmap is skipped.
    // BlendInto: alpha from the blue byte of `alpha` (which has this bitmap's width), the image
    // shifted by `offset` and cut at the source rectangle; the target is written back and its
    // buffer released.
    void BlendInto(SkinBitmap& target, wnd::POINT at, const wnd::RECT& source, SkinBitmap& alpha, wnd::POINT offset);
    void MultiplyInto(SkinBitmap& target, wnd::POINT at, const wnd::RECT& source);
    void AddInto(SkinBitmap& target, wnd::POINT at, const wnd::RECT& source);
    void CopyInto(SkinBitmap& target, wnd::POINT at, const wnd::RECT& source);

private:
    void DrawCaption(gdi::DC& dc, wnd::RECT rect) const;
    template <typename Op>
    void Combine(SkinBitmap& target, wnd::POINT at, const wnd::RECT& source, Op op);

    gdi::Bitmap mBitmap;
    std::string mCaption;
    unsigned mFormat = 0;
    int mResourceId = 0;
    std::vector<std::uint32_t> mCache;
};
