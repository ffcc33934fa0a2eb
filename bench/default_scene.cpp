// Whole frames of the saver's default scene at 800 x 600 on the software and the hardware
// device, as the saver draws them (sky, terrain with its lightmap, the garden's objects, the
// effects), presented every frame. The eye steps along the scene's tour, one stop a frame and
// the same stops on both devices, so the two rates compare; at the end the hardware rate over
// the software rate is printed.
//
// The scene comes from this build's data package. The hardware benchmark runs on whatever
// OpenGL the machine has (llvmpipe under SDL's offscreen driver in CI) and is skipped without
// OpenGL 3.3.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "assets/scenes/GardenScenes.h"
#include "bench/BenchDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "program/HeadlessProgram.h"
#include "program/SaverScenes.h"

namespace {

// The tour's stops of the default scene as its generator writes them, each looking where the
// tour looks there.
struct View {
    Vec3 eye;
    Vec3 target;
};
const std::vector<View>& Views() {
    static const std::vector<View> views = [] {
        std::vector<View> out;
        for (const gardenscenes::TourStop& s : gardenscenes::SaverScenes().front().tour) {
            out.push_back({Vec3(s.x, s.elevation, s.z), Vec3(s.lookX, s.lookY, s.lookZ)});
        }
        return out;
    }();
    return views;
}

// Frames per second measured on each device (0: not run).
double gFps[2] = {0.0, 0.0};

// One stage at a time (only one device may exist), kept for the benchmark's repetitions and
// ended before the program's globals go.
std::unique_ptr<HeadlessProgram> gStages[2];
bool gStageFailed[2] = {false, false};

HeadlessProgram* TheStage(bool hardware) {
    const int k = hardware ? 1 : 0;
    if (!gStages[k] && !gStageFailed[k]) {
        gStages[1 - k].reset();
        gStages[k] = benchdevice::StartSaverStage(hardware, kDefaultSaverScene);
        gStageFailed[k] = !gStages[k];
    }
    return gStages[k].get();
}

template <bool kHardware>
void BM_DefaultSceneFrame(benchmark::State& state) {
    HeadlessProgram* stage = TheStage(kHardware);
    if (!stage || Views().empty()) {
        state.SkipWithError(kHardware ? "no scene on the hardware device (OpenGL 3.3 is needed)" : "no scene on the software device");
        return;
    }
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const View& v = Views()[static_cast<std::size_t>(frame++) % Views().size()];
        stage->DrawFrame(v.eye, v.target);
        stage->Present();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The rate of the last run (wall time), for the ratio at the end.
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (seconds.count() > 0.0) gFps[kHardware ? 1 : 0] = static_cast<double>(state.iterations()) / seconds.count();
}
BENCHMARK_TEMPLATE(BM_DefaultSceneFrame, false)->Name("Software/DefaultScene")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK_TEMPLATE(BM_DefaultSceneFrame, true)->Name("Hardware/DefaultScene")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return benchdevice::RunBenchmarks(argc, argv, [] {
        for (auto& stage : gStages) stage.reset();
        if (gFps[0] > 0.0 && gFps[1] > 0.0) {
            std::printf("default scene at 800 x 600: hardware %.1f fps, software %.1f fps, hardware / software = %.2f\n",
                        gFps[1], gFps[0], gFps[1] / gFps[0]);
        }
    });
}
