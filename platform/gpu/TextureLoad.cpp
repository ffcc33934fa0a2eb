// Textures from image files, surface copies with filtering, mip rebuilding and BMP pictures,
// through platform/image.

#include <algorithm>

#include "platform/gpu/Gpu_local.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/image/Image.h"

namespace gpu {

namespace {

// Moves pictures between image files, surfaces and texture levels, using img::Image as the common
// form in between. Loading decodes a file, applies the colour key, scales to the texture size and
// fills the mip levels. Surface copies either go to the device's blit or are read, scaled and
// written back in memory. The shared state is each Image2D's memory and its gpuStale flag: memory
// is synchronised before it is touched, and the flag is raised after a write.
img::Filter ToImageFilter(std::uint32_t filter) {
    switch (filter & 0xFF) {
        case FILTER_NONE:
        case FILTER_POINT: return img::Filter::Point;
        case FILTER_LINEAR: return img::Filter::Linear;
        // FILTER_TRIANGLE and FILTER_BOX both end up here, as does any low byte not listed above,
        // including 0.
        default: return img::Filter::Box;
    }
}

// Finds the smallest power of two not below v, capped at 32768: 300 gives 512, 256 stays 256 and 0
// gives 1. The cap also keeps the shift from overflowing and looping forever on huge values.
std::uint32_t RoundUpPow2(std::uint32_t v) {
    std::uint32_t p = 1;
    while (p < v && p < (1u << 15)) p <<= 1;
    return p;
}

std::uint32_t SideFor(std::uint32_t asked, int fromFile) {
    if (asked == 0 || asked == kDefault) return RoundUpPow2(static_cast<std::uint32_t>(fromFile));
    if (asked == kDefaultNonPow2) return static_cast<std::uint32_t>(fromFile);
    // An explicit size is taken as given, without rounding to a power of two.
    return asked;
}

// The texels of a surface as 0xAARRGGBB, brought up to date from the graphics side.
img::Image ReadImage(Device* device, Image2D& image) {
    if (device) {
        device->SyncToMemory(image);
    } else {
        image.EnsureMemory();
    }
    img::Image out(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        // Widening y first makes the offset a size_t product, so it cannot overflow int on large
        // images.
        const std::uint8_t* row = image.memory.data() + static_cast<std::size_t>(y) * image.Pitch();
        for (int x = 0; x < image.width; ++x) out.At(x, y) = ReadTexel(image.format, row + x * image.bytesPerTexel);
    }
    return out;
}

// Writes texels into a rectangle of an image; the graphics side follows on next use.
void WriteImage(Device* device, Image2D& image, const img::Image& texels, int left, int top) {
    // Even a pure write synchronises first. The texels may cover only part of the image, and once
    // gpuStale is set the memory stands for the whole of it, so texels outside the rectangle must
    // be current too.
    if (device) {
        device->SyncToMemory(image);
    } else {
        image.EnsureMemory();
    }
    for (int y = 0; y < texels.height; ++y) {
        std::uint8_t* row = image.memory.data() + static_cast<std::size_t>(top + y) * image.Pitch();
        // Nothing is clipped here: the caller must make sure that left and top plus the size of
        // the texels stay inside the image.
        for (int x = 0; x < texels.width; ++x) WriteTexel(image.format, row + (left + x) * image.bytesPerTexel, texels.At(x, y));
    }
    if (image.OnGpu()) image.gpuStale = true;
    // Renderbuffers have no lazy upload: send them at once.
    if (image.renderbuffer && device && device->GlState()) {
        // GL calls act on the current context, so it has to be selected before the upload.
        device->GlState()->context->MakeCurrent();
        UploadGlImage(*device->GlState(), image);
    }
}

void FillLevels(Device* device, BaseTexture& texture, std::uint32_t face, const img::Image& top, img::Filter mipFilter) {
    // The top picture must already have the size of level 0, since it is written without scaling.
    WriteImage(device, texture.Level(face, 0), top, 0, 0);
    for (std::uint32_t l = 1; l < texture.GetLevelCount(); ++l) {
        Image2D& level = texture.Level(face, l);
        // Each level is scaled from the full-size picture, not from the level before it, so
        // filtering losses do not build up down the chain.
        WriteImage(device, level, img::Resize(top, level.width, level.height, mipFilter), 0, 0);
    }
}

// Right and bottom are exclusive, so {0, 0, 256, 256} exactly fits a 256 x 256 image. Empty and
// inverted rectangles are refused, which keeps the sizes computed from them positive.
bool RectIn(const Rect& r, const Image2D& image) {
    return r.left >= 0 && r.top >= 0 && r.right <= image.width && r.bottom <= image.height && r.left < r.right && r.top < r.bottom;
}

}  // namespace

HRESULT CreateTextureFromFileInMemoryEx(Device* device, const void* data, std::size_t bytes, std::uint32_t width,
                                        std::uint32_t height, std::uint32_t levels, std::uint32_t usage, Format format,
                                        Pool pool, std::uint32_t filter, std::uint32_t mipFilter, COLOR colorKey,
                                        Ref<Texture>& out) {
    // Cleared first and set only after the levels are filled, so a failed call leaves the caller
    // with an empty reference.
    out.Reset();
    if (!device || !data) return ERR_INVALIDCALL;
    img::Decoded decoded;
    if (!img::Decode(static_cast<const std::uint8_t*>(data), bytes, decoded) || decoded.faces.empty()) return ERR_INVALIDDATA;
    // Only the first face is used, so a cube file loads here as a flat texture of that face.
    img::Image source = std::move(decoded.faces[0]);
    // Keying comes before scaling because filtering blends neighbouring texels, after which edge
    // colours would no longer equal the key.
    if (colorKey) img::ApplyColorKey(source, colorKey);
    if (format == FMT_UNKNOWN) format = FMT_A8R8G8B8;
    Caps caps;
    device->GetDeviceCaps(caps);
    const std::uint32_t maxSide = caps.maxTextureWidth ? caps.maxTextureWidth : 4096;
    // A 300 x 200 file with both sizes 0 becomes 512 x 256, and with kDefaultNonPow2 it stays 300
    // x 200. Each side is limited on its own, so a clamped picture can change its proportions.
    const std::uint32_t w = std::min(SideFor(width, source.width), maxSide);
    const std::uint32_t h = std::min(SideFor(height, source.height), maxSide);
    if (levels == kDefault) levels = 0;
    Ref<Texture> texture;
    const HRESULT hr = device->CreateTexture(w, h, levels, usage, format, pool, texture);
    if (Failed(hr)) return hr;
    // Uses the same limited w and h that were passed to CreateTexture, so the picture matches
    // level 0.
    const img::Image top = img::Resize(source, static_cast<int>(w), static_cast<int>(h), ToImageFilter(filter == kDefault ? FILTER_TRIANGLE : filter));
    FillLevels(device, *texture, 0, top, ToImageFilter(mipFilter == kDefault ? FILTER_BOX : mipFilter));
    out = texture;
    return S_OK;
}

HRESULT CreateCubeTextureFromFileInMemory(Device* device, const void* data, std::size_t bytes, Ref<CubeTexture>& out) {
    out.Reset();
    if (!device || !data) return ERR_INVALIDCALL;
    img::Decoded decoded;
    if (!img::Decode(static_cast<const std::uint8_t*>(data), bytes, decoded) || !decoded.cube || decoded.faces.size() != 6) {
        return ERR_INVALIDDATA;
    }
    Ref<CubeTexture> cube;
    // The width of the first face sets the edge length for all six.
    const auto edge = static_cast<std::uint32_t>(decoded.faces[0].width);
    const HRESULT hr = device->CreateCubeTexture(edge, 0, 0, FMT_A8R8G8B8, POOL_MANAGED, cube);
    if (Failed(hr)) return hr;
    for (std::uint32_t f = 0; f < 6; ++f) FillLevels(device, *cube, f, decoded.faces[f], img::Filter::Box);
    out = cube;
    return S_OK;
}

HRESULT LoadSurfaceFromSurface(Surface* destination, const Rect* destRect, Surface* source, const Rect* sourceRect,
                               std::uint32_t filter, COLOR colorKey) {
    if (!destination || !source) return ERR_INVALIDCALL;
    Image2D& dst = destination->Image();
    Image2D& src = source->Image();
    const Rect d = destRect ? *destRect : Rect{0, 0, dst.width, dst.height};
    const Rect s = sourceRect ? *sourceRect : Rect{0, 0, src.width, src.height};
    // Both rectangles are checked before either path runs, because the memory path below indexes
    // texels without further checks.
    if (!RectIn(d, dst) || !RectIn(s, src)) return ERR_INVALIDCALL;
    Device* device = destination->GetDevice();
    const bool depth = IsDepthFormat(dst.format);
    if (depth || IsDepthFormat(src.format)) {
        // A depth source cannot go to a colour destination, and both surfaces must belong to the
        // same device. The filter and colour key play no part in a depth copy.
        if (!depth || !device || source->GetDevice() != device) return ERR_INVALIDCALL;
        return device->BlitSurface(source, &s, destination, &d, false);
    }
    const img::Filter f = ToImageFilter(filter == kDefault ? FILTER_TRIANGLE : filter);
    // Graphics-side copies stay there (render targets, the back buffer, texture levels).
    if (device && source->GetDevice() == device && device->HasGl() && src.OnGpu() && dst.OnGpu() && colorKey == 0 &&
        (f != img::Filter::Box || (s.right - s.left == d.right - d.left && s.bottom - s.top == d.bottom - d.top))) {
        // Box filtering takes this path only when both rectangles have equal size and nothing
        // needs averaging: 256 x 256 to 128 x 128 goes through memory with Box, but is blitted
        // here with Linear. A colour key also forces the memory path.
        return device->BlitSurface(source, &s, destination, &d, f == img::Filter::Linear);
    }
    // This is a separate copy of the texels, so overlapping rectangles within one surface do not
    // disturb each other.
    img::Image whole = ReadImage(source->GetDevice(), src);
    img::Image part(s.right - s.left, s.bottom - s.top);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) part.At(x, y) = whole.At(s.left + x, s.top + y);
    }
    if (colorKey) img::ApplyColorKey(part, colorKey);
    const img::Image scaled = img::Resize(part, d.right - d.left, d.bottom - d.top, f);
    WriteImage(device, dst, scaled, d.left, d.top);
    return S_OK;
}

HRESULT FilterTexture(BaseTexture* texture, std::uint32_t filter) {
    if (!texture) return ERR_INVALIDCALL;
    Device* device = texture->GetDevice();
    const img::Filter f = ToImageFilter(filter == kDefault ? FILTER_BOX : filter);
    const int faces = texture->GetKind() == BaseTexture::Kind::Cube ? 6 : 1;
    for (int face = 0; face < faces; ++face) {
        // Level 0 is read once per face and every smaller level is scaled from it. A texture with
        // a single level is left unchanged and still returns S_OK.
        const img::Image top = ReadImage(device, texture->Level(static_cast<std::uint32_t>(face), 0));
        for (std::uint32_t l = 1; l < texture->GetLevelCount(); ++l) {
            Image2D& level = texture->Level(static_cast<std::uint32_t>(face), l);
            WriteImage(device, level, img::Resize(top, level.width, level.height, f), 0, 0);
        }
    }
    return S_OK;
}

HRESULT SaveSurfaceToBmp(Surface* surface, const Rect* rect, std::vector<std::uint8_t>& out) {
    out.clear();
    // The null test must come first, as the format check dereferences the surface.
    if (!surface || IsDepthFormat(surface->Image().format)) return ERR_INVALIDCALL;
    Image2D& image = surface->Image();
    const Rect r = rect ? *rect : Rect{0, 0, image.width, image.height};
    if (!RectIn(r, image)) return ERR_INVALIDCALL;
    const img::Image whole = ReadImage(surface->GetDevice(), image);
    img::Image part(r.right - r.left, r.bottom - r.top);
    for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) part.At(x, y) = whole.At(r.left + x, r.top + y);
    }
    out = img::EncodeBmp24(part);
    // An empty buffer is the encoder's sign of failure, so on any error the caller finds out
    // empty.
    return out.empty() ? E_FAIL : S_OK;
}

}  // namespace gpu
