#pragma once

// The terrain drawn on a real device: a scene whose terrain has the lightmap object registered,
// a software or hardware device on a viewport window, the data store with the package's
// effect files, the default textures and small ground textures made here, relief set through
// the base heights, and the frame read back from the device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/math/Projection.h"
#include "platform/image/Image.h"
#include "render/HwDevice.h"
#include "render/RenderContext.h"
#include "render/SwDevice.h"
#include "app/ImageFilters.h"
#include "terrain/RenderTerrainLMap.h"
#include "tests/render/HwTestSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/ReferencePicture.h"
#include "render/sw/SwCanvas.h"

namespace terraintest {

// Ground colours from a little value noise over a 64-texel tile: grass with patches of soil.
inline img::Image GroundPicture(int size, std::uint32_t seed, bool withSoil) {
    std::vector<float> lattice(64);
    for (float& v : lattice) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
    const auto noise = [&](float u, float v) {
        const float x = u * 8.0f, y = v * 8.0f;
        const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
        const float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
        const auto at = [&](int i, int j) { return lattice[static_cast<size_t>((j & 7) * 8 + (i & 7))]; };
        const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
        const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
        return top + (bottom - top) * ty;
    };
    img::Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float n = noise((x + 0.5f) / size, (y + 0.5f) / size);
            const bool soil = withSoil && n > 0.68f;
            const int grain = static_cast<int>((x * 7 + y * 13) % 5) * 4;
            const int r = soil ? 120 + grain : 60 + static_cast<int>(n * 50) + grain;
            const int g = soil ? 92 + grain : 100 + static_cast<int>(n * 50) + grain;
            const int b = soil ? 62 : 36 + grain;
            image.At(x, y) = 0xFF000000u | static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        }
    }
    return image;
}

inline void AddGroundTextures(MemorySource& files) {
    files.Add("data\\terrain\\terrain5.jpg", hwtest::Bytes(img::EncodePng(GroundPicture(64, 5, true), false)));
    files.Add("data\\terrain\\detail\\terrain5~d.jpg", hwtest::Bytes(img::EncodePng(GroundPicture(32, 9, false), false)));
}

// Every standard stand-in class plus the terrain's lightmap object.
inline std::map<int, const ControlClass*> ClassesWithLightmapObject() {
    static const ControlClassOf<RenderTerrainLMap> lightmap("RenderTerrainLMap");
    std::map<int, const ControlClass*> classes = scenetest::StandardClasses();
    classes[kClassRenderTerrainLMap] = &lightmap;
    return classes;
}

// Hills on a flat lot through the base heights (what every modifier adds up to).
inline void SetRelief(Terrain& terrain, const std::function<float(float x, float z)>& height) {
    std::vector<std::int16_t>& base = terrain.BaseHeights();
    const int side = terrain.Side();
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const Vec3 p = GridToWorld(Vec3(static_cast<float>(column), 0.0f, static_cast<float>(row)));
            base[static_cast<size_t>(row * side + column)] = HeightToRaw(height(p.x, p.z));
        }
    }
    terrain.InvalidateRect(nullptr);
}

// A smooth hill of `height` units and `radius` around (cx, cz).
inline float Hill(float x, float z, float cx, float cz, float radius, float height) {
    const float d2 = ((x - cx) * (x - cx) + (z - cz) * (z - cz)) / (radius * radius);
    return d2 < 1.0f ? height * (1.0f - d2) * (1.0f - d2) : 0.0f;
}

// The size of the pictures.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A camera above the south-west corner of the lot, looking north-east and down.
inline Camera GroundCamera(const Vec3& eye = Vec3(-150.0f, 260.0f, -150.0f), const Vec3& at = Vec3(700.0f, 0.0f, 700.0f)) {
    Camera camera;
    camera.LookAt(eye, at, Vec3(0.0f, 1.0f, 0.0f));
    return camera;
}
// The projection's scale comes from double precision, so that reference pictures stay exact.
inline Matrix GroundProjection() {
    return swtest::Perspective(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 10.0f, 60000.0f);
}

class TerrainDrawFixture : public scenetest::SceneFixture {
protected:
    // What a picture holds where nothing was drawn.
    static constexpr std::uint32_t kUndrawn = 0xFF00FF;

    void SetUp() override {
        wnd::Init();
        AddGroundTextures(*data.files);
        Start(Classes());
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        testsupport::CreateViewportWindows(kWidth, kHeight, frameWindow, viewport);
        fullscreen = std::make_unique<hwtest::TestFullscreenWindow>();
    }

    void TearDown() override {
        DiscardDeferredItems();
        // The scene's objects let go of their textures and buffers before the device goes; the
        // application deletes the current device itself.
        Device* owned = device.release();
        program.EndApp();
        if (owned && gDevice == owned) delete owned;
        render::ReleaseResourceCaches();
        render::ReleaseEffectPool();
        fullscreen.reset();
        testsupport::DestroyViewportWindows(frameWindow, viewport);
        gpu::testing::ClearTestOverrides();
        SceneFixture::TearDown();
    }

    void Configure(HeadlessOptions& options) override { options.deviceHost = &deviceHost; }
    // The classes the scene starts with.
    virtual std::map<int, const ControlClass*> Classes() { return ClassesWithLightmapObject(); }

    // False (and the test skipped by the caller) when the machine has no OpenGL 3.3.
    bool MakeDevice(bool hardware) {
        device = testsupport::StartDevice(hardware ? testsupport::DeviceKind::kHardware : testsupport::DeviceKind::kSoftware,
                                          viewport, fullscreen.get());
        return device != nullptr;
    }

    // One frame of the scene (the terrain, then the lightmap object when there is one).
    void DrawFrame(const Camera& camera, const Matrix& projection) {
        ASSERT_TRUE(device->BeginFrame());
        {
            RenderContext rc(camera, projection);
            if (beforeScene) beforeScene();
            scene->RenderScene(rc);
            device->EndFrame(rc);
        }
        device->Present();
    }

    // The scene drawn into a picture (0x00RRGGBB, top row first) over kUndrawn, so that holes
    // show.
    std::vector<std::uint32_t> Picture(const Camera& camera, const Matrix& projection) {
        deviceHost.onBitmap = [&](int, int) {
            RenderContext rc(camera, projection);
            if (beforeScene) beforeScene();
            scene->RenderScene(rc);
        };
        const std::unique_ptr<Bitmap> bitmap = device->RenderToBitmap(camera, nullptr, kWidth, kHeight, 0xFF000000u | kUndrawn);
        deviceHost.onBitmap = nullptr;
        std::vector<std::uint32_t> out;
        if (!bitmap) return out;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) out.push_back(bitmap->Pixel(x, y));
        }
        return out;
    }

    static std::uint32_t At(const std::vector<std::uint32_t>& picture, int x, int y) {
        return picture[static_cast<size_t>(y) * kWidth + x];
    }
    static int Count(const std::vector<std::uint32_t>& picture, std::uint32_t colour) {
        int n = 0;
        for (std::uint32_t p : picture) n += p == colour;
        return n;
    }
    static float Brightness(std::uint32_t rgb) {
        return static_cast<float>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3.0f;
    }

    hwtest::DataScope data;
    hwtest::TestHost deviceHost;
    // Runs in every frame before the scene draws.
    std::function<void()> beforeScene;
    Terrain* terrain = nullptr;
    wnd::HWND frameWindow = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<hwtest::TestFullscreenWindow> fullscreen;
    std::unique_ptr<Device> device;
};

// A reference picture in tests/terrain/reference/ (see tests/support/ReferencePicture.h):
// compared exactly, or with at most one pixel in a hundred off by more than `tolerance` per
// channel.
inline void ExpectMatchesReference(const std::vector<std::uint32_t>& picture, int width, int height, const std::string& name,
                                   int tolerance) {
    img::Image image(width, height);
    image.texels = picture;
    testsupport::PictureTolerance allowed;
    allowed.channel = tolerance;
    allowed.offShare = tolerance == 0 ? 0.0 : 0.01;
    testsupport::ExpectMatchesReference(image, "tests/terrain/reference", name, allowed);
}

}  // namespace terraintest
