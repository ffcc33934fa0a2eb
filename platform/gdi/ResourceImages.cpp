// Bitmaps and icons from the program's compiled resources. Kept apart from the rest of the
// layer: only programs that have resources link it.

#include "platform/gdi/Gdi.h"
#include "platform/res/ResImage.h"

namespace gdi {

namespace {

std::unique_ptr<Bitmap> FromResource(const res::ResData& data) {
    res::Image image;
    if (!res::DecodeImage(data, image)) return nullptr;
    return std::make_unique<Bitmap>(image.width, image.height, std::move(image.pixels));
}

}  // namespace

std::unique_ptr<Bitmap> LoadBitmapResource(int id) { return FromResource(res::BitmapData(id)); }

std::unique_ptr<Bitmap> LoadIconResource(int id, int size) { return FromResource(res::IconData(id, size)); }

}  // namespace gdi
