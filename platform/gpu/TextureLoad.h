#pragma once

// Texture and surface helpers in the shape the program was designed against: textures from
// image files in memory, copies between surfaces with filtering and a colour key, mip
// rebuilding, and BMP pictures of surfaces.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gpu/Gpu.h"

namespace gpu {

// Sizes and counts that mean "take it from the file" (sizes rounded up to a power of two) and
// "from the file, as it is".
constexpr std::uint32_t kDefault = 0xFFFFFFFFu;
constexpr std::uint32_t kDefaultNonPow2 = 0xFFFFFFFEu;

// Filters (the low byte of a filter value; higher bits are accepted and ignored).
enum ImageFilter : std::uint32_t {
    FILTER_NONE = 1,
    FILTER_POINT = 2,
    FILTER_LINEAR = 3,
    FILTER_TRIANGLE = 4,
    FILTER_BOX = 5,
};

// Decodes the file (BMP, TGA, JPEG, PNG, uncompressed DDS), keys out `colorKey` (0xAARRGGBB;
// 0 for none) to transparent black, scales to the asked size with `filter` and builds the mip
// levels with `mipFilter`. Width, height or levels of 0 or kDefault: from the file (sizes up
// to a power of two; every level down to 1 x 1). ERR_INVALIDDATA for undecodable data.
HRESULT CreateTextureFromFileInMemoryEx(Device* device, const void* data, std::size_t bytes, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t levels, std::uint32_t usage, Format format,
                                        Pool pool, std::uint32_t filter, std::uint32_t mipFilter, COLOR colorKey,
                                        Ref<Texture>& out);

// A cube texture (A8R8G8B8, managed, full mip chain) from a DDS cube file.
HRESULT CreateCubeTextureFromFileInMemory(Device* device, const void* data, std::size_t bytes, Ref<CubeTexture>& out);

// Copies a rectangle of one surface into a rectangle of another (null: whole surfaces),
// scaled with the filter. Depth surfaces copy to depth surfaces of the same size and format.
HRESULT LoadSurfaceFromSurface(Surface* destination, const Rect* destRect, Surface* source, const Rect* sourceRect,
                               std::uint32_t filter, COLOR colorKey);

// Rebuilds every level from 1 up from level 0 with the filter.
HRESULT FilterTexture(BaseTexture* texture, std::uint32_t filter);

// A 24-bit BMP picture of a rectangle of a surface (null: all of it).
HRESULT SaveSurfaceToBmp(Surface* surface, const Rect* rect, std::vector<std::uint8_t>& out);

}  // namespace gpu
