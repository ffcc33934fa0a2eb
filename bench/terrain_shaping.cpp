// The cost of shaping the ground (times in milliseconds): the whole lot rebuilt from the default
// scene's shaping objects (with their offsets cached, and with every modifier's offset grid,
// and a raised region's mask, built again), and the offset grids of single modifiers at the sizes the garden uses or
// allows. The region's 1000-unit offset grid and 512 x 512 mask, each at drag quality beside
// full quality, are measured in region_shaping.cpp.
//
// The scene and the height image come from this build's data package; the program runs on the
// software device, which the offsets never touch (they are made on the CPU).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "bench/BenchDevice.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "program/SaverScenes.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Region.h"
#include "terrain/Slope.h"
#include "terrain/Terrain.h"

namespace {

// The program with the default scene open (as the editor opens it), kept for every benchmark
// and ended before the program's globals go.
std::unique_ptr<HeadlessProgram> gStage;
bool gStageFailed = false;

Scene* TheScene() {
    if (!gStage && !gStageFailed) {
        gStage = benchdevice::StartEditorScene(kDefaultSaverScene, "terrain shaping");
        gStageFailed = !gStage;
    }
    return gStage ? gStage->GetScene() : nullptr;
}

// The scene's ground modifiers (every object with offsets now).
std::vector<Object*> Modifiers(Scene& scene) {
    std::vector<Object*> out;
    for (Object* o : scene.GetObjectList().Objects()) {
        if (o->GetTerrainDelta()) out.push_back(o);
    }
    return out;
}

// Makes every modifier drop its offset grid, so that the next rebuild builds them all.
void DropOffsets(const std::vector<Object*>& modifiers) {
    for (Object* o : modifiers) {
        if (o->GetClassKey() == kClassHeightGrid || o->GetClassKey() == kClassHeightMap) {
            static_cast<RectShaper*>(o)->Rebuild(1);
        } else if (o->GetClassKey() == kClassSlope) {
            static_cast<Slope*>(o)->Rebuild(1);
        } else if (o->IsKindOf(kClassRegion)) {
            static_cast<Region*>(o)->Rebuild(1);
        }
    }
}

void BM_DefaultSceneWholeLot(benchmark::State& state) {
    Scene* scene = TheScene();
    if (!scene) {
        state.SkipWithError("no default scene");
        return;
    }
    Terrain* terrain = scene->GetTerrain();
    const std::vector<Object*> modifiers = Modifiers(*scene);
    const bool rebuildOffsets = state.range(0) != 0;
    for (auto _ : state) {
        if (rebuildOffsets) DropOffsets(modifiers);
        terrain->InvalidateRect(nullptr);
        terrain->Rebuild();
        benchmark::DoNotOptimize(terrain->Heights().data());
    }
    state.counters["modifiers"] = static_cast<double>(modifiers.size());
}
BENCHMARK(BM_DefaultSceneWholeLot)->ArgName("offsets")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The offset grid of one rectangle modifier built again and again in the scene.
void MeasureOffsets(benchmark::State& state, Scene& scene, RectShaper* shaper) {
    scene.AddObject(shaper, true);
    for (auto _ : state) {
        shaper->Rebuild(1);
        benchmark::DoNotOptimize(shaper->GetTerrainDelta());
    }
    state.counters["cells"] = static_cast<double>(shaper->DeltaWidth() * shaper->DeltaHeight());
    scene.RemoveObject(shaper, true);
    gApp->DeleteLater(shaper);
}

// A 600 x 600 height grid (the largest) with a ridge across it and a dip in one corner.
void BM_HeightGridOffsets600(benchmark::State& state) {
    Scene* scene = TheScene();
    if (!scene) {
        state.SkipWithError("no default scene");
        return;
    }
    auto* grid = static_cast<HeightGrid*>(gApp->CreateObject(kClassHeightGrid));
    grid->InitFromTool(Vec3(700.0f, 0.0f, 700.0f), 600.0f, 600.0f, 0.3f);
    for (int i = 0; i < HeightGridPoints::kCount; ++i) {
        grid->Points().SetPointHeight(i, 30.0f * std::sin(static_cast<float>(i)) + (i % 5 == 2 ? 40.0f : 0.0f));
    }
    MeasureOffsets(state, *scene, grid);
}
BENCHMARK(BM_HeightGridOffsets600)->Unit(benchmark::kMillisecond);

// The packed soft hill over 1200 x 1200 units.
void BM_HeightMapOffsets1200(benchmark::State& state) {
    Scene* scene = TheScene();
    if (!scene) {
        state.SkipWithError("no default scene");
        return;
    }
    auto* map = static_cast<HeightMap*>(gApp->CreateObject(kClassHeightMap));
    map->InitFromTool(HeightMap::kDefaultImage, Vec3(1300.0f, 0.0f, 1300.0f), 1200.0f, 1200.0f, 60.0f, 0.0f);
    MeasureOffsets(state, *scene, map);
}
BENCHMARK(BM_HeightMapOffsets1200)->Unit(benchmark::kMillisecond);

}  // namespace

// A slope across the whole lot: the base line clipped to the lot, the raised level out to its
// edge (the largest offset grid a slope makes).
void BM_SlopeOffsetsLotWide(benchmark::State& state) {
    Scene* scene = TheScene();
    if (!scene) {
        state.SkipWithError("no default scene");
        return;
    }
    auto* slope = static_cast<Slope*>(gApp->CreateObject(kClassSlope));
    slope->InitFromTool(Vec3(1344.0f, 0.0f, 300.0f), Vec3(1344.0f, 0.0f, 540.0f), 36.0f);
    scene->AddObject(slope, true);
    for (auto _ : state) {
        slope->BuildTerrainDelta();
        benchmark::DoNotOptimize(slope->OffsetGrid().data());
    }
    state.counters["cells"] = static_cast<double>(slope->OffsetGridWidth() * slope->OffsetGridHeight());
    scene->RemoveObject(slope, true);
    gApp->DeleteLater(slope);
}
BENCHMARK(BM_SlopeOffsetsLotWide)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The stage ends before the program's static globals.
    return benchdevice::RunBenchmarks(argc, argv, [] { gStage.reset(); });
}
