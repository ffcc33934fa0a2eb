// Image files: every decoder on what our writers make and on hand-made variants, refusal of
// damaged data, the colour key, resizing, mip levels and the 16-bit packings.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/image/Image.h"
#include "tests/image/BmpTestBytes.h"

namespace {

img::Image Picture(int w, int h, bool alpha) {
    img::Image image(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = alpha ? static_cast<std::uint32_t>((x * 37 + y * 11) & 0xFF) : 0xFF;
            image.At(x, y) = (a << 24) | static_cast<std::uint32_t>((x * 29) & 0xFF) << 16 | static_cast<std::uint32_t>((y * 53) & 0xFF) << 8 |
                             static_cast<std::uint32_t>((x * y) & 0xFF);
        }
    }
    return image;
}

bool DecodeAny(const std::vector<std::uint8_t>& bytes, img::Image& out, img::FileFormat* format = nullptr) {
    img::Decoded d;
    if (!img::Decode(bytes.data(), bytes.size(), d) || d.faces.empty()) return false;
    if (format) *format = d.format;
    out = d.faces[0];
    return true;
}

TEST(ImageCodecTest, RoundTripsThroughEveryWriter) {
    const img::Image opaque = Picture(13, 7, false);
    const img::Image translucent = Picture(13, 7, true);
    // JPEG keeps smooth pictures only: a gentle gradient.
    img::Image smooth(13, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 13; ++x) smooth.At(x, y) = 0xFF000000u | static_cast<std::uint32_t>(100 + 4 * x) << 16 | static_cast<std::uint32_t>(80 + 6 * y) << 8 | 60;
    }
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const img::Image& want;
        img::FileFormat format;
        int tolerance;
    } cases[] = {
        {"bmp", img::EncodeBmp24(opaque), opaque, img::FileFormat::Bmp, 0},
        {"tga", img::EncodeTga32(translucent), translucent, img::FileFormat::Tga, 0},
        {"png", img::EncodePng(opaque, false), opaque, img::FileFormat::Png, 0},
        {"png+alpha", img::EncodePng(translucent, true), translucent, img::FileFormat::Png, 0},
        {"dds", img::EncodeDds({translucent}, false), translucent, img::FileFormat::Dds, 0},
        {"jpeg", img::EncodeJpeg(smooth, 100), smooth, img::FileFormat::Jpeg, 6},
    };
    for (const Case& c : cases) {
        img::Image got;
        img::FileFormat format = img::FileFormat::Unknown;
        ASSERT_TRUE(DecodeAny(c.bytes, got, &format)) << c.name;
        EXPECT_EQ(format, c.format) << c.name;
        ASSERT_EQ(got.width, 13) << c.name;
        ASSERT_EQ(got.height, 7) << c.name;
        for (std::size_t i = 0; i < got.texels.size(); ++i) {
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>((got.texels[i] >> shift) & 0xFF), b = static_cast<int>((c.want.texels[i] >> shift) & 0xFF);
                ASSERT_LE(std::abs(a - b), c.tolerance) << c.name << " texel " << i << " shift " << shift;
            }
        }
    }
}

// Hand-made BMP variants: palettes, 16 bits, top-down rows, padding bytes that are not alpha.
TEST(ImageCodecTest, BmpVariants) {
    auto header = [](int w, int h, int bpp, std::uint32_t compression, std::uint32_t offset) {
        const std::string h54 = BmpHeader(w, h, bpp, compression, offset);
        return std::vector<std::uint8_t>(h54.begin(), h54.end());
    };
    // 8-bit palette, 2 x 2, bottom-up: palette entries 0 red, 1 green.
    auto pal = header(2, 2, 8, 0, 54 + 1024);
    std::vector<std::uint8_t> palette(1024, 0);
    palette[2] = 0xFF;  // entry 0: B G R X = 0 0 FF
    palette[5] = 0xFF;  // entry 1: green
    pal.insert(pal.end(), palette.begin(), palette.end());
    pal.insert(pal.end(), {1, 0, 0, 0, 0, 1, 0, 0});  // bottom row: green red; top row: red green
    img::Image out;
    ASSERT_TRUE(img::DecodeBmp(pal.data(), pal.size(), out));
    EXPECT_EQ(out.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(out.At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(out.At(0, 1), 0xFF00FF00u);

    // 32-bit plain: the fourth byte is padding, alpha is 255; negative height is top-down.
    auto top = header(1, -2, 32, 0, 54);
    top.insert(top.end(), {1, 2, 3, 0, 4, 5, 6, 7});
    ASSERT_TRUE(img::DecodeBmp(top.data(), top.size(), out));
    EXPECT_EQ(out.At(0, 0), 0xFF030201u);
    EXPECT_EQ(out.At(0, 1), 0xFF060504u);

    // 16-bit 5-5-5: full red.
    auto sixteen = header(1, 1, 16, 0, 54);
    sixteen.insert(sixteen.end(), {0x00, 0x7C, 0, 0});
    ASSERT_TRUE(img::DecodeBmp(sixteen.data(), sixteen.size(), out));
    EXPECT_EQ(out.At(0, 0), 0xFFFF0000u);

    // Refused: run-length compression, data shorter than the header says, absurd sizes.
    auto rle = header(1, 1, 8, 1, 54);
    rle.resize(54 + 1024 + 8, 0);
    EXPECT_FALSE(img::DecodeBmp(rle.data(), rle.size(), out));
    auto shortData = header(4, 4, 24, 0, 54);
    shortData.resize(54 + 47, 0);
    EXPECT_FALSE(img::DecodeBmp(shortData.data(), shortData.size(), out));
    auto huge = header(1 << 20, 1 << 20, 24, 0, 54);
    EXPECT_FALSE(img::DecodeBmp(huge.data(), huge.size(), out));
}

TEST(ImageCodecTest, TgaVariants) {
    auto header = [](int type, int w, int h, int bpp, int descriptor) {
        std::vector<std::uint8_t> b(18, 0);
        b[2] = static_cast<std::uint8_t>(type);
        b[12] = static_cast<std::uint8_t>(w);
        b[14] = static_cast<std::uint8_t>(h);
        b[16] = static_cast<std::uint8_t>(bpp);
        b[17] = static_cast<std::uint8_t>(descriptor);
        return b;
    };
    img::Image out;
    // 24-bit, bottom-left origin: the first row in the file is the bottom.
    auto bottomUp = header(2, 1, 2, 24, 0);
    bottomUp.insert(bottomUp.end(), {0, 0, 0xFF, 0xFF, 0, 0});
    ASSERT_TRUE(img::DecodeTga(bottomUp.data(), bottomUp.size(), out));
    EXPECT_EQ(out.At(0, 1), 0xFFFF0000u);
    EXPECT_EQ(out.At(0, 0), 0xFF0000FFu);
    // Run-length 32-bit: a run of three and a literal of one.
    auto rle = header(10, 4, 1, 32, 0x28);
    rle.insert(rle.end(), {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8});
    ASSERT_TRUE(img::DecodeTga(rle.data(), rle.size(), out));
    EXPECT_EQ(out.At(2, 0), 0x04030201u);
    EXPECT_EQ(out.At(3, 0), 0x08070605u);
    // A run that needs more data than there is, and a depth we do not know.
    auto cut = header(10, 4, 1, 32, 0x28);
    cut.insert(cut.end(), {0x83, 1, 2});
    EXPECT_FALSE(img::DecodeTga(cut.data(), cut.size(), out));
    auto depth = header(2, 1, 1, 12, 0);
    depth.resize(30, 0);
    EXPECT_FALSE(img::DecodeTga(depth.data(), depth.size(), out));
    // Grey.
    auto grey = header(3, 1, 1, 8, 0x20);
    grey.push_back(0x42);
    ASSERT_TRUE(img::DecodeTga(grey.data(), grey.size(), out));
    EXPECT_EQ(out.At(0, 0), 0xFF424242u);
}

TEST(ImageCodecTest, DdsCubeAndRefusals) {
    std::vector<img::Image> faces;
    for (int f = 0; f < 6; ++f) faces.emplace_back(4, 4, 0xFF000000u + static_cast<std::uint32_t>(f));
    const auto cube = img::EncodeDds(faces, true);
    img::Decoded d;
    ASSERT_TRUE(img::Decode(cube.data(), cube.size(), d));
    EXPECT_TRUE(d.cube);
    ASSERT_EQ(d.faces.size(), 6u);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(d.faces[static_cast<std::size_t>(f)].At(3, 3), 0xFF000000u + static_cast<std::uint32_t>(f));
    // Compressed (FourCC) data and a cube cut short are refused.
    auto compressed = cube;
    compressed[80] |= 0x4;
    EXPECT_FALSE(img::Decode(compressed.data(), compressed.size(), d));
    auto cut = cube;
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(img::Decode(cut.data(), cut.size(), d));
    // A 2-D file with mip levels: level 0 is taken and the size check counts the levels.
    auto mipped = img::EncodeDds({img::Image(4, 4, 0xFF112233u)}, false);
    std::uint32_t flags;
    std::memcpy(&flags, &mipped[8], 4);
    flags |= 0x20000;
    std::memcpy(&mipped[8], &flags, 4);
    const std::uint32_t levels = 3;
    std::memcpy(&mipped[28], &levels, 4);
    EXPECT_FALSE(img::Decode(mipped.data(), mipped.size(), d));  // the smaller levels are missing
    mipped.resize(mipped.size() + (4 + 1) * 4, 0);
    ASSERT_TRUE(img::Decode(mipped.data(), mipped.size(), d));
    EXPECT_EQ(d.faces[0].At(0, 0), 0xFF112233u);
}

TEST(ImageCodecTest, DamagedDataIsRefused) {
    const img::Image picture = Picture(16, 16, true);
    const std::vector<std::vector<std::uint8_t>> files = {img::EncodeBmp24(picture), img::EncodePng(picture, true),
                                                          img::EncodeJpeg(picture, 90), img::EncodeDds({picture}, false)};
    for (const auto& file : files) {
        for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{30}, file.size() / 2}) {
            std::vector<std::uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
            img::Decoded d;
            std::string error;
            if (img::Decode(part.data(), part.size(), d, &error)) {
                // A JPEG cut in its data still shows what it has, at the full size.
                ASSERT_EQ(d.format, img::FileFormat::Jpeg);
                EXPECT_EQ(d.faces[0].width, 16);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}

TEST(ImageOpsTest, ColorKeyResizeMipsAndPacking) {
    img::Image image(2, 1);
    image.At(0, 0) = 0xFFFF00FFu;
    image.At(1, 0) = 0x00FF00FFu;  // magenta with alpha 0 is not the key
    img::ApplyColorKey(image, 0xFFFF00FFu);
    EXPECT_EQ(image.At(0, 0), 0u);
    EXPECT_EQ(image.At(1, 0), 0x00FF00FFu);

    img::Image quad(2, 2);
    quad.texels = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    const img::Image box = img::NextMipLevel(quad, img::Filter::Box);
    ASSERT_EQ(box.width, 1);
    EXPECT_EQ(box.At(0, 0), 0xFF404040u);
    const img::Image up = img::Resize(quad, 4, 4, img::Filter::Point);
    EXPECT_EQ(up.At(3, 3), 0xFFFF0000u);
    EXPECT_EQ(up.At(1, 0), 0xFF000000u);
    const img::Image linear = img::Resize(quad, 4, 1, img::Filter::Linear);
    EXPECT_EQ(linear.At(0, 0), 0xFF008000u);  // halfway between the rows
    EXPECT_EQ(img::FullMipCount(512, 256), 10);
    EXPECT_EQ(img::FullMipCount(1, 1), 1);
    EXPECT_EQ(img::NextMipLevel(img::Image(1, 4), img::Filter::Box).height, 2);

    for (std::uint32_t argb : {0xFFFFFFFFu, 0x00000000u, 0x8F4C2A19u}) {
        EXPECT_EQ(img::UnpackA4R4G4B4(img::PackA4R4G4B4(argb)) & 0xF0F0F0F0u, argb & 0xF0F0F0F0u);
        EXPECT_EQ(img::UnpackR5G6B5(img::PackR5G6B5(argb)) & 0x00F8FCF8u, argb & 0x00F8FCF8u);
    }
    EXPECT_EQ(img::UnpackR5G6B5(0xFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(img::UnpackA4R4G4B4(0xF000), 0xFF000000u);
}

}  // namespace
