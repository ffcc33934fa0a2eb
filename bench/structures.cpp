// Rebuilds of the garden structures as an edit makes them (every edit rebuilds at once), on the
// offscreen software device with this build's data, in milliseconds, with the size of what was
// built.
//
// - Rebuild/deck_with_stairs: a 240 x 144 deck 30 inches up with railings and ball caps on every
//   edge and two flights of stairs with auto height and railings (the deck's build, then each
//   flight's height ray and build).
// - RetWallRebuild/capped600: a 600-inch retaining wall 24 inches wide and 36 high with its cap
//   (draped again and built), bending over ground that rises 1 in 10 along it (columns 4, rows
//   100; every border sample probes the terrain).
// - SteppedFenceOnSlope: a stepped fence 100 feet long laid across the cottage-side slope, rebuilt
//   whole with the terrain's own ground probes; the counters give the runs and the probes per
//   rebuild (one an inch along every stepped run, one at every post). It runs last, on the
//   default scene opened as the editor opens it, kept until the end of the run.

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
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "structures/Fence.h"
#include "structures/RetWall.h"
#include "terrain/Terrain.h"

namespace {

struct DeckGarden {
    HeadlessProgram program;
    Deck* deck = nullptr;

    bool Start(std::string& error) {
        if (!program.Start(benchdevice::GardenSceneOptions())) {
            error = program.Error();
            return false;
        }
        Scene* scene = program.GetScene();
        deck = static_cast<Deck*>(gApp->CreateObject(kClassDeck));
        deck->InitFromTool({Vec3(1000, 0, 1000), Vec3(1240, 0, 1000), Vec3(1240, 0, 1144), Vec3(1000, 0, 1144)},
                           Deck::kDefaultTexture, 30.0f, 0.0f, 2, true);
        scene->AddObject(deck, true);
        for (const Vec3& at : {Vec3(1120, 0, 990), Vec3(1250, 0, 1072)}) {
            auto* stairs = static_cast<DeckStairs*>(gApp->CreateObject(kClassDeckStairs));
            stairs->SetParams(36.0f, 7.0f, 11.0f, true, 36.0f, true, true);
            stairs->AttachToNearestDeck(at);
            scene->AddObject(stairs, true);
        }
        scene->Update();
        return deck->StairHandles().size() == 2;
    }
};

void BM_DeckWithStairsRebuild(benchmark::State& state) {
    DeckGarden garden;
    std::string error;
    if (!garden.Start(error)) {
        state.SkipWithError(error.empty() ? "the deck did not take its stairs" : error.c_str());
        return;
    }
    for (auto _ : state) garden.deck->Rebuild();
    state.counters["supportPosts"] = static_cast<double>(garden.deck->LastBuild().supportPosts.size());
}

// The garden's program with its ground rising along x, 0.1 an inch.
bool StartSlopedGarden(HeadlessProgram& program, std::string& error) {
    if (!program.Start(benchdevice::GardenSceneOptions())) {
        error = program.Error();
        return false;
    }
    Scene* scene = program.GetScene();
    Terrain* terrain = scene->GetTerrain();
    if (!terrain) {
        error = "no terrain";
        return false;
    }
    std::vector<std::int16_t>& base = terrain->BaseHeights();
    const int side = terrain->Side();
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            base[static_cast<size_t>(row * side + column)] = HeightToRaw(0.1f * static_cast<float>(column) * gTerrainCellSize);
        }
    }
    terrain->InvalidateRect(nullptr);
    scene->Update();
    return true;
}

void BM_RetWallRebuild(benchmark::State& state) {
    HeadlessProgram program;
    std::string error;
    if (!StartSlopedGarden(program, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* wall = static_cast<RetWall*>(gApp->CreateObject(kClassRetWall));
    // Three points, 600 inches of control polygon, the middle one rounding the bend.
    const std::vector<Vec3> points = {Vec3(600, 0, 900), Vec3(900, 0, 900), Vec3(1200, 0, 900)};
    wall->InitFromTool(points, {1.0f, 0.0f, 1.0f}, false, std::vector<float>(3, 24.0f), std::vector<float>(3, 36.0f),
                       true, false, true);
    program.GetScene()->AddObject(wall, true);
    for (auto _ : state) wall->ApplyRebuildRule();
    int vertices = 0;
    for (const auto& mesh : wall->GetModel()->GetRootNode()->Meshes()) vertices += mesh->GetVertexCount();
    state.counters["vertices"] = static_cast<double>(vertices);
}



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

BENCHMARK(BM_DeckWithStairsRebuild)->Name("Rebuild/deck_with_stairs")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RetWallRebuild)->Name("RetWallRebuild/capped600")->Unit(benchmark::kMillisecond);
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
