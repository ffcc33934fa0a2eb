#pragma once

// A row of same-sized small images cut from one bitmap strip, drawn by index (the header of
// the check-box list shows them).

#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"

namespace dlg {

class ImageList {
public:
    // Cuts `strip` into images `width` pixels wide (as many as fit; its height is theirs).
    // Pixels of the `mask` colour become transparent. Null for an empty strip or width.
    static std::unique_ptr<ImageList> FromStrip(const gdi::Bitmap& strip, int width, gdi::COLORREF mask);

    int Count() const { return static_cast<int>(mImages.size()); }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Blends image `index` with its top-left at (x, y); nothing for an index out of range.
    void Draw(gdi::DC& dc, int index, int x, int y) const;

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<gdi::Bitmap> mImages;
};

}  // namespace dlg
