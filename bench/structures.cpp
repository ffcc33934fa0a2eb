// Rebuilds of the garden structures as an edit makes them, on the offscreen software device with
// this build's data: a 240 x 144 deck 30 inches up with railings and ball caps on every edge and
// two flights of stairs with auto height and railings (the deck's build, then each flight's
// height ray and build).

#include <benchmark/benchmark.h>

#include <vector>

#include "app/Scene.h"
#include "bench/BenchDevice.h"
#include "program/HeadlessProgram.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"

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

}  // namespace

BENCHMARK(BM_DeckWithStairsRebuild)->Name("Rebuild/deck_with_stairs")->Unit(benchmark::kMillisecond);
