// Texel operations (colour key, resizing, mip levels, 16-bit packings) and the writers of
// BMP, TGA and DDS files.

#include <algorithm>
#include <cmath>

#include "platform/image/Image_local.h"

namespace img {

using namespace detail;

// Changes, scales and packs 32-bit texels, and writes images out as BMP, TGA or DDS bytes. The
// colour key works in place, while resizing builds a new image. Resize screens out empty sizes
// before it picks a filter, so the filter helpers rely on it for their divisions and edge clamps.
// NextMipLevel is a Resize to half size, and FullMipCount tells how many levels that halving
// gives. The writers append fields in file order to a byte vector and return it empty for input
// they cannot write.
void ApplyColorKey(Image& image, std::uint32_t key) {
    for (std::uint32_t& t : image.texels) {
        if (t == key) t = 0;
    }
}

namespace {

// Shifts of 0, 8, 16 and 24 select blue, green, red and alpha.
std::uint32_t Channel(std::uint32_t t, int shift) { return (t >> shift) & 0xFFu; }

Image ResizePoint(const Image& src, int width, int height) {
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        // The target texel's centre is mapped to the source in whole numbers, with both sides
        // doubled to avoid the half. Shrinking 4 rows to 2 picks rows 1 and 3. The product is
        // formed in 64 bits.
        const int sy = std::min(src.height - 1, static_cast<int>((static_cast<std::int64_t>(y) * 2 + 1) * src.height / (2 * height)));
        for (int x = 0; x < width; ++x) {
            const int sx = std::min(src.width - 1, static_cast<int>((static_cast<std::int64_t>(x) * 2 + 1) * src.width / (2 * width)));
            out.At(x, y) = src.At(sx, sy);
        }
    }
    return out;
}

Image ResizeLinear(const Image& src, int width, int height) {
    Image out(width, height);
    const float scaleX = static_cast<float>(src.width) / width, scaleY = static_cast<float>(src.height) / height;
    for (int y = 0; y < height; ++y) {
        // Centres are aligned and then clamped to the edge texels. Going from 2 to 4 rows gives
        // positions 0, 0.25, 0.75 and 1. A strong reduction still blends just two rows, so the
        // others in between do not contribute.
        const float fy = std::clamp((y + 0.5f) * scaleY - 0.5f, 0.0f, static_cast<float>(src.height - 1));
        const int y0 = static_cast<int>(fy), y1 = std::min(y0 + 1, src.height - 1);
        const float ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            const float fx = std::clamp((x + 0.5f) * scaleX - 0.5f, 0.0f, static_cast<float>(src.width - 1));
            const int x0 = static_cast<int>(fx), x1 = std::min(x0 + 1, src.width - 1);
            const float tx = fx - x0;
            const std::uint32_t a = src.At(x0, y0), b = src.At(x1, y0), c = src.At(x0, y1), d = src.At(x1, y1);
            std::uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // The value is turned into a float before subtracting, because an unsigned
                // difference would wrap when the right texel is darker.
                const float top = Channel(a, shift) + (static_cast<float>(Channel(b, shift)) - Channel(a, shift)) * tx;
                const float bottom = Channel(c, shift) + (static_cast<float>(Channel(d, shift)) - Channel(c, shift)) * tx;
                const float v = top + (bottom - top) * ty;
                // Adding 0.5 makes the cast round to nearest, and the clamp keeps the channel from
                // spilling into its neighbour.
                result |= static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)) << shift;
            }
            out.At(x, y) = result;
        }
    }
    return out;
}

Image ResizeBox(const Image& src, int width, int height) {
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        // Neighbouring blocks meet without gaps when shrinking: 5 rows to 2 gives rows 0 to 1 and
        // 2 to 4. When enlarging, a block could be empty, so the end is forced at least one past
        // the start.
        const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * src.height / height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * src.height / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = static_cast<int>(static_cast<std::int64_t>(x) * src.width / width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * src.width / width));
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const std::uint32_t t = src.At(sx, sy);
                    for (int c = 0; c < 4; ++c) sum[c] += Channel(t, 8 * c);
                }
            }
            const auto n = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
            std::uint32_t result = 0;
            // Half the count is added for rounding: a sum of 10 over 4 texels gives 12 / 4, which
            // is 3.
            for (int c = 0; c < 4; ++c) result |= ((sum[c] + n / 2) / n) << (8 * c);
            out.At(x, y) = result;
        }
    }
    return out;
}

}  // namespace

Image Resize(const Image& source, int width, int height, Filter filter) {
    if (source.Empty() || width <= 0 || height <= 0) return Image{};
    // An unchanged size returns a plain copy, whichever filter was asked for.
    if (width == source.width && height == source.height) return source;
    switch (filter) {
        case Filter::Point: return ResizePoint(source, width, height);
        case Filter::Linear: return ResizeLinear(source, width, height);
        default: return ResizeBox(source, width, height);
    }
}

// Halving rounds down, so 5 x 1 becomes 2 x 1. A 1 x 1 level yields itself again, so a loop must
// stop by count, not wait for an empty image.
Image NextMipLevel(const Image& level, Filter filter) {
    return Resize(level, std::max(1, level.width / 2), std::max(1, level.height / 2), filter);
}

// The longer side decides: 5 x 3 passes through 5, 2 and 1, giving three levels.
int FullMipCount(int width, int height) {
    int levels = 1;
    int side = std::max(width, height);
    while (side > 1) {
        side /= 2;
        ++levels;
    }
    return levels;
}

// Each channel keeps its top four bits, without rounding: 0x80FF4010 becomes 0x8F41.
std::uint16_t PackA4R4G4B4(std::uint32_t argb) {
    return static_cast<std::uint16_t>(((argb >> 16) & 0xF000) | ((argb >> 12) & 0x0F00) | ((argb >> 8) & 0x00F0) |
                                      ((argb >> 4) & 0x000F));
}

std::uint32_t UnpackA4R4G4B4(std::uint16_t v) {
    const std::uint32_t a = (v >> 12) & 15, r = (v >> 8) & 15, g = (v >> 4) & 15, b = v & 15;
    // Multiplying by 17 repeats the four bits, so 8 becomes 0x88 and 15 becomes 255.
    return ((a * 17) << 24) | ((r * 17) << 16) | ((g * 17) << 8) | (b * 17);
}

// Alpha is dropped and the low bits are cut off: 0xFF804020 becomes 0x8204.
std::uint16_t PackR5G6B5(std::uint32_t argb) {
    return static_cast<std::uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

std::uint32_t UnpackR5G6B5(std::uint16_t v) {
    const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    // Alpha returns as 255. A five-bit 16 widens to 132, so a packed 0x80 comes back as 0x84.
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// ---------------------------------------------------------------------------------------------
// Writers

std::vector<std::uint8_t> EncodeBmp24(const Image& image, const std::uint8_t* table) {
    std::vector<std::uint8_t> out;
    if (image.Empty()) return out;
    // Rows round up to four bytes: 5 texels need 15 bytes and occupy 16.
    const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
    const std::uint32_t bytes = stride * static_cast<std::uint32_t>(image.height);
    out.reserve(54 + bytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + bytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(image.width));
    // A positive height declares bottom-up rows, which is why the loop below starts at the last
    // one.
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, bytes);
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int y = image.height - 1; y >= 0; --y) {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t t = image.At(x, y);
            // Blue, green and red are written in that order and alpha is left out. A given table
            // is indexed by any byte value, so it needs 256 entries.
            for (int shift : {0, 8, 16}) {
                const auto byte = static_cast<std::uint8_t>(t >> shift);
                out.push_back(table ? table[byte] : byte);
            }
        }
        out.resize(rowStart + stride, 0);
    }
    return out;
}

std::vector<std::uint8_t> EncodeTga32(const Image& image) {
    std::vector<std::uint8_t> out;
    if (image.Empty()) return out;
    // Type 2 is uncompressed true colour. The last byte, 0x28, declares eight alpha bits and a
    // top-left origin, so texels can be written in memory order.
    const std::uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     static_cast<std::uint8_t>(image.width), static_cast<std::uint8_t>(image.width >> 8),
                                     static_cast<std::uint8_t>(image.height), static_cast<std::uint8_t>(image.height >> 8),
                                     32, 0x28};
    for (std::uint8_t b : header) out.push_back(b);
    for (std::uint32_t t : image.texels) Put32(out, t);
    return out;
}

std::vector<std::uint8_t> EncodeDds(const std::vector<Image>& faces, bool cube) {
    std::vector<std::uint8_t> out;
    // Only the first face is inspected, so the caller must make sure the others have the same
    // size.
    if (faces.empty() || faces[0].Empty() || (cube && faces.size() != 6)) return out;
    const Image& first = faces[0];
    for (char c : {'D', 'D', 'S', ' '}) out.push_back(static_cast<std::uint8_t>(c));
    Put32(out, 124);
    Put32(out, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000);
    Put32(out, static_cast<std::uint32_t>(first.height));
    Put32(out, static_cast<std::uint32_t>(first.width));
    Put32(out, static_cast<std::uint32_t>(first.width) * 4);
    // These zeros fill the header up to the pixel format at offset 76, including a mip count of
    // zero.
    for (int i = 0; i < 13; ++i) Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x40 | 0x1);
    Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x00FF0000u);
    Put32(out, 0x0000FF00u);
    Put32(out, 0x000000FFu);
    Put32(out, 0xFF000000u);
    Put32(out, cube ? (0x1000 | 0x8) : 0x1000);
    // 0xFC00 sets all six face bits, from 0x400 to 0x8000, which DecodeDds tests one by one.
    Put32(out, cube ? (0x200 | 0xFC00) : 0);
    for (int i = 0; i < 3; ++i) Put32(out, 0);
    // Without cube only the first picture is written, even if more are passed.
    for (std::size_t f = 0; f < (cube ? 6 : 1); ++f) {
        for (std::uint32_t t : faces[f].texels) Put32(out, t);
    }
    return out;
}

}  // namespace img
