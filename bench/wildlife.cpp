// One frame of a pond's wildlife at level 3: six fish in a 180 x 180 pond deciding, feeling
// their way and pushing apart, with 31 pellets floating on the water (the pond's cap) that
// hungry fish seek. Each frame is the scene's update of every fish and pellet and the pond's
// second update of its fish, as a frame with the pond drawn runs them; on the offscreen
// software device with this build's data.
//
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
#include "objects/wildlife/Fish.h"
#include "objects/wildlife/FishFood.h"
#include "objects/wildlife/PondLife.h"
#include "program/HeadlessProgram.h"
#include "terrain/water/Pond.h"

namespace {

struct KoiPond {
    HeadlessProgram program;
    Pond* pond = nullptr;

    bool Start(std::string& error) {
        HeadlessOptions options = benchdevice::GardenSceneOptions();
        options.classKeys.push_back(kClassFish);
        options.classKeys.push_back(kClassFishFood);
        options.saverHooks = true;
        if (!program.Start(std::move(options))) {
            error = program.Error();
            return false;
        }
        Scene* scene = program.GetScene();
        gSettings->wildlifeAmt = 3;
        pond = static_cast<Pond*>(gApp->CreateObject(kClassPond));
        pond->InitFromTool({Vec3(800, 0, 800), Vec3(980, 0, 800), Vec3(980, 0, 980), Vec3(800, 0, 980)},
                           std::vector<float>(4, 1.0f), 30.0f, 18.0f, false, Pond::kRockTexture, false);
        scene->AddObject(pond, true);
        scene->Update();
        SceneRealtimeHooks hooks;
        hooks.buildLightmaps = [] { return true; };
        Scene::SetRealtimeHooks(hooks);
        if (!scene->StartRealtime()) return false;
        gFrameTime = 1.0f / 32.0f;
        Refill();
        return true;
    }
    PondLife* Life() const { return static_cast<PondLife*>(pond->Life()); }
    // Pellets dropped on the water until the pond holds its 31.
    void Refill() {
        Scene* scene = program.GetScene();
        for (int i = 0; Life() && static_cast<int>(Life()->FoodHandles().size()) < PondLife::kMaxFood && i < 64; ++i) {
            auto* pellet = static_cast<FishFood*>(gApp->CreateObject(kClassFishFood));
            const float x = 820.0f + static_cast<float>(i % 8) * 20.0f;
            const float z = 820.0f + static_cast<float>(i / 8 % 8) * 20.0f;
            pellet->Launch(Vec3(x, pond->WaterLevel() + 2.0f, z), Vec3(0.0f, -100.0f, 0.0f));
            scene->AddObject(pellet, true);
            pellet->Update();
        }
        scene->ApplyPendingChanges(false);
    }
    ~KoiPond() {
        if (Scene* scene = program.GetScene()) scene->StopRealtime();
        Scene::SetRealtimeHooks(SceneRealtimeHooks());
    }
};

void BM_PondWildlifeFrame(benchmark::State& state) {
    KoiPond koi;
    std::string error;
    if (!koi.Start(error)) {
        state.SkipWithError(error.empty() ? "realtime did not start" : error.c_str());
        return;
    }
    Scene* scene = koi.program.GetScene();
    std::vector<Object*> wildlife;
    for (auto _ : state) {
        state.PauseTiming();
        if (static_cast<int>(koi.Life()->FoodHandles().size()) < PondLife::kMaxFood) koi.Refill();
        wildlife.clear();
        for (Object* o : scene->GetObjectList().Objects()) {
            if (o->IsKindOf(kClassFish) || o->IsKindOf(kClassFishFood)) wildlife.push_back(o);
        }
        gTime += gFrameTime;
        state.ResumeTiming();
        for (Object* o : wildlife) o->Update();
        koi.Life()->Update();
    }
    state.counters["fish"] = static_cast<double>(koi.Life()->FishHandles().size());
    state.counters["pellets"] = static_cast<double>(koi.Life()->FoodHandles().size());
}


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

BENCHMARK(BM_PondWildlifeFrame)->Name("PondWildlifeFrame/level3_31pellets")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WildlifeFrame)->Name("WildlifeFrame/birds")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WildlifeFrame)->Name("WildlifeFrame/butterflies")->Arg(1)->Unit(benchmark::kMicrosecond);
