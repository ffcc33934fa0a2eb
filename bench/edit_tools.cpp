// The editing tools' hot paths on the editor stage with the package's default scene:
//  - the hover pick the selection tool makes on every mouse move over the view (every object
//    the ray crosses, each once, sorted), swept over the viewport from the default camera;
//  - the same pick alone;
//  - the marquee on the viewport's surface as a drag moves one corner (the partial restores),
//    and on an in-memory surface of the same size.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/Scene.h"
#include "bench/BenchDevice.h"
#include "platform/gdi/Gdi.h"
#include "platform/system/Paths.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "tools/RubberBand.h"
#include "tools/SelectTool.h"

namespace {

std::unique_ptr<HeadlessProgram> gStage;
bool gStageFailed = false;

// The stage on the software device with the selection tool current; null when it cannot start.
SelectTool* TheTool() {
    if (!gStage && !gStageFailed) {
        wnd::Init();
        gStage = std::make_unique<HeadlessProgram>();
        const std::string package = platform::ExecutableDir() + "/../tksaver.dat";
        if (!gStage->Start(HeadlessProgram::EditorStageOptions(package, HeadlessDevice::kSoftware))) {
            std::fprintf(stderr, "edit_tools: %s\n", gStage->Error().c_str());
            gStage.reset();
            gStageFailed = true;
        }
    }
    if (!gStage || !gScene) return nullptr;
    if (gScene->CurrentToolKey() != kClassSelectTool) gScene->SetTool(kClassSelectTool);
    return static_cast<SelectTool*>(gScene->CurrentTool());
}

// Viewport points in rows over the middle of the view, where the garden is.
std::vector<CPoint> Sweep() {
    std::vector<CPoint> points;
    for (int y = 260; y < 560; y += 12) {
        for (int x = 40; x < 980; x += 16) points.push_back(CPoint{x, y});
    }
    return points;
}

void BM_HoverMove(benchmark::State& state) {
    SelectTool* tool = TheTool();
    if (!tool) {
        state.SkipWithError("no editor stage");
        return;
    }
    const std::vector<CPoint> points = Sweep();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(tool->OnMouseMove(points[i++ % points.size()]));
    state.counters["moves"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HoverMove)->Name("SelectTool/HoverMoveOverDefaultScene")->Unit(benchmark::kMicrosecond);

void BM_Pick(benchmark::State& state) {
    SelectTool* tool = TheTool();
    if (!tool) {
        state.SkipWithError("no editor stage");
        return;
    }
    const std::vector<CPoint> points = Sweep();
    std::vector<PickHit> hits;
    size_t i = 0;
    size_t found = 0;
    for (auto _ : state) {
        tool->Pick(points[i++ % points.size()], hits);
        found += hits.size();
    }
    state.counters["hits/pick"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Pick)->Name("SelectTool/PickOverDefaultScene")->Unit(benchmark::kMicrosecond);

// A corner of the band moving along a diagonal and back, one pixel a step.
CPoint Corner(size_t step) {
    const int t = static_cast<int>(step % 400);
    const int d = t < 200 ? t : 400 - t;
    return CPoint{400 + d, 300 + d / 2};
}

void BM_BandOnViewport(benchmark::State& state) {
    if (!TheTool()) {
        state.SkipWithError("no editor stage");
        return;
    }
    RubberBand band;
    band.Begin();
    size_t step = 0;
    for (auto _ : state) band.Update(CPoint{200, 150}, Corner(step++));
}
BENCHMARK(BM_BandOnViewport)->Name("RubberBand/DragOnTheViewport")->Unit(benchmark::kMicrosecond);

void BM_BandInMemory(benchmark::State& state) {
    gdi::Bitmap surface(1008, 752, 0xFF336633u);
    gdi::DC dc(surface);
    RubberBand band;
    band.Begin(wnd::RECT{0, 0, 1008, 752});
    size_t step = 0;
    for (auto _ : state) band.Update(dc, CPoint{200, 150}, Corner(step++));
}
BENCHMARK(BM_BandInMemory)->Name("RubberBand/DragInMemory")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchdevice::RunBenchmarks(argc, argv, [] { gStage.reset(); });
}
