// The scene-file reader against arbitrary text: a whole Scene::Open over the bytes (settings,
// objects with their outlines and group references, hidden classes, default properties, view
// cameras), then the scene writer over what was read, whose text must open again. Regions,
// paths and slopes are the real classes (outlines, widths, priorities, masks and offset grids
// are made from what was read), and every slope read must hold its rises and runs within their
// ranges; the height grid and height map read their own sections; the tests' stand-in group
// takes the key of Group so that the handle reader is reached; houses with their doors, windows
// and lights come as they are, so that the wall objects' host handles are read and mapped too;
// fences read their keys and outline and ask for their style (a prompt nobody sees).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "app/SceneWriter.h"
#include "objects/Waterfall.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "objects/Fountain.h"
#include "objects/Dimension.h"
#include "objects/Group.h"
#include "objects/JumpingJet.h"
#include "objects/Light.h"
#include "objects/Plant.h"
#include "objects/Rock.h"
#include "objects/RockBorder.h"
#include "objects/Tree.h"
#include "objects/TreeEditor.h"
#include "objects/LotBoundary.h"
#include "objects/Picture.h"
#include "objects/Text.h"
#include "structures/Building.h"
#include "structures/BuildingLight.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "structures/Edging.h"
#include "structures/RetWall.h"
#include "structures/Fence.h"
#include "structures/Door.h"
#include "structures/Window.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Path.h"
#include "terrain/Region.h"
#include "terrain/Slope.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"
#include "terrain/Terrain.h"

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
        static const ControlClassOf<Region> region("Region");
        static const ControlClassOf<Path> path("Path");
        static const ControlClassOf<Pond> pond("Pond");
        static const ControlClassOf<Stream> stream("Stream");
        static const ControlClassOf<Group> group("Group");
        static const ControlClassOf<Building> building("Building");
        static const ControlClassOf<Door> door("Door");
        static const ControlClassOf<Window> window("Window");
        static const ControlClassOf<BuildingLight> light("BuildingLight");
        static const ControlClassOf<Deck> deck("Deck");
        static const ControlClassOf<DeckStairs> deckStairs("DeckStairs");
        static const ControlClassOf<Fence> fence("Fence");
        static const ControlClassOf<Slope> slope("Slope");
        static const ControlClassOf<Waterfall> waterfall("Waterfall");
        static const ControlClassOf<Fountain> fountain("Fountain");
        static const ControlClassOf<JumpingJet> jet("JumpingJet");
        static const ControlClassOf<HeightGrid> heightGrid("HeightGrid");
        static const ControlClassOf<HeightMap> heightMap("HeightMap");
        static const ControlClassOf<Plant> plant("Plant");
        static const ControlClassOf<Tree> tree("Tree");
        static const ControlClassOf<Rock> rock("Rock");
        static const ControlClassOf<Light> lamp("Light");
        static const ControlClassOf<RockBorder> rockBorder("RockBorder");
        static const ControlClassOf<RetWall> retWall("RetWall");
        static const ControlClassOf<Edging> edging("Edging");
        static const ControlClassOf<TreeEditor> treeEditor("TreeEditor");
        static const ControlClassOf<Picture> picture("Picture");
        static const ControlClassOf<Text> text("Text");
        static const ControlClassOf<Dimension> dimension("Dimension");
        static const ControlClassOf<LotBoundary> lotBoundary("LotBoundary");
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = {{kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassRegion, &region}, {kClassPath, &path},
                              {kClassGroup, &group}};
        // The house's keys and outline (without a device it keeps no geometry), and the objects
        // hung on its walls.
        options.classTable[kClassPond] = &pond;
        options.classTable[kClassStream] = &stream;
        options.classTable[kClassBuilding] = &building;
        options.classTable[kClassDoor] = &door;
        options.classTable[kClassWindow] = &window;
        options.classTable[kClassBuildingLight] = &light;
        options.classTable[kClassDeck] = &deck;
        options.classTable[kClassDeckStairs] = &deckStairs;
        options.classTable[kClassFence] = &fence;
        options.classTable[kClassSlope] = &slope;
        // The water features' keys (without a data store they keep their model names only).
        options.classTable[kClassWaterfall] = &waterfall;
        options.classTable[kClassFountain] = &fountain;
        options.classTable[kClassJumpingJet] = &jet;
        options.classTable[kClassHeightGrid] = &heightGrid;
        options.classTable[kClassHeightMap] = &heightMap;
        // Placed models and rock borders (their model and texture names only).
        options.classTable[kClassPlant] = &plant;
        options.classTable[kClassTree] = &tree;
        options.classTable[kClassRock] = &rock;
        options.classTable[kClassLight] = &lamp;
        options.classTable[kClassRockBorder] = &rockBorder;
        // Walls and edging: their keys and outline (no geometry without a device).
        options.classTable[kClassRetWall] = &retWall;
        options.classTable[kClassEdging] = &edging;
        // The tree designer's keys (without a device it grows nothing).
        options.classTable[kClassTreeEditor] = &treeEditor;
        // The annotations and the picture (without a device they keep no meshes).
        options.classTable[kClassPicture] = &picture;
        options.classTable[kClassText] = &text;
        options.classTable[kClassDimension] = &dimension;
        options.classTable[kClassLotBoundary] = &lotBoundary;
        options.scene = HeadlessOptions::SceneStart::kInit;
        // A bad file's prompt is answered without drawing: most inputs are bad.
        options.unseenPrompts = true;
        program.Start(std::move(options));
        theScene = program.GetScene();
    }
    HeadlessProgram program;
    Scene* theScene = nullptr;
};

// A slope read from any text keeps rise 0..1200 and run 0..2688 at every point.
bool SlopeIsSound(Slope& slope) {
    const Shape& shape = *slope.GetShape();
    if (shape.GetChannelCount() != Slope::kChannelCount) return false;
    const float maxima[Slope::kChannelCount] = {Slope::kMaxRise, Slope::kMaxRun};
    for (int c = 0; c < Slope::kChannelCount; ++c) {
        for (float v : shape.GetChannel(c).values) {
            if (!(v >= 0.0f && v <= maxima[c])) return false;
        }
    }
    // The offsets are built lazily: make them, as the terrain's next rebuild would.
    slope.GetTerrainDelta();
    return true;
}

}  // namespace

// SDL's start keeps its D-Bus connection for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    MemoryStream stream;
    stream.SetData(data, size);
    if (world.theScene->OpenStream(stream, "fuzz.tks")) {
        for (Object* o : world.theScene->GetObjectList().Objects()) {
            if (o->GetClassKey() == kClassSlope && !SlopeIsSound(*static_cast<Slope*>(o))) __builtin_trap();
            // A wall object hangs on a live house of the scene, or on nothing.
            if (WallObject* w = WallObject::From(o)) {
                if (Building* host = w->HostBuilding(); host && !world.theScene->Contains(host)) __builtin_trap();
            }
            // Stairs hang on a live deck of the scene, or on nothing.
            if (o->GetClassKey() == kClassDeckStairs) {
                if (Deck* host = static_cast<DeckStairs*>(o)->HostDeck(); host && !world.theScene->Contains(host)) __builtin_trap();
            }
            // Every member a group read back names a live object of the table, or nothing.
            if (o->GetClassKey() != kClassGroup) continue;
            for (const ObjectHandle& h : static_cast<Group*>(o)->MemberHandles()) {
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
