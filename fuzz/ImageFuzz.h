#pragma once

// Shared by the image decoders' fuzz targets. Pictures come from the data package: decoding
// must never crash, read outside its data or hand back a picture whose texel count does not
// match its size; what decodes must go through the mip filter without trouble.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/image/Image.h"

using ImageDecoder = bool (*)(const std::uint8_t*, std::size_t, img::Image&, std::string*);

inline void CheckImage(const img::Image& image) {
    if (image.width <= 0 || image.height <= 0 || image.texels.size() != static_cast<std::size_t>(image.width) * image.height) {
        std::abort();
    }
}

inline int FuzzImageDecoder(ImageDecoder decode, const std::uint8_t* data, std::size_t size) {
    img::Image out;
    if (decode(data, size, out, nullptr)) {
        CheckImage(out);
        CheckImage(img::NextMipLevel(out, img::Filter::Box));
    }
    return 0;
}
