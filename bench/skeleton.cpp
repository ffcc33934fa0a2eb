// The roof skeleton's cost per roof as the outline grows, 8 to 512 vertices: convex outlines
// (edge events only) and outlines with many reflex corners, a star and a comb (split events, whose
// search scans the whole pool). Each benchmark reports the fitted complexity in n, the number of
// outline vertices, and a counter "roofless" that is 1 when the outline got no linked lines.
// Benchmarks of whole buildings belong here too, beside these.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/scenes/GardenScenes.h"
#include "bench/BenchDevice.h"
#include "platform/system/Paths.h"
#include "program/HeadlessProgram.h"
#include "structures/Building.h"
#include "structures/skeleton/StraightSkeleton.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kPitch = 30.0 * kPi / 180.0;

// The angle steps vary a little, so that no two events fall together as in a regular polygon.
double Step(int i, int n) { return (i + 0.3 * std::sin(1.7 * i)) * 2.0 * kPi / n; }

// The outlines run with the interior on the left seen from above (angles decreasing in x, z).
// They grow with n, so that their edges keep a house's lengths (tens of inches): the solver's
// tolerance is absolute.
std::vector<SkelInputPoint> Convex(int n) {
    std::vector<SkelInputPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = -Step(i, n);
        points.push_back({8.0 * n * std::cos(a), 0.0, 5.0 * n * std::sin(a), kPitch});
    }
    return points;
}

std::vector<SkelInputPoint> Star(int n) {
    std::vector<SkelInputPoint> points;
    for (int i = 0; i < n; ++i) {
        const double a = -Step(i, n);
        const double r = (i % 2 ? 6.0 : 8.0) * n + 7.0 * std::sin(2.3 * i);
        points.push_back({r * std::cos(a), 0.0, r * std::sin(a), kPitch});
    }
    return points;
}

// A base and n / 4 teeth of varying length: half of the corners are reflex.
std::vector<SkelInputPoint> Comb(int n) {
    const int teeth = n / 4;
    std::vector<SkelInputPoint> points;
    points.push_back({0.0, 0.0, 0.0, kPitch});
    for (int t = 0; t < teeth; ++t) {
        const double x = 60.0 * t;
        const double length = 150.0 + 40.0 * std::sin(1.3 * t);
        if (t > 0) points.push_back({x, 0.0, -100.0, kPitch});
        points.push_back({x, 0.0, -100.0 - length, kPitch});
        points.push_back({x + 30.0, 0.0, -100.0 - length, kPitch});
        points.push_back({x + 30.0, 0.0, -100.0, kPitch});
    }
    points.push_back({60.0 * teeth, 0.0, -100.0, kPitch});
    points.push_back({60.0 * teeth, 0.0, 0.0, kPitch});
    // Walked the other way round, the interior lies on the left.
    return std::vector<SkelInputPoint>(points.rbegin(), points.rend());
}

template <std::vector<SkelInputPoint> (*Make)(int), bool kCollect>
void BM_Skeleton(benchmark::State& state) {
    const std::vector<SkelInputPoint> outline = Make(static_cast<int>(state.range(0)));
    bool roofless = false;
    for (auto _ : state) {
        StraightSkeleton skeleton;
        skeleton.Compute(outline);
        if (kCollect) {
            std::vector<SkelLine> lines;
            skeleton.Collect(lines, outline);
            roofless = lines.empty();
            benchmark::DoNotOptimize(lines.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(static_cast<int64_t>(outline.size()));
    state.counters["roofless"] = roofless ? 1.0 : 0.0;
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(2)->Range(8, 512)->Complexity()->Unit(benchmark::kMicrosecond);
}

// The saver's cottage rebuilt whole (outline draped, walls, trim, roof and its edges into new
// meshes), as every step of a drag of its outline or its placement does, on the offscreen
// software device with this build's textures.
void BM_CottageRebuild(benchmark::State& state) {
    HeadlessProgram program;
    if (!program.Start(benchdevice::GardenSceneOptions())) {
        state.SkipWithError(program.Error().c_str());
        return;
    }
    Building* house = gardenscenes::AddCottage(*program.GetScene());
    program.GetScene()->Update();
    for (auto _ : state) house->Rebuild();
    state.counters["built"] = house->LastBuildSucceeded() ? 1.0 : 0.0;
}

}  // namespace

BENCHMARK(BM_CottageRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Skeleton<Convex, false>)->Name("Compute/convex")->Apply(Sizes);
BENCHMARK(BM_Skeleton<Star, false>)->Name("Compute/star")->Apply(Sizes);
BENCHMARK(BM_Skeleton<Comb, false>)->Name("Compute/comb")->Apply(Sizes);
BENCHMARK(BM_Skeleton<Convex, true>)->Name("ComputeCollect/convex")->Apply(Sizes);
BENCHMARK(BM_Skeleton<Star, true>)->Name("ComputeCollect/star")->Apply(Sizes);
BENCHMARK(BM_Skeleton<Comb, true>)->Name("ComputeCollect/comb")->Apply(Sizes);
