// Texel filters, surface pictures and BMP files.

#include "app/ImageFilters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/Log.h"
#include "platform/gpu/Gpu.h"
#include "platform/system/Paths.h"

// ---------------------------------------------------------------------------------------------
// Bitmap

std::uint32_t Bitmap::Pixel(int x, int y) const {
    // Rows lie bottom-up in memory, so y is mirrored: in a picture 10 rows high, y = 0 is stored
    // row 9. There is no range check; x and y must lie inside the picture.
    const std::uint8_t* p = bits.data() + static_cast<std::size_t>(height - 1 - y) * Stride() + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Writes blue, green and red in that order. In a 32-bit bitmap the fourth byte of the pixel keeps
// its old value.
void Bitmap::SetPixel(int x, int y, std::uint32_t rgb) {
    std::uint8_t* p = bits.data() + static_cast<std::size_t>(height - 1 - y) * Stride() + static_cast<std::size_t>(x) * (bitsPerPixel / 8);
    p[0] = static_cast<std::uint8_t>(rgb);
    p[1] = static_cast<std::uint8_t>(rgb >> 8);
    p[2] = static_cast<std::uint8_t>(rgb >> 16);
}

// ---------------------------------------------------------------------------------------------
// Filters

void DilateTexels(std::uint32_t* texels, int stride, int rows, const TexelRect& rect, bool wrapX, bool wrapY,
                  std::uint32_t* scratch) {
    // The rectangle is cut to the grid before anything is indexed. Wrapping therefore joins the
    // edges of the cut rectangle, not of the one passed in, and a rectangle with nothing left
    // changes no texel.
    const TexelRect r{std::max(0, rect.left), std::max(0, rect.top), std::min(stride, rect.right), std::min(rows, rect.bottom)};
    if (!texels || r.left >= r.right || r.top >= r.bottom) return;
    // Averages go to a second grid, because a texel changed in place would feed into the averages
    // of those after it. It has the full grid's stride, so the same index serves both.
    std::vector<std::uint32_t> own;
    if (!scratch) {
        own.resize(static_cast<std::size_t>(stride) * rows);
        scratch = own.data();
    }
    const auto at = [&](int x, int y) { return texels[static_cast<std::size_t>(y) * stride + x]; };
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            std::uint32_t sum[3] = {0, 0, 0};
            std::uint32_t n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                int sy = y + dy;
                // Without wrapping, an outside neighbour falls back to the texel's own row or
                // column, which then counts twice. In a rectangle of at least 2 x 2 texels, a
                // corner texel so enters its own average four times.
                if (sy < r.top) sy = wrapY ? r.bottom - 1 : y;
                if (sy >= r.bottom) sy = wrapY ? r.top : y;
                for (int dx = -1; dx <= 1; ++dx) {
                    int sx = x + dx;
                    if (sx < r.left) sx = wrapX ? r.right - 1 : x;
                    if (sx >= r.right) sx = wrapX ? r.left : x;
                    const std::uint32_t t = at(sx, sy);
                    // The whole value is compared, so a covered texel of the same grey with alpha
                    // 255 still counts.
                    if (t == kBackgroundTexel) continue;
                    sum[0] += (t >> 16) & 0xFF;
                    sum[1] += (t >> 8) & 0xFF;
                    sum[2] += t & 0xFF;
                    ++n;
                }
            }
            // The division drops the remainder: covered reds of 10, 20 and 31 give 61 / 3 = 20. A
            // background texel with a single covered neighbour takes that colour, so covered areas
            // grow by one texel per call. The test of n also keeps the division from meeting zero.
            scratch[static_cast<std::size_t>(y) * stride + x] =
                n ? (0xFF000000u | ((sum[0] / n) << 16) | ((sum[1] / n) << 8) | (sum[2] / n)) : kBackgroundTexel;
        }
    }
    // Only the rectangle's columns are copied back; texels beside it keep their values, and the
    // scratch grid holds no results for them.
    for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(texels + static_cast<std::size_t>(y) * stride + r.left, scratch + static_cast<std::size_t>(y) * stride + r.left,
                    static_cast<std::size_t>(r.right - r.left) * 4);
    }
    // Makes the seam exact after the averaging. With both wraps on, all four corners end up equal
    // to the bottom right texel.
    if (wrapX) {
        for (int y = r.top; y < r.bottom; ++y) {
            texels[static_cast<std::size_t>(y) * stride + r.left] = texels[static_cast<std::size_t>(y) * stride + r.right - 1];
        }
    }
    if (wrapY) {
        std::memcpy(texels + static_cast<std::size_t>(r.top) * stride + r.left, texels + static_cast<std::size_t>(r.bottom - 1) * stride + r.left,
                    static_cast<std::size_t>(r.right - r.left) * 4);
    }
}

namespace {

// The 1-2-1 blur of an alpha channel; `Get`/`Set` read and write a texel's alpha.
template <typename T, typename Get, typename Set>
void BlurAlpha(T* texels, TexelSize size, int passes, int threshold, Get get, Set set) {
    // The outermost rows and columns are never changed, since their 3x3 block would leave the
    // grid; a grid under 3 texels either way has no interior at all.
    if (!texels || size.width < 3 || size.height < 3) return;
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    // Starts as a full copy, so that border texels and those under the threshold are still right
    // when the whole buffer is copied back after a pass.
    std::vector<T> scratch(texels, texels + count);
    const auto idx = [&](int x, int y) { return static_cast<std::size_t>(y) * size.width + x; };
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 1; y < size.height - 1; ++y) {
            for (int x = 1; x < size.width - 1; ++x) {
                // The test uses the alpha left by the pass before, so a texel that has sunk below
                // the threshold stops changing, though its neighbours still read it.
                if (get(texels[idx(x, y)]) < threshold) continue;
                const int sum = get(texels[idx(x - 1, y - 1)]) + 2 * get(texels[idx(x, y - 1)]) + get(texels[idx(x + 1, y - 1)]) +
                                2 * get(texels[idx(x - 1, y)]) + 4 * get(texels[idx(x, y)]) + 2 * get(texels[idx(x + 1, y)]) +
                                get(texels[idx(x - 1, y + 1)]) + 2 * get(texels[idx(x, y + 1)]) + get(texels[idx(x + 1, y + 1)]);
                // The weights add up to 16, so the result cannot exceed the largest alpha read. A
                // lone alpha of 160 among zeros becomes 4 * 160 / 16 = 40.
                scratch[idx(x, y)] = set(texels[idx(x, y)], sum / 16);
            }
        }
        // Each pass must end with this copy, since the next one reads from the texels and not from
        // the scratch buffer.
        std::copy(scratch.begin(), scratch.end(), texels);
    }
}

}  // namespace

void BlurAlpha32(std::uint32_t* texels, TexelSize size, int passes, int threshold) {
    BlurAlpha(texels, size, passes, threshold, [](std::uint32_t t) { return static_cast<int>(t >> 24); },
              [](std::uint32_t t, int a) { return (t & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24); });
}

void BlurAlpha16(std::uint16_t* texels, TexelSize size, int passes, int threshold) {
    // Alpha here runs from 0 to 15, and the threshold is on that scale too. The blurred value
    // stays within 15, so shifting it back by 12 fits the 16-bit texel.
    BlurAlpha(texels, size, passes, threshold, [](std::uint16_t t) { return static_cast<int>(t >> 12); },
              [](std::uint16_t t, int a) { return static_cast<std::uint16_t>((t & 0x0FFF) | (a << 12)); });
}

void GrowTransparency32(std::uint32_t* texels, TexelSize size, int passes, int threshold, int alpha) {
    if (!texels || size.width < 3 || size.height < 3) return;
    const std::size_t count = static_cast<std::size_t>(size.width) * size.height;
    // Sources are looked up in the old grid and changes go to this one; otherwise a texel changed
    // early in a pass would spread further in the same pass.
    std::vector<std::uint32_t> next(texels, texels + count);
    const auto idx = [&](int x, int y) { return static_cast<std::size_t>(y) * size.width + x; };
    // Clamped before the shift, so an alpha outside 0 to 255 cannot lose or spill bits.
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0, 255)) << 24;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 1; y < size.height - 1; ++y) {
            for (int x = 1; x < size.width - 1; ++x) {
                if (static_cast<int>(texels[idx(x, y)] >> 24) > threshold) continue;
                // The neighbours may be border texels, which are changed here but never act as
                // sources. With threshold 0 and alpha 0, one clear texel well inside an opaque
                // grid grows to a cross of 5 after one pass and a diamond of 13 after two. If
                // alpha is above the threshold, changed texels do not spread further.
                for (const std::size_t n : {idx(x, y - 1), idx(x, y + 1), idx(x - 1, y), idx(x + 1, y)}) {
                    next[n] = (next[n] & 0x00FFFFFFu) | a;
                }
            }
        }
        std::copy(next.begin(), next.end(), texels);
    }
}

void ApplyColorTable(gpu::Texture* texture, const std::uint8_t* table) {
    if (!texture || !table) return;
    gpu::SurfaceDesc desc;
    CheckDxResult(texture->GetLevelDesc(0, desc));
    // The loop below takes each texel as four bytes with red, green and blue at fixed places,
    // which holds for this format alone.
    if (desc.format != gpu::FMT_A8R8G8B8) return;
    gpu::LockedRect lock;
    CheckDxResult(texture->LockRect(0, lock, nullptr, 0));
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        // The pitch is in bytes and may exceed width * 4, so each row is found by a byte offset
        // before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + static_cast<std::size_t>(y) * lock.pitch);
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            const std::uint32_t t = row[x];
            // One table serves all three channels and is indexed by a full byte, so it needs 256
            // entries. The old alpha is lost; every texel becomes opaque.
            row[x] = 0xFF000000u | (std::uint32_t{table[(t >> 16) & 0xFF]} << 16) | (std::uint32_t{table[(t >> 8) & 0xFF]} << 8) |
                     table[t & 0xFF];
        }
    }
    texture->UnlockRect(0);
}

std::uint32_t FillDwords(std::uint32_t* buffer, std::uint32_t value, std::size_t count) {
    // A null buffer is skipped, and the value is returned either way.
    if (buffer) std::fill(buffer, buffer + count, value);
    return value;
}

// ---------------------------------------------------------------------------------------------
// Surface pictures

std::unique_ptr<Bitmap> SurfaceToBitmap(gpu::Surface* surface, int width, int height, bool flip) {
    if (!surface || width <= 0 || height <= 0) return nullptr;
    gpu::SurfaceDesc desc;
    surface->GetDesc(desc);
    const int bytes = gpu::FormatBytes(desc.format);
    if (!gpu::IsColorFormat(desc.format) || bytes == 0) return nullptr;
    // Made before the lock, so an allocation that throws does not leave the surface locked.
    auto bitmap = std::make_unique<Bitmap>(width, height, 24);
    gpu::LockedRect lock;
    CheckDxResult(surface->LockRect(lock, nullptr, gpu::LOCK_READONLY));
    // Only the surface's own texels are read, whatever its texel size and however large a
    // picture was asked for; the rest stays black.
    const int rows = std::min<int>(height, static_cast<int>(desc.height));
    const int cols = std::min<int>(width, static_cast<int>(desc.width));
    const int stride = bitmap->Stride();
    for (int i = 0; i < rows; ++i) {
        // Row i counts from the bottom of the bitmap. When fewer rows are asked for than the
        // surface has, flip also decides which are taken: for 100 of 480 rows, it takes 479 up to
        // 380, and without it 0 to 99.
        const int sourceRow = flip ? static_cast<int>(desc.height) - 1 - i : i;
        const auto* src = static_cast<const std::uint8_t*>(lock.bits) + static_cast<std::size_t>(sourceRow) * lock.pitch;
        std::uint8_t* dst = bitmap->bits.data() + static_cast<std::size_t>(i) * stride;
        for (int x = 0; x < cols; ++x) {
            std::uint32_t t;
            if (bytes == 4) {
                std::memcpy(&t, src + 4 * x, 4);
            } else {
                const auto v = static_cast<std::uint16_t>(src[2 * x] | (src[2 * x + 1] << 8));
                const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                // Short channels are widened so that the full value reaches 255. Five bits repeat
                // their top bits below: 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132. Four
                // bits are multiplied by 17: 15 gives 255 and 8 gives 136.
                t = desc.format == gpu::FMT_R5G6B5
                        ? ((((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2)))
                        : ((((v >> 8) & 15) * 17) << 16) | ((((v >> 4) & 15) * 17) << 8) | ((v & 15) * 17);
            }
            dst[3 * x] = static_cast<std::uint8_t>(t);
            dst[3 * x + 1] = static_cast<std::uint8_t>(t >> 8);
            dst[3 * x + 2] = static_cast<std::uint8_t>(t >> 16);
        }
    }
    surface->UnlockRect();
    return bitmap;
}

// ---------------------------------------------------------------------------------------------
// BMP files

namespace {

// Only the top byte needs the unsigned cast: shifted by 24 as an int, a value of 128 or more would
// reach the sign bit.
std::uint32_t Get32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

// Also keeps the arithmetic within an int: a row of 16384 pixels at 32 bits is 524288 bits, and a
// height within the limit can be negated.
constexpr int kMaxBitmapSide = 16384;

}  // namespace

std::unique_ptr<Bitmap> LoadBitmapFile(std::string_view path) {
    if (!gDataStore) return nullptr;
    std::unique_ptr<DataStream> stream = gDataStore->Open(path);
    if (!stream) return nullptr;
    std::unique_ptr<Bitmap> result;
    // The 14-byte file header and the 40-byte info header together. A longer info header is
    // accepted, but only these first fields are used.
    std::uint8_t header[54];
    const std::uint64_t fileSize = stream->GetSize();
    if (stream->Read(header, 54) == 54 && header[0] == 'B' && header[1] == 'M') {
        const std::uint32_t bitsOffset = Get32(header + 10);
        const std::uint32_t infoSize = Get32(header + 14);
        const auto width = static_cast<std::int32_t>(Get32(header + 18));
        const auto height = static_cast<std::int32_t>(Get32(header + 22));
        const std::uint16_t planes = Get16(header + 26);
        const std::uint16_t bpp = Get16(header + 28);
        const std::uint32_t compression = Get32(header + 30);
        // Every size and offset is checked against the file before anything is read or made.
        const bool shapeOk = infoSize >= 40 && planes == 1 && (bpp == 24 || bpp == 32) && compression == 0 && width > 0 &&
                             width <= kMaxBitmapSide && height != 0 && height >= -kMaxBitmapSide && height <= kMaxBitmapSide;
        if (shapeOk) {
            const int rows = height < 0 ? -height : height;
            // Holds no pixels; it lends its Stride so that the size can be tested before memory is
            // taken. Three pixels of 24 bits are 9 bytes, padded to 12.
            Bitmap probe;
            probe.width = width;
            probe.bitsPerPixel = bpp;
            const auto stride = static_cast<std::uint64_t>(probe.Stride());
            // The order matters: the subtraction cannot wrap below zero, because the offset has
            // already been found to lie within the file. The product is formed in 64 bits.
            if (bitsOffset >= 14 + infoSize && bitsOffset <= fileSize && stride * rows <= fileSize - bitsOffset) {
                auto bitmap = std::make_unique<Bitmap>(width, rows, bpp);
                // The pixels need not follow the header directly, so reading restarts at the
                // offset the file gives.
                stream->Seek(bitsOffset);
                if (stream->Read(bitmap->bits.data(), bitmap->bits.size()) == bitmap->bits.size()) {
                    if (height < 0) {
                        // Top-down file: keep the bitmap bottom-up like every other.
                        for (int y = 0; y < rows / 2; ++y) {
                            // Swaps row y with its mirror, up to the middle: of 5 rows, 0 trades
                            // with 4 and 1 with 3, while row 2 stays.
                            std::swap_ranges(bitmap->bits.begin() + static_cast<std::ptrdiff_t>(y * stride),
                                             bitmap->bits.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                                             bitmap->bits.begin() + static_cast<std::ptrdiff_t>((rows - 1 - y) * stride));
                        }
                    }
                    result = std::move(bitmap);
                }
            }
        }
    }
    // The checks above nest instead of returning, so a refused file also reaches this close with a
    // null result.
    stream->Close();
    return result;
}

bool SaveBitmapFile(const std::string& path, const Bitmap& bitmap, const std::uint8_t* table) {
    // Refusals come first, so that an existing file is never destroyed by a save that could
    // not have worked.
    if (bitmap.bitsPerPixel != 24 || bitmap.width <= 0 || bitmap.height <= 0 ||
        bitmap.bits.size() != static_cast<std::size_t>(bitmap.Stride()) * bitmap.height) {
        return false;
    }
    FileStream file;
    if (!file.Open(path, "wb")) {
        Log("Error writing %s", path.c_str());
        return false;
    }
    const auto imageBytes = static_cast<std::uint32_t>(bitmap.bits.size());
    // The remaining bytes are zero, and the fields not set below rely on that, among them
    // compression, where 0 means plain pixels. A 3 x 2 picture has 24 image bytes and a file size
    // of 78.
    std::uint8_t header[54] = {'B', 'M'};
    Put32(header + 2, imageBytes + 54);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(bitmap.width));
    // A positive height marks the rows as bottom-up, the order in which the bitmap already holds
    // them.
    Put32(header + 22, static_cast<std::uint32_t>(bitmap.height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, imageBytes);
    bool ok = file.Write(header, 54) == 54;
    if (ok && table) {
        // Mapped in a copy, since the caller's bitmap must not change. Padding bytes go through
        // the table as well, which does not affect the picture.
        std::vector<std::uint8_t> mapped(bitmap.bits.size());
        std::transform(bitmap.bits.begin(), bitmap.bits.end(), mapped.begin(), [&](std::uint8_t b) { return table[b]; });
        ok = file.Write(mapped.data(), mapped.size()) == mapped.size();
    } else if (ok) {
        ok = file.Write(bitmap.bits.data(), bitmap.bits.size()) == bitmap.bits.size();
    }
    // Flush stands first so that it runs even after a failed write, and its own failure counts
    // too.
    ok = file.Flush() && ok;
    // Closed before any removal, since some systems do not delete a file that is still open.
    file.Close();
    if (!ok) {
        std::remove(platform::ToNativePath(path).c_str());
        Log("Error writing %s", path.c_str());
    }
    return ok;
}

void DrawTransparentBitmap(const wnd::DrawContext& dc, const Bitmap& bitmap, int x, int y, const wnd::RECT& source,
                           std::uint32_t transparentColor) {
    if (!dc.IsValid() || (bitmap.bitsPerPixel != 24 && bitmap.bitsPerPixel != 32)) return;
    // Cuts the part to the bitmap, as Pixel does not check its range. Positions are still measured
    // from the uncut source, so the picture does not shift: with source.left -5 and x 10, column 0
    // lands at 15.
    const wnd::RECT src = wnd::IntersectRect(source, {0, 0, bitmap.width, bitmap.height});
    // Pixel returns a zero top byte, so the key's must be cleared too or nothing would match.
    const std::uint32_t key = transparentColor & 0x00FFFFFFu;
    for (int sy = src.top; sy < src.bottom; ++sy) {
        const int py = dc.origin.y + y + (sy - source.top);
        // The clip is compared after the origin is added, so both are in surface coordinates.
        if (py < dc.clip.top || py >= dc.clip.bottom) continue;
        std::uint32_t* row = dc.surface.pixels + static_cast<std::size_t>(py) * dc.surface.pitch;
        for (int sx = src.left; sx < src.right; ++sx) {
            const int px = dc.origin.x + x + (sx - source.left);
            if (px < dc.clip.left || px >= dc.clip.right) continue;
            const std::uint32_t rgb = bitmap.Pixel(sx, sy);
            if (rgb != key) row[px] = 0xFF000000u | rgb;
        }
    }
    wnd::ReleaseDrawContext(dc);
}
