// The placement tools' hot paths on the editor stage with the package's default scene:
//  - the rock tool's move over the view: the ground pick and the preview placed there;
//  - a 20-point outline's preview curve (straight for a fence, through the corner setting for
//    a region);
//  - a 20-point path's point data (widths, corners, ribbon and centre curve);
//  - the door tool's move among five houses: the pick filtered to houses and the hang on the
//    nearest wall of all of them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "structures/Building.h"
#include "tools/GroundPlaceTools.h"
#include "tools/OutlineTools.h"
#include "tools/PathTools.h"
#include "tools/WallObjectTools.h"

namespace {

std::unique_ptr<HeadlessProgram> gStage;
bool gStageFailed = false;

bool StageUp() {
    if (!gStage && !gStageFailed) {
        wnd::Init();
        gStage = std::make_unique<HeadlessProgram>();
        const std::string package = platform::ExecutableDir() + "/../tksaver.dat";
        if (!gStage->Start(HeadlessProgram::EditorStageOptions(package, HeadlessDevice::kSoftware))) {
            std::fprintf(stderr, "placement_tools: %s\n", gStage->Error().c_str());
            gStage.reset();
            gStageFailed = true;
        } else {
            // The stage ends before the program's globals go (the undo history among them),
            // which a static's own destruction would not guarantee.
            std::atexit([] { gStage.reset(); });
        }
    }
    return gStage && gScene && gView;
}

template <class T>
T* Use(int key) {
    if (!StageUp()) return nullptr;
    if (gScene->CurrentToolKey() != key) gScene->SetTool(key);
    return dynamic_cast<T*>(gScene->CurrentTool());
}

// Viewport points in rows over the middle of the view, where the garden is.
std::vector<CPoint> Sweep() {
    std::vector<CPoint> points;
    for (int y = 260; y < 560; y += 12) {
        for (int x = 40; x < 700; x += 12) points.push_back(CPoint{x, y});
    }
    return points;
}

// Clicks round a ring in the middle of the view (720 x 626 pixels) until the tool holds
// `want` points (a click that misses the ground adds none).
template <class T>
void DrawRing(T& tool, size_t want) {
    for (int i = 0; i < 40 && tool.Points().size() < want; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 40.0f;
        const CPoint p{360 + static_cast<int>(250.0f * std::cos(a)), 380 + static_cast<int>(110.0f * std::sin(a))};
        tool.OnMouseMove(p);
        tool.OnLButtonDown(p);
        tool.OnLButtonUp(p);
    }
}

void BM_GroundPreviewMove(benchmark::State& state) {
    auto* tool = Use<GroundPreviewTool>(kClassAddRockTool);
    if (!tool) {
        state.SkipWithError("no editor stage");
        return;
    }
    const std::vector<CPoint> points = Sweep();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tool->OnMouseMove(points[i++ % points.size()]));
    state.counters["moves"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroundPreviewMove)->Name("AddRockTool/MoveOverDefaultScene")->Unit(benchmark::kMicrosecond);

void OutlinePreview(benchmark::State& state, int key) {
    auto* tool = Use<AddShapeTool>(key);
    if (!tool) {
        state.SkipWithError("no editor stage");
        return;
    }
    DrawRing(*tool, 20);
    if (tool->Points().size() != 20) {
        state.SkipWithError("the ring did not land on the ground");
        return;
    }
    const std::vector<Vec3> working = tool->WorkingPoints();
    std::vector<Vec3> samples;
    for (auto _ : state) {
        tool->BuildOutline(working, samples);
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["samples"] = static_cast<double>(samples.size());
}
void BM_FenceOutlinePreview(benchmark::State& state) { OutlinePreview(state, kClassAddFenceTool); }
void BM_RegionOutlinePreview(benchmark::State& state) { OutlinePreview(state, kClassAddRegionTool); }
BENCHMARK(BM_FenceOutlinePreview)->Name("AddFenceTool/Preview20Points")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionOutlinePreview)->Name("AddRegionTool/Preview20Points")->Unit(benchmark::kMicrosecond);

void BM_PathFillPointData(benchmark::State& state) {
    auto* tool = Use<PathDrawTool>(kClassAddPathTool);
    if (!tool) {
        state.SkipWithError("no editor stage");
        return;
    }
    // 19 clicks and the floating point.
    DrawRing(*tool, 20);
    if (tool->Points().size() < 20) {
        state.SkipWithError("the ring did not land on the ground");
        return;
    }
    for (auto _ : state) {
        tool->FillPointData();
        benchmark::DoNotOptimize(tool->Ribbon().data());
    }
    state.counters["ribbon"] = static_cast<double>(tool->Ribbon().size());
}
BENCHMARK(BM_PathFillPointData)->Name("AddPathTool/FillPointData20Points")->Unit(benchmark::kMicrosecond);

void BM_WallToolMoveAmongFiveHouses(benchmark::State& state) {
    if (!StageUp()) {
        state.SkipWithError("no editor stage");
        return;
    }
    static bool built = false;
    if (!built) {
        built = true;
        int houses = 0;
        for (Object* o : gScene->GetObjectList().Objects()) houses += o->IsKindOf(kClassBuilding) ? 1 : 0;
        // More houses along the lawn, each a 160 x 120 box.
        for (int i = houses; i < 5; ++i) {
            auto* house = static_cast<Building*>(gApp->CreateObject(kClassBuilding));
            const float x = 400.0f + 360.0f * static_cast<float>(i);
            const std::vector<Vec3> outline = {{x, 0, 700}, {x + 160, 0, 700}, {x + 160, 0, 820}, {x, 0, 820}};
            house->InitFromTool(outline, 96.0f, 0.0f, 30.0f, Building::kDefaultRoofTexture, Building::kDefaultWallTexture,
                                Building::kDefaultTrimColor);
            gScene->AddObject(house, true);
        }
    }
    auto* tool = Use<AddWallObjectTool>(kClassAddDoorTool);
    const std::vector<CPoint> points = Sweep();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tool->OnMouseMove(points[i++ % points.size()]));
    state.counters["moves"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WallToolMoveAmongFiveHouses)->Name("AddDoorTool/MoveAmongFiveHouses")->Unit(benchmark::kMicrosecond);

}  // namespace
