// The device layer on OpenGL: the design's conventions (pixel centres, clockwise front faces,
// depth 0..1, top-down textures and targets), resources across a reset, the lost device,
// copies of colour and depth, presentation with the gamma ramp, and the REF device.

#include <cstring>

#include "platform/gpu/GpuTesting.h"
#include "platform/gpu/TextureLoad.h"
#include "platform/window/Paint.h"
#include "tests/render/GpuTestSupport.h"

using namespace gputest;

namespace {

// ScreenVS takes pixel positions and WorldVS multiplies by a matrix; both feed the same fragment
// stage. That stage uses the plain vertex colour when no texture is bound, so one effect serves
// textured and untextured tests. Point filtering keeps texels unblended, which lets the tests
// compare exact colours. The passes set no render states, so what a test sets on the device isn't
// replaced by a pass assignment.
constexpr const char* kEffect = R"(
param float4x4 WorldViewProj
param texture tex0
sampler2D Map = tex0
    MinFilter = Point
    MagFilter = Point
    MipFilter = None
    AddressU = Clamp
    AddressV = Clamp
end
vertex ScreenVS
out vec4 vColour;
out vec2 vUV;
void main() {
    gl_Position = PixelToClip(inPositionT);
    vColour = inColor;
    vUV = inTexCoord0;
}
end
vertex WorldVS
out vec4 vColour;
out vec2 vUV;
void main() {
    gl_Position = WorldViewProj * inPosition;
    vColour = inColor;
    vUV = inTexCoord0;
}
end
fragment ColourPS
in vec4 vColour;
in vec2 vUV;
void main() {
    FragColor = tw_bound_Map ? texture(Map, vUV) * vColour : vColour;
}
end
technique Screen
    pass P0
        VertexShader = ScreenVS
        PixelShader = ColourPS
end
technique World
    pass P0
        VertexShader = WorldVS
        PixelShader = ColourPS
end
)";

// Must match the world declaration in SetUp byte for byte: position at 0, colour at 12, texture
// coordinates at 16, 24 bytes in all.
struct WVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Gives each test a fresh window, device and effect, so a render state or bound texture left
// behind by one test can't reach the next. Tests that need OpenGL belong here, because they are
// skipped where no context can be made.
class GpuDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        hwnd = MakeWindow(kWidth, kHeight);
        ASSERT_NE(hwnd, nullptr);
        gpuObject = gpu::Gpu::Create();
        // A skip or a failed assertion in SetUp keeps the test body from running, but TearDown
        // still runs, with whatever members were set by then.
        if (!gpuObject->HasHardware()) GTEST_SKIP() << "no OpenGL 3.3 context here";
        gpu::PresentParameters params = WindowedParams(hwnd);
        ASSERT_EQ(gpuObject->CreateDevice(0, gpu::DEVTYPE_HAL, hwnd, 0, params, device), gpu::S_OK);
        std::string errors;
        ASSERT_EQ(gpu::CreateEffect(device.Get(), kEffect, std::strlen(kEffect), nullptr, nullptr, effect, &errors), gpu::S_OK)
            << errors;
        // The layout of TVertex: four floats of position, a packed colour at 16 and two texture
        // floats at 20. The POSITIONT usage is what feeds inPositionT in ScreenVS. DECL_END closes
        // the list, since no element count is passed.
        const gpu::VertexElement screen[] = {{0, 0, gpu::DECLTYPE_FLOAT4, 0, gpu::DECLUSAGE_POSITIONT, 0},
                                             {0, 16, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
                                             {0, 20, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
                                             gpu::DECL_END};
        const gpu::VertexElement world[] = {{0, 0, gpu::DECLTYPE_FLOAT3, 0, gpu::DECLUSAGE_POSITION, 0},
                                            {0, 12, gpu::DECLTYPE_COLOR, 0, gpu::DECLUSAGE_COLOR, 0},
                                            {0, 16, gpu::DECLTYPE_FLOAT2, 0, gpu::DECLUSAGE_TEXCOORD, 0},
                                            gpu::DECL_END};
        ASSERT_EQ(device->CreateVertexDeclaration(screen, screenDecl), gpu::S_OK);
        ASSERT_EQ(device->CreateVertexDeclaration(world, worldDecl), gpu::S_OK);
        // With an identity matrix the world vertices are already clip-space positions: x and y run
        // from -1 to 1, and z is the depth under test.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        effect->SetMatrix(effect->GetParameterByName(0, "WorldViewProj"), identity);
    }

    // Releases what was made from the device before the device itself, then the Gpu object, and
    // destroys the window last because the device presents into it.
    void TearDown() override {
        effect.Reset();
        screenDecl.Reset();
        worldDecl.Reset();
        device.Reset();
        gpuObject.Reset();
        // Overrides such as FailResets live outside the device, so they are cleared here to keep
        // one test from affecting the next.
        gpu::testing::ClearTestOverrides();
        if (hwnd) wnd::DestroyWindow(hwnd);
    }

    // Runs one draw through the effect in the order it needs: technique, Begin, BeginPass, draw,
    // EndPass, End. Just pass 0 is used, which is enough because both techniques have a single
    // pass. A failed assertion returns from this helper alone; the calling test goes on.
    void Draw(const char* technique, gpu::VertexDeclaration* decl, const void* vertices, int count, std::uint32_t stride,
              gpu::PrimitiveType type = gpu::PT_TRIANGLEFAN) {
        ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName(technique)), gpu::S_OK);
        std::uint32_t passes = 0;
        ASSERT_EQ(effect->Begin(&passes, 0), gpu::S_OK);
        ASSERT_EQ(effect->BeginPass(0), gpu::S_OK);
        device->SetVertexDeclaration(decl);
        // Three vertices make one triangle in a list; a fan of four makes two, as each vertex
        // after the second adds one. Other primitive types would get a wrong count here.
        const std::uint32_t prims = type == gpu::PT_TRIANGLELIST ? count / 3 : count - 2;
        EXPECT_EQ(device->DrawPrimitiveUP(type, prims, vertices, stride), gpu::S_OK);
        effect->EndPass();
        effect->End();
    }

    // Takes pixel coordinates, with x1 and y1 exclusive: 3 to 9 covers columns 3 to 8.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, float z, std::uint32_t color) {
        TVertex q[4];
        Quad(q, x0, y0, x1, y1, z, color);
        Draw("Screen", screenDecl.Get(), q, 4, sizeof(TVertex));
    }

    // Rows are packed without padding and start at the top. The index uses kWidth, so this suits
    // frames of the window's width and not, for example, the 40-pixel frame of the full-screen
    // test.
    std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) const { return px[static_cast<std::size_t>(y) * kWidth + x]; }

    // Width and height differ, so swapped dimensions would show up in the size checks.
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 24;
    wnd::HWND hwnd = nullptr;
    gpu::Ref<gpu::Gpu> gpuObject;
    gpu::Ref<gpu::Device> device;
    gpu::Ref<gpu::Effect> effect;
    gpu::Ref<gpu::VertexDeclaration> screenDecl;
    gpu::Ref<gpu::VertexDeclaration> worldDecl;
};

TEST_F(GpuDeviceTest, BackBufferTakesTheWindowSizeAndClears) {
    gpu::Ref<gpu::Surface> back;
    ASSERT_EQ(device->GetBackBuffer(0, 0, back), gpu::S_OK);
    gpu::SurfaceDesc desc;
    back->GetDesc(desc);
    EXPECT_EQ(desc.width, static_cast<std::uint32_t>(kWidth));
    EXPECT_EQ(desc.height, static_cast<std::uint32_t>(kHeight));
    ASSERT_EQ(device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF336699u, 1.0f, 0), gpu::S_OK);
    // The right and bottom edges are exclusive: columns 4 to 7 and rows 2 to 5 turn red. The
    // checks below sit on both sides of each of those edges, with (7, 5) the last pixel inside and
    // (8, 5) and (4, 6) just outside.
    const gpu::Rect part{4, 2, 8, 6};
    ASSERT_EQ(device->Clear(1, &part, gpu::CLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), gpu::S_OK);
    const auto px = ReadBackBuffer(*device);
    EXPECT_EQ(At(px, 0, 0), 0xFF336699u);
    EXPECT_EQ(At(px, 4, 2), 0xFFFF0000u);
    EXPECT_EQ(At(px, 7, 5), 0xFFFF0000u);
    EXPECT_EQ(At(px, 8, 5), 0xFF336699u);
    EXPECT_EQ(At(px, 4, 6), 0xFF336699u);
}

// A quad whose corners sit half a pixel before the first and after the last pixel covers
// exactly those pixels: pixel centres are on whole numbers, rows counted from the top.
TEST_F(GpuDeviceTest, PretransformedQuadCoversExactPixels) {
    device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    // With depth testing off, coverage alone decides which pixels change.
    device->SetRenderState(gpu::RS_ZENABLE, 0);
    DrawScreenQuad(3, 2, 9, 5, 0.5f, 0xFF00FF00u);
    const auto px = ReadBackBuffer(*device);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Six columns by three rows, 18 pixels. Checking the entire frame catches a shift of
            // one pixel in any direction as well as a vertical flip.
            const bool inside = x >= 3 && x < 9 && y >= 2 && y < 5;
            // ASSERT stops at the first wrong pixel, where EXPECT could report up to 768.
            ASSERT_EQ(At(px, x, y), inside ? 0xFF00FF00u : 0xFF000000u) << x << "," << y;
        }
    }
}

TEST_F(GpuDeviceTest, ClockwiseTrianglesAreFrontFaces) {
    // Screen y grows downwards, so going right along the top and then to the lower left is
    // clockwise as seen on screen. Swapping the last two vertices reverses the winding without
    // moving the triangle.
    const TVertex cw[3] = {{2, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {20, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {2, 20, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
    const TVertex ccw[3] = {cw[0], cw[2], cw[1]};
    struct Case {
        std::uint32_t cull;
        const TVertex* tri;
        bool drawn;
    } cases[] = {
        {gpu::CULL_CCW, cw, true}, {gpu::CULL_CCW, ccw, false}, {gpu::CULL_CW, cw, false}, {gpu::CULL_CW, ccw, true}, {gpu::CULL_NONE, ccw, true},
    };
    // The cull mode names the winding that is dropped, so CULL_CCW leaves clockwise triangles
    // visible. The sampled pixel (4, 4) is well inside the triangle for both windings, so a black
    // result means it was culled and not missed.
    for (const Case& c : cases) {
        device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(gpu::RS_CULLMODE, c.cull);
        Draw("Screen", screenDecl.Get(), c.tri, 3, sizeof(TVertex), gpu::PT_TRIANGLELIST);
        EXPECT_EQ(At(ReadBackBuffer(*device), 4, 4), c.drawn ? 0xFFFFFFFFu : 0xFF000000u) << "cull " << c.cull;
    }
}

// Clip-space depth runs 0..1: both ends are drawn, the nearer of two surfaces wins whatever
// the order, and the depth test follows ZFUNC.
TEST_F(GpuDeviceTest, DepthRunsFromZeroToOne) {
    // Fills the viewport, starting at the top left and going clockwise so that the quad survives
    // the default CULL_CCW. The array is taken by reference, so the compiler insists on exactly
    // four vertices.
    auto quad = [](float z, std::uint32_t color, WVertex (&v)[4]) {
        v[0] = {-1, 1, z, color, 0, 0};
        v[1] = {1, 1, z, color, 0, 0};
        v[2] = {1, -1, z, color, 0, 0};
        v[3] = {-1, -1, z, color, 0, 0};
    };
    WVertex nearQ[4], farQ[4], edge[4];
    quad(0.3f, 0xFFFF0000u, nearQ);
    quad(0.7f, 0xFF0000FFu, farQ);
    // Order 0 draws the near quad first and the far one must be rejected; order 1 draws the far
    // one first and the near one must replace it. Red has to win both times, which drawing order
    // alone could not give.
    for (int order = 0; order < 2; ++order) {
        device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        Draw("World", worldDecl.Get(), order ? farQ : nearQ, 4, sizeof(WVertex));
        Draw("World", worldDecl.Get(), order ? nearQ : farQ, 4, sizeof(WVertex));
        EXPECT_EQ(At(ReadBackBuffer(*device), 10, 10), 0xFFFF0000u) << "order " << order;
    }
    // Depth 0 lies on the near plane and must not be clipped away. The far value stops just short
    // of the cleared 1.0, so the result doesn't hang on how equal depths compare.
    for (float z : {0.0f, 0.999f}) {
        device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        quad(z, 0xFF00FF00u, edge);
        Draw("World", worldDecl.Get(), edge, 4, sizeof(WVertex));
        EXPECT_EQ(At(ReadBackBuffer(*device), 10, 10), 0xFF00FF00u) << "z " << z;
    }
    // The buffer is cleared to 0.5 this time: under GREATER the quad at 0.3 fails and leaves
    // black, while the one at 0.7 passes and shows blue.
    device->SetRenderState(gpu::RS_ZFUNC, gpu::CMP_GREATER);
    device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 0.5f, 0);
    Draw("World", worldDecl.Get(), nearQ, 4, sizeof(WVertex));
    EXPECT_EQ(At(ReadBackBuffer(*device), 10, 10), 0xFF000000u);
    Draw("World", worldDecl.Get(), farQ, 4, sizeof(WVertex));
    EXPECT_EQ(At(ReadBackBuffer(*device), 10, 10), 0xFF0000FFu);
}

// Texture rows are top-down (v = 0 at row 0), in the managed pool and after a write through
// a lock; formats read back as written.
TEST_F(GpuDeviceTest, TexturesAreTopDownAndFollowTheirLocks) {
    for (gpu::Format format : {gpu::FMT_A8R8G8B8, gpu::FMT_X8R8G8B8, gpu::FMT_R5G6B5, gpu::FMT_A4R4G4B4}) {
        gpu::Ref<gpu::Texture> texture;
        ASSERT_EQ(device->CreateTexture(2, 2, 1, 0, format, gpu::POOL_MANAGED, texture), gpu::S_OK);
        // Row by row: red and green on top, blue and white below. Each channel is either 0 or 255
        // and alpha is full, so the colours survive the trip through 5, 6 or 4 bits per channel
        // exactly. Intermediate values would not compare equal for the 16-bit formats.
        const std::uint32_t colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
        gpu::LockedRect lock;
        ASSERT_EQ(texture->LockRect(0, lock, nullptr, 0), gpu::S_OK);
        for (int i = 0; i < 4; ++i) {
            // Rows are stepped by the pitch in bytes, because a locked row may be longer than its
            // two texels. i / 2 gives the row and i % 2 the column.
            auto* row = static_cast<std::uint8_t*>(lock.bits) + (i / 2) * lock.pitch;
            const int bpp = gpu::FormatBytes(format);
            if (bpp == 4) {
                std::memcpy(row + (i % 2) * 4, &colors[i], 4);
            } else {
                // Packs the top bits of each channel by shifting them straight into place. Red,
                // 0xFFFF0000, becomes 0xF800 in R5G6B5 and 0xFF00 in A4R4G4B4, where the leading
                // 0xF000 is full alpha.
                const std::uint16_t v = format == gpu::FMT_R5G6B5 ? static_cast<std::uint16_t>(((colors[i] >> 8) & 0xF800) | ((colors[i] >> 5) & 0x7E0) | ((colors[i] >> 3) & 0x1F))
                                                                  : static_cast<std::uint16_t>(0xF000 | ((colors[i] >> 12) & 0xF00) | ((colors[i] >> 8) & 0xF0) | ((colors[i] >> 4) & 0xF));
                std::memcpy(row + (i % 2) * 2, &v, 2);
            }
        }
        ASSERT_EQ(texture->UnlockRect(0), gpu::S_OK);
        device->Clear(0, nullptr, gpu::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->SetRenderState(gpu::RS_ZENABLE, 0);
        effect->SetTexture(effect->GetParameterByName(0, "tex0"), texture.Get());
        // Each texel covers a block of 4 by 4 pixels, so the four samples below are away from the
        // block borders. White vertices leave the texel colour unchanged when the shader
        // multiplies them.
        DrawScreenQuad(0, 0, 8, 8, 0.5f, 0xFFFFFFFFu);
        // The texture goes out of scope at the end of this loop pass, so the effect is made to let
        // go of it first.
        effect->SetTexture(effect->GetParameterByName(0, "tex0"), nullptr);
        const auto px = ReadBackBuffer(*device);
        EXPECT_EQ(At(px, 1, 1), colors[0]) << gpu::FormatName(format);
        EXPECT_EQ(At(px, 6, 1), colors[1]) << gpu::FormatName(format);
        EXPECT_EQ(At(px, 1, 6), colors[2]) << gpu::FormatName(format);
        EXPECT_EQ(At(px, 6, 6), colors[3]) << gpu::FormatName(format);
    }
}

// What is drawn into a render-target texture is sampled the same way up.
TEST_F(GpuDeviceTest, RenderTargetTexturesSampleUpright) {
    gpu::Ref<gpu::Texture> target;
    ASSERT_EQ(device->CreateTexture(16, 16, 1, gpu::USAGE_RENDERTARGET, gpu::FMT_A8R8G8B8, gpu::POOL_DEFAULT, target), gpu::S_OK);
    gpu::Ref<gpu::Surface> level, back;
    target->GetSurfaceLevel(0, level);
    device->GetBackBuffer(0, 0, back);
    device->SetRenderState(gpu::RS_ZENABLE, 0);
    ASSERT_EQ(device->SetRenderTarget(0, level.Get()), gpu::S_OK);
    device->Clear(0, nullptr, gpu::CLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    DrawScreenQuad(0, 0, 16, 4, 0.5f, 0xFFFF0000u);  // red band along the top
    // The target has to be switched away before the texture is sampled: in OpenGL, reading a
    // texture that is also being drawn into gives undefined results.
    ASSERT_EQ(device->SetRenderTarget(0, back.Get()), gpu::S_OK);
    device->Clear(0, nullptr, gpu::CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    effect->SetTexture(effect->GetParameterByName(0, "tex0"), target.Get());
    DrawScreenQuad(0, 0, 16, 16, 0.5f, 0xFFFFFFFFu);
    effect->SetTexture(effect->GetParameterByName(0, "tex0"), nullptr);
    const auto px = ReadBackBuffer(*device);
    // The quad shows the 16 by 16 texture one to one, so the band is expected in rows 0 to 3. Had
    // the image been flipped, row 12 would be red and row 1 blue, and both checks would fail.
    EXPECT_EQ(At(px, 8, 1), 0xFFFF0000u);
    EXPECT_EQ(At(px, 8, 12), 0xFF0000FFu);
}

// The still-camera capture: colour and depth copied out and back give the same frame and the
// same depth test results.
TEST_F(GpuDeviceTest, DepthAndColourCopiesRoundTrip) {
    gpu::Ref<gpu::Surface> back, depth, saveColour, saveDepth;
    device->GetBackBuffer(0, 0, back);
    device->GetDepthStencilSurface(depth);
    ASSERT_EQ(device->CreateRenderTarget(kWidth, kHeight, gpu::FMT_X8R8G8B8, gpu::MULTISAMPLE_NONE, 0, true, saveColour), gpu::S_OK);
    ASSERT_EQ(device->CreateDepthStencilSurface(kWidth, kHeight, gpu::FMT_D24X8, gpu::MULTISAMPLE_NONE, 0, false, saveDepth), gpu::S_OK);
    // Covers the left half of the frame, columns 0 to 15, at depth 0.4. The right half keeps the
    // cleared depth of 1.0, which gives the later depth check two different regions.
    WVertex q[4] = {{-1, 1, 0.4f, 0xFFFF0000u, 0, 0}, {0, 1, 0.4f, 0xFFFF0000u, 0, 0}, {0, -1, 0.4f, 0xFFFF0000u, 0, 0}, {-1, -1, 0.4f, 0xFFFF0000u, 0, 0}};
    device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    Draw("World", worldDecl.Get(), q, 4, sizeof(WVertex));
    ASSERT_EQ(gpu::LoadSurfaceFromSurface(saveColour.Get(), nullptr, back.Get(), nullptr, gpu::FILTER_NONE, 0), gpu::S_OK);
    ASSERT_EQ(gpu::LoadSurfaceFromSurface(saveDepth.Get(), nullptr, depth.Get(), nullptr, gpu::FILTER_NONE, 0), gpu::S_OK);
    const auto before = ReadBackBuffer(*device);
    // Overwrites colour with green and depth with 1.0, so the comparison below can hold only if
    // the colour copy really brought the old frame back.
    device->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    ASSERT_EQ(gpu::LoadSurfaceFromSurface(back.Get(), nullptr, saveColour.Get(), nullptr, gpu::FILTER_NONE, 0), gpu::S_OK);
    ASSERT_EQ(gpu::LoadSurfaceFromSurface(depth.Get(), nullptr, saveDepth.Get(), nullptr, gpu::FILTER_NONE, 0), gpu::S_OK);
    EXPECT_EQ(ReadBackBuffer(*device), before);
    // A full-screen quad behind the saved one shows only where nothing was drawn before.
    WVertex behind[4] = {{-1, 1, 0.6f, 0xFF0000FFu, 0, 0}, {1, 1, 0.6f, 0xFF0000FFu, 0, 0}, {1, -1, 0.6f, 0xFF0000FFu, 0, 0}, {-1, -1, 0.6f, 0xFF0000FFu, 0, 0}};
    // At depth 0.6 this quad loses to the restored 0.4 on the left and beats the 1.0 on the right.
    // If depth had not been restored, blue would cover the left half too.
    Draw("World", worldDecl.Get(), behind, 4, sizeof(WVertex));
    const auto after = ReadBackBuffer(*device);
    EXPECT_EQ(At(after, 4, 10), 0xFFFF0000u);
    EXPECT_EQ(At(after, 28, 10), 0xFF0000FFu);
    // Depth copies need equal sizes and formats.
    gpu::Ref<gpu::Surface> small;
    device->CreateDepthStencilSurface(8, 8, gpu::FMT_D24X8, gpu::MULTISAMPLE_NONE, 0, false, small);
    EXPECT_EQ(gpu::LoadSurfaceFromSurface(small.Get(), nullptr, depth.Get(), nullptr, gpu::FILTER_NONE, 0), gpu::ERR_INVALIDCALL);
}

// A reset succeeds only once every default-pool resource is gone, and brings the states back.
TEST_F(GpuDeviceTest, ResetNeedsDefaultPoolResourcesReleased) {
    gpu::Ref<gpu::Surface> target;
    gpu::Ref<gpu::Texture> managed;
    // This surface is what blocks the reset. The managed texture isn't counted, and neither are
    // the device's own back buffer and depth surface, hence a count of 1.
    ASSERT_EQ(device->CreateRenderTarget(8, 8, gpu::FMT_A8R8G8B8, gpu::MULTISAMPLE_NONE, 0, false, target), gpu::S_OK);
    // A level count of 0 asks for the full mip chain: 4, 2 and 1 pixels wide, which makes the
    // three levels checked at the end.
    ASSERT_EQ(device->CreateTexture(4, 4, 0, 0, gpu::FMT_A8R8G8B8, gpu::POOL_MANAGED, managed), gpu::S_OK);
    EXPECT_EQ(device->DefaultPoolResourceCount(), 1);
    // A value other than the default, so that finding CULL_CCW later shows the reset restored it.
    device->SetRenderState(gpu::RS_CULLMODE, gpu::CULL_NONE);
    gpu::PresentParameters params = WindowedParams(hwnd);
    EXPECT_EQ(device->Reset(params), gpu::ERR_INVALIDCALL);
    // A refused reset leaves the device unusable until a later one succeeds, even though the
    // device wasn't lost beforehand.
    EXPECT_NE(device->TestCooperativeLevel(), gpu::S_OK);
    target.Reset();
    EXPECT_EQ(device->Reset(params), gpu::S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), gpu::S_OK);
    std::uint32_t cull = 0;
    device->GetRenderState(gpu::RS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<std::uint32_t>(gpu::CULL_CCW));
    EXPECT_EQ(managed->GetLevelCount(), 3u);  // managed textures survive
}

TEST_F(GpuDeviceTest, LostDeviceReportsUntilReset) {
    device->SimulateLost(true);
    EXPECT_EQ(device->Present(), gpu::ERR_DEVICELOST);
    // Present reports the loss itself, while the cooperative level says that the device is now
    // waiting for a reset.
    EXPECT_EQ(device->TestCooperativeLevel(), gpu::ERR_DEVICENOTRESET);
    // Makes just the next reset fail. The device must stay in the waiting state after it, so that
    // a caller can simply try again, as the second Reset does.
    gpu::testing::FailResets(1);
    gpu::PresentParameters params = WindowedParams(hwnd);
    EXPECT_EQ(device->Reset(params), gpu::ERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), gpu::ERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(params), gpu::S_OK);
    EXPECT_EQ(device->Present(), gpu::S_OK);
}

// The ramp changes what the window shows, not the frame kept as the front buffer.
TEST_F(GpuDeviceTest, GammaRampAppliesAtPresentationOnly) {
    gpu::GammaRamp ramp;
    // An inverted ramp. Multiplying by 257 spreads 8 bits over 16, so 255 becomes 65535 and 0
    // stays 0. The clear colour 0x204060 should therefore appear as 0xDFBF9F: 255 - 0x20 is 0xDF,
    // and likewise for the other channels.
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<std::uint16_t>((255 - i) * 257);
    device->SetGammaRamp(0, 0, ramp);
    device->Clear(0, nullptr, gpu::CLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    ASSERT_EQ(device->Present(), gpu::S_OK);
    // The mask drops the top byte, leaving the three colour channels to compare.
    EXPECT_EQ(wnd::ReadPixel(hwnd, 5, 5) & 0xFFFFFFu, 0xDFBF9Fu);
    gpu::Ref<gpu::Surface> screen;
    // The front buffer is delivered as an image of the whole desktop, so the destination surface
    // needs the desktop's size and not the window's.
    const wnd::RECT desktop = wnd::GetDesktopRect();
    ASSERT_EQ(device->CreateOffscreenPlainSurface(static_cast<std::uint32_t>(wnd::RectWidth(desktop)),
                                                  static_cast<std::uint32_t>(wnd::RectHeight(desktop)), gpu::FMT_A8R8G8B8,
                                                  gpu::POOL_SYSTEMMEM, screen),
              gpu::S_OK);
    ASSERT_EQ(device->GetFrontBufferData(0, screen.Get()), gpu::S_OK);
    // Finds the client area's top left corner on the desktop, so that the pixel read below is the
    // same (5, 5) that was read from the window.
    wnd::POINT origin{0, 0};
    wnd::ClientToScreen(hwnd, &origin);
    gpu::LockedRect lock;
    screen->LockRect(lock, nullptr, gpu::LOCK_READONLY);
    // The pitch is in bytes, so the row offset is added before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(lock.bits) + (origin.y + 5) * lock.pitch);
    EXPECT_EQ(row[origin.x + 5], 0xFF204060u);
    screen->UnlockRect();
}

// Full screen covers the desktop with the window; the frame keeps its size and is scaled
// with black bars.
TEST_F(GpuDeviceTest, FullScreenScalesWithBars) {
    gpu::PresentParameters params = WindowedParams(hwnd);
    params.windowed = false;
    // A shape of 4 to 1, wider than usual desktops, so the bars fall above and below. On a desktop
    // of 1920 by 1080 the frame would scale by 48 to 1920 by 480, leaving 300 black rows at the
    // top; row 1 is then in the bar. A desktop as wide as 4 to 1 would leave no bar to test.
    params.backBufferWidth = 40;
    params.backBufferHeight = 10;
    ASSERT_EQ(device->Reset(params), gpu::S_OK);
    wnd::RECT client{};
    wnd::GetClientRect(hwnd, &client);
    const wnd::RECT desktop = wnd::GetDesktopRect();
    EXPECT_EQ(wnd::RectWidth(client), wnd::RectWidth(desktop));
    device->Clear(0, nullptr, gpu::CLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    ASSERT_EQ(device->Present(), gpu::S_OK);
    EXPECT_EQ(wnd::ReadPixel(hwnd, client.right / 2, client.bottom / 2) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(wnd::ReadPixel(hwnd, client.right / 2, 1) & 0xFFFFFFu, 0u);  // a bar above the wide frame
    // Goes back to a window through the same Reset path, which must also take the window out of
    // full screen.
    params.windowed = true;
    params.backBufferWidth = params.backBufferHeight = 0;
    ASSERT_EQ(device->Reset(params), gpu::S_OK);
    EXPECT_FALSE(wnd::IsFullscreenDesktop(hwnd));
}

// Doesn't use the fixture, whose SetUp would skip it where OpenGL is absent. It therefore has to
// create and release its own window and device.
TEST(GpuRefDeviceTest, PresentsItsLockableBackBufferWithoutOpenGL) {
    wnd::HWND hwnd = MakeWindow(16, 8);
    ASSERT_NE(hwnd, nullptr);
    gpu::Ref<gpu::Gpu> gpuObject = gpu::Gpu::Create();
    gpu::PresentParameters params = WindowedParams(hwnd);
    // Asks for a back buffer that the CPU may lock, which the LockRect below relies on.
    params.flags = gpu::PRESENTFLAG_LOCKABLE_BACKBUFFER;
    gpu::Ref<gpu::Device> device;
    ASSERT_EQ(gpuObject->CreateDevice(0, gpu::DEVTYPE_REF, hwnd, 0, params, device), gpu::S_OK);
    EXPECT_FALSE(device->HasGl());
    gpu::Ref<gpu::Surface> back;
    device->GetBackBuffer(0, 0, back);
    gpu::LockedRect lock;
    ASSERT_EQ(back->LockRect(lock, nullptr, 0), gpu::S_OK);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(lock.bits) + y * lock.pitch);
        // Two colours split at column 8, so a frame presented with the wrong pitch or mirrored
        // would show at the two sampled pixels.
        for (int x = 0; x < 16; ++x) row[x] = x < 8 ? 0xFF112233u : 0xFF445566u;
    }
    back->UnlockRect();
    ASSERT_EQ(device->Present(), gpu::S_OK);
    EXPECT_EQ(wnd::ReadPixel(hwnd, 2, 2) & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(wnd::ReadPixel(hwnd, 12, 6) & 0xFFFFFFu, 0x445566u);
    // This device presents what the CPU wrote but has no drawing: the call is refused with an
    // error code.
    EXPECT_EQ(device->DrawPrimitiveUP(gpu::PT_TRIANGLELIST, 1, lock.bits, 16), gpu::ERR_NOTAVAILABLE);
    // Drops the device reference by hand, since leaving it to the end of the scope would come
    // after the window is destroyed.
    device.Reset();
    wnd::DestroyWindow(hwnd);
}

}  // namespace
