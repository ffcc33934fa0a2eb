/*
 * Cuts a bitmap strip into equal images whose masked pixels are fully transparent, so that Draw
 * can blend them without knowing the mask.
 */
#include "platform/dialog/ImageList.h"

namespace dlg {

std::unique_ptr<ImageList> ImageList::FromStrip(const gdi::Bitmap& strip, int width, gdi::COLORREF mask) {
    if (strip.Empty() || width <= 0 || strip.Width() < width) return nullptr;
    auto list = std::unique_ptr<ImageList>(new ImageList);
    list->mWidth = width;
    list->mHeight = strip.Height();
    const std::uint32_t key = gdi::ToPixel(mask) & 0x00FFFFFFu;
    // A remainder too narrow for an image is dropped: a strip of 50 with width 16 gives images at
    // 0, 16 and 32.
    for (int left = 0; left + width <= strip.Width(); left += width) {
        gdi::Bitmap image(width, strip.Height());
        for (int y = 0; y < strip.Height(); ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = strip.At(left + x, y);
                // The mask is compared without the alpha byte, and the pixels that stay are made
                // opaque whatever alpha the strip held.
                image.At(x, y) = (p & 0x00FFFFFFu) == key ? 0u : (p | 0xFF000000u);
            }
        }
        list->mImages.push_back(std::move(image));
    }
    return list;
}

void ImageList::Draw(gdi::DC& dc, int index, int x, int y) const {
    if (index < 0 || index >= Count()) return;
    gdi::AlphaBlend(dc, x, y, mImages[static_cast<std::size_t>(index)]);
}

}  // namespace dlg
