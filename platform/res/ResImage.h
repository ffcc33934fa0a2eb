#pragma once

// Decoding the images compiled into the program (cursors, icons, bitmaps) into 32-bit pixels
// for the window layer. The images are authored here, but they are still checked like any
// other image: a damaged one decodes to nothing.

#include <cstdint>
#include <vector>

#include "platform/res/Resources.h"

namespace res {

struct Image {
    int width = 0;
    int height = 0;
    // Top-down rows, one 0xAARRGGBB value per pixel (the A8R8G8B8 layout).
    std::vector<std::uint32_t> pixels;
};

// Decodes a PNG resource; false (and `out` empty) for anything else or a damaged file.
bool DecodeImage(const ResData& data, Image& out);

}  // namespace res
