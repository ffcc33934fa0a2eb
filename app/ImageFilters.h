#pragma once

// Pixel work on the processor: the texel dilation and the alpha filters of the lightmap and
// mask builders, a colour-table remap of a texture, pictures of device surfaces, uncompressed
// BMP files, and the masked blit of the skinned interface.
//
// Texel grids are 32-bit 0xAARRGGBB values in rows with a stride in texels, unless stated.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/Paint.h"

namespace gdi {
class Bitmap;
}  // namespace gdi
namespace gpu {
class Texture;
class Surface;
}  // namespace gpu

// A device-independent bitmap (what the design calls an HBITMAP): bottom-up rows of 24 or
// 32 bits, blue first, each row padded to 4 bytes.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    std::vector<std::uint8_t> bits;

    Bitmap() = default;
    Bitmap(int w, int h, int bpp) : width(w), height(h), bitsPerPixel(bpp), bits(static_cast<std::size_t>(Stride()) * h, 0) {}
    int Stride() const { return ((width * bitsPerPixel + 31) / 32) * 4; }
    // The colour (0x00RRGGBB) at (x, y), y counted from the top of the picture.
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t rgb);
};

// The same picture in the interface's form (opaque 32-bit pixels, top row first), and back
// (24 bits, the alpha dropped).
gdi::Bitmap ToInterfaceBitmap(const Bitmap& bitmap);
Bitmap FromInterfaceBitmap(const gdi::Bitmap& bitmap);

// A lightmap texel that no surface covers: mid grey with alpha 0, compared whole.
constexpr std::uint32_t kBackgroundTexel = 0x007F7F7Fu;

struct TexelRect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive
};

struct TexelSize {
    int width = 0;
    int height = 0;
};

// Every texel of the rectangle becomes the average of the covered texels of its 3x3 block
// (alpha 255), or stays background when none is covered; neighbours outside the rectangle are
// the opposite edge with wrapping, else the texel's own row or column. With wrapping, the first
// column (row) then equals the last. `scratch` (stride x rows texels) may be null.
void DilateTexels(std::uint32_t* texels, int stride, int rows, const TexelRect& rect, bool wrapX, bool wrapY,
                  std::uint32_t* scratch);
// Interior texels with alpha >= threshold get the 1-2-1 binomial average of their block's
// alphas, `passes` times; colour bytes stay.
void BlurAlpha32(std::uint32_t* texels, TexelSize size, int passes, int threshold);
// The same on 16-bit texels whose top 4 bits are alpha (threshold against the 4-bit alpha).
void BlurAlpha16(std::uint16_t* texels, TexelSize size, int passes, int threshold);
// Interior texels with alpha <= threshold set the alpha of their four edge neighbours to
// `alpha`, `passes` times.
void GrowTransparency32(std::uint32_t* texels, TexelSize size, int passes, int threshold, int alpha);
// Level 0 of an A8R8G8B8 texture through a byte table: 0xFF000000 | t[R] << 16 | t[G] << 8 | t[B].
// Other formats are left alone.
void ApplyColorTable(gpu::Texture* texture, const std::uint8_t* table);
std::uint32_t FillDwords(std::uint32_t* buffer, std::uint32_t value, std::size_t count);

// A 24-bit picture of a surface's width x height texels (the first surface row becomes the
// bottom row; with `flip`, the top row). Null when the bitmap cannot be made.
std::unique_ptr<Bitmap> SurfaceToBitmap(gpu::Surface* surface, int width, int height, bool flip);
// An uncompressed 24- or 32-bit BMP file from the data store, or null.
std::unique_ptr<Bitmap> LoadBitmapFile(std::string_view path);
// Writes a 24-bit bitmap as a BMP file, through a byte table when given. A bitmap that cannot
// be written is refused before the file is opened, so an existing file survives; a write
// that fails removes the file and logs "Error writing %s".
bool SaveBitmapFile(const std::string& path, const Bitmap& bitmap, const std::uint8_t* table);
// Copies a part of a bitmap to (x, y) of a window, leaving the pixels of the transparent
// colour (0x00RRGGBB) as they are.
void DrawTransparentBitmap(const wnd::DrawContext& dc, const Bitmap& bitmap, int x, int y, const wnd::RECT& source,
                           std::uint32_t transparentColor);
