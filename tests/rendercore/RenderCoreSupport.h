#pragma once

// Shared fixtures of the render-core tests: a software device on a viewport window (meshes
// need a device for their buffers), the data store with the shader files and default textures,
// the captured log, and small builders for meshes, materials, cameras and streams.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/math/Projection.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/RenderContext.h"
#include "render/SwDevice.h"
#include "render/Texture.h"
#include "tests/render/HwTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "render/sw/SwCanvas.h"

namespace rctest {

using hwtest::Bytes;
using hwtest::DataScope;
using hwtest::LogCapture;
using hwtest::TestFullscreenWindow;
using hwtest::TestHost;

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A software device on a viewport child of a top-level window.
class SwFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wnd::Init();
        SetDeviceHost(&host);
        testsupport::CreateViewportWindows(kWidth, kHeight, frame, viewport);
        fullscreen = std::make_unique<TestFullscreenWindow>();
        device = std::make_unique<SwDevice>();
        ASSERT_TRUE(device->Init(viewport, fullscreen.get()));
    }

    void TearDown() override {
        testsupport::StopDevice(std::move(device), frame, viewport);
        fullscreen.reset();
    }

    // The last frame the software device drew (its frame texture), top row first.
    std::vector<std::uint32_t> BackBuffer() {
        std::vector<std::uint32_t> out = testsupport::ReadTexture(*device->FrameTexture()).texels;
        out.resize(static_cast<std::size_t>(kWidth) * kHeight);
        return out;
    }

    LogCapture log;
    DataScope data;
    TestHost host;
    wnd::HWND frame = nullptr;
    wnd::HWND viewport = nullptr;
    std::unique_ptr<TestFullscreenWindow> fullscreen;
    std::unique_ptr<SwDevice> device;
};

inline std::uint32_t Rgb(std::uint32_t argb) { return argb & 0xFFFFFFu; }
inline std::uint32_t PixelAt(const std::vector<std::uint32_t>& image, int x, int y) {
    return image[static_cast<std::size_t>(y) * kWidth + x];
}

// The camera every drawing test uses: looking at the origin from the front and above, with a
// projection whose scale comes from double precision (reference pictures stay exact).
inline Camera TestCamera() {
    Camera camera;
    camera.LookAt(Vec3(0.0f, 30.0f, -60.0f), Vec3(0.0f, 5.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    return camera;
}
inline Matrix TestProjection() {
    return swtest::Perspective(1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 1.0f, 1000.0f);
}

// "data\test\checker.tga": 16 x 16 texels in squares of 4, red and ochre, made in memory.
inline Texture* Checker() {
    Texture* t = render::CreateTexture("data\\test\\checker.tga", 16, 16, gpu::FMT_A8R8G8B8, 1);
    TextureLock lock(t, Texture::kLockReadWrite, 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) lock.Row(y)[x] = ((x / 4 + y / 4) % 2) ? 0xFFE0C040u : 0xFFC03020u;
    }
    return t;
}

// A solid-colour material.
inline Material SolidMaterial(const ColorValue& colour) { return Material(colour, nullptr, 0, true, false); }

// Two triangles of a quad in the z = 0 plane, facing -z (clockwise seen from -z).
inline std::unique_ptr<Mesh> QuadMesh(const Material& material, float size = 10.0f, float z = 0.0f) {
    const MeshVertex v[4] = {
        {{-size, size, z}, {0, 0, -1}, 0, 0},
        {{size, size, z}, {0, 0, -1}, 1, 0},
        {{size, -size, z}, {0, 0, -1}, 1, 1},
        {{-size, -size, z}, {0, 0, -1}, 0, 1},
    };
    const std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    return std::make_unique<Mesh>(v, idx, 0, 4, 6, material, false);
}

// A memory stream holding `bytes` (positioned at 0).
inline std::unique_ptr<MemoryStream> StreamOf(const std::vector<std::uint8_t>& bytes) {
    auto s = std::make_unique<MemoryStream>();
    s->SetData(bytes.data(), bytes.size());
    return s;
}
// What a writer produced: the bytes up to its position.
inline std::vector<std::uint8_t> Written(MemoryStream& stream) {
    const auto n = static_cast<std::size_t>(stream.Tell());
    return std::vector<std::uint8_t>(stream.Data(), stream.Data() + n);
}

// Little-endian field writers for hand-made records.
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutF32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(out, v);
}
inline void PutString(std::vector<std::uint8_t>& out, const std::string& text) {
    PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

}  // namespace rctest
