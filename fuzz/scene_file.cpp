// The scene-file reader and what the objects build from what they read, against arbitrary
// text: a whole Scene::Open over the bytes (settings, objects with their outlines and group
// references, hidden classes, default properties, view cameras), then the scene writer over what
// was read, whose text must open again. Regions, paths and slopes are the real classes
// (outlines, widths, priorities, masks and offset grids are made from what was read), and every
// slope read must hold its rises and runs within their ranges; the height grid and height map
// read their own sections; the tests' stand-in group takes the key of Group so that the handle
// reader is reached; houses with their doors, windows and lights come as they are, so that the
// wall objects' host handles are read and mapped too; fences read their keys and outline and ask
// for their style (a prompt nobody sees). Some 20 inputs a second: the reader alone is
// scene_parser's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "app/SceneWriter.h"
#include "fuzz/SceneFuzz.h"
#include "objects/Waterfall.h"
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

// The classes whose reading and building the target feeds (the table has no lightmap class to
// add).
std::map<int, const ControlClass*> BuilderClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<scenefuzz::SmallLotTerrain> terrain("Terrain");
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
    std::map<int, const ControlClass*> table = {{kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassRegion, &region}, {kClassPath, &path},
                          {kClassGroup, &group}};
    // The house's keys and outline (without a device it keeps no geometry), and the objects
    // hung on its walls.
    table[kClassPond] = &pond;
    table[kClassStream] = &stream;
    table[kClassBuilding] = &building;
    table[kClassDoor] = &door;
    table[kClassWindow] = &window;
    table[kClassBuildingLight] = &light;
    table[kClassDeck] = &deck;
    table[kClassDeckStairs] = &deckStairs;
    table[kClassFence] = &fence;
    table[kClassSlope] = &slope;
    // The water features' keys (without a data store they keep their model names only).
    table[kClassWaterfall] = &waterfall;
    table[kClassFountain] = &fountain;
    table[kClassJumpingJet] = &jet;
    table[kClassHeightGrid] = &heightGrid;
    table[kClassHeightMap] = &heightMap;
    // Placed models and rock borders (their model and texture names only).
    table[kClassPlant] = &plant;
    table[kClassTree] = &tree;
    table[kClassRock] = &rock;
    table[kClassLight] = &lamp;
    table[kClassRockBorder] = &rockBorder;
    // Walls and edging: their keys and outline (no geometry without a device).
    table[kClassRetWall] = &retWall;
    table[kClassEdging] = &edging;
    // The tree designer's keys (without a device it grows nothing).
    table[kClassTreeEditor] = &treeEditor;
    // The annotations and the picture (without a device they keep no meshes).
    table[kClassPicture] = &picture;
    table[kClassText] = &text;
    table[kClassDimension] = &dimension;
    table[kClassLotBoundary] = &lotBoundary;
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static scenefuzz::SceneWorld world(BuilderClasses());
    MemoryStream stream;
    stream.SetData(data, size);
    if (world.scene->OpenStream(stream, "fuzz.tks")) {
        scenefuzz::CheckReadScene(*world.scene);
        for (Object* o : world.scene->GetObjectList().Objects()) {
            // The slopes' offsets and the regions' masks are made when first asked for: ask,
            // as the terrain's next rebuild and the first frame would.
            if (o->GetClassKey() == kClassSlope) static_cast<Slope*>(o)->GetTerrainDelta();
            if (o->IsKindOf(kClassRegion)) static_cast<Region*>(o)->Mask().LevelCount();
        }
        scenefuzz::CheckWritesBack(*world.scene);
    }
    scenefuzz::CloseScene(*world.scene);
    return 0;
}
