// The hardware device: start-up with every effect, a reference frame, the lost-device cycle,
// the full-screen sizes, the memory and gamma rules, the draw-call rules, background capture,
// pictures, screen shots and overlays.

#include <cmath>
#include <cstring>

#include "app/ImageFilters.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "program/HeadlessProgram.h"
#include "render/RenderStateCache.h"
#include "tests/render/HwTestSupport.h"

// The frame statistics are private to the App; this program reaches them the way the app tests
// do.
class AppTestAccess {
public:
    static void SetStats(App& app, int frames, std::uint32_t updateMs, std::uint32_t renderMs) {
        app.mStats.frames = frames;
        app.mStats.updateMsSum = updateMs;
        app.mStats.renderMsSum = renderMs;
    }
};

namespace {

using namespace hwtest;

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};
static_assert(sizeof(MeshVertex) == 32);

struct TVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

struct LineVertex {
    float x, y, z;
    std::uint32_t color;
};

bool NearColor(std::uint32_t a, std::uint32_t b, int tolerance = 12) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
    }
    return true;
}

// A unit cube of 24 vertices and 12 clockwise triangles.
void Cube(std::vector<MeshVertex>& vertices, std::vector<std::uint16_t>& indices) {
    const float faces[6][3][3] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& f : faces) {
        const auto base = static_cast<std::uint16_t>(vertices.size());
        const float su[4] = {-1, 1, 1, -1}, sv[4] = {1, 1, -1, -1}, uu[4] = {0, 1, 1, 0}, vv[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            MeshVertex m{};
            m.x = f[0][0] + su[k] * f[1][0] + sv[k] * f[2][0];
            m.y = f[0][1] + su[k] * f[1][1] + sv[k] * f[2][1];
            m.z = f[0][2] + su[k] * f[1][2] + sv[k] * f[2][2];
            m.nx = f[0][0];
            m.ny = f[0][1];
            m.nz = f[0][2];
            m.u = uu[k];
            m.v = vv[k];
            vertices.push_back(m);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<std::uint16_t>(base + i));
    }
}

class HwDeviceTest : public HwFixture {
protected:
    // Sets up the camera of the test scene: the cube seen from above front right.
    void SceneCamera(Matrix& view, Matrix& projection) {
        MatrixLookAt(view, Vec3(2.5f, 2.0f, -4.0f), Vec3(0, 0, 0), Vec3(0, 1, 0));
        MatrixPerspectiveFovLH(projection, 0.8f, static_cast<float>(kWidth) / kHeight, 0.5f, 100.0f);
    }

    void DrawCube(Texture* texture) {
        std::vector<MeshVertex> vertices;
        std::vector<std::uint16_t> indices;
        Cube(vertices, indices);
        gpu::Ref<gpu::VertexBuffer> vb;
        gpu::Ref<gpu::IndexBuffer> ib;
        ASSERT_EQ(device->CreateVertexBuffer(static_cast<std::uint32_t>(vertices.size() * 32), gpu::USAGE_WRITEONLY, 0, gpu::POOL_MANAGED, vb), gpu::S_OK);
        ASSERT_EQ(device->CreateIndexBuffer(static_cast<std::uint32_t>(indices.size() * 2), gpu::USAGE_WRITEONLY, gpu::FMT_INDEX16, gpu::POOL_MANAGED, ib), gpu::S_OK);
        void* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, vertices.data(), vertices.size() * 32);
        vb->Unlock();
        ib->Lock(0, 0, &p, 0);
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        Matrix world, view, projection;
        world.RotateY(0.3f);
        SceneCamera(view, projection);
        device->SetTransforms(world, view, projection, world * view, world * view * projection);
        const Vec3 travel = TransformNormal(Vec3(0.6f, -0.7f, 0.4f), view);
        device->SetLightDir(travel);
        device->SetLightAmbient(0.3f, 0.3f, 0.3f);
        device->SetLightDiffuse(0.7f, 0.7f, 0.7f);
        device->SetShader(shaderid::kModel);
        device->SetMaterial(texture, ColorValue(1, 1, 1, 1), false);
        device->SetTexture2(nullptr);
        device->SetTexture3(nullptr);
        device->SetVertexStream(vb.Get());
        device->SetIndices(ib.Get());
        device->DrawIndexedList(static_cast<int>(vertices.size()), static_cast<int>(indices.size() / 3));
    }

    void DrawSprite(Texture* texture, float x0, float y0, float x1, float y1) {
        const TVertex quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                                 {x1 - 0.5f, y0 - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                 {x1 - 0.5f, y1 - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 1},
                                 {x0 - 0.5f, y1 - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 1}};
        device->SetShader(shaderid::kSprite2D);
        device->SetTexture0(texture);
        device->DrawFan2D(quad, 4);
    }

    std::uint32_t At(const std::vector<std::uint32_t>& px, int x, int y) const { return px[static_cast<std::size_t>(y) * kWidth + x]; }
};

TEST_F(HwDeviceTest, StartsWithEveryEffectAndItsTechnique) {
    EXPECT_TRUE(log.Has("Checking OpenGL version"));
    EXPECT_TRUE(log.Has("Hardware renderer: Creating device."));
    EXPECT_TRUE(log.Has("Hardware device created successfully"));
    EXPECT_TRUE(log.Has("Device::DeviceReset()"));
    for (const ShaderTableEntry& e : kShaderTable) {
        EXPECT_EQ(log.Count(std::string("Compiling ") + e.file), 1) << e.file;
        ASSERT_NE(render::GetShader(e.file)->GetEffect(), nullptr);
    }
    EXPECT_EQ(log.Count("    ... using technique Lit"), 1);
    for (const char* technique : {"VertexLit", "Lightmapped", "Reflective", "ReflectiveLightmapped", "Shaded", "Unshaded",
                                  "Multiply", "Blended", "Reflecting", "Flowing", "Coloured", "Solid", "Unlit", "Overlay",
                                  "Billboard", "Lines", "Additive", "Copy"}) {
        EXPECT_TRUE(log.Has(std::string("    ... using technique ") + technique)) << technique;
    }
    EXPECT_EQ(log.Text().find("loading default"), std::string::npos);
    // Every shader id has a declaration and a valid technique.
    for (int id = 0; id < kShaderCount; ++id) {
        EXPECT_GE(device->GetShaderPassCount(id), 1);
        EXPECT_NE(device->Declaration(kShaderTable[id].declaration), nullptr);
    }
    EXPECT_FALSE(device->GetFullscreenSizes().empty());
    EXPECT_NE(device->CaptureTarget(), nullptr);
    EXPECT_NE(device->CaptureDepth(), nullptr);
}

// A textured, lit mesh and a pre-transformed cut-out sprite, compared with the reference
// picture. TW_UPDATE_REFERENCE=1 writes a new reference (look at it before keeping it).
TEST_F(HwDeviceTest, FrameMatchesReferencePicture) {
    img::Image check(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) check.At(x, y) = ((x / 8 + y / 8) % 2) ? 0xFFE0C040u : 0xFFC03020u;
    }
    data.files->Add("data\\test\\check.png", Bytes(img::EncodePng(check, false)));
    Texture* cubeTexture = render::GetTexture("data\\test\\check.png");
    Texture* marker = render::GetTexture("data\\ui\\CtrlPoint.tga");
    ASSERT_TRUE(device->BeginFrame());
    DrawCube(cubeTexture);
    DrawSprite(marker, 44, 4, 60, 20);
    DrawSprite(cubeTexture, 0, 32, 16, 48);
    device->EndFrame(AnyContext());
    device->Present();
    const std::vector<std::uint32_t> pixels = Frame();

    img::Image picture(kWidth, kHeight);
    picture.texels = pixels;
    const std::string path = std::string(TW_SOURCE_DIR) + "/tests/render/reference/hw_frame.png";
    const char* update = std::getenv("TW_UPDATE_REFERENCE");
    if (update && *update == '1') {
        testsupport::WriteWholeFile(path, Bytes(img::EncodePng(picture, false)));
        GTEST_SKIP() << "reference written to " << path;
    }
    const std::string stored = testsupport::ReadWholeFile(path);
    img::Image reference;
    ASSERT_TRUE(img::DecodePng(reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size(), reference)) << path;
    ASSERT_EQ(reference.width, kWidth);
    ASSERT_EQ(reference.height, kHeight);
    int off = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) off += NearColor(pixels[i], reference.texels[i]) ? 0 : 1;
    EXPECT_LE(off, static_cast<int>(pixels.size() / 100)) << "pixels differing from the reference";
    // The sprite's cut-out corners keep the background; its centre is the marker's yellow.
    EXPECT_EQ(At(pixels, 45, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(At(pixels, 52, 12) & 0xFFFFFF, 0xFFFF00u);
    // The window shows the frame where the viewport is.
    EXPECT_EQ(wnd::ReadPixel(frame, 10 + 52, 10 + 12) & 0xFFFFFF, 0xFFFF00u);
}

// A resize loses the device; the next frame resets it, with the program's device resources
// released before the reset and made again after, at the new size.
TEST_F(HwDeviceTest, LostDeviceResetsWithResourcesReleasedAndRestored) {
    gpu::Ref<gpu::Surface> sceneTarget;
    auto make = [&] {
        ASSERT_EQ(device->GetGpuDevice()->CreateRenderTarget(16, 16, gpu::FMT_A8R8G8B8, gpu::MULTISAMPLE_NONE, 0, false, sceneTarget),
                  gpu::S_OK);
    };
    make();
    host.onLost = [&] { sceneTarget.Reset(); };
    host.onReset = [&] { make(); };
    wnd::MoveWindow(viewport, 10, 10, 80, 60, true);
    device->OnDeviceLost();
    EXPECT_TRUE(log.Has("Device lost"));
    EXPECT_TRUE(device->IsLost());
    device->RestoreIfLost();
    EXPECT_FALSE(device->IsLost());
    EXPECT_EQ(host.events, (std::vector<std::string>{"lost", "reset"}));
    EXPECT_TRUE(sceneTarget);
    EXPECT_TRUE(log.Has("Resetting device"));
    gpu::SurfaceDesc desc;
    device->CaptureTarget()->GetDesc(desc);
    EXPECT_EQ(desc.width, 80u);
    EXPECT_EQ(desc.height, 60u);
    EXPECT_EQ(device->GetViewport().width, 80u);
}

// A reset that fails leaves the device lost and re-creates nothing; the next frame tries
// again.
TEST_F(HwDeviceTest, FailedResetStaysLostAndRetries) {
    gpu::Ref<gpu::Surface> forgotten;
    ASSERT_EQ(device->GetGpuDevice()->CreateRenderTarget(8, 8, gpu::FMT_A8R8G8B8, gpu::MULTISAMPLE_NONE, 0, false, forgotten), gpu::S_OK);
    device->OnDeviceLost();
    const int resetsBefore = log.Count("Device::DeviceReset()");
    device->RestoreIfLost();
    EXPECT_TRUE(log.Has("Device reset failed"));
    EXPECT_TRUE(device->IsLost());
    EXPECT_EQ(host.events, std::vector<std::string>{"lost"});
    EXPECT_EQ(log.Count("Device::DeviceReset()"), resetsBefore);
    forgotten.Reset();
    device->RestoreIfLost();
    EXPECT_FALSE(device->IsLost());
    EXPECT_EQ(host.events, (std::vector<std::string>{"lost", "lost", "reset"}));
    EXPECT_EQ(log.Count("Device::DeviceReset()"), resetsBefore + 1);
}

TEST_F(HwDeviceTest, FullScreenSwitchUsesTheFullscreenWindow) {
    device->SetFullscreen(true);
    EXPECT_TRUE(log.Has("Setting fullscreen mode"));
    EXPECT_FALSE(device->IsLost());
    EXPECT_TRUE(device->IsFullscreen());
    EXPECT_NE(device->FullscreenStartMs() + 1, 0u);
    EXPECT_EQ(fullscreen->shows, 1);
    EXPECT_EQ(device->GetGpuDevice()->GetPresentParameters().deviceWindow, fullscreen->GetHwnd());
    EXPECT_EQ(device->GetGpuDevice()->GetPresentParameters().backBufferWidth, 160u);
    device->SetFullscreen(true);  // no change, not lost: nothing happens
    EXPECT_EQ(fullscreen->shows, 1);
    // A reset in full screen keeps the back buffer at the full-screen size and the window
    // over the desktop.
    device->OnDeviceLost();
    device->RestoreIfLost();
    EXPECT_FALSE(device->IsLost());
    EXPECT_EQ(device->GetGpuDevice()->GetPresentParameters().backBufferWidth, 160u);
    wnd::RECT client{};
    wnd::GetClientRect(fullscreen->GetHwnd(), &client);
    EXPECT_EQ(wnd::RectWidth(client), wnd::RectWidth(wnd::GetDesktopRect()));
    // The same state while lost still resets.
    device->OnDeviceLost();
    device->SetFullscreen(true);
    EXPECT_FALSE(device->IsLost());
    device->SetFullscreen(false);
    EXPECT_TRUE(log.Has("Setting windowed mode"));
    EXPECT_EQ(device->FullscreenStartMs(), 0u);
    EXPECT_EQ(device->GetGpuDevice()->GetPresentParameters().deviceWindow, viewport);
}

// The full-screen size list: the five candidates the adapter lists, two at most on a low-end
// device, none wider than 1024 when textures must be powers of two, 640 x 480 when none fits.
TEST_F(HwDeviceTest, FullScreenSizes) {
    struct Case {
        std::vector<std::pair<int, int>> modes;
        std::uint32_t memory;
        bool pow2;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        {{{800, 600}, {1024, 768}}, 256u << 20, false, {{800, 600}, {1024, 768}}},
        {{{800, 600}, {1024, 768}}, 64u << 20, false, {{800, 600}}},
        {{{720, 400}, {1600, 1200}}, 256u << 20, false, {{640, 480}}},
        {{{640, 480}, {1280, 960}, {1280, 1024}}, 256u << 20, true, {{640, 480}}},
        {{{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}}, 256u << 20, false,
         {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}}},
    };
    device.reset();
    for (const Case& c : cases) {
        render::ReleaseResourceCaches();
        gpu::testing::SetModes(c.modes);
        gpu::testing::SetTextureMemory(c.memory);
        gpu::testing::SetCapsEditor([pow2 = c.pow2](gpu::Caps& caps) {
            if (pow2) caps.textureCaps |= gpu::PTEXTURECAPS_POW2;
        });
        HwDevice d;
        ASSERT_TRUE(d.Init(viewport, fullscreen.get()));
        EXPECT_EQ(d.GetFullscreenSizes(), c.expected);
        EXPECT_EQ(d.NeedsPow2Textures(), c.pow2);
    }
    EXPECT_TRUE(log.Has("Non-pow2 textures are unconditionally supported"));
    EXPECT_TRUE(log.Has("Non-pow2 textures are not supported"));
}

TEST_F(HwDeviceTest, VideoMemoryThresholds) {
    struct Case {
        std::uint32_t bytes;
        bool ok;
        bool lowEnd;
    } cases[] = {{31457279u, false, true}, {31457280u, true, true}, {104857599u, true, true}, {104857600u, true, false}};
    for (const Case& c : cases) {
        device->GetGpuDevice()->SetAvailableTextureMemForTest(c.bytes);
        EXPECT_EQ(device->CheckVideoMemory(), c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(device->IsLowEnd(), c.lowEnd) << c.bytes;
        }
    }
    EXPECT_TRUE(log.Has("Insufficient video memory (29 MB) -- minimum is 32 MB."));
    EXPECT_TRUE(log.Has("Adapter reports 100 MB video memory."));
}

TEST_F(HwDeviceTest, CreationFailsWithoutCapabilitiesOrCompatibleDisplay) {
    device.reset();
    gpu::testing::SetDisplayMode(1024, 768, gpu::FMT_X1R5G5B5);
    HwDevice noMode;
    EXPECT_FALSE(noMode.Init(viewport, fullscreen.get()));
    EXPECT_TRUE(log.Has("Compatible display mode not found"));
    gpu::testing::ClearTestOverrides();
    gpu::testing::SetCapsEditor([](gpu::Caps& caps) { caps.maxTextureWidth = 512; });
    HwDevice noCaps;
    EXPECT_FALSE(noCaps.Init(viewport, fullscreen.get()));
    EXPECT_TRUE(log.Has("Insufficient device caps for hardware support"));
    gpu::testing::ClearTestOverrides();
    gpu::testing::FailDeviceCreations(1);
    HwDevice retried;
    EXPECT_TRUE(retried.Init(viewport, fullscreen.get()));
    EXPECT_TRUE(log.Has("Trying 16-bit zbuffer"));
    EXPECT_EQ(retried.DepthFormat(), gpu::FMT_D16);
    gpu::testing::FailDeviceCreations(2);
    HwDevice failed;
    EXPECT_FALSE(failed.Init(viewport, fullscreen.get()));
    EXPECT_TRUE(log.Has("CreateDevice failed: D3DERR_NOTAVAILABLE (8876086AH)"));
}

// The lifting ramp of the presets in full screen with the setting on; the identity otherwise.
TEST_F(HwDeviceTest, GammaRamps) {
    auto expected = [](int i, float low, float high, float slope) {
        const float x = i / 255.0f;
        const float e = x <= low ? 0.0f : x >= high ? 1.0f : std::min(1.0f, slope * (x - low));
        return static_cast<int>(e * 255.0f);
    };
    host.gamma = true;
    device->ApplyGammaRamp();  // windowed: identity whatever the setting
    for (int i : {0, 77, 200, 255}) EXPECT_EQ(device->GetGammaTable()[i], i);
    device->SetFullscreen(true);
    for (int preset = 0; preset < 6; ++preset) {
        host.preset = preset;
        device->ApplyGammaRamp();
        const bool warm = preset == 0 || preset == 4 || preset == 5;
        for (int i = 0; i < 256; ++i) {
            const int want = warm ? expected(i, 0.05f, 0.70f, 1.5384616f) : expected(i, 0.10f, 0.825f, 1.3793104f);
            ASSERT_EQ(device->GetGammaTable()[i], want) << "preset " << preset << " i " << i;
            // The ramp lifts the picture evenly: it never falls and never jumps a band.
            if (i > 0) {
                const int step = device->GetGammaTable()[i] - device->GetGammaTable()[i - 1];
                ASSERT_GE(step, 0) << "preset " << preset << " i " << i;
                ASSERT_LE(step, 2) << "preset " << preset << " i " << i;
            }
        }
        gpu::GammaRamp ramp;
        device->GetGpuDevice()->GetGammaRamp(0, ramp);
        EXPECT_EQ(ramp.green[255], 65535);
        EXPECT_EQ(ramp.red[0], 0);
    }
    EXPECT_EQ(device->GetGammaTable()[12], 0);  // preset 5: below "low"
    EXPECT_EQ(device->GetGammaTable()[200], 255);
    host.gamma = false;
    device->ApplyGammaRamp();
    EXPECT_EQ(device->GetGammaTable()[100], 100);
}

// Five line vertices draw two lines; a line drawn inside an open pass is drawn in it; a
// material set inside an open pass reaches the pass.
TEST_F(HwDeviceTest, DrawCallRules) {
    Matrix identity;
    device->SetTransforms(identity, identity, identity, identity, identity);
    ASSERT_TRUE(device->BeginFrame());
    const auto ndcX = [](int px) { return (px + 0.5f) / kWidth * 2.0f - 1.0f - 1.0f / kWidth; };
    const auto ndcY = [](int py) { return 1.0f - (py + 0.5f) / kHeight * 2.0f + 1.0f / kHeight; };
    LineVertex lines[5];
    for (int i = 0; i < 5; ++i) {
        const int y = 4 + 8 * (i / 2);
        lines[i] = {ndcX(i % 2 ? 60 : 2), ndcY(y), 0.5f, 0xFFFFFFFFu};
    }
    device->SetShader(shaderid::kLine2D);
    device->DrawLineListUP(lines, 5);
    // Inside an open pass.
    LineVertex third[2] = {{ndcX(2), ndcY(30), 0.5f, 0xFFFF0000u}, {ndcX(60), ndcY(30), 0.5f, 0xFFFF0000u}};
    device->BeginShaderPass(0);
    device->DrawLineListUP(third, 2);
    device->EndShaderPass();
    // A solid material set within a pass of the text effect colours what it draws.
    std::vector<MeshVertex> tri = {{-1, -0.5f, 0.5f, 0, 0, -1, 0, 0}, {1, -0.5f, 0.5f, 0, 0, -1, 0, 0}, {-1, -1, 0.5f, 0, 0, -1, 0, 0}};
    gpu::Ref<gpu::VertexBuffer> vb;
    device->CreateVertexBuffer(3 * 32, 0, 0, gpu::POOL_MANAGED, vb);
    void* p = nullptr;
    vb->Lock(0, 0, &p, 0);
    std::memcpy(p, tri.data(), 3 * 32);
    vb->Unlock();
    gpu::Ref<gpu::IndexBuffer> ib;
    device->CreateIndexBuffer(6, 0, gpu::FMT_INDEX16, gpu::POOL_MANAGED, ib);
    ib->Lock(0, 0, &p, 0);
    const std::uint16_t idx[3] = {0, 1, 2};
    std::memcpy(p, idx, 6);
    ib->Unlock();
    device->SetShader(shaderid::kText);
    device->SetMaterial(nullptr, ColorValue(0, 0, 1, 1), true);
    device->BeginShaderPass(0);
    device->SetMaterial(nullptr, ColorValue(0, 1, 0, 1), true);
    device->SetVertexStream(vb.Get());
    device->SetIndices(ib.Get());
    device->DrawIndexedList(3, 1);
    device->EndShaderPass();
    device->EndFrame(AnyContext());
    const auto frame = Frame();
    EXPECT_EQ(At(frame, 30, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 30, 12), 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 30, 20), 0xFF000000u);  // the fifth vertex draws nothing
    EXPECT_EQ(At(frame, 30, 30), 0xFFFF0000u);
    EXPECT_EQ(At(frame, 3, 44), 0xFF00FF00u);
}

// The still camera: one frame captured, then each frame starts from the copy (colour and
// depth) and draws only what moves. With antialiasing there is nothing to capture into.
TEST_F(HwDeviceTest, BackgroundCaptureRestoresColourAndDepth) {
    Texture* white = render::DefaultWhiteTexture();
    host.onRender = [&] {
        ASSERT_TRUE(device->BeginFrame());
        DrawCube(white);
        device->EndFrame(AnyContext());
        device->Present();
    };
    device->CaptureBackground();
    EXPECT_EQ(device->GetCaptureState(), 2);
    EXPECT_EQ(host.events, std::vector<std::string>{"render"});
    const auto captured = Frame();
    // A later frame starts from the copy, without drawing the static scene again.
    device->GetGpuDevice()->Clear(0, nullptr, gpu::CLEAR_TARGET | gpu::CLEAR_ZBUFFER, 0xFF00FF00u, 0.0f, 0);
    ASSERT_TRUE(device->BeginFrame());
    EXPECT_EQ(Frame(), captured);
    // The depth came back too: a far quad is hidden by the cube, shown beside it.
    const TVertex far[4] = {{-0.5f, -0.5f, 0.999f, 1, 0xFF0000FFu, 0, 0}, {63.5f, -0.5f, 0.999f, 1, 0xFF0000FFu, 0, 0},
                            {63.5f, 47.5f, 0.999f, 1, 0xFF0000FFu, 0, 0}, {-0.5f, 47.5f, 0.999f, 1, 0xFF0000FFu, 0, 0}};
    device->SetShader(shaderid::kCopyTexture);
    device->SetTexture0(white);
    device->GetGpuDevice()->SetRenderState(gpu::RS_ZENABLE, 1);
    device->BeginShaderPass(0);
    device->GetGpuDevice()->SetRenderState(gpu::RS_ZENABLE, 1);
    device->DrawFan2D(far, 4);
    device->EndShaderPass();
    device->EndFrame(AnyContext());
    const auto after = Frame();
    EXPECT_EQ(At(after, 32, 24), At(captured, 32, 24));
    EXPECT_EQ(At(after, 1, 1), 0xFFFFFFFFu);
    device->ResetBackgroundCapture();
    EXPECT_EQ(device->GetCaptureState(), 0);

    host.antiAliasing = true;
    device->OnDeviceLost();
    device->RestoreIfLost();
    EXPECT_NE(device->MultisampleType(), 0);
    EXPECT_EQ(device->CaptureTarget(), nullptr);
    device->CaptureBackground();
    EXPECT_EQ(device->GetCaptureState(), 0);
}

TEST_F(HwDeviceTest, RenderToBitmapIsUprightOnTheBackground) {
    host.onBitmap = [&](int w, int h) {
        EXPECT_EQ(w, 20);
        EXPECT_EQ(h, 10);
        EXPECT_TRUE(device->IsRenderingToBitmap());
        const TVertex band[4] = {{-0.5f, -0.5f, 0.1f, 1, 0xFFFF0000u, 0, 0}, {19.5f, -0.5f, 0.1f, 1, 0xFFFF0000u, 0, 0},
                                 {19.5f, 2.5f, 0.1f, 1, 0xFFFF0000u, 0, 0}, {-0.5f, 2.5f, 0.1f, 1, 0xFFFF0000u, 0, 0}};
        device->SetShader(shaderid::kSprite2D);
        device->SetTexture0(nullptr);
        device->DrawFan2D(band, 4);
    };
    // The device only hands the camera to the host.
    std::unique_ptr<Bitmap> bitmap = device->RenderToBitmap(*reinterpret_cast<const Camera*>(&host), nullptr, 20, 10, 0xFF102030u);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_FALSE(device->IsRenderingToBitmap());
    EXPECT_EQ(bitmap->width, 20);
    EXPECT_EQ(bitmap->bitsPerPixel, 24);
    EXPECT_EQ(bitmap->Pixel(5, 1), 0xFF0000u);  // the band along the top stays at the top
    EXPECT_EQ(bitmap->Pixel(5, 8), 0x102030u);
    EXPECT_EQ(device->GetViewport().width, static_cast<std::uint32_t>(kWidth));
}

// A screen shot is the last presented frame of the viewport, as a BMP file; in full screen
// too, where the front buffer is the full-screen window's.
TEST_F(HwDeviceTest, ScreenshotWritesTheViewportPicture) {
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full screen" : "windowed");
        if (full) device->SetFullscreen(true);
        const int width = static_cast<int>(device->GetViewport().width);
        const int height = static_cast<int>(device->GetViewport().height);
        testsupport::TempDir dir;
        ASSERT_TRUE(device->BeginFrame());
        device->GetGpuDevice()->Clear(0, nullptr, gpu::CLEAR_TARGET, 0xFF405060u, 1.0f, 0);
        device->EndFrame(AnyContext());
        device->Present();
        ASSERT_TRUE(device->BeginFrame());
        device->RequestScreenshot(dir.File("shot.bmp"));
        device->EndFrame(AnyContext());
        EXPECT_TRUE(device->PendingScreenshot().empty());
        EXPECT_FALSE(log.Has("DirectX error getting front buffer"));
        const std::string bmp = testsupport::ReadWholeFile(dir.File("shot.bmp"));
        img::Image shot;
        ASSERT_TRUE(img::DecodeBmp(reinterpret_cast<const std::uint8_t*>(bmp.data()), bmp.size(), shot));
        EXPECT_EQ(shot.width, width);
        EXPECT_EQ(shot.height, height);
        EXPECT_EQ(shot.At(3, 3), 0xFF405060u);
        EXPECT_EQ(shot.At(width - 1, height - 1), 0xFF405060u);
    }
    EXPECT_EQ(device->GetViewport().width, 160u) << "the full-screen size";
}

// Eight overlays a frame, the ninth dropped; the frame rate only with measured frames.
TEST_F(HwDeviceTest, OverlaysAndFrameRate) {
    for (int i = 0; i < 9; ++i) device->QueueTextOverlay(i, i, "t" + std::to_string(i), 0xFFFFFFFFu);
    device->QueueTextOverlay(0, 0, "", 0xFFFFFFFFu);
    EXPECT_EQ(device->QueuedOverlays().size(), 8u);
    gShowFps = true;
    host.realtime = true;
    TextRecorder recorder;
    SetTextDrawing(&recorder);
    std::vector<std::string>& texts = recorder.texts;
    // The texts go through the render context the frame ends with.
    RenderContext rc{Camera{}, Matrix::Identity()};
    HeadlessProgram program;
    ASSERT_TRUE(program.Start(HeadlessProgram::AppOptions()));
    App& app = program.GetApp();
    ASSERT_TRUE(device->BeginFrame());
    device->EndFrame(rc);
    EXPECT_EQ(texts.size(), 8u);  // no frames measured yet: no rate, and no division by zero
    EXPECT_EQ(texts.back(), "t7@7,7");
    AppTestAccess::SetStats(app, 10, 150, 250);  // 15 + 25 ms a frame
    ASSERT_TRUE(device->BeginFrame());
    device->EndFrame(rc);
    EXPECT_EQ(texts.back(), "25.0 fps@10,28");
    // The rate is never part of a captured background; queued overlays are.
    texts.clear();
    device->QueueTextOverlay(1, 2, "overlay", 0xFFFFFFFFu);
    host.onRender = [&] {
        ASSERT_TRUE(device->BeginFrame());
        device->EndFrame(rc);
    };
    device->CaptureBackground();
    EXPECT_EQ(texts, std::vector<std::string>{"overlay@1,2"});
    SetTextDrawing(nullptr);
    program.End();
    gShowFps = false;
}

TEST_F(HwDeviceTest, RenderStateCacheFiltersRepeats) {
    RenderStateCache& cache = device->StateCache();
    device->SetDefaultStates();
    EXPECT_EQ(cache.CallCount(), 0u);
    cache.SetRenderState(gpu::RS_CULLMODE, gpu::CULL_NONE);
    cache.SetRenderState(gpu::RS_CULLMODE, gpu::CULL_NONE);
    cache.SetSamplerState(1, gpu::SAMP_MINFILTER, gpu::TEXF_POINT);
    cache.SetSamplerState(2, gpu::SAMP_MINFILTER, gpu::TEXF_POINT);
    cache.SetTexture(0, nullptr);
    cache.SetTexture(0, nullptr);
    EXPECT_EQ(cache.CallCount(), 6u);
    EXPECT_EQ(cache.FilteredCount(), 2u);
    std::uint32_t cull = 0;
    device->GetGpuDevice()->GetRenderState(gpu::RS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<std::uint32_t>(gpu::CULL_NONE));
    void* out = nullptr;
    EXPECT_EQ(cache.QueryInterface(gpu::kStateManagerInterfaceId, &out), gpu::S_OK);
    EXPECT_EQ(out, &cache);
    cache.Release();
    EXPECT_EQ(cache.QueryInterface("something else", &out), gpu::E_NOINTERFACE);
    // A frame's effects go through the cache: a second identical draw sends nothing new.
    device->SetDefaultStates();
    ASSERT_TRUE(device->BeginFrame());
    DrawSprite(render::DefaultWhiteTexture(), 0, 0, 4, 4);
    const std::uint32_t filteredFirst = cache.FilteredCount();
    DrawSprite(render::DefaultWhiteTexture(), 0, 0, 4, 4);
    EXPECT_GT(cache.FilteredCount(), filteredFirst);
    device->EndFrame(AnyContext());
}

TEST(DeviceShaderVariantTest, Table) {
    const int vertexLit[] = {1, 1, 1, 3, 4, 5, 6, 7};
    const int lightmap[] = {2, 2, 2, 4, 4, 6, 6, 7};
    const int unlit[] = {0, 0, 0, 3, 3, 5, 5, 7};
    for (int id = 0; id < 8; ++id) {
        EXPECT_EQ(Device::VertexLitShader(id), vertexLit[id]) << id;
        EXPECT_EQ(Device::LightmapShader(id), lightmap[id]) << id;
        EXPECT_EQ(Device::UnlitShader(id), unlit[id]) << id;
    }
    EXPECT_EQ(Device::LightmapShader(14), 14);
}

}  // namespace
