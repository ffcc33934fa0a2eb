#include "platform/res/ResImage.h"

#include <png.h>

#include <bit>

namespace res {

static_assert(std::endian::native == std::endian::little, "BGRA bytes are read as 0xAARRGGBB words");

bool DecodeImage(const ResData& data, Image& out) {
    out = Image{};
    if (data.empty()) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data, data.size)) return false;
    // Resource images are small; this refuses a header that asks for an absurd buffer.
    if (image.width == 0 || image.height == 0 || image.width > 8192 || image.height > 8192) {
        png_image_free(&image);
        return false;
    }
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine.
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace res
