#pragma once

// Shared by the scene-file fuzz targets: the program started for them, what must hold of any
// scene the reader accepted, that what the writer writes of it opens again, and the end of each
// input.

#include <map>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/Control.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "app/SceneWriter.h"
#include "objects/Group.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "render/ModelCache.h"
#include "structures/Building.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "structures/WallObject.h"
#include "terrain/Slope.h"
#include "terrain/Terrain.h"

namespace scenefuzz {

// The terrain on a small lot: reading it is the same, but the default lot's grid, made afresh
// for every open, would be most of each run.
class SmallLotTerrain : public Terrain {
public:
    using Terrain::Terrain;
    void InitDefault() override {
        if (gScene) gScene->SetGround(this);
        SetGridSize(192.0f, 192.0f);
    }
};

// The program started without a screen, a device or a data store, with the given classes and a
// fresh scene; a bad file's prompt is answered without drawing (most inputs are bad).
struct SceneWorld {
    explicit SceneWorld(std::map<int, const ControlClass*> classes) {
        wnd::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return 1; });
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = std::move(classes);
        options.scene = HeadlessOptions::SceneStart::kInit;
        options.unseenPrompts = true;
        program.Start(std::move(options));
        scene = program.GetScene();
    }
    HeadlessProgram program;
    Scene* scene = nullptr;
};

// A slope read from any text keeps rise 0..1200 and run 0..2688 at every point.
inline bool SlopeChannelsInRange(Slope& slope) {
    const Shape& shape = *slope.GetShape();
    if (shape.GetChannelCount() != Slope::kChannelCount) return false;
    const float maxima[Slope::kChannelCount] = {Slope::kMaxRise, Slope::kMaxRun};
    for (int c = 0; c < Slope::kChannelCount; ++c) {
        for (float v : shape.GetChannel(c).values) {
            if (!(v >= 0.0f && v <= maxima[c])) return false;
        }
    }
    return true;
}

// Every reference the objects read back names a live object of the scene, or nothing; every
// slope's channels are in range.
inline void CheckReadScene(Scene& scene) {
    for (Object* o : scene.GetObjectList().Objects()) {
        if (o->GetClassKey() == kClassSlope && !SlopeChannelsInRange(*static_cast<Slope*>(o))) __builtin_trap();
        // A wall object hangs on a live house of the scene, or on nothing.
        if (WallObject* w = WallObject::From(o)) {
            if (Building* host = w->HostBuilding(); host && !scene.Contains(host)) __builtin_trap();
        }
        // Stairs hang on a live deck of the scene, or on nothing.
        if (o->GetClassKey() == kClassDeckStairs) {
            if (Deck* host = static_cast<DeckStairs*>(o)->HostDeck(); host && !scene.Contains(host)) __builtin_trap();
        }
        // Every member a group read back names a live object of the table, or nothing.
        if (o->GetClassKey() != kClassGroup) continue;
        for (const ObjectHandle& h : static_cast<Group*>(o)->MemberHandles()) {
            if (!h.IsEmpty() && !h.Resolve()) __builtin_trap();
        }
    }
}

// What the writer writes of the scene must read back.
inline void CheckWritesBack(Scene& scene) {
    const std::string text = SceneText(scene);
    MemoryStream again;
    again.SetData(text.data(), text.size());
    if (!scene.OpenStream(again, "again.tks")) __builtin_trap();
}

// Each input ends with what it read gone, as the tests end: a run that leaves more allocated
// than it found sends the fuzzer into a leak check over the whole heap, most of a run's time.
// (The model cache keeps every model it made by name, the objects' own "Fence12" too.)
inline void CloseScene(Scene& scene) {
    scene.Clear();
    if (gApp) gApp->FlushDeletes();
    render::ReleaseModelCaches();
}

}  // namespace scenefuzz

// SDL's start keeps its D-Bus connection for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
// A scene's open makes and frees thousands of small blocks, and the sanitizer's unwinding of each
// one's stack is a fifth of a run: eight frames find the place (a reproducer run again with
// ASAN_OPTIONS=malloc_context_size=30 shows the rest).
extern "C" const char* __asan_default_options() { return "malloc_context_size=8"; }
