// The software device over the device layer: creation and its log lines, frames that keep
// uncovered pixels, the shader table with texture locking, refused draws, background capture,
// pictures and presentation through the back buffer.

#include <gtest/gtest.h>

#include <cstring>

#include "app/ImageFilters.h"
#include "render/SwDevice.h"
#include "tests/render/HwTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "render/sw/SwCanvas.h"

namespace swtest {
namespace {

using hwtest::LogCapture;
using hwtest::TestFullscreenWindow;
using hwtest::TestHost;

constexpr int kW = 64;
constexpr int kH = 48;

// SetUp prepares the host and the windows but leaves the device to Init, so that a test can first
// choose display modes or make device creations fail. Tests draw by themselves, or through the
// host's onRender and onBitmap when the device asks for a picture.
class SwDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        wnd::Init();
        SetDeviceHost(&host);
        testsupport::CreateViewportWindows(kW, kH, frame, viewport);
        fullscreen = std::make_unique<TestFullscreenWindow>();
    }

    void Init() {
        device = std::make_unique<SwDevice>();
        ASSERT_TRUE(device->Init(viewport, fullscreen.get()));
    }

    // The device goes before the windows it draws into. A test may already have reset it, in which
    // case StopDevice is handed a null pointer.
    void TearDown() override {
        testsupport::StopDevice(std::move(device), frame, viewport);
        fullscreen.reset();
    }

    // The presenting device's back buffer, top row first.
    std::vector<std::uint32_t> BackBuffer() {
        // EndFrame already puts the picture here, so tests can read it without calling Present. If
        // the buffer cannot be had, a black picture of the usual size keeps the later pixel
        // lookups in range.
        gpu::Ref<gpu::Surface> back;
        EXPECT_EQ(device->GetGpuDevice()->GetBackBuffer(0, 0, back), gpu::S_OK);
        return back ? testsupport::ReadSurface(*back).texels : std::vector<std::uint32_t>(static_cast<std::size_t>(kW) * kH);
    }
    // Drops alpha, so expected colours are written as 0xRRGGBB. Rows are taken to be kW long; a
    // picture of another width, as after the resize, cannot be read with it.
    std::uint32_t Pixel(const std::vector<std::uint32_t>& image, int x, int y) {
        return image[static_cast<std::size_t>(y) * kW + x] & 0xFFFFFFu;
    }

    // A texture made in memory, every texel `argb`.
    Texture* Solid(const char* name, std::uint32_t argb, int size = 8) {
        Texture* t = render::CreateTexture(name, size, size, gpu::FMT_A8R8G8B8, 1);
        TextureLock lock(t, Texture::kLockReadWrite, 0);
        for (int y = 0; y < size; ++y) std::fill(lock.Row(y), lock.Row(y) + size, argb);
        return t;
    }

    // A vertex buffer of the records.
    template <class T>
    gpu::Ref<gpu::VertexBuffer> Buffer(const std::vector<T>& records) {
        // The caller holds the returned reference while it draws. Locking with offset 0 and size 0
        // maps the whole buffer, so the records go in with one copy.
        gpu::Ref<gpu::VertexBuffer> vb;
        EXPECT_EQ(device->CreateVertexBuffer(static_cast<std::uint32_t>(records.size() * sizeof(T)), 0, 0, gpu::POOL_MANAGED, vb),
                  gpu::S_OK);
        void* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, records.data(), records.size() * sizeof(T));
        vb->Unlock();
        return vb;
    }
    gpu::Ref<gpu::IndexBuffer> Indices(const std::vector<std::uint16_t>& indices) {
        gpu::Ref<gpu::IndexBuffer> ib;
        EXPECT_EQ(
            device->CreateIndexBuffer(static_cast<std::uint32_t>(indices.size() * 2), 0, gpu::FMT_INDEX16, gpu::POOL_MANAGED, ib),
            gpu::S_OK);
        void* p = nullptr;
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        return ib;
    }

    // Pixel-space transforms for the next draws.
    void PixelSpace() {
        // Only the last matrix is not the identity, so vertex x and y are pixels of the kW x kH
        // picture. Pictures of another size set their own matrix instead.
        const Matrix m = PixelToClip(kW, kH);
        device->SetTransforms(Matrix(), Matrix(), Matrix(), Matrix(), m);
    }

    // An axis-aligned terrain quad (textured x colour, or `shader`) at depth z.
    void TerrainQuad(float x0, float y0, float x1, float y1, float z, std::uint32_t colour = 0xFFFFFFFFu,
                     int shader = shaderid::kTerrain) {
        // The corners are split along the 0-2 diagonal into two triangles. This sets the shader,
        // stream and indices itself, replacing what the test had set; texture 0 and the transforms
        // must be in place already, between BeginFrame and EndFrame. The records hold no texture
        // coordinates: the device derives them from its detail matrix.
        auto vb = Buffer(std::vector<LineVertexIn>{Line(x0, y0, z, colour), Line(x1, y0, z, colour), Line(x1, y1, z, colour),
                                                   Line(x0, y1, z, colour)});
        auto ib = Indices({0, 1, 2, 0, 2, 3});
        device->SetShader(shader);
        device->SetVertexStream16(vb.Get());
        device->SetIndices(ib.Get());
        device->DrawIndexedList(4, 2);
    }

    LogCapture log;
    TestHost host;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<TestFullscreenWindow> fullscreen;
    std::unique_ptr<SwDevice> device;
};

TEST_F(SwDeviceTest, CreationLogsAndOffersOnlySmallFullScreenSizes) {
    gpu::testing::SetModes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}});
    Init();
    EXPECT_TRUE(device->IsSoftware());
    EXPECT_TRUE(log.Has("Software renderer: Creating device."));
    EXPECT_TRUE(log.Has("Using display format D3DFMT_X8R8G8B8"));
    // Whether the HAL or the REF device presents depends on the machine, so the expected line
    // follows the type that was created.
    EXPECT_TRUE(log.Has(device->PresentingType() == gpu::DEVTYPE_HAL ? "Device creation succeeded Using HAL device."
                                                                     : "Device creation succeeded Using REF device."));
    EXPECT_EQ(device->GetFullscreenSizes(), (std::vector<std::pair<int, int>>{{640, 480}, {800, 600}}));
    EXPECT_EQ(device->GetViewport().width, static_cast<std::uint32_t>(kW));
    EXPECT_EQ(device->GetViewport().height, static_cast<std::uint32_t>(kH));
}

// A display in a palette or 15-bit mode ends the program with the message that says why, in
// the box and in the log.
TEST_F(SwDeviceTest, ADisplayFormatItCannotUseEndsTheProgramSayingWhy) {
    // The threadsafe style runs the test again in a new process up to the EXPECT_EXIT statement,
    // so the display mode set before it holds there too. Init ends that process; in this one
    // device stays null.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    gpu::testing::SetDisplayMode(kW, kH, gpu::FMT_X1R5G5B5);
    EXPECT_EXIT(
        {
            device = std::make_unique<SwDevice>();
            device->Init(viewport, fullscreen.get());
        },
        ::testing::ExitedWithCode(1),
        "Error: Sorry, but this program requires that your video adapter be configured for 16-bit or "
        "32-bit color mode");
}

TEST_F(SwDeviceTest, FallsBackToTheReferenceDeviceThenGivesUp) {
    // One failure uses up the HAL attempt and the REF attempt succeeds; two failures use up both,
    // and Init returns false instead of ending the program.
    gpu::testing::FailDeviceCreations(1);
    Init();
    EXPECT_EQ(device->PresentingType(), gpu::DEVTYPE_REF);
    EXPECT_TRUE(log.Has("CreateDevice failed: D3DERR_NOTAVAILABLE (8876086AH). Trying again using REF device"));
    EXPECT_TRUE(log.Has("Device creation succeeded Using REF device."));
    device.reset();

    gpu::testing::FailDeviceCreations(2);
    SwDevice failing;
    EXPECT_FALSE(failing.Init(viewport, fullscreen.get()));
    EXPECT_TRUE(log.Has("CreateDevice failed: D3DERR_NOTAVAILABLE (8876086AH). Giving up."));
}

TEST_F(SwDeviceTest, DisplayFormatOtherThanSixteenOrThirtyTwoBitsIsFatal) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            gpu::testing::SetDisplayMode(1024, 768, gpu::FMT_X1R5G5B5);
            SwDevice d;
            d.Init(viewport, fullscreen.get());
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(SwDeviceTest, FramesKeepUncoveredPixelsAndStartWithClearedDepth) {
    gpu::testing::FailDeviceCreations(1);  // the REF presenter: no OpenGL needed
    Init();
    Texture* white = Solid("sw_white", 0xFFFFFFFFu);
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(white);
    TerrainQuad(0, 0, 16, 16, 0.25f, 0xFFFF0000u);
    device->EndFrame(hwtest::AnyContext());
    device->Present();
    auto first = BackBuffer();
    // Texture times vertex colour loses a step: 255 x 255 / 256 = 254, so full red reads back as
    // 0xFE0000. The other terrain draws give 0xFE for the same reason.
    EXPECT_EQ(Pixel(first, 4, 4), 0xFE0000u);
    // The reference presenter shows the frame in the viewport window.
    EXPECT_EQ(wnd::ReadPixel(viewport, 4, 4) & 0xFFFFFFu, 0xFE0000u);
    EXPECT_EQ(wnd::ReadPixel(viewport, 20, 20) & 0xFFFFFFu, 0u);

    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(white);
    // Behind where the first quad was: drawn, since depth starts cleared.
    TerrainQuad(32, 0, 48, 16, 0.9f, 0xFF00FF00u);
    // The second frame covers only 8 x 8 of the first red square, so (4, 4) shows the new blue and
    // (12, 12) the old red. At depth 0.9 the blue would lose to the red's 0.25 if the old depth
    // were kept.
    TerrainQuad(0, 0, 8, 8, 0.9f, 0xFF0000FFu);
    device->EndFrame(hwtest::AnyContext());
    auto second = BackBuffer();
    EXPECT_EQ(Pixel(second, 12, 12), 0xFE0000u);  // kept from the first frame
    EXPECT_EQ(Pixel(second, 4, 4), 0x0000FEu);
    EXPECT_EQ(Pixel(second, 40, 4), 0x00FE00u);
}

TEST_F(SwDeviceTest, TexturedDrawsNeedTheirTextures) {
    Init();
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(nullptr);
    // Without a texture the quad is skipped rather than drawn in its vertex colour, so its pixels
    // stay black while the next quad, with a texture, appears.
    TerrainQuad(0, 0, 16, 16, 0.5f);
    device->SetTexture0(Solid("sw_blue", 0xFF0000FFu));
    TerrainQuad(16, 0, 32, 16, 0.5f);
    // Region needs the mask as tex2 too.
    device->SetShader(shaderid::kRegion);
    auto vb = Buffer(std::vector<LineVertexIn>{Line(32, 0, 0.5f, 0xFFFFFFFFu), Line(48, 0, 0.5f, 0xFFFFFFFFu),
                                               Line(48, 16, 0.5f, 0xFFFFFFFFu)});
    auto ib = Indices({0, 1, 2});
    device->SetVertexStream16(vb.Get());
    device->SetIndices(ib.Get());
    device->DrawIndexedList(3, 1);
    device->EndFrame(hwtest::AnyContext());
    auto image = BackBuffer();
    EXPECT_EQ(Pixel(image, 4, 4), 0u);
    EXPECT_EQ(Pixel(image, 20, 4), 0x0000FEu);
    EXPECT_EQ(Pixel(image, 46, 2), 0u);
}

TEST_F(SwDeviceTest, ShadersWithoutFillersAndLargeFansDrawNothing) {
    Init();
    Texture* white = Solid("sw_white2", 0xFFFFFFFFu);
    ASSERT_TRUE(device->BeginFrame());
    device->SetTexture0(white);
    std::vector<Fan2DVertexIn> fan;
    for (int i = 0; i < 11; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 11.0f;
        // Fan positions are pixels of the target already, so this test needs no PixelSpace.
        fan.push_back(Fan2D(32.0f + 20.0f * std::cos(a), 24.0f + 20.0f * std::sin(a), 0, 0));
    }
    for (int shader : {shaderid::kHeightmap, shaderid::kCorona, shaderid::kCopyTexture}) {
        device->SetShader(shader);
        // Four vertices are within the fan limit, so only the shader can be what stops these
        // draws.
        device->DrawFan2D(fan.data(), 4);
    }
    device->SetShader(shaderid::kSprite2D);
    device->DrawFan2D(fan.data(), 11);
    device->DrawFan2D(fan.data(), 11);
    device->EndFrame(hwtest::AnyContext());
    for (std::uint32_t p : BackBuffer()) EXPECT_EQ(p & 0xFFFFFF, 0u);
    EXPECT_EQ(log.Count("Software renderer: fan of 11 vertices has more than 10; not drawn"), 1);

    ASSERT_TRUE(device->BeginFrame());
    device->SetTexture0(white);
    device->SetShader(shaderid::kSprite2D);
    // Ten is the largest fan accepted. The first ten points leave out the wedge near the eleventh
    // but still enclose the centre. The white texel comes through whole with this shader, as
    // 0xFFFFFF and not the 0xFEFEFE of terrain draws.
    device->DrawFan2D(fan.data(), 10);
    device->EndFrame(hwtest::AnyContext());
    EXPECT_EQ(Pixel(BackBuffer(), 32, 24), 0xFFFFFFu);
}

TEST_F(SwDeviceTest, DrawsBeyondTheBuffersAreRefusedWithOneLogLine) {
    Init();
    Texture* white = Solid("sw_white3", 0xFFFFFFFFu);
    // The buffer holds all 32,769 records, so the first draws are refused by the limit of 32,768
    // alone. The first three records form a triangle over (4, 4) for the last draw to show.
    std::vector<LineVertexIn> many(sw::kMaxDrawVertices + 1, Line(0, 0, 0.5f, 0xFFFFFFFFu));
    many[1] = Line(32, 0, 0.5f, 0xFFFFFFFFu);
    many[2] = Line(0, 32, 0.5f, 0xFFFFFFFFu);
    auto vb = Buffer(many);
    auto ib = Indices({0, 1, 2, 0, 2, 40000});
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(white);
    device->SetShader(shaderid::kTerrain);
    device->SetVertexStream16(vb.Get());
    device->SetIndices(ib.Get());
    device->DrawIndexedList(sw::kMaxDrawVertices + 1, 1);  // too many vertices
    device->DrawIndexedList(sw::kMaxDrawVertices + 1, 1);
    // Three triangles need nine indices and the buffer has six: the whole draw is refused. A bad
    // index value, as in the next draw, costs only its own triangle.
    device->DrawIndexedList(3, 3);  // more triangles than indices
    device->DrawIndexedList(3, 2);  // index 40000 of 3 vertices
    device->EndFrame(hwtest::AnyContext());
    EXPECT_EQ(log.Count("Software renderer: draw of 32769 vertices is more than one draw can transform"), 1);
    EXPECT_TRUE(log.Has("Software renderer: index buffer holds fewer indices than 3 triangles need; not drawn"));
    EXPECT_TRUE(log.Has("Software renderer: indices beyond the draw's 3 vertices; their triangles are skipped"));
    EXPECT_EQ(Pixel(BackBuffer(), 4, 4), 0xFEFEFEu);  // the good triangle of the last draw
}

TEST_F(SwDeviceTest, BackgroundCaptureStartsLaterFramesFromTheCapture) {
    Init();
    Texture* white = Solid("sw_white4", 0xFFFFFFFFu);
    // CaptureBackground calls back here for the picture to keep, so this must draw a complete
    // frame itself, from its transforms and texture on.
    host.onRender = [&] {
        ASSERT_TRUE(device->BeginFrame());
        PixelSpace();
        device->SetTexture0(white);
        TerrainQuad(0, 0, 32, 24, 0.25f, 0xFFFF0000u);
        device->EndFrame(hwtest::AnyContext());
        device->Present();
    };
    device->CaptureBackground();
    EXPECT_EQ(device->GetCaptureState(), 2);

    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(white);
    // The green quad spans the picture at 0.5, yet the captured red at 0.25 must stay in front:
    // the capture brings back depth as well as colour.
    TerrainQuad(0, 0, 64, 48, 0.5f, 0xFF00FF00u);  // behind the captured quad
    device->EndFrame(hwtest::AnyContext());
    auto image = BackBuffer();
    EXPECT_EQ(Pixel(image, 4, 4), 0xFE0000u);
    EXPECT_EQ(Pixel(image, 40, 30), 0x00FE00u);

    device->ResetBackgroundCapture();
    EXPECT_EQ(device->GetCaptureState(), 0);
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(white);
    TerrainQuad(0, 0, 64, 48, 0.5f, 0xFF00FF00u);
    device->EndFrame(hwtest::AnyContext());
    EXPECT_EQ(Pixel(BackBuffer(), 4, 4), 0x00FE00u);
}

TEST_F(SwDeviceTest, RenderToBitmapDrawsAtItsOwnSizeAndRestoresTheFrame) {
    Init();
    Texture* white = Solid("sw_white5", 0xFFFFFFFFu);
    int askedW = 0, askedH = 0;
    // Runs inside RenderToBitmap with the size asked for. It sets a matrix for that size, as the
    // kW x kH one would shrink the 20 x 10 quad, and makes no BeginFrame or EndFrame call of its
    // own.
    host.onBitmap = [&](int w, int h) {
        askedW = w;
        askedH = h;
        const Matrix m = PixelToClip(w, h);
        device->SetTransforms(Matrix(), Matrix(), Matrix(), Matrix(), m);
        device->SetTexture0(white);
        auto vb = Buffer(std::vector<LineVertexIn>{Line(0, 0, 0.5f, 0xFF0000FFu), Line(20, 0, 0.5f, 0xFF0000FFu),
                                                   Line(20, 10, 0.5f, 0xFF0000FFu), Line(0, 10, 0.5f, 0xFF0000FFu)});
        auto ib = Indices({0, 1, 2, 0, 2, 3});
        device->SetShader(shaderid::kTerrain);
        device->SetVertexStream16(vb.Get());
        device->SetIndices(ib.Get());
        device->DrawIndexedList(4, 2);
    };
    alignas(8) static unsigned char cameraStorage[64];
    const Camera& camera = *reinterpret_cast<const Camera*>(cameraStorage);
    std::unique_ptr<Bitmap> bitmap = device->RenderToBitmap(camera, nullptr, 40, 20, 0xFF336699u);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(askedW, 40);
    EXPECT_EQ(askedH, 20);
    EXPECT_EQ(bitmap->width, 40);
    EXPECT_EQ(bitmap->height, 20);
    EXPECT_FALSE(device->IsRenderingToBitmap());
    EXPECT_EQ(device->GetViewport().width, static_cast<std::uint32_t>(kW));
    // The quad fills the top left 20 x 10 of a 40 x 20 picture. In a picture turned upside down,
    // row 2 would show the background and row 17 the blue.
    EXPECT_EQ(bitmap->Pixel(2, 2), 0x0000FEu);   // drawn, upright
    EXPECT_EQ(bitmap->Pixel(2, 17), 0x336699u);  // background
    EXPECT_EQ(bitmap->Pixel(39, 19), 0x336699u);

    // The device draws whole frames at its own size afterwards.
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetTexture0(white);
    TerrainQuad(0, 0, 64, 48, 0.5f);
    device->EndFrame(hwtest::AnyContext());
    // The far corner lies outside 40 x 20, so it is reached only if the target and viewport are
    // back at 64 x 48.
    EXPECT_EQ(Pixel(BackBuffer(), 63, 47), 0xFEFEFEu);
}

TEST_F(SwDeviceTest, PassesHoldTheirTexturesLockedAndSwapThem) {
    Init();
    Texture* red = Solid("sw_red", 0xFFFF0000u);
    Texture* green = Solid("sw_green", 0xFF00FF00u);
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetShader(shaderid::kTerrain);
    device->SetTexture0(red);
    // From here the device keeps the bound texture's levels locked until the pass ends or the
    // texture is changed. TerrainQuad sets kTerrain again inside the pass, which the pass has to
    // bear.
    device->BeginShaderPass(0);
    EXPECT_TRUE(device->IsInShaderPass());
    TerrainQuad(0, 0, 16, 16, 0.5f);
    device->SetTexture0(green);  // the red levels unlock, the green ones lock at once
    EXPECT_EQ(red->Unlock(0), 0);
    TerrainQuad(16, 0, 32, 16, 0.5f);
    device->EndShaderPass();
    EXPECT_EQ(green->Unlock(0), 0);  // nothing left locked
    device->EndFrame(hwtest::AnyContext());
    auto image = BackBuffer();
    EXPECT_EQ(Pixel(image, 4, 4), 0xFE0000u);
    EXPECT_EQ(Pixel(image, 20, 4), 0x00FE00u);
}

TEST_F(SwDeviceTest, SolidMaterialsAndLightingConstants) {
    Init();
    ASSERT_TRUE(device->BeginFrame());
    PixelSpace();
    device->SetShader(shaderid::kModel);
    device->SetMaterial(nullptr, ColorValue(0.0f, 1.0f, 0.0f, 1.0f), true);
    device->SetLightDir(Vec3(0, 0, -1));  // the light shines toward -z: normals of +z face it
    device->SetLightDiffuse(1, 1, 1);
    device->SetLightAmbient(0.2f, 0.2f, 0.2f);
    std::vector<MeshVertexIn> lit, unlit;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {16.0f, 0.0f}, {16.0f, 16.0f}, {0.0f, 16.0f}}) {
        lit.push_back(Mesh(x, y, 0.5f, 0, 0, 0, 0, 1));
        // The unlit quad is the same one 32 pixels to the right with its normals turned, so (10,
        // 4) and (42, 4) are the same point of each.
        unlit.push_back(Mesh(x + 32, y, 0.5f, 0, 0, 0, 0, -1));
    }
    auto ib = Indices({0, 1, 2, 0, 2, 3});
    device->SetIndices(ib.Get());
    auto a = Buffer(lit);
    device->SetVertexStream(a.Get());
    device->DrawIndexedList(4, 2);
    auto b = Buffer(unlit);
    device->SetVertexStream(b.Get());
    device->DrawIndexedList(4, 2);
    device->EndFrame(hwtest::AnyContext());
    auto image = BackBuffer();
    EXPECT_EQ(Pixel(image, 10, 4), 0x00FE00u);  // (1 x 255 + 51, limited to 255) x 255 / 256
    EXPECT_EQ(Pixel(image, 42, 4), 0x003200u);  // ambient only: 51 x 255 / 256
}

// The device makes the textures of solid colours itself. A scene of many tinted models shows
// hundreds of colours; the texture of each must outlive all the others while it is bound, and
// inside a pass while its levels are locked.
TEST_F(SwDeviceTest, AThousandSolidColoursDrawAsTheSameColoursAsTexturesDoOnAFreshDevice) {
    constexpr int kColours = 1000;
    constexpr int kColumns = 40;
    // The largest value, 999 x 16411 + 7 = 16,394,596, stays below 2^24, so it never reaches the
    // alpha byte and no two of the colours are equal.
    auto argb = [](int i) { return 0xFF000000u | (static_cast<std::uint32_t>(i) * 16411u + 7u); };
    // One pixel cell per colour, all in one pass.
    auto drawCells = [&](auto bind) {
        // bind(i) sets the material of cell i just before its draw, in the one open pass, so each
        // call makes the device exchange its locked texture. Cells fill 25 rows of 40, one pixel
        // each, which fits the 64 x 48 picture.
        ASSERT_TRUE(device->BeginFrame());
        device->SetShader(shaderid::kSprite2D);
        device->BeginShaderPass(0);
        for (int i = 0; i < kColours; ++i) {
            bind(i);
            const auto x = static_cast<float>(i % kColumns), y = static_cast<float>(i / kColumns);
            const std::vector<Fan2DVertexIn> cell = {Fan2D(x, y, 0, 0), Fan2D(x + 1, y, 1, 0), Fan2D(x + 1, y + 1, 1, 1),
                                                     Fan2D(x, y + 1, 0, 1)};
            device->DrawFan2D(cell.data(), 4);
        }
        device->EndShaderPass();
        device->EndFrame(hwtest::AnyContext());
    };

    Init();
    drawCells([&](int i) { device->SetMaterial(nullptr, ColorValue::FromArgb(argb(i)), true); });
    const std::vector<std::uint32_t> solid = BackBuffer();
    EXPECT_EQ(Pixel(solid, 0, 0), argb(0) & 0xFFFFFFu);
    EXPECT_EQ(Pixel(solid, (kColours - 1) % kColumns, (kColours - 1) / kColumns), argb(kColours - 1) & 0xFFFFFFu);

    // A new device has no frame from the first run, so a cell that failed to draw could not pass
    // by showing its old colour.
    device.reset();
    Init();
    std::vector<Texture*> textures;
    for (int i = 0; i < kColours; ++i) textures.push_back(Solid(("sw_cell" + std::to_string(i)).c_str(), argb(i), 4));
    drawCells([&](int i) { device->SetMaterial(textures[static_cast<std::size_t>(i)], ColorValue(1, 1, 1, 1), false); });
    EXPECT_EQ(BackBuffer(), solid);
}

TEST_F(SwDeviceTest, ResizeRebuildsTheFrameAtTheNewSize) {
    Init();
    wnd::SetWindowPos(viewport, nullptr, 10, 10, 80, 40, wnd::SWP_NOZORDER);
    // The window changes size first; the lost and restore steps then rebuild the frame from the
    // window's new size.
    device->OnDeviceLost();
    device->RestoreIfLost();
    EXPECT_FALSE(device->IsLost());
    EXPECT_EQ(device->GetViewport().width, 80u);
    gpu::SurfaceDesc desc;
    device->FrameTexture()->GetLevelDesc(0, desc);
    EXPECT_EQ(desc.width, 80u);
    EXPECT_EQ(desc.height, 40u);
    Texture* white = Solid("sw_white6", 0xFFFFFFFFu);
    ASSERT_TRUE(device->BeginFrame());
    // PixelSpace would still map 64 x 48 pixels, so the new size needs its own matrix.
    device->SetTransforms(Matrix(), Matrix(), Matrix(), Matrix(), PixelToClip(80, 40));
    device->SetTexture0(white);
    TerrainQuad(0, 0, 80, 40, 0.5f);
    device->EndFrame(hwtest::AnyContext());
    device->Present();
    EXPECT_EQ(BackBuffer().size(), 80u * 40u);
}

TEST_F(SwDeviceTest, TheTerrainShadersTakeTheGroundCoordinatesFromTheDetailMatrix) {
    // The software device has no detail pass: its one textured terrain pass tiles the ground
    // texture by the detail matrix (72 units a tile in the scene), where the hardware device's
    // effects tile it by the ground matrix (1,200 units) and blend the detail texture over it.
    Init();
    Texture* halves = render::CreateTexture("sw_halves", 8, 8, gpu::FMT_A8R8G8B8, 1);
    {
        TextureLock lock(halves, Texture::kLockReadWrite, 0);
        for (int y = 0; y < 8; ++y) {
            std::fill(lock.Row(y), lock.Row(y) + 4, 0xFFFF0000u);
            std::fill(lock.Row(y) + 4, lock.Row(y) + 8, 0xFF0000FFu);
        }
    }
    // White lets the lightmap shader give the same colours as the plain one, so one set of
    // expectations serves both.
    Texture* lightmap = Solid("sw_lightmap_white", 0xFFFFFFFFu);
    // u = x / 64 + offset along the picture, v = 0.
    const auto uAlongX = [](float offset) {
        Matrix m;
        // Row 3 holds the translation that adds the offset to u; clearing [1][1] of the identity
        // keeps v at 0 whatever y is.
        m.m[0][0] = 1.0f / kW;
        m.m[1][1] = 0.0f;
        m.m[3][0] = offset;
        return m;
    };
    const auto blue = [](std::uint32_t p) { return (p & 0xFF) > 0xF0 && ((p >> 16) & 0xFF) < 0x10; };
    const auto red = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 0xF0 && (p & 0xFF) < 0x10; };
    for (int shader : {shaderid::kTerrain, shaderid::kTerrainLightmap0}) {
        SCOPED_TRACE("shader " + std::to_string(shader));
        ASSERT_TRUE(device->BeginFrame());
        PixelSpace();
        device->SetTexture0(halves);
        device->SetTexture1(lightmap);
        device->SetWorldToUV(uAlongX(0.0f));        // would put red on the left
        // At x = 8, u is 0.125 + 0.5 = 0.625, in the blue half; at x = 40 it is 1.125, which wraps
        // to 0.125, in the red half. The ground matrix would give 0.125 and 0.625, the opposite
        // colours, so a mix-up of the two cannot pass.
        device->SetWorldToDetailUV(uAlongX(0.5f));  // puts blue on the left
        TerrainQuad(0, 0, kW, kH, 0.5f, 0xFFFFFFFFu, shader);
        device->EndFrame(hwtest::AnyContext());
        const std::vector<std::uint32_t> image = BackBuffer();
        EXPECT_TRUE(blue(Pixel(image, 8, 24))) << std::hex << Pixel(image, 8, 24);
        EXPECT_TRUE(red(Pixel(image, 40, 24))) << std::hex << Pixel(image, 40, 24);
    }
}

}  // namespace
}  // namespace swtest
