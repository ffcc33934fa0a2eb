// The lightmap bake: the terrain's lightmap of the default lot (2688 x 2688, shadow quality 2:
// 512 x 512 texels, nine samples each) under the morning sun with the shadows of a garden's
// worth of casters, and the shadow grid's point test over the lot. Items are texels (the bake)
// and point tests (the grid).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/Scene.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/LightmapPasses.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/ShadowGrid.h"
#include "terrain/Terrain.h"

namespace {

constexpr float kLot = 2688.0f;

// A small random generator of its own, so the casters are the same on every run.
struct Lcg {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

// The twelve triangles of a box, clockwise seen from outside.
void AddBox(std::vector<Vec3>& corners, const Vec3& lo, const Vec3& hi) {
    const Vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                       {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    for (const auto& f : faces) {
        for (int k : {0, 1, 2, 0, 2, 3}) corners.push_back(p[f[k]]);
    }
}

// Houses, trees and plants: about 400 boxes (4,800 triangles) over the lot.
std::vector<Vec3> GardenCasters() {
    std::vector<Vec3> corners;
    Lcg random{7};
    AddBox(corners, Vec3(1500, 0, 1800), Vec3(2000, 240, 2200));
    for (int i = 0; i < 400; ++i) {
        const float x = 100 + random.Next() * (kLot - 200), z = 100 + random.Next() * (kLot - 200);
        const float size = 6 + random.Next() * 60, height = 10 + random.Next() * 300;
        AddBox(corners, Vec3(x, 0, z), Vec3(x + size, height, z + size));
    }
    return corners;
}

// The application with the default scene on the software device, as the build's bake tool
// makes it (no window is shown).
struct Rig {
    Rig() {
        HeadlessOptions options;
        options.store = &store;
        options.saverHooks = true;
        options.configureSettings = [](AppSettings& settings) {
            settings.shadowQuality = 2;
            settings.timeOfDay = 1;
        };
        options.scene = HeadlessOptions::SceneStart::kNew;
        program.Start(std::move(options));
        scene = program.GetScene();
        settings = program.GetSettings();
        // The device comes after the scene, which then finds nothing to load for its sky.
        gSoftwareDevice = true;
        wnd::Init("null");
        window = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 64, nullptr, 0);
        if (window) device = StartHeadlessDevice(HeadlessDevice::kSoftware, window, nullptr, false);
    }
    ~Rig() { program.End(std::move(device)); }
    bool Ready() const { return scene && scene->GetTerrain() && device; }

    DataStore store;
    HeadlessProgram program;
    Scene* scene = nullptr;
    AppSettings* settings = nullptr;
    wnd::HWND window = nullptr;
    std::unique_ptr<Device> device;
};

Rig& TheRig() {
    render::SetResourceCaches(nullptr, nullptr, nullptr);
    static Rig rig;
    return rig;
}

// Hands the casters to the builder in light space, as a mesh does in the caster pass.
void AddCasters(LightmapBuilder& builder, const std::vector<Vec3>& corners) {
    std::vector<Vec3> light(corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i) light[i] = corners[i].Transform(builder.ShadowMatrix());
    std::vector<std::uint16_t> indices(corners.size());
    for (std::size_t first = 0; first < corners.size(); first += 60000) {
        const std::size_t count = std::min<std::size_t>(60000, corners.size() - first);
        for (std::size_t i = 0; i < count; ++i) indices[i] = static_cast<std::uint16_t>(i);
        builder.AddShadowCasters(light.data() + first, indices.data(), static_cast<int>(count / 3));
    }
}

void BM_TerrainLightmapBake(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.Ready()) {
        state.SkipWithError("no scene or device");
        return;
    }
    const std::vector<Vec3> casters = GardenCasters();
    Terrain& terrain = *rig.scene->GetTerrain();
    int size = 0, passes = 0;
    Terrain::LightmapSize(rig.settings->shadowQuality, size, passes);
    for (auto _ : state) {
        // The builder's passes over the terrain and the casters, without the scene's objects.
        LightmapBuilder builder(*rig.scene);
        builder.pass = 1;
        LightmapTerrainPass(terrain, builder);
        builder.pass = 2;
        AddCasters(builder, casters);
        builder.Grid().Sort();
        builder.pass = 3;
        LightmapTerrainPass(terrain, builder);
        benchmark::DoNotOptimize(terrain.Lightmap());
        terrain.ClearLightmap();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(size) * size);
    state.counters["casters"] = static_cast<double>(casters.size() / 3);
}
BENCHMARK(BM_TerrainLightmapBake)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Point tests in the order the bake makes them: texel by texel along rows of the lot, a little
// above the ground, nine samples a point.
void BM_ShadowGridTest(benchmark::State& state) {
    const std::vector<Vec3> corners = GardenCasters();
    const Vec3 sun = AppSettings::DefaultPreset(1).sunDirection;
    ShadowGrid grid(sun, BoundingBox(Vec3(0, 0, 0), Vec3(kLot, 300, kLot)));
    for (std::size_t i = 0; i + 2 < corners.size(); i += 3) {
        grid.AddTriangle(corners[i].Transform(grid.LightMatrix()), corners[i + 1].Transform(grid.LightMatrix()),
                         corners[i + 2].Transform(grid.LightMatrix()));
    }
    grid.Sort();
    std::vector<Vec3> points;
    constexpr int kSide = 256;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            const Vec3 p((column + 0.5f) * kLot / kSide, 0.1f, (row + 0.5f) * kLot / kSide);
            for (int s = 0; s < 9; ++s) points.push_back((p + Vec3(static_cast<float>(s % 3 - 1), 0, static_cast<float>(s / 3 - 1))).Transform(grid.LightMatrix()));
        }
    }
    std::int64_t shadowed = 0;
    for (auto _ : state) {
        for (const Vec3& p : points) shadowed += grid.IsShadowed(p) ? 1 : 0;
    }
    benchmark::DoNotOptimize(shadowed);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
    state.counters["shadowed"] = static_cast<double>(shadowed) / static_cast<double>(state.iterations() * points.size());
    state.counters["triangles kept"] = static_cast<double>(grid.TriangleCount());
}
BENCHMARK(BM_ShadowGridTest)->Unit(benchmark::kMillisecond);

}  // namespace
