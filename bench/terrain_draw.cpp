// The terrain's draw per frame at 800 x 600 on the software and the hardware device: a still
// camera (every patch draws from its buffer) and a camera turning a little every frame (patches
// entering the view refill), over a lot with hills that need every level of detail.
//
// The hardware benchmarks run on whatever OpenGL the machine has (llvmpipe under SDL's
// offscreen driver in CI) and are skipped without OpenGL 3.3.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/math/Projection.h"
#include "platform/gpu/Gpu.h"
#include "platform/image/Image.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/HwDevice.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/SwDevice.h"
#include "bench/BenchDevice.h"
#include "terrain/Terrain.h"

namespace {

using namespace benchdevice;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Green-brown noise with grain, `side` texels a side.
img::Image GroundNoise(int side, std::uint32_t seed) {
    img::Image image(side, side);
    for (std::uint32_t& t : image.texels) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t n = seed >> 26;
        t = 0xFF000000u | (60 + n) << 16 | (100 + n) << 8 | (40 + n / 2);
    }
    return image;
}

// A device of one kind on an offscreen window, with the package's effects and small textures,
// and a terrain with hills.
struct Rig : benchdevice::DeviceStage {
    explicit Rig(bool hardware) {
        wnd::Init();
        if (hardware && !gpu::CheckOpenGl().supported) return;
        auto source = std::make_unique<MemorySource>();
        AddShaders(*source);
        source->Add("data\\default\\default.jpg", Encoded(img::EncodeJpeg(GroundNoise(16, 1), 90)));
        source->Add("data\\default\\default_white.jpg", Encoded(img::EncodeJpeg(img::Image(8, 8, 0xFFFFFFFFu), 90)));
        source->Add("data\\default\\default_far_detail.jpg", Encoded(img::EncodeJpeg(GroundNoise(256, 2), 90)));
        source->Add("data\\terrain\\terrain5.jpg", Encoded(img::EncodeJpeg(GroundNoise(512, 3), 90)));
        source->Add("data\\terrain\\detail\\terrain5~d.jpg", Encoded(img::EncodeJpeg(GroundNoise(256, 4), 90)));
        Start(hardware, std::move(source), kWidth, kHeight);
        if (!device) return;
        terrain = std::make_unique<Terrain>(0, 1);
        terrain->SetGridSize(Terrain::kDefaultWorldSize, Terrain::kDefaultWorldSize);
        std::vector<std::int16_t>& base = terrain->BaseHeights();
        const int side = terrain->Side();
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                const float x = static_cast<float>(column) * gTerrainCellSize, z = static_cast<float>(row) * gTerrainCellSize;
                const float h = 40.0f * std::sin(x / 300.0f) * std::sin(z / 260.0f) + 6.0f * std::sin(x / 70.0f);
                base[static_cast<size_t>(row * side + column)] = HeightToRaw(h);
            }
        }
        terrain->InvalidateRect(nullptr);
        terrain->Update();
    }
    ~Rig() {
        terrain.reset();
    }

    // One frame from the walkthrough height, looking across the lot at `yaw` radians.
    void Frame(float yaw) {
        Camera camera;
        const Vec3 eye(300.0f, 70.0f, 300.0f);
        camera.LookAt(eye, eye + Vec3(std::cos(yaw), -0.15f, std::sin(yaw)), Vec3(0.0f, 1.0f, 0.0f));
        Matrix projection;
        MatrixPerspectiveFovLH(projection, 1.0471976f, static_cast<float>(kWidth) / static_cast<float>(kHeight), 6.0f, 30000.0f);
        if (!device->BeginFrame()) return;
        RenderContext rc(camera, projection);
        terrain->Render(rc);
        device->EndFrame(rc);
        device->Present();
    }

    std::unique_ptr<Terrain> terrain;
};

// One rig of each kind for the whole run (a device is slow to make).
Rig& TheRig(bool hardware) {
    // The renderer's caches must outlive the rigs at exit: made first, they go last.
    render::SetResourceCaches(nullptr, nullptr, nullptr);
    static std::unique_ptr<Rig> rigs[2];
    std::unique_ptr<Rig>& rig = rigs[hardware ? 1 : 0];
    if (!rig) {
        // Only one device may exist at a time.
        rigs[hardware ? 0 : 1].reset();
        rig = std::make_unique<Rig>(hardware);
    }
    return *rig;
}

template <bool kHardware, bool kTurning>
void BM_TerrainFrame(benchmark::State& state) {
    Rig& rig = TheRig(kHardware);
    if (!rig.device) {
        state.SkipWithError("no device (OpenGL 3.3 is needed for the hardware device)");
        return;
    }
    // Turning: swinging to and fro across the lot, about 3 degrees a frame.
    int frame = 0;
    const auto yaw = [&frame] { return kTurning ? 0.8f + 0.5f * std::sin(static_cast<float>(frame) * 0.1f) : 0.8f; };
    rig.Frame(yaw());
    for (auto _ : state) {
        ++frame;
        rig.Frame(yaw());
    }
    const Terrain::DrawCounters& c = rig.terrain->Counters();
    state.counters["patches"] = c.patchesDrawn;
    state.counters["fills"] = c.bufferFills;
}
BENCHMARK_TEMPLATE(BM_TerrainFrame, false, false)->Name("Software/StillCamera")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TerrainFrame, false, true)->Name("Software/TurningCamera")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TerrainFrame, true, false)->Name("Hardware/StillCamera")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TerrainFrame, true, true)->Name("Hardware/TurningCamera")->Unit(benchmark::kMillisecond);

}  // namespace
