// The cost of rebuilding structures (times in milliseconds) in the default scene, as the editor
// rebuilds them after an edit or a change of the ground.
//
// Fences: a stepped fence 100 feet long laid across the cottage-side slope, rebuilt whole with
// the terrain's own ground probes; the counters give the runs and the probes per rebuild (one
// an inch along every stepped run, one at every post).
//
// The scene and the part models come from this build's data package; the program runs on the
// software device, which the builders only hand their meshes to.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "assets/scenes/GardenShaping.h"
#include "bench/BenchDevice.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "program/SaverScenes.h"
#include "render/Model.h"
#include "structures/Fence.h"

namespace {

// The program with the default scene open (as the editor opens it), kept for every benchmark
// and ended before the program's globals go.
std::unique_ptr<HeadlessProgram> gStage;
bool gStageFailed = false;

Scene* TheScene() {
    if (!gStage && !gStageFailed) {
        gStage = benchdevice::StartEditorScene(kDefaultSaverScene, "structures");
        gStageFailed = !gStage;
    }
    return gStage ? gStage->GetScene() : nullptr;
}

// 1200 inches straight across the slope, centred on it.
std::vector<Vec3> FenceAcrossTheSlope() {
    const Vec3 from(gardenscenes::GardenPlan::kGradeFrom[0], 0.0f, gardenscenes::GardenPlan::kGradeFrom[1]), to(gardenscenes::GardenPlan::kGradeTo[0], 0.0f, gardenscenes::GardenPlan::kGradeTo[1]);
    const Vec3 mid = (from + to) * 0.5f;
    const Vec3 along = (from - to).Normalized();
    return {mid - along * 600.0f, mid + along * 600.0f};
}

void BM_SteppedFenceOnSlope(benchmark::State& state) {
    Scene* scene = TheScene();
    if (!scene) {
        state.SkipWithError("the default scene did not start");
        return;
    }
    auto* fence = static_cast<Fence*>(gApp->CreateObject(kClassFence));
    fence->InitFromTool(FenceAcrossTheSlope(), "", Fence::kDefaultStyle, 0.0f, true, false);
    Model* model = fence->GetModel();
    Model* board = App::GetModel(Fence::BoardModelPath(fence->Style().boardStyle));
    Model* cap = App::GetModel(Fence::CapModelPath(fence->Style().capStyle));
    Model* post = App::GetModel(Fence::kPostModel);
    Model* rail = App::GetModel(Fence::kRailModel);
    for (Model* part : {board, cap, post, rail}) {
        part->Use();
        part->BakeTransforms();
    }
    Fence::BuildParams params;
    params.style = fence->Style();
    params.stepped = true;
    long probes = 0;
    const Fence::GroundHeight ground = [&probes](const Vec3& p) {
        ++probes;
        return SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
    };
    Fence::BuildResult result;
    for (auto _ : state) {
        probes = 0;
        result = Fence::Build(*model, board, cap, post, rail, *fence->GetShape(), params, ground);
        benchmark::DoNotOptimize(result.posts);
    }
    float low = 1e30f, high = -1e30f;
    for (const FenceSegment& s : result.segments) {
        low = std::min(low, s.start.y);
        high = std::max(high, s.level);
    }
    state.counters["runs"] = static_cast<double>(result.segments.size());
    state.counters["probes"] = static_cast<double>(probes);
    state.counters["rise"] = static_cast<double>(high - low);
    state.counters["triangles"] = static_cast<double>(model->GetTriangleCount());
    gApp->DeleteNow(fence);
}

}  // namespace

BENCHMARK(BM_SteppedFenceOnSlope)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TW_MESSAGE_BOX", "stderr", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The stage ends before the program's static globals.
    gStage.reset();
    return 0;
}
