// Tree and rock costs, on the offscreen software device with this build's data:
// - the tree designer growing a whole tree (trunk, branches, leaf clusters) from its parameters,
//   for a new designer and for the package's maple1 and birch1: milliseconds of one build and
//   the tree's triangles;
// - rocks laid along 100 feet of path: the rock-border placement (template instance, rock
//   records, the walk, the welded builder and its 1024-vertex meshes) as a rock border rebuilds
//   it, at the default rock size and at the smallest.
//
// Needs the build's data package (the designer's bark, branch and foliage parts, the rocks);
// without it the benchmarks stop with an error.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "assets/trees/DesignedTrees.h"
#include "bench/BenchDevice.h"
#include "objects/RockBorder.h"
#include "objects/TreeEditor.h"
#include "program/HeadlessProgram.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

struct Rig {
    Rig() { started = program.Start(benchdevice::GardenSceneOptions()); }
    HeadlessProgram program;
    bool started = false;
};

Rig& TheRig() {
    static Rig rig;
    return rig;
}

// `tree` < 0: a new designer as the Add tool makes it; else the package tree of that index.
void BM_TreeEditorBuild(benchmark::State& state, int tree) {
    Rig& rig = TheRig();
    auto* designer = rig.started ? static_cast<TreeEditor*>(rig.program.GetApp().CreateObject(kClassTreeEditor)) : nullptr;
    if (!designer) {
        state.SkipWithError("no program with a tree designer (is the data package built?)");
        return;
    }
    if (tree >= 0) {
        for (const auto& [id, value] : designedtrees::kTrees[tree].properties) designer->SetProperty(id, value, nullptr);
    }
    designer->InitFromTool(Vec3(1344.0f, 0.0f, 1344.0f));
    if (designer->TriangleCount() == 0) {
        state.SkipWithError("the designer grew nothing (parts missing from the package?)");
        rig.program.GetApp().DeleteNow(designer);
        return;
    }
    for (auto _ : state) {
        designer->Build();
        benchmark::DoNotOptimize(designer->GetModel());
    }
    state.counters["triangles"] = designer->TriangleCount();
    rig.program.GetApp().DeleteNow(designer);
}
BENCHMARK_CAPTURE(BM_TreeEditorBuild, new_designer, -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeEditorBuild, maple1, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TreeEditorBuild, birch1, 1)->Unit(benchmark::kMillisecond);

void BM_PlaceRocks(benchmark::State& state) {
    Rig& rig = TheRig();
    if (!rig.started) {
        state.SkipWithError(rig.program.Error().c_str());
        return;
    }
    Model* target = App::CreateModel("BenchRockBorder");
    // 100 feet along a gentle bend, sampled as a curve is.
    std::vector<Vec3> path;
    for (int i = 0; i <= 64; ++i) {
        const float t = static_cast<float>(i) / 64.0f;
        path.emplace_back(400.0f + 1100.0f * t, 0.0f, 600.0f + 150.0f * t * t);
    }
    const float size = static_cast<float>(state.range(0));
    int rocks = 0;
    for (auto _ : state) rocks = RockBorder::PlaceRocks(target, nullptr, path, size, false, true);
    int vertices = 0;
    for (const auto& mesh : target->GetRootNode()->Meshes()) vertices += mesh->GetVertexCount();
    state.counters["rocks"] = rocks;
    state.counters["meshes"] = static_cast<double>(target->GetRootNode()->Meshes().size());
    state.counters["vertices"] = vertices;
}
BENCHMARK(BM_PlaceRocks)->Name("PlaceRocks/100ft/size18")->Arg(18)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceRocks)->Name("PlaceRocks/100ft/size6")->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
