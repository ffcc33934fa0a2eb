// Water costs on the processor: one simulation step of a square surface (the stencil, the
// normals written into the vertex buffer, the links) at the sizes the water objects make, and
// one frame of wave animation of the meshes the fountains, waterfalls and jets animate. The
// step reports nanoseconds per vertex and its growth against the vertex count.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/math/Vec2.h"
#include "program/HeadlessProgram.h"
#include "bench/BenchDevice.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Texture.h"
#include "terrain/water/WaterSurface.h"
#include "terrain/water/WaterWaves.h"

namespace {

// The program without a screen on the software device, which keeps the buffers.
struct Rig {
    Rig() { program.Start(benchdevice::SmallOffscreenOptions(nullptr)); }
    HeadlessProgram program;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

void BM_WaterStep(benchmark::State& state) {
    if (!TheRig().program.GetDevice()) {
        state.SkipWithError("no device");
        return;
    }
    const int side = static_cast<int>(state.range(0));
    WaterSurface surface;
    surface.Create(side, side, 0.0f);
    const int centre = (side / 2) * side + side / 2;
    for (auto _ : state) {
        // A steady drip keeps the waves far from the denormal range a calm surface decays into.
        surface.Disturb(centre, 0.05f);
        surface.Step();
        surface.Refresh();
        surface.PassLinks();
    }
    const std::int64_t vertices = static_cast<std::int64_t>(side) * side;
    state.SetItemsProcessed(state.iterations() * vertices);
    state.counters["ns_per_vertex"] =
        benchmark::Counter(static_cast<double>(state.iterations() * vertices), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetComplexityN(vertices);
}
BENCHMARK(BM_WaterStep)->Arg(16)->Arg(32)->Arg(64)->Arg(90)->Arg(128)->Arg(180)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// A grid mesh of columns x rows vertices, its normals up, texture coordinates 0..1 each way;
// with `seam`, the last column repeats the first one's positions (a tube's seam).
std::unique_ptr<Mesh> GridMesh(int columns, int rows, float spacing, bool tube) {
    std::vector<MeshVertex> vertices;
    vertices.reserve(static_cast<size_t>(columns * rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Vec3 p(static_cast<float>(c) * spacing, 0, static_cast<float>(r) * spacing);
            Vec3 n(0, 1, 0);
            if (tube) {
                const float a = 6.2831853f * static_cast<float>(c % (columns - 1)) / static_cast<float>(columns - 1);
                n = Vec3(std::cos(a), std::sin(a), 0);
                p = Vec3(n.x * 2.0f, n.y * 2.0f, static_cast<float>(r) * spacing);
            }
            vertices.emplace_back(p, n, static_cast<float>(c) / static_cast<float>(columns - 1),
                                  static_cast<float>(r) / static_cast<float>(rows - 1));
        }
    }
    std::vector<std::uint16_t> indices;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            const auto i = static_cast<std::uint16_t>(r * columns + c);
            const auto w = static_cast<std::uint16_t>(columns);
            indices.insert(indices.end(), {i, static_cast<std::uint16_t>(i + w), static_cast<std::uint16_t>(i + 1),
                                           static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + w),
                                           static_cast<std::uint16_t>(i + w + 1)});
        }
    }
    return std::make_unique<Mesh>(vertices.data(), indices.data(), 0, static_cast<int>(vertices.size()),
                                  static_cast<int>(indices.size()), Material(), false);
}

void BM_WaveAnimate(benchmark::State& state, int columns, int rows, bool tube) {
    if (!TheRig().program.GetDevice()) {
        state.SkipWithError("no device");
        return;
    }
    Texture height("bench_waves.tga");
    height.Create(256, 256, 1, gpu::FMT_A8R8G8B8);
    {
        TextureLock lock(&height, Texture::kLockReadWrite);
        std::uint32_t seed = 7;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                seed = seed * 1664525u + 1013904223u;
                lock.Row(y)[x] = 0xFF000000u | (seed >> 24);
            }
        }
    }
    const std::unique_ptr<Mesh> mesh = GridMesh(columns, rows, 1.0f, tube);
    WaterWaves waves;
    waves.Init(mesh.get(), -0.25f);
    const WaveLayer a{1.0f, 4.0f, 0.5f, 0.6f};
    const WaveLayer b{2.0f, 9.0f, 1.3f, 0.3f};
    float time = 0.0f;
    for (auto _ : state) {
        time -= 0.03125f;
        waves.Animate(&height, a, b, time, true);
    }
    state.SetItemsProcessed(state.iterations() * mesh->GetVertexCount());
    state.counters["vertices"] = mesh->GetVertexCount();
    state.counters["weld_groups"] = static_cast<double>(waves.WeldGroups().size());
}
BENCHMARK_CAPTURE(BM_WaveAnimate, spray_64x64, 64, 64, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_WaveAnimate, sheet_128x128, 128, 128, false)->Unit(benchmark::kMicrosecond);
// A jet's arc: 2400 rings of a four-sided tube, the seam's fifth vertex welded to the first.
BENCHMARK_CAPTURE(BM_WaveAnimate, arc_2400_rings, 5, 2400, true)->Unit(benchmark::kMicrosecond);

}  // namespace
