// The scene-file reader against arbitrary text: a whole Scene::Open over the bytes (settings,
// objects with their outlines and group references, hidden classes, default properties, view
// cameras), then the scene writer over what was read, whose text must open again. The tests'
// stand-in outline and group classes take the keys of Region and Group so that the outline and
// handle readers are reached; the height grid and height map read their own sections.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "app/SceneWriter.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Terrain.h"
#include "app/SceneStandIns.h"

namespace {

// The terrain on a small lot: reading it is the same, but the default lot's grid, made afresh
// for every open, would be most of each run. (The table has no lightmap class to add.)
class FuzzTerrain : public Terrain {
public:
    using Terrain::Terrain;
    void InitDefault() override {
        if (gScene) gScene->SetGround(this);
        SetGridSize(192.0f, 192.0f);
    }
};

struct World {
    World() {
        wnd::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return 1; });
        static const ControlClassOf<Scene> scene("Scene");
        static const ControlClassOf<FuzzTerrain> terrain("Terrain");
        static const ControlClassOf<scenetest::TestRegion> outline("Region");
        static const ControlClassOf<scenetest::TestGroup> group("Group");
        static const ControlClassOf<HeightGrid> heightGrid("HeightGrid");
        static const ControlClassOf<HeightMap> heightMap("HeightMap");
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = {{kClassScene, &scene},           {kClassTerrain, &terrain},
                              {kClassRegion, &outline},        {kClassGroup, &group},
                              {kClassHeightGrid, &heightGrid}, {kClassHeightMap, &heightMap}};
        options.scene = HeadlessOptions::SceneStart::kInit;
        // A bad file's prompt is answered without drawing: most inputs are bad.
        options.unseenPrompts = true;
        program.Start(std::move(options));
        theScene = program.GetScene();
    }
    HeadlessProgram program;
    Scene* theScene = nullptr;
};

}  // namespace

// SDL's start keeps its D-Bus connection for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    MemoryStream stream;
    stream.SetData(data, size);
    if (world.theScene->OpenStream(stream, "fuzz.tks")) {
        // Every member a group read back names a live object of the table, or nothing.
        for (Object* o : world.theScene->GetObjectList().Objects()) {
            if (o->GetClassKey() != kClassGroup) continue;
            for (const ObjectHandle& h : static_cast<scenetest::TestGroup*>(o)->members) {
                if (!h.IsEmpty() && !h.Resolve()) __builtin_trap();
            }
        }
        const std::string text = SceneText(*world.theScene);
        MemoryStream again;
        again.SetData(text.data(), text.size());
        // What the writer wrote must read back.
        if (!world.theScene->OpenStream(again, "again.tks")) __builtin_trap();
    }
    world.program.GetApp().FlushDeletes();
    return 0;
}
