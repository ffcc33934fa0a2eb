// The realtime rebuilds of a pond and a stream, as the walkthrough's preparation runs them:
// a 400 x 300 pond with rocks along half its shore (the outline draped, the rocks laid, the
// rim found against the stream, the water grid filled and smoothed) and a 600-unit stream
// running into it (banks, water rows probed against the scene, the collision strip), on the
// offscreen software device with this build's data (so the pond's grid is the halved one).
// Then the same rebuilds of the pond and the stream of the saver's evening scene, started as
// the saver starts it from the build's package, on each device.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/Scene.h"
#include "bench/BenchDevice.h"
#include "program/HeadlessProgram.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"

namespace {

struct Garden {
    HeadlessProgram program;
    Pond* pond = nullptr;
    Stream* stream = nullptr;

    bool Start(std::string& error) {
        if (!program.Start(benchdevice::GardenSceneOptions())) {
            error = program.Error();
            return false;
        }
        Scene* scene = program.GetScene();
        pond = static_cast<Pond*>(gApp->CreateObject(kClassPond));
        pond->InitFromTool({Vec3(800, 0, 800), Vec3(1200, 0, 800), Vec3(1200, 0, 1100), Vec3(800, 0, 1100)},
                           std::vector<float>(4, 0.0f), 30.0f, 18.0f, false, Pond::kRockTexture, false);
        pond->SetProperty(Pond::kPropIdRockBorder, "1", nullptr);
        scene->AddObject(pond, true);
        stream = static_cast<Stream*>(gApp->CreateObject(kClassStream));
        stream->InitFromTool({Vec3(300, 0, 700), Vec3(600, 0, 850), Vec3(880, 0, 950)}, std::vector<float>(3, 0.0f),
                             std::vector<float>(3, 48.0f));
        scene->AddObject(stream, true);
        scene->Update();
        SceneRealtimeHooks hooks;
        hooks.buildLightmaps = [] { return true; };
        Scene::SetRealtimeHooks(hooks);
        return scene->StartRealtime();
    }
    ~Garden() {
        if (Scene* scene = program.GetScene()) scene->StopRealtime();
        Scene::SetRealtimeHooks(SceneRealtimeHooks());
    }
};

void BM_RealtimeRebuild(benchmark::State& state) {
    Garden garden;
    std::string error;
    if (!garden.Start(error)) {
        state.SkipWithError(error.empty() ? "realtime did not start" : error.c_str());
        return;
    }
    Region* target = state.range(0) == 0 ? static_cast<Region*>(garden.pond) : static_cast<Region*>(garden.stream);
    for (auto _ : state) target->Rebuild(Region::kRebuildFull);
    WaterSurface* water = state.range(0) == 0 ? garden.pond->Water() : garden.stream->Water();
    state.counters["vertices"] = water ? static_cast<double>(water->VertexCount()) : 0.0;
}

// The saver's evening scene on one device at a time (only one device may exist), kept over the
// repetitions and ended before the program's globals go.
constexpr const char* kEveningScene = "Evening Koi Pond";
std::unique_ptr<HeadlessProgram> gEvening[2];
bool gEveningFailed[2] = {false, false};

HeadlessProgram* EveningStage(bool hardware) {
    const int k = hardware ? 1 : 0;
    if (!gEvening[k] && !gEveningFailed[k]) {
        gEvening[1 - k].reset();
        gEvening[k] = benchdevice::StartSaverStage(hardware, kEveningScene);
        gEveningFailed[k] = !gEvening[k];
    }
    return gEvening[k].get();
}

// The scene's first object of class T.
template <class T>
T* FirstOf(Scene& scene) {
    for (Object* o : scene.GetObjectList().Objects()) {
        if (o->IsKindOf(T::sClassKey)) return static_cast<T*>(o);
    }
    return nullptr;
}

template <bool kHardware, bool kStream>
void BM_EveningRebuild(benchmark::State& state) {
    HeadlessProgram* stage = EveningStage(kHardware);
    Scene* scene = stage ? stage->GetScene() : nullptr;
    Stream* stream = scene ? FirstOf<Stream>(*scene) : nullptr;
    Pond* pond = scene ? FirstOf<Pond>(*scene) : nullptr;
    Region* target = kStream ? static_cast<Region*>(stream) : static_cast<Region*>(pond);
    if (!target) {
        state.SkipWithError(kHardware ? "no evening scene on the hardware device" : "no evening scene on the software device");
        return;
    }
    for (auto _ : state) target->Rebuild(Region::kRebuildFull);
    WaterSurface* water = kStream ? stream->Water() : pond->Water();
    state.counters["vertices"] = water ? static_cast<double>(water->VertexCount()) : 0.0;
}

}  // namespace

BENCHMARK_TEMPLATE(BM_EveningRebuild, false, false)->Name("Software/EveningPond")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EveningRebuild, false, true)->Name("Software/EveningStream")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EveningRebuild, true, false)->Name("Hardware/EveningPond")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_EveningRebuild, true, true)->Name("Hardware/EveningStream")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeRebuild)->Name("RealtimeRebuild/pond")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealtimeRebuild)->Name("RealtimeRebuild/stream")->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return benchdevice::RunBenchmarks(argc, argv, [] {
        for (auto& stage : gEvening) stage.reset();
    });
}
