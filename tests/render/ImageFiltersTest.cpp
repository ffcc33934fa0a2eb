// The lightmap filters, pictures of surfaces and BMP files.

#include <gtest/gtest.h>

#include <cstring>

#include "app/DataStore.h"
#include "app/ImageFilters.h"
#include "tests/image/BmpTestBytes.h"
#include "tests/render/GpuTestSupport.h"
#include "tests/render/HwTestSupport.h"

namespace {

// Runs the image filters, the BMP reader and writer and the surface helpers on inputs small enough
// to work out by hand. The filter tests call the functions on plain texel arrays and need no
// setup. The BMP tests read through a temporary global data store, write into a temporary folder
// and look for failures in a captured log. The surface tests create a windowed reference device,
// write texels through a lock, convert the surface or texture, and compare the result. Arrays are
// row-major, so index y * width + x names a texel throughout.
constexpr std::uint32_t B = kBackgroundTexel;

TEST(DilateTexelsTest, FillsOneTexelAroundCoveredOnes) {
    // A rectangle with nothing covered stays background.
    std::vector<std::uint32_t> empty(16, B);
    // The rectangle is left, top, right, bottom with the last two exclusive, so {0, 0, 4, 4} spans
    // the whole 4 x 4 grid.
    DilateTexels(empty.data(), 4, 4, {0, 0, 4, 4}, false, false, nullptr);
    EXPECT_EQ(empty, std::vector<std::uint32_t>(16, B));

    // One covered texel spreads to its 3x3 block, opaque; the rest stays background.
    std::vector<std::uint32_t> grid(25, B);
    // Index 12 is the centre (2, 2). Its alpha is 0, yet it counts as covered because its colour
    // differs from the background, and it comes out opaque like the texels it spreads to.
    grid[12] = 0x00405060u;
    DilateTexels(grid.data(), 5, 5, {0, 0, 5, 5}, false, false, nullptr);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const bool block = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(grid[y * 5 + x], block ? 0xFF405060u : B) << x << "," << y;
        }
    }

    // Neighbours average with integer division: red 10 and 15 give 12.
    std::vector<std::uint32_t> pair = {0xFF0A0000u, B, 0xFF0F0000u, B, B};
    // Texel 1 lies between 10 and 15: (10 + 15) / 2 = 12 = 0x0C. Texel 3 has one covered neighbour
    // and takes its 15 unchanged. Texel 4 stays background because texel 3 was uncovered when the
    // pass began, so a texel filled in this pass must not feed the next one.
    DilateTexels(pair.data(), 5, 1, {0, 0, 5, 1}, false, false, nullptr);
    EXPECT_EQ(pair[1], 0xFF0C0000u);
    EXPECT_EQ(pair[3], 0xFF0F0000u);
    EXPECT_EQ(pair[4], B);

    // A texel with the background colour but another alpha counts as covered.
    std::vector<std::uint32_t> alpha = {0x017F7F7Fu, B, B};
    DilateTexels(alpha.data(), 3, 1, {0, 0, 3, 1}, false, false, nullptr);
    EXPECT_EQ(alpha[1], 0xFF7F7F7Fu);
}

TEST(DilateTexelsTest, WrapsAndMatchesTheSeams) {
    std::vector<std::uint32_t> grid(4 * 3, B);
    grid[0 * 4 + 3] = 0xFF102030u;  // right edge of row 0
    std::vector<std::uint32_t> scratch(grid.size());
    // The two flags wrap the rectangle horizontally and vertically, and the scratch buffer has
    // room for the whole grid. Afterwards the first and last columns must agree, as must the first
    // and last rows, or a repeated lightmap would show a seam.
    DilateTexels(grid.data(), 4, 3, {0, 0, 4, 3}, true, true, scratch.data());
    for (int y = 0; y < 3; ++y) EXPECT_EQ(grid[y * 4 + 0], grid[y * 4 + 3]) << y;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(grid[x], grid[2 * 4 + x]) << x;
    // Wrapping reached the opposite edge.
    EXPECT_EQ(grid[1 * 4 + 0], 0xFF102030u);
    // Only the rectangle changes.
    std::vector<std::uint32_t> framed(16, B);
    // Index 5 is (1, 1), the first texel inside the rectangle. Index 0 touches it diagonally but
    // lies outside and must keep its value, while index 10, at (2, 2), is inside and gets filled.
    framed[5] = 0xFF000001u;
    DilateTexels(framed.data(), 4, 4, {1, 1, 3, 3}, false, false, nullptr);
    EXPECT_EQ(framed[0], B);
    EXPECT_EQ(framed[10], 0xFF000001u);
}

TEST(AlphaFilterTest, BlurAndGrow) {
    std::vector<std::uint32_t> grid(25, 0x00112233u);
    grid[12] = 0xFF112233u;
    // One pass weights the 3 x 3 neighbourhood 1 2 1, 2 4 2, 1 2 1 over 16. A lone alpha of 255
    // leaves 63 at the centre, 31 beside it and 15 at the corner. The exact 63 requires sums over
    // the alphas from before the pass; reading blurred neighbours would raise it. Colour bits are
    // untouched.
    BlurAlpha32(grid.data(), {5, 5}, 1, 0);
    EXPECT_EQ(grid[12] >> 24, 255u * 4 / 16);
    EXPECT_EQ(grid[11] >> 24, 255u * 2 / 16);
    EXPECT_EQ(grid[6] >> 24, 255u / 16);
    EXPECT_EQ(grid[0] >> 24, 0u);  // border texels never change
    EXPECT_EQ(grid[12] & 0xFFFFFF, 0x112233u);
    // Texels below the threshold stay.
    std::vector<std::uint32_t> low(9, 0x10000000u);
    low[4] = 0x20000000u;
    // Without the threshold the centre would become (4 * 32 + 12 * 16) / 16 = 20. Its alpha 0x20
    // is just under 0x21, so it is skipped.
    BlurAlpha32(low.data(), {3, 3}, 1, 0x21);
    EXPECT_EQ(low[4], 0x20000000u);
    // Too small to blur.
    std::vector<std::uint32_t> tiny = {0xFF000000u, 0};
    // A 2 x 1 image is nothing but border, so even three passes must leave it alone.
    BlurAlpha32(tiny.data(), {2, 1}, 3, 0);
    EXPECT_EQ(tiny[0], 0xFF000000u);

    std::vector<std::uint16_t> grid16(9, 0x0ABC);
    grid16[4] = 0xFABC;
    // The 16-bit form blurs the top four bits on their own scale: 15 * 4 / 16 = 3, which gives
    // 0x3ABC with the low twelve colour bits kept.
    BlurAlpha16(grid16.data(), {3, 3}, 1, 1);
    EXPECT_EQ(grid16[4], static_cast<std::uint16_t>(((15 * 4) / 16) << 12 | 0xABC));

    std::vector<std::uint32_t> grow(25, 0xFFFFFFFFu);
    grow[12] = 0x00FFFFFFu;
    GrowTransparency32(grow.data(), {5, 5}, 1, 0, 0);
    EXPECT_EQ(grow[7] >> 24, 0u);
    EXPECT_EQ(grow[11] >> 24, 0u);
    EXPECT_EQ(grow[6] >> 24, 255u);  // corners are not edge neighbours
    // Transparency moves one step through edge neighbours per call. The corner at index 6 survived
    // the first call, but its neighbours 7 and 11 are now transparent, so the second call reaches
    // it.
    GrowTransparency32(grow.data(), {5, 5}, 1, 0, 0);
    EXPECT_EQ(grow[6] >> 24, 0u);
    std::uint32_t fill[3];
    EXPECT_EQ(FillDwords(fill, 7u, 3), 7u);
    EXPECT_EQ(fill[2], 7u);
}

// BMP files through the data store.
class BitmapFileTest : public ::testing::Test {
protected:
    // The scope replaces the global data store while it lives, which lets LoadBitmapFile find
    // files added through data->files. Its destructor restores the previous store.
    void SetUp() override { data = std::make_unique<hwtest::DataScope>(); }
    std::unique_ptr<hwtest::DataScope> data;
    hwtest::LogCapture log;
    testsupport::TempDir dir;
};

TEST_F(BitmapFileTest, LoadsOnlyWhatTheFileHolds) {
    // 3 x 2 at 24 bits: 12-byte rows, bottom-up.
    std::string ok = BmpHeader(3, 2, 24, 0) + std::string(24, '\x11');
    data->files->Add("data\\b\\ok.bmp", ok);
    auto bitmap = LoadBitmapFile("data\\b\\ok.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 3);
    EXPECT_EQ(bitmap->Stride(), 12);
    EXPECT_EQ(bitmap->Pixel(2, 1), 0x111111u);
    // Each entry spoils one property of an otherwise plausible file. "palette" is complete, with
    // 256 four-byte entries and two 4-byte rows, and is refused for its depth. "short" lacks one
    // of the 24 pixel bytes. "huge" claims about 30 billion bytes, beyond 32-bit arithmetic, and
    // "offset" places the pixels past the end of the file.
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"palette", BmpHeader(3, 2, 8, 0) + std::string(1024 + 8, '\0')},
        {"rle", BmpHeader(3, 2, 24, 1) + std::string(24, '\0')},
        {"short", BmpHeader(3, 2, 24, 0) + std::string(23, '\0')},
        {"huge", BmpHeader(100000, 100000, 24, 0) + std::string(64, '\0')},
        {"offset", BmpHeader(3, 2, 24, 0, 4000) + std::string(24, '\0')},
        {"zero", BmpHeader(0, 2, 24, 0) + std::string(24, '\0')},
        {"notbm", std::string("XM") + BmpHeader(3, 2, 24, 0).substr(2) + std::string(24, '\0')},
        {"cut", BmpHeader(3, 2, 24, 0).substr(0, 30)},
    };
    for (const auto& r : refused) {
        data->files->Add(std::string("data\\b\\") + r.name + ".bmp", r.bytes);
        EXPECT_EQ(LoadBitmapFile(std::string("data\\b\\") + r.name + ".bmp"), nullptr) << r.name;
    }
    // A top-down file reads the right way up.
    std::string topDown = BmpHeader(1, 2, 32, 0) + std::string("\x01\x02\x03\x00\x04\x05\x06\x00", 8);
    data->files->Add("data\\b\\top.bmp", topDown);
    std::string flipped = topDown;
    std::int32_t negative = -2;
    // Byte 22 of a BMP is the signed height, and a negative value means the first stored row is
    // the top one. The same pixel bytes therefore give 0x030201 at the top here and 0x060504 in
    // the bottom-up file; bytes are stored blue, green, red.
    std::memcpy(&flipped[22], &negative, 4);
    data->files->Add("data\\b\\flip.bmp", flipped);
    EXPECT_EQ(LoadBitmapFile("data\\b\\top.bmp")->Pixel(0, 0), 0x060504u);
    EXPECT_EQ(LoadBitmapFile("data\\b\\flip.bmp")->Pixel(0, 0), 0x030201u);
}

TEST_F(BitmapFileTest, SavesPaddedRowsAndNeverHarmsAFileItRefuses) {
    Bitmap bitmap(3, 2, 24);
    bitmap.SetPixel(0, 0, 0x102030u);
    const std::uint8_t* table = nullptr;
    ASSERT_TRUE(SaveBitmapFile(dir.File("a.bmp"), bitmap, table));
    const std::string bytes = testsupport::ReadWholeFile(dir.File("a.bmp"));
    ASSERT_EQ(bytes.size(), 54u + 24u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    std::uint32_t imageSize;
    // Byte 34 holds the size of the pixel data: two rows of 9 colour bytes, each padded to 12.
    std::memcpy(&imageSize, &bytes[34], 4);
    EXPECT_EQ(imageSize, 24u);
    EXPECT_EQ(bytes.substr(54 + 12 + 9, 3), std::string(3, '\0'));  // padding of the top row
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[54 + 12]), 0x30);       // top row is last in the file

    std::uint8_t inverse[256];
    for (int i = 0; i < 256; ++i) inverse[i] = static_cast<std::uint8_t>(255 - i);
    ASSERT_TRUE(SaveBitmapFile(dir.File("b.bmp"), bitmap, inverse));
    // The table is applied to the channel values on their way out: blue 0x30 is 48, and 255 - 48 =
    // 207 = 0xCF.
    EXPECT_EQ(static_cast<std::uint8_t>(testsupport::ReadWholeFile(dir.File("b.bmp"))[54 + 12]), 0xCF);

    testsupport::WriteWholeFile(dir.File("keep.bmp"), "precious");
    // A 32-bit bitmap is refused before the target is opened for writing, so the existing file
    // keeps its content.
    EXPECT_FALSE(SaveBitmapFile(dir.File("keep.bmp"), Bitmap(3, 2, 32), nullptr));
    EXPECT_EQ(testsupport::ReadWholeFile(dir.File("keep.bmp")), "precious");
    EXPECT_FALSE(SaveBitmapFile(dir.File("missing/folder/c.bmp"), bitmap, nullptr));
    EXPECT_TRUE(log.Has("Error writing " + dir.File("missing/folder/c.bmp")));
}

// A device without OpenGL: surfaces and textures in memory.
class RefDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = gputest::MakeWindow(8, 8);
        gpu::Ref<gpu::Gpu> g = gpu::Gpu::Create();
        gpu::PresentParameters params = gputest::WindowedParams(hwnd);
        ASSERT_EQ(g->CreateDevice(0, gpu::DEVTYPE_REF, hwnd, 0, params, device), gpu::S_OK);
    }
    void TearDown() override {
        // The device was created on this window, so it is released before the window is destroyed.
        device.Reset();
        wnd::DestroyWindow(hwnd);
    }
    wnd::HWND hwnd = nullptr;
    gpu::Ref<gpu::Device> device;
};

// Pictures of surfaces, 32- and 16-bit, of any asked size: only the surface's texels are read.
TEST_F(RefDeviceTest, SurfaceToBitmapConvertsWithinTheSurface) {
    for (gpu::Format format : {gpu::FMT_A8R8G8B8, gpu::FMT_R5G6B5}) {
        gpu::Ref<gpu::Surface> surface;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(3, 2, format, gpu::POOL_SYSTEMMEM, surface), gpu::S_OK);
        gpu::LockedRect lock;
        surface->LockRect(lock, nullptr, 0);
        // Clears by pitch rather than by width, since a row may be longer than its texels. The
        // remaining texels then have a known value.
        std::memset(lock.bits, 0, static_cast<std::size_t>(lock.pitch) * 2);
        if (format == gpu::FMT_A8R8G8B8) {
            static_cast<std::uint32_t*>(lock.bits)[0] = 0xFFFF0000u;  // top-left red
        } else {
            static_cast<std::uint16_t*>(lock.bits)[0] = 0xF800;
        }
        surface->UnlockRect();
        auto plain = SurfaceToBitmap(surface.Get(), 3, 2, false);
        auto flipped = SurfaceToBitmap(surface.Get(), 3, 2, true);
        // Asks for 6 x 5 from a 3 x 2 surface. Pixel (5, 4) has no source texel and must come back
        // as 0 instead of memory beyond the surface.
        auto larger = SurfaceToBitmap(surface.Get(), 6, 5, true);
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(plain->Pixel(0, 1), 0xFF0000u) << gpu::FormatName(format);  // first row at the bottom
        EXPECT_EQ(flipped->Pixel(0, 0), 0xFF0000u) << gpu::FormatName(format);
        EXPECT_EQ(larger->Pixel(5, 4), 0u);
        EXPECT_EQ(plain->Stride(), 12);
    }
}

TEST_F(RefDeviceTest, ColorTableRemapsLevelZero) {
    gpu::Ref<gpu::Texture> texture;
    ASSERT_EQ(device->CreateTexture(2, 1, 1, 0, gpu::FMT_A8R8G8B8, gpu::POOL_SYSTEMMEM, texture), gpu::S_OK);
    gpu::LockedRect lock;
    texture->LockRect(0, lock, nullptr, 0);
    static_cast<std::uint32_t*>(lock.bits)[0] = 0x00102030u;
    texture->UnlockRect(0);
    std::uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i / 2);
    // Halves each colour: 0x10, 0x20, 0x30 become 0x08, 0x10, 0x18. Alpha does not go through the
    // table, where 0 would stay 0; it is set to 255.
    ApplyColorTable(texture.Get(), table);
    texture->LockRect(0, lock, nullptr, gpu::LOCK_READONLY);
    EXPECT_EQ(static_cast<std::uint32_t*>(lock.bits)[0], 0xFF081018u);
    texture->UnlockRect(0);
}

}  // namespace
