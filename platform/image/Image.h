#pragma once

// Image files and texel grids: the decoders behind texture loading (BMP, TGA, JPEG, PNG and
// uncompressed DDS, 2-D and cube), the colour key, resizing, mip chains, the 16-bit texel
// packings of the device formats, and the writers the program and its tests need.
//
// Every decoder takes bytes from outside and must survive anything: sizes and offsets are
// checked against the buffer before they are used, and pictures larger than kMaxSide on a side
// or kMaxTexels in all are refused before any memory is taken for them.
//
// Texels are 32-bit 0xAARRGGBB values in top-down rows (row 0 is the top of the picture).
// Pictures without an alpha channel decode with alpha 255.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace img {

constexpr int kMaxSide = 16384;
constexpr std::size_t kMaxTexels = std::size_t{1} << 26;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> texels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0) : width(w), height(h), texels(static_cast<std::size_t>(w) * h, fill) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint32_t& At(int x, int y) { return texels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return texels[static_cast<std::size_t>(y) * width + x]; }
};

enum class FileFormat { Unknown, Bmp, Tga, Jpeg, Png, Dds };

// A decoded file: one picture, or six cube faces in the order +X, -X, +Y, -Y, +Z, -Z.
struct Decoded {
    FileFormat format = FileFormat::Unknown;
    bool cube = false;
    std::vector<Image> faces;
};

// The format by its signature. TGA has none, so anything unrecognised is tried as TGA.
FileFormat DetectFormat(const std::uint8_t* data, std::size_t size);

// Each answers false (and says why in `error` when given) for data it cannot decode.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);
bool DecodeTga(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);
bool DecodePng(const std::uint8_t* data, std::size_t size, Image& out, std::string* error = nullptr);
// Uncompressed RGB(A), luminance or alpha DDS; the first mip level of a 2-D picture or of each
// of the six faces of a cube. Compressed (FourCC) data is refused.
bool DecodeDds(const std::uint8_t* data, std::size_t size, Decoded& out, std::string* error = nullptr);
// Any of the above, chosen by DetectFormat.
bool Decode(const std::uint8_t* data, std::size_t size, Decoded& out, std::string* error = nullptr);

// Writers. BMP: 24-bit, bottom-up rows padded to 4 bytes; with a table every colour byte is
// replaced by table[byte]. TGA: 32-bit uncompressed, top-left origin.
std::vector<std::uint8_t> EncodeBmp24(const Image& image, const std::uint8_t* table = nullptr);
std::vector<std::uint8_t> EncodeTga32(const Image& image);
std::vector<std::uint8_t> EncodePng(const Image& image, bool withAlpha);
std::vector<std::uint8_t> EncodeJpeg(const Image& image, int quality);
// 32-bit A8R8G8B8 DDS of one picture, or of six cube faces (all square and equal).
std::vector<std::uint8_t> EncodeDds(const std::vector<Image>& faces, bool cube);

// Texels equal to `key` (all 32 bits) become transparent black.
void ApplyColorKey(Image& image, std::uint32_t key);

enum class Filter { Point, Linear, Box };
// A new picture of the given size. Point takes the nearest texel centre; Linear interpolates
// between the four nearest texel centres; Box averages the source texels each target texel
// covers (the mip filter).
Image Resize(const Image& source, int width, int height, Filter filter);
// The next smaller mip level: each side halved (at least 1).
Image NextMipLevel(const Image& level, Filter filter);
// Levels of a full chain down to 1 x 1.
int FullMipCount(int width, int height);

// 16-bit device packings: A4R4G4B4 and R5G6B5, from and to 0xAARRGGBB. Unpacking widens each
// field by repeating its high bits, so a full field gives 255.
std::uint16_t PackA4R4G4B4(std::uint32_t argb);
std::uint32_t UnpackA4R4G4B4(std::uint16_t v);
std::uint16_t PackR5G6B5(std::uint32_t argb);
std::uint32_t UnpackR5G6B5(std::uint16_t v);

}  // namespace img
