// Tree costs: the tree designer growing a whole tree (trunk, branches, leaf clusters) from its
// parameters, for a new designer and for the package's maple1 and birch1. Each run reports the
// milliseconds of one build and the tree's triangles.
//
// Needs the build's data package (the designer's bark, branch and foliage parts); without it
// the benchmark stops with an error.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/App.h"
#include "app/Scene.h"
#include "assets/trees/DesignedTrees.h"
#include "bench/BenchDevice.h"
#include "objects/TreeEditor.h"
#include "program/HeadlessProgram.h"
#include "render/Model.h"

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

}  // namespace
