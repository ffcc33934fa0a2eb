// The render core's processor costs: welding in the mesh builder, building lightmap charts of a
// large mesh, ray tests against it, skinning, and sorting and drawing the deferred list. Meshes
// live on the software device (no OpenGL needed).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/DataStore.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/RenderContext.h"
#include "render/SwDevice.h"

namespace {

// Times mesh and draw-list work on one shared device, which TheRig makes on its first call and
// keeps for the rest of the run. Each benchmark checks ok first and skips itself if the device did
// not start. The mesh benchmarks take their input from GridMesh, which turns GridVertices into an
// indexed mesh; the welding and deferred-list ones make their own.
struct Rig {
    Rig() {
        // Set before wnd::Init so that SDL finds it when video starts. The final 0 keeps a driver
        // already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        wnd::Init();
        window = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 48, nullptr, 0);
        ok = device.Init(window, nullptr);
    }
    wnd::HWND window = nullptr;
    SwDevice device;
    bool ok = false;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

// A grid of side x side vertices over the ground, gently waved.
std::vector<MeshVertex> GridVertices(int side) {
    std::vector<MeshVertex> v(static_cast<std::size_t>(side) * side);
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            // Rows run along x, so vertex (x, z) sits at z * side + x. Heights step through 0 to
            // 0.4: (1, 0) gives 7 % 5 = 2, so 0.2. Texture coordinates stop short of 1, at 63/64
            // for a side of 64.
            v[static_cast<std::size_t>(z) * side + x] =
                MeshVertex(Vec3(static_cast<float>(x), static_cast<float>((x * 7 + z * 3) % 5) * 0.1f, static_cast<float>(z)),
                           Vec3(0, 1, 0), static_cast<float>(x) / side, static_cast<float>(z) / side);
        }
    }
    return v;
}

std::unique_ptr<Mesh> GridMesh(int side, bool vertexColours) {
    const std::vector<MeshVertex> v = GridVertices(side);
    // Two triangles, six indices, per cell: a side of 64 gives 6 * 63 * 63 = 23814. The indices
    // are 16-bit, so a side may not exceed 256.
    std::vector<std::uint16_t> idx(static_cast<std::size_t>(6) * (side - 1) * (side - 1));
    BuildGridTriList(idx.data(), side, side);
    return std::make_unique<Mesh>(v.data(), idx.data(), 0, static_cast<int>(v.size()), static_cast<int>(idx.size()), Material(),
                                  vertexColours);
}

void BM_BuilderWeldsQuads(benchmark::State& state) {
    if (!TheRig().ok) return state.SkipWithError("no device");
    for (auto _ : state) {
        // A new builder each pass, so welding starts from nothing. The 64 x 64 quads bring 16384
        // corners at only 65 * 65 = 4225 distinct positions.
        MeshBuilder builder(true);
        for (int q = 0; q < 4096; ++q) {
            const float x = static_cast<float>(q % 64), z = static_cast<float>(q / 64);
            builder.AddQuad(Vec3(x, 0, z + 1), Vec3(x + 1, 0, z + 1), Vec3(x + 1, 0, z), Vec3(x, 0, z), 1.0f);
        }
        benchmark::DoNotOptimize(builder.GetVertexCount());
    }
}
BENCHMARK(BM_BuilderWeldsQuads)->Unit(benchmark::kMillisecond);

void BM_LightmapChartsOfAGrid(benchmark::State& state) {
    if (!TheRig().ok) return state.SkipWithError("no device");
    const int side = static_cast<int>(state.range(0));
    // The mesh is made anew inside the timing, so no pass can reuse charts from the one before;
    // the figure therefore includes building the grid.
    for (auto _ : state) benchmark::DoNotOptimize(GridMesh(side, false)->GetLightmapCharts());
}
BENCHMARK(BM_LightmapChartsOfAGrid)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_RayAgainstAGridMesh(benchmark::State& state) {
    if (!TheRig().ok) return state.SkipWithError("no device");
    const std::unique_ptr<Mesh> mesh = GridMesh(128, true);
    int i = 0;
    for (auto _ : state) {
        // Steps along the diagonal from 0.5 to 119.5, inside the grid's 0 to 127, so each vertical
        // ray passes through the mesh.
        const float x = static_cast<float>(i++ % 120) + 0.5f;
        HitQuery query(Vec3(x, 10, x), Vec3(x, -10, x), kHitEverything);
        benchmark::DoNotOptimize(mesh->HitTest(Matrix(), query));
    }
}
BENCHMARK(BM_RayAgainstAGridMesh);

void BM_SkinVertices(benchmark::State& state) {
    if (!TheRig().ok) return state.SkipWithError("no device");
    const std::unique_ptr<Mesh> base = GridMesh(64, true);
    // The three weights add up to 1. The bone indices go up to 3, so the palette below needs its
    // four matrices.
    base->SetSkinWeights(std::vector<SkinWeights>(static_cast<std::size_t>(base->GetVertexCount()), {0.5f, 0.25f, 0.25f, {0, 1, 2, 3}}));
    Mesh instance(*base);
    const std::vector<Matrix> palette = {Matrix::RotationY(0.1f), Matrix::Translation(Vec3(1, 0, 0)), Matrix::RotationX(0.2f), Matrix()};
    for (auto _ : state) instance.SkinVertices(palette);
    state.SetItemsProcessed(state.iterations() * base->GetVertexCount());
}
BENCHMARK(BM_SkinVertices);

class NothingItem final : public RenderItem {
public:
    void Render(RenderContext&) override {}
};

void BM_FlushDeferred(benchmark::State& state) {
    if (!TheRig().ok) return state.SkipWithError("no device");
    const Camera camera;
    RenderContext rc(camera, Matrix());
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            auto* item = new NothingItem;
            // 7919 shares no factor with 1000, so the items get each distance from 0 to 999 once,
            // out of order: 0, 919, 838, 757. The product must fit an int, which limits count to
            // about 271000.
            item->distance = static_cast<float>((i * 7919) % count);
            rc.AddDeferred(item);
        }
        rc.FlushDeferred();
    }
}
BENCHMARK(BM_FlushDeferred)->Arg(1000);

}  // namespace
