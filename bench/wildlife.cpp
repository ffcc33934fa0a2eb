// One frame of the walkthrough's birds and butterflies at wildlife level 3 over a lawn with
// two bell fountains (four perches): the 16 birds' updates (away, flying, perched) and the 6
// butterflies' wanders, each one vertical probe of the scene per frame, on the offscreen
// device with this build's data.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Scene.h"
#include "bench/BenchDevice.h"
#include "objects/Fountain.h"
#include "objects/wildlife/Bird.h"
#include "objects/wildlife/Butterfly.h"
#include "program/HeadlessProgram.h"

namespace {

struct Garden {
    HeadlessProgram program;
    std::vector<Object*> birds;
    std::vector<Object*> butterflies;

    bool Start(std::string& error) {
        HeadlessOptions options = benchdevice::GardenSceneOptions();
        for (int key : {static_cast<int>(kClassActor), static_cast<int>(kClassBird), static_cast<int>(kClassButterfly)}) {
            options.classKeys.push_back(key);
        }
        options.saverHooks = true;
        if (!program.Start(std::move(options))) {
            error = program.Error();
            return false;
        }
        Scene* scene = program.GetScene();
        for (const Vec3& at : {Vec3(900, 0, 900), Vec3(1500, 0, 1300)}) {
            auto* fountain = static_cast<Fountain*>(gApp->CreateObject(kClassFountain));
            fountain->InitFromTool("data\\fountain\\bell.ism", at, 0.0f);
            scene->AddObject(fountain, true);
        }
        scene->Update();
        gSettings->shadowQuality = 0;
        gSettings->timeOfDay = 0;
        gSettings->wildlifeAmt = 3;
        if (!scene->StartRealtime()) return false;
        scene->ApplyPendingChanges(true);
        for (Object* o : scene->GetObjectList().Objects()) {
            if (o->IsKindOf(kClassBird)) birds.push_back(o);
            if (o->IsKindOf(kClassButterfly)) butterflies.push_back(o);
        }
        // A minute of the walk, so that birds are arriving, perched and leaving.
        gFrameTime = 0.04f;
        for (int frame = 0; frame < 1500; ++frame) {
            scene->Update();
            gTime += gFrameTime;
        }
        return true;
    }
    ~Garden() {
        if (Scene* scene = program.GetScene()) scene->StopRealtime();
    }
};

void BM_WildlifeFrame(benchmark::State& state) {
    Garden garden;
    std::string error;
    if (!garden.Start(error)) {
        state.SkipWithError(error.empty() ? "realtime did not start" : error.c_str());
        return;
    }
    const std::vector<Object*>& kind = state.range(0) == 0 ? garden.birds : garden.butterflies;
    gFrameTime = 0.04f;
    for (auto _ : state) {
        for (Object* o : kind) o->Update();
        gTime += gFrameTime;
    }
    state.counters["creatures"] = static_cast<double>(kind.size());
    // Butterflies probe the ground ahead once a frame each; birds cast only when they land.
    state.counters["scene rays per frame"] = state.range(0) == 0 ? 0.0 : static_cast<double>(kind.size());
}

}  // namespace

BENCHMARK(BM_WildlifeFrame)->Name("WildlifeFrame/birds")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WildlifeFrame)->Name("WildlifeFrame/butterflies")->Arg(1)->Unit(benchmark::kMicrosecond);
