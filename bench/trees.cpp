// Rocks laid along 100 feet of path: the rock-border placement (template instance, rock
// records, the walk, the welded builder and its 1024-vertex meshes) as a rock border rebuilds
// it, at the default rock size and at the smallest, on the offscreen software device with
// this build's data.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "bench/BenchDevice.h"
#include "objects/RockBorder.h"
#include "program/HeadlessProgram.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

void BM_PlaceRocks(benchmark::State& state) {
    HeadlessProgram program;
    if (!program.Start(benchdevice::GardenSceneOptions())) {
        state.SkipWithError(program.Error().c_str());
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

}  // namespace

BENCHMARK(BM_PlaceRocks)->Name("PlaceRocks/100ft/size18")->Arg(18)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceRocks)->Name("PlaceRocks/100ft/size6")->Arg(6)->Unit(benchmark::kMillisecond);
