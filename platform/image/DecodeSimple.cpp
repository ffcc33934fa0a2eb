// The decoders of the simple formats: BMP, TGA and uncompressed DDS, and the format sniffing
// that picks a decoder.

#include <algorithm>
#include <climits>

#include "platform/image/Image_local.h"

namespace img {

using namespace detail;

// Recognises an image file by its leading bytes and converts it to top-down 32-bit texels. Decode
// clears the result, sniffs the format and hands the buffer to one decoder. The DDS decoder fills
// the whole Decoded, since it may yield six faces; the others yield one Image that becomes the
// single face. BMP, TGA and DDS follow the same path: validate the header, compare the pixel data
// with the buffer size, then allocate and convert. TGA is the fallback for two or more bytes that
// match no signature, so its own header checks decide whether such data is an image.
FileFormat DetectFormat(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 2) return FileFormat::Unknown;
    if (data[0] == 'B' && data[1] == 'M') return FileFormat::Bmp;
    if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return FileFormat::Dds;
    if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return FileFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return FileFormat::Jpeg;
    return FileFormat::Tga;
}

// On failure out.format still holds the detected format, so a caller can tell which decoder
// refused the data.
bool Decode(const std::uint8_t* data, std::size_t size, Decoded& out, std::string* error) {
    out = Decoded{};
    out.format = DetectFormat(data, size);
    // DDS leaves early because its decoder resets out itself, sets the format again and pushes one
    // face or six.
    if (out.format == FileFormat::Dds) return DecodeDds(data, size, out, error);
    Image image;
    bool ok = false;
    switch (out.format) {
        case FileFormat::Bmp: ok = DecodeBmp(data, size, image, error); break;
        case FileFormat::Png: ok = DecodePng(data, size, image, error); break;
        case FileFormat::Jpeg: ok = DecodeJpeg(data, size, image, error); break;
        case FileFormat::Tga: ok = DecodeTga(data, size, image, error); break;
        default: return Fail(error, "empty or unknown image data");
    }
    if (!ok) return false;
    out.faces.push_back(std::move(image));
    return true;
}

// ---------------------------------------------------------------------------------------------
// BMP

namespace {

// The two compression values DecodeBmp accepts: plain pixels, and pixels whose channels are
// described by bit masks.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// Each argument must already be within 0 to 255. Nothing is masked here, so a larger value would
// spill into the channel above it.
std::uint32_t Argb(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

// The output is emptied first and assigned only at the very end, so a failed decode leaves an
// empty image and not a half-filled one.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    out = Image{};
    // Eighteen bytes cover the 14-byte file header and the 4-byte size of the info header, so both
    // reads below stay inside the buffer and size - 14 cannot wrap.
    if (!data || size < 18 || data[0] != 'B' || data[1] != 'M') return Fail(error, "not a BMP file");
    const std::uint32_t bitsOffset = Get32(data + 10);
    const std::uint32_t headerSize = Get32(data + 14);
    if (headerSize < 12 || headerSize > size - 14) return Fail(error, "BMP header is cut short");
    const std::uint8_t* info = data + 14;

    std::int64_t width = 0, height = 0;
    std::uint32_t bpp = 0, compression = kBiRgb, colorsUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    // The palette normally starts right after the info header; the bit-field case below may push
    // it further.
    std::size_t paletteAt = 14 + headerSize;
    std::size_t paletteEntry = 4;
    // The 12-byte header has 16-bit sizes and three-byte palette entries, where the longer ones
    // use 32-bit sizes and four-byte entries.
    if (headerSize == 12) {
        width = Get16(info + 4);
        height = static_cast<std::int16_t>(Get16(info + 6));
        bpp = Get16(info + 10);
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return Fail(error, "unknown BMP header");
        width = static_cast<std::int32_t>(Get32(info + 4));
        height = static_cast<std::int32_t>(Get32(info + 8));
        bpp = Get16(info + 14);
        compression = Get32(info + 16);
        colorsUsed = Get32(info + 32);
        if (compression == kBiBitfields) {
            // Headers of 52 bytes or more contain the colour masks, and from 56 bytes an alpha
            // mask too. With a shorter header three masks follow it, which moves the palette on by
            // 12 bytes. An alpha mask left at zero makes MaskChannel answer 255, so the picture is
            // opaque.
            if (headerSize >= 52) {
                for (int i = 0; i < (headerSize >= 56 ? 4 : 3); ++i) masks[i] = Get32(info + 40 + 4 * i);
            } else {
                if (size < paletteAt + 12) return Fail(error, "BMP bit fields are cut short");
                for (int i = 0; i < 3; ++i) masks[i] = Get32(data + paletteAt + 4 * i);
                paletteAt += 12;
            }
        }
    }
    // A negative height marks rows stored from the top. The value is held in 64 bits, so even the
    // lowest 32-bit height can be negated; SizeAllowed then refuses it as too large.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (!SizeAllowed(width, height)) return Fail(error, "BMP size out of range");
    if (compression != kBiRgb && compression != kBiBitfields) return Fail(error, "compressed BMP");
    if (compression == kBiBitfields && bpp != 16 && bpp != 32) return Fail(error, "BMP bit fields need 16 or 32 bits");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return Fail(error, "BMP bit depth");

    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        // Zero colours used means a full table, and a larger count than the depth can address is
        // cut down. At 4 bits, 0 gives 16 entries and 300 also gives 16.
        std::size_t count = colorsUsed ? colorsUsed : (std::size_t{1} << bpp);
        count = std::min<std::size_t>(count, std::size_t{1} << bpp);
        // Dividing the remaining bytes by the entry size avoids multiplying a count taken from the
        // file.
        if (paletteAt > size || (size - paletteAt) / paletteEntry < count) return Fail(error, "BMP palette is cut short");
        // The table has an entry for each possible index, even when the file stores fewer, so the
        // pixel loop needs no bounds check. Entries the file omits are opaque black.
        palette.resize(std::size_t{1} << bpp, 0xFF000000u);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t* e = data + paletteAt + i * paletteEntry;
            palette[i] = Argb(255, e[2], e[1], e[0]);
        }
    }
    // Without explicit masks, 16-bit pixels are five bits each of red, green and blue. The alpha
    // mask stays zero, so the top bit is ignored.
    if (compression == kBiRgb && bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }

    // Rows are padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits; (72 + 31)
    // / 32 is 3, so the row takes 12 bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bpp + 31) / 32) * 4;
    // The offset is compared first so that size - bitsOffset cannot wrap. This check also has to
    // precede the image allocation and covers all the row reads below.
    if (bitsOffset > size || stride * static_cast<std::uint64_t>(height) > size - bitsOffset) {
        return Fail(error, "BMP pixel data is cut short");
    }
    const MaskChannel r(masks[0]), g(masks[1]), b(masks[2]), a(masks[3]);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        // Bottom-up files store the lowest row first: for a height of 10, output row 0 comes from
        // stored row 9.
        const std::uint8_t* row = data + bitsOffset + stride * static_cast<std::uint64_t>(topDown ? y : h - 1 - y);
        std::uint32_t* dst = &image.At(0, y);
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
                // The leftmost pixel sits in the highest bit, so x = 0 shifts by 7 and x = 7 by 0.
                case 1: dst[x] = palette[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
                // Even columns use the high half of the byte and odd ones the low half; x = 5
                // reads the low half of row[2].
                case 4: dst[x] = palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
                case 8: dst[x] = palette[row[x]]; break;
                case 16: {
                    const std::uint32_t p = Get16(row + 2 * x);
                    dst[x] = Argb(a.Get(p), r.Get(p), g.Get(p), b.Get(p));
                    break;
                }
                case 24: dst[x] = Argb(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
                // For plain 32-bit pixels the masks are all zero and Get would answer 255 for each
                // channel, so the pixel value is used directly instead.
                default: {
                    const std::uint32_t p = Get32(row + 4 * x);
                    // Plain 32-bit BMPs carry no alpha: the fourth byte is padding.
                    dst[x] = compression == kBiRgb ? (p | 0xFF000000u) : Argb(a.Get(p), r.Get(p), g.Get(p), b.Get(p));
                    break;
                }
            }
        }
    }
    out = std::move(image);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TGA

namespace {

// One texel of `bytes` bytes (1 to 4) in TGA order, as 0xAARRGGBB.
std::uint32_t TgaTexel(const std::uint8_t* p, int bytes, bool grey, bool alphaBits) {
    switch (bytes) {
        case 1: return Argb(255, p[0], p[0], p[0]);
        case 2: {
            // Two-byte grey is a grey value followed by alpha. It has to be handled before the
            // bytes are read as a 5-5-5 colour.
            if (grey) return Argb(p[1], p[0], p[0], p[0]);
            const std::uint32_t v = Get16(p);
            const MaskChannel r(0x7C00), g(0x03E0), b(0x001F);
            // The top bit counts as alpha only when the caller says it has that meaning; otherwise
            // the texel is opaque.
            const std::uint32_t alpha = alphaBits ? ((v & 0x8000) ? 255 : 0) : 255;
            return Argb(alpha, r.Get(v), g.Get(v), b.Get(v));
        }
        case 3: return Argb(255, p[2], p[1], p[0]);
        default: return Argb(p[3], p[2], p[1], p[0]);
    }
}

}  // namespace

bool DecodeTga(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    out = Image{};
    if (!data || size < 18) return Fail(error, "TGA header is cut short");
    const int idLength = data[0];
    const int mapType = data[1];
    const int type = data[2];
    const int mapFirst = Get16(data + 3);
    const int mapLength = Get16(data + 5);
    const int mapBits = data[7];
    const int width = Get16(data + 12);
    const int height = Get16(data + 14);
    const int bits = data[16];
    const int descriptor = data[17];
    // Run-length types are the plain types plus 8: type 10 becomes base type 2, true colour. Type
    // 12 becomes 4 and is refused below.
    const bool rle = type >= 9;
    const int baseType = rle ? type - 8 : type;
    if (mapType > 1 || (baseType != 1 && baseType != 2 && baseType != 3)) return Fail(error, "not a TGA file");
    if (!SizeAllowed(width, height)) return Fail(error, "TGA size out of range");

    // The optional id text lies between the header and the palette, so its length is skipped
    // first.
    std::size_t at = 18 + static_cast<std::size_t>(idLength);
    std::vector<std::uint32_t> palette;
    // A palette may accompany a true-colour picture as well. It is still read here so that the
    // offset moves past it to the pixels.
    if (mapType == 1) {
        if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return Fail(error, "TGA palette depth");
        const int entryBytes = (mapBits + 7) / 8;
        const std::size_t bytes = static_cast<std::size_t>(mapLength) * entryBytes;
        if (at > size || size - at < bytes) return Fail(error, "TGA palette is cut short");
        // File entries start at index mapFirst; the slots below it are filled with opaque black,
        // so stored indices can be used without subtracting an offset.
        palette.assign(static_cast<std::size_t>(mapFirst) + mapLength, 0xFF000000u);
        for (int i = 0; i < mapLength; ++i) palette[mapFirst + i] = TgaTexel(data + at + i * entryBytes, entryBytes, false, mapBits == 16 || mapBits == 32);
        at += bytes;
    }
    int texelBytes = 0;
    const bool grey = baseType == 3;
    if (baseType == 1) {
        if (bits != 8 || palette.empty()) return Fail(error, "TGA colour-mapped depth");
        texelBytes = 1;
    } else if (grey) {
        if (bits != 8 && bits != 16) return Fail(error, "TGA grey depth");
        texelBytes = bits / 8;
    } else {
        if (bits != 15 && bits != 16 && bits != 24 && bits != 32) return Fail(error, "TGA true-colour depth");
        texelBytes = (bits + 7) / 8;
    }
    const bool alphaBits = (descriptor & 0x0F) != 0;
    auto texel = [&](const std::uint8_t* p) -> std::uint32_t {
        // An index can lie beyond a short palette, so it is checked for each texel and replaced by
        // opaque black when out of range.
        if (baseType == 1) return *p < palette.size() ? palette[*p] : 0xFF000000u;
        return TgaTexel(p, texelBytes, grey, alphaBits);
    };

    // For run-length data this is only a lower bound: 1000 texels need at least 8 bytes, since 7 *
    // 128 is 896. The packet loop makes the exact checks.
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Nothing is allocated for a picture the data cannot hold: a packet of run-length data
    // covers at most 128 texels.
    if (at > size || (!rle && (size - at) / texelBytes < count) || (rle && (size - at) * 128 < count)) {
        return Fail(error, "TGA pixel data is cut short");
    }
    // Texels are gathered in file order first, because a packet may continue from one row into the
    // next. Orientation is applied afterwards.
    std::vector<std::uint32_t> run(count);
    if (!rle) {
        for (std::size_t i = 0; i < count; ++i) run[i] = texel(data + at + i * texelBytes);
    } else {
        std::size_t i = 0;
        while (i < count) {
            if (at >= size) return Fail(error, "TGA run data is cut short");
            const int header = data[at++];
            // The low seven bits hold the length minus one: 0x83 repeats one texel four times,
            // 0x03 introduces four separate texels. Clipping to count - i keeps an overlong last
            // packet inside run.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(header & 0x7F) + 1, count - i);
            if (header & 0x80) {
                // The offset never passes size, because it advances only after a check like this
                // one; that is what keeps size - at from wrapping.
                if (size - at < static_cast<std::size_t>(texelBytes)) return Fail(error, "TGA run data is cut short");
                std::fill_n(run.begin() + static_cast<std::ptrdiff_t>(i), n, texel(data + at));
                at += texelBytes;
            } else {
                if ((size - at) / texelBytes < n) return Fail(error, "TGA run data is cut short");
                for (std::size_t k = 0; k < n; ++k) run[i + k] = texel(data + at + k * texelBytes);
                at += n * texelBytes;
            }
            i += n;
        }
    }

    // Without this bit the rows are stored bottom-up, so they are taken in reverse order.
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = run.data() + static_cast<std::size_t>(topDown ? y : height - 1 - y) * width;
        std::uint32_t* dst = &image.At(0, y);
        if (rightToLeft) {
            std::reverse_copy(src, src + width, dst);
        } else {
            std::copy(src, src + width, dst);
        }
    }
    out = std::move(image);
    return true;
}

// ---------------------------------------------------------------------------------------------
// DDS

namespace {

// Bits of four header words: the first is tested in the main flags, the kPf group in the
// pixel-format flags, kCapsMipmap in the first capability word and the kCaps2 pair in the second.
constexpr std::uint32_t kDdsMipCount = 0x20000;
constexpr std::uint32_t kPfAlphaPixels = 0x1;
constexpr std::uint32_t kPfAlpha = 0x2;
constexpr std::uint32_t kPfFourCc = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;
constexpr std::uint32_t kCapsMipmap = 0x400000;
constexpr std::uint32_t kCaps2Cube = 0x200;
constexpr std::uint32_t kCaps2Volume = 0x200000;

}  // namespace

bool DecodeDds(const std::uint8_t* data, std::size_t size, Decoded& out, std::string* error) {
    out = Decoded{};
    out.format = FileFormat::Dds;
    // The 4-byte signature and the 124-byte header make 128 bytes, so the fixed offsets read below
    // need no further checks.
    if (!data || size < 128 || std::memcmp(data, "DDS ", 4) != 0 || Get32(data + 4) != 124) {
        return Fail(error, "not a DDS file");
    }
    const std::uint32_t flags = Get32(data + 8);
    const std::int64_t height = Get32(data + 12);
    const std::int64_t width = Get32(data + 16);
    const std::uint32_t mipField = Get32(data + 28);
    const std::uint32_t pfFlags = Get32(data + 80);
    const std::uint32_t bitCount = Get32(data + 88);
    const std::uint32_t caps = Get32(data + 108);
    const std::uint32_t caps2 = Get32(data + 112);
    if (pfFlags & kPfFourCc) return Fail(error, "compressed DDS");
    if (caps2 & kCaps2Volume) return Fail(error, "volume DDS");
    if (!(pfFlags & (kPfRgb | kPfLuminance | kPfAlpha))) return Fail(error, "DDS pixel format");
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return Fail(error, "DDS bit depth");
    if (!SizeAllowed(width, height)) return Fail(error, "DDS size out of range");
    const bool cube = (caps2 & kCaps2Cube) != 0;
    if (cube && width != height) return Fail(error, "DDS cube faces must be square");

    const MaskChannel r(Get32(data + 92)), g(Get32(data + 96)), b(Get32(data + 100));
    // The alpha mask counts only if the format flags declare alpha. Otherwise a zero mask makes
    // Get answer 255.
    const MaskChannel a((pfFlags & (kPfAlphaPixels | kPfAlpha)) ? Get32(data + 104) : 0);
    const bool luminance = (pfFlags & kPfLuminance) != 0;
    const bool alphaOnly = (pfFlags & kPfAlpha) && !(pfFlags & (kPfRgb | kPfLuminance));
    const std::uint32_t bytesPerTexel = bitCount / 8;
    int levels = 1;
    if ((flags & kDdsMipCount) || (caps & kCapsMipmap)) levels = static_cast<int>(std::clamp<std::uint32_t>(mipField, 1, 32));
    // Capping the level count at a full chain also keeps the shifts below small; a 16384-wide
    // picture has at most 15 levels.
    levels = std::min(levels, FullMipCount(static_cast<int>(width), static_cast<int>(height)));

    // The bytes of one face with all its levels, so the next face can be found.
    std::uint64_t faceBytes = 0;
    // Only the top level is decoded, but the stored levels must be counted to reach the next face.
    // A 4 x 2 picture with three levels has 8 + 2 + 1 texels, or 44 bytes at 32 bits.
    for (int l = 0; l < levels; ++l) {
        const std::uint64_t w = std::max<std::int64_t>(1, width >> l), h = std::max<std::int64_t>(1, height >> l);
        faceBytes += w * h * bytesPerTexel;
    }
    const int faceCount = cube ? 6 : 1;
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    std::size_t at = 128;
    for (int face = 0; face < faceCount; ++face) {
        // A cube lists the faces it stores; absent ones are black.
        if (cube && !(caps2 & (0x400u << face))) {
            // An absent face has no bytes in the file, so the offset stays put. It is still pushed
            // to keep the later faces at their own index.
            out.faces.emplace_back(w, h, 0xFF000000u);
            continue;
        }
        if (at > size || faceBytes > size - at) return Fail(error, "DDS pixel data is cut short");
        Image image(w, h);
        const std::uint8_t* p = data + at;
        for (std::size_t i = 0; i < image.texels.size(); ++i, p += bytesPerTexel) {
            std::uint32_t v = 0;
            // Bytes are joined lowest first, so the masks apply alike to texels of one to four
            // bytes.
            for (std::uint32_t k = 0; k < bytesPerTexel; ++k) v |= static_cast<std::uint32_t>(p[k]) << (8 * k);
            if (alphaOnly) {
                image.texels[i] = Argb(a.Get(v), 0, 0, 0);
            } else if (luminance) {
                // Luminance is described by the red mask and copied to all three colours. A
                // missing colour mask gives 0, unlike missing alpha, which gives 255.
                const std::uint32_t l = r.Get(v, 0);
                image.texels[i] = Argb(a.Get(v), l, l, l);
            } else {
                image.texels[i] = Argb(a.Get(v), r.Get(v, 0), g.Get(v, 0), b.Get(v, 0));
            }
        }
        out.faces.push_back(std::move(image));
        at += static_cast<std::size_t>(faceBytes);
    }
    out.cube = cube;
    return true;
}

}  // namespace img
