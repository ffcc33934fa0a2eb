// Cursor resources: kept apart from Cursor.cpp so that programs without a resource table
// (the tests of this layer) do not need one.

#include "platform/res/ResImage.h"
#include "platform/window/Cursor.h"

namespace wnd {

HCURSOR LoadCursorResource(int id) {
    const res::ResData data = res::CursorData(id);
    if (data.empty()) return nullptr;
    res::Image image;
    if (!res::DecodeImage(data, image) || image.pixels.empty()) return nullptr;
    int hotX = 0;
    int hotY = 0;
    res::CursorHotSpot(id, hotX, hotY);
    return CreateCursorFromPixels(image.width, image.height, image.pixels.data(), hotX, hotY);
}

}  // namespace wnd
