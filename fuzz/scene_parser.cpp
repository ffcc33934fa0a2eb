// The scene-file reader alone against arbitrary text, fast: a whole Scene::Open over the bytes
// with every class of the program registered, on no device and no data store, so that the
// objects keep what they read and build nothing from it (no meshes, no region masks, no models
// or pictures read, and no ground: the terrain reads but does not rebuild). What was read must
// hold together (see SceneFuzz.h). What the objects build from what they read, and the scene
// writer's text of it opening again, are scene_file's: both cost more than the reading.
#include <cstddef>
#include <cstdint>
#include <map>

#include "app/Control.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "fuzz/SceneFuzz.h"

namespace {

// The terrain reads its keys and sections as it is, but never builds its ground from the
// modifiers read (Update is where the terrain rebuilds).
class ReadingTerrain : public scenefuzz::SmallLotTerrain {
public:
    using SmallLotTerrain::SmallLotTerrain;
    void Update() override {}
};

// The program's class table, the reading terrain in the terrain's place.
std::map<int, const ControlClass*> ProgramClasses() {
    static const ControlClassOf<ReadingTerrain> terrain("Terrain");
    gControlRegistry.Clear();
    RegisterControlClasses();
    std::map<int, const ControlClass*> table;
    for (int key = 1; key < kClassCount; ++key) table[key] = gControlRegistry.FindByKey(key);
    table[kClassTerrain] = &terrain;
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static scenefuzz::SceneWorld world(ProgramClasses());
    MemoryStream stream;
    stream.SetData(data, size);
    if (world.scene->OpenStream(stream, "fuzz.tks")) scenefuzz::CheckReadScene(*world.scene);
    scenefuzz::CloseScene(*world.scene);
    return 0;
}
