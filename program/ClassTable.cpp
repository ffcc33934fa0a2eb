// The one place where the program's classes are registered, in key order, and beside them the
// panels that edit them (the class-key panel table). Registration is a plain function run at
// the start of main(), so the keys never depend on the order in which files' static objects
// happen to be constructed.

#include <vector>

#include "app/App.h"
#include "app/ClassPanels.h"
#include "app/Control.h"
#include "app/Scene.h"
#include "editor/panels/ClassPanels.h"
#include "objects/Accessory.h"
#include "objects/Dimension.h"
#include "objects/Fountain.h"
#include "objects/Group.h"
#include "objects/JumpingJet.h"
#include "objects/Light.h"
#include "objects/Plant.h"
#include "objects/RealtimeCamera.h"
#include "objects/Rock.h"
#include "objects/RockBorder.h"
#include "objects/Tree.h"
#include "objects/TreeEditor.h"
#include "objects/LotBoundary.h"
#include "objects/Picture.h"
#include "objects/Text.h"
#include "objects/Waterfall.h"
#include "objects/wildlife/Actor.h"
#include "objects/wildlife/Fish.h"
#include "objects/wildlife/FishFood.h"
#include "objects/wildlife/Bird.h"
#include "objects/wildlife/Butterfly.h"
#include "render/LightEffect.h"
#include "render/ParticleEmitter.h"
#include "render/Skybox.h"
#include "render/SoundEffect.h"
#include "render/View.h"
#include "structures/Building.h"
#include "structures/BuildingLight.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "structures/Fence.h"
#include "structures/Door.h"
#include "structures/Edging.h"
#include "structures/RetWall.h"
#include "structures/Window.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Path.h"
#include "terrain/Region.h"
#include "terrain/RenderTerrainLMap.h"
#include "terrain/Slope.h"
#include "terrain/Terrain.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"
#include "terrain/water/WaterRipple.h"
#include "tools/GroundPlaceTools.h"
#include "tools/OutlineTools.h"
#include "tools/PathTools.h"
#include "tools/RealtimeTool.h"
#include "tools/SelectTool.h"
#include "tools/SubSelectTool.h"
#include "tools/SubTransformTool.h"
#include "tools/TerrainShapeTools.h"
#include "tools/TransformTools.h"
#include "tools/ViewTools.h"
#include "tools/WallObjectTools.h"
#include "ui/props/PropDlg.h"

namespace {

// Each descriptor ties a class to its name. They are static objects because the registry is handed
// their addresses and the headless start reads those pointers back and registers them again, so
// they must outlive every use of the registry. The order of these lines decides nothing, since
// DescriptorFor picks each one by its variable. A new class needs a descriptor here, a case in
// DescriptorFor and, if it has a panel of its own, a row in PanelTable.
const ControlClassOf<Scene> kSceneClass("Scene");
const ControlClassOf<Terrain> kTerrainClass("Terrain");
const ControlClassOf<WaterRippleEmitter> kWaterRippleEmitterClass("WaterRippleEmitter");
const ControlClassOf<RenderTerrainLMap> kRenderTerrainLMapClass("RenderTerrainLMap");
const ControlClassOf<Accessory> kAccessoryClass("Accessory");
const ControlClassOf<Actor> kActorClass("Actor");
const ControlClassOf<Bird> kBirdClass("Bird");
const ControlClassOf<Butterfly> kButterflyClass("Butterfly");
const ControlClassOf<Fountain> kFountainClass("Fountain");
const ControlClassOf<JumpingJet> kJumpingJetClass("JumpingJet");
const ControlClassOf<Light> kLightClass("Light");
const ControlClassOf<Plant> kPlantClass("Plant");
const ControlClassOf<Rock> kRockClass("Rock");
const ControlClassOf<RockBorder> kRockBorderClass("RockBorder");
const ControlClassOf<Tree> kTreeClass("Tree");
const ControlClassOf<Building> kBuildingClass("Building");
const ControlClassOf<BuildingLight> kBuildingLightClass("BuildingLight");
const ControlClassOf<Deck> kDeckClass("Deck");
const ControlClassOf<DeckStairs> kDeckStairsClass("DeckStairs");
const ControlClassOf<Door> kDoorClass("Door");
const ControlClassOf<Window> kWindowClass("Window");
const ControlClassOf<RetWall> kRetWallClass("RetWall");
const ControlClassOf<Edging> kEdgingClass("Edging");
const ControlClassOf<Fence> kFenceClass("Fence");
const ControlClassOf<RealtimeCamera> kRealtimeCameraClass("RealtimeCamera");
const ControlClassOf<TreeEditor> kTreeEditorClass("TreeEditor");
const ControlClassOf<Waterfall> kWaterfallClass("Waterfall");
const ControlClassOf<HeightGrid> kHeightGridClass("HeightGrid");
const ControlClassOf<HeightMap> kHeightMapClass("HeightMap");
const ControlClassOf<Path> kPathClass("Path");
const ControlClassOf<Region> kRegionClass("Region");
const ControlClassOf<Slope> kSlopeClass("Slope");
const ControlClassOf<Pond> kPondClass("Pond");
const ControlClassOf<Stream> kStreamClass("Stream");
const ControlClassOf<Fish> kFishClass("Fish");
const ControlClassOf<FishFood> kFishFoodClass("FishFood");
const ControlClassOf<View> kViewClass("View");
const ControlClassOf<LightEffect> kLightEffectClass("LightEffect");
const ControlClassOf<ParticleEmitter> kParticleEmitterClass("ParticleEmitter");
const ControlClassOf<Skybox> kSkyboxClass("Skybox");
// The tools get descriptors just as the scene's objects do, so they are found through the same
// registry. None of them has a row in PanelTable, so RegisterClassPanels gives their keys an empty
// pair of makers.
const ControlClassOf<AddAccessoryTool> kAddAccessoryToolClass("AddAccessoryTool");
const ControlClassOf<AddBuildingLightTool> kAddBuildingLightToolClass("AddBuildingLightTool");
const ControlClassOf<AddBuildingTool> kAddBuildingToolClass("AddBuildingTool");
const ControlClassOf<AddDeckStairsTool> kAddDeckStairsToolClass("AddDeckStairsTool");
const ControlClassOf<AddDeckTool> kAddDeckToolClass("AddDeckTool");
const ControlClassOf<AddDimensionTool> kAddDimensionToolClass("AddDimensionTool");
const ControlClassOf<AddDoorTool> kAddDoorToolClass("AddDoorTool");
const ControlClassOf<AddEdgingTool> kAddEdgingToolClass("AddEdgingTool");
const ControlClassOf<AddFenceTool> kAddFenceToolClass("AddFenceTool");
const ControlClassOf<AddFountainTool> kAddFountainToolClass("AddFountainTool");
const ControlClassOf<AddHeightGridTool> kAddHeightGridToolClass("AddHeightGridTool");
const ControlClassOf<AddHeightMapTool> kAddHeightMapToolClass("AddHeightMapTool");
const ControlClassOf<AddJumpingJetTool> kAddJumpingJetToolClass("AddJumpingJetTool");
const ControlClassOf<AddLightTool> kAddLightToolClass("AddLightTool");
const ControlClassOf<AddLotBoundaryTool> kAddLotBoundaryToolClass("AddLotBoundaryTool");
const ControlClassOf<AddPathTool> kAddPathToolClass("AddPathTool");
const ControlClassOf<AddPictureTool> kAddPictureToolClass("AddPictureTool");
const ControlClassOf<AddPlantTool> kAddPlantToolClass("AddPlantTool");
const ControlClassOf<AddPondTool> kAddPondToolClass("AddPondTool");
const ControlClassOf<AddRealtimeCameraTool> kAddRealtimeCameraToolClass("AddRealtimeCameraTool");
const ControlClassOf<AddRegionTool> kAddRegionToolClass("AddRegionTool");
const ControlClassOf<AddRetWallTool> kAddRetWallToolClass("AddRetWallTool");
const ControlClassOf<AddRockBorderTool> kAddRockBorderToolClass("AddRockBorderTool");
const ControlClassOf<AddRockTool> kAddRockToolClass("AddRockTool");
const ControlClassOf<AddSlopeTool> kAddSlopeToolClass("AddSlopeTool");
const ControlClassOf<AddStreamTool> kAddStreamToolClass("AddStreamTool");
const ControlClassOf<AddTextTool> kAddTextToolClass("AddTextTool");
const ControlClassOf<AddTreeEditorTool> kAddTreeEditorToolClass("AddTreeEditorTool");
const ControlClassOf<AddTreeTool> kAddTreeToolClass("AddTreeTool");
const ControlClassOf<AddWaterfallTool> kAddWaterfallToolClass("AddWaterfallTool");
const ControlClassOf<AddWindowTool> kAddWindowToolClass("AddWindowTool");
const ControlClassOf<RealtimeTool> kRealtimeToolClass("RealtimeTool");
const ControlClassOf<MoveTool> kMoveToolClass("MoveTool");
const ControlClassOf<OrbitTool> kOrbitToolClass("OrbitTool");
const ControlClassOf<PanTool> kPanToolClass("PanTool");
const ControlClassOf<RotateTool> kRotateToolClass("RotateTool");
const ControlClassOf<ScaleTool> kScaleToolClass("ScaleTool");
const ControlClassOf<SelectTool> kSelectToolClass("SelectTool");
const ControlClassOf<SubMoveTool> kSubMoveToolClass("SubMoveTool");
const ControlClassOf<SubRotateTool> kSubRotateToolClass("SubRotateTool");
const ControlClassOf<SubScaleTool> kSubScaleToolClass("SubScaleTool");
const ControlClassOf<SubSelectTool> kSubSelectToolClass("SubSelectTool");
const ControlClassOf<ZoomTool> kZoomToolClass("ZoomTool");
const ControlClassOf<SoundEffect> kSoundEffectClass("SoundEffect");
const ControlClassOf<Picture> kPictureClass("Picture");
const ControlClassOf<Text> kTextClass("Text");
const ControlClassOf<Dimension> kDimensionClass("Dimension");
const ControlClassOf<Group> kGroupClass("Group");
const ControlClassOf<LotBoundary> kLotBoundaryClass("LotBoundary");

// The descriptor of each key's class in this build. A class that is not part of the build
// has none: creating it by key or name fails like any unknown class.
const ControlClass* DescriptorFor(int classKey) {
    // The cases pair constants with descriptors by hand. Two constants of the same value would not
    // compile, but a case that returns another class's descriptor would; RegisterControlClasses
    // catches that by comparing the key the descriptor reports with the key asked for.
    switch (classKey) {
        case kClassScene: return &kSceneClass;
        case kClassTerrain: return &kTerrainClass;
        case kClassWaterRippleEmitter: return &kWaterRippleEmitterClass;
        case kClassRenderTerrainLMap: return &kRenderTerrainLMapClass;
        case kClassAccessory: return &kAccessoryClass;
        case kClassActor: return &kActorClass;
        case kClassFountain: return &kFountainClass;
        case kClassJumpingJet: return &kJumpingJetClass;
        case kClassLight: return &kLightClass;
        case kClassPlant: return &kPlantClass;
        case kClassRock: return &kRockClass;
        case kClassRockBorder: return &kRockBorderClass;
        case kClassTree: return &kTreeClass;
        case kClassBuilding: return &kBuildingClass;
        case kClassBuildingLight: return &kBuildingLightClass;
        case kClassDeck: return &kDeckClass;
        case kClassDeckStairs: return &kDeckStairsClass;
        case kClassDoor: return &kDoorClass;
        case kClassWindow: return &kWindowClass;
        case kClassRetWall: return &kRetWallClass;
        case kClassEdging: return &kEdgingClass;
        case kClassFence: return &kFenceClass;
        case kClassPath: return &kPathClass;
        case kClassRealtimeCamera: return &kRealtimeCameraClass;
        case kClassTreeEditor: return &kTreeEditorClass;
        case kClassWaterfall: return &kWaterfallClass;
        case kClassHeightGrid: return &kHeightGridClass;
        case kClassHeightMap: return &kHeightMapClass;
        case kClassRegion: return &kRegionClass;
        case kClassSlope: return &kSlopeClass;
        case kClassPond: return &kPondClass;
        case kClassStream: return &kStreamClass;
        case kClassView: return &kViewClass;
        case kClassLightEffect: return &kLightEffectClass;
        case kClassParticleEmitter: return &kParticleEmitterClass;
        case kClassSkybox: return &kSkyboxClass;
        case kClassAddAccessoryTool: return &kAddAccessoryToolClass;
        case kClassAddBuildingLightTool: return &kAddBuildingLightToolClass;
        case kClassAddBuildingTool: return &kAddBuildingToolClass;
        case kClassAddDeckStairsTool: return &kAddDeckStairsToolClass;
        case kClassAddDeckTool: return &kAddDeckToolClass;
        case kClassAddDimensionTool: return &kAddDimensionToolClass;
        case kClassAddDoorTool: return &kAddDoorToolClass;
        case kClassAddEdgingTool: return &kAddEdgingToolClass;
        case kClassAddFenceTool: return &kAddFenceToolClass;
        case kClassAddFountainTool: return &kAddFountainToolClass;
        case kClassAddHeightGridTool: return &kAddHeightGridToolClass;
        case kClassAddHeightMapTool: return &kAddHeightMapToolClass;
        case kClassAddJumpingJetTool: return &kAddJumpingJetToolClass;
        case kClassAddLightTool: return &kAddLightToolClass;
        case kClassAddLotBoundaryTool: return &kAddLotBoundaryToolClass;
        case kClassAddPathTool: return &kAddPathToolClass;
        case kClassAddPictureTool: return &kAddPictureToolClass;
        case kClassAddPlantTool: return &kAddPlantToolClass;
        case kClassAddPondTool: return &kAddPondToolClass;
        case kClassAddRealtimeCameraTool: return &kAddRealtimeCameraToolClass;
        case kClassAddRegionTool: return &kAddRegionToolClass;
        case kClassAddRetWallTool: return &kAddRetWallToolClass;
        case kClassAddRockBorderTool: return &kAddRockBorderToolClass;
        case kClassAddRockTool: return &kAddRockToolClass;
        case kClassAddSlopeTool: return &kAddSlopeToolClass;
        case kClassAddStreamTool: return &kAddStreamToolClass;
        case kClassAddTextTool: return &kAddTextToolClass;
        case kClassAddTreeEditorTool: return &kAddTreeEditorToolClass;
        case kClassAddTreeTool: return &kAddTreeToolClass;
        case kClassAddWaterfallTool: return &kAddWaterfallToolClass;
        case kClassAddWindowTool: return &kAddWindowToolClass;
        case kClassRealtimeTool: return &kRealtimeToolClass;
        case kClassMoveTool: return &kMoveToolClass;
        case kClassOrbitTool: return &kOrbitToolClass;
        case kClassPanTool: return &kPanToolClass;
        case kClassRotateTool: return &kRotateToolClass;
        case kClassScaleTool: return &kScaleToolClass;
        case kClassSelectTool: return &kSelectToolClass;
        case kClassSubMoveTool: return &kSubMoveToolClass;
        case kClassSubRotateTool: return &kSubRotateToolClass;
        case kClassSubScaleTool: return &kSubScaleToolClass;
        case kClassSubSelectTool: return &kSubSelectToolClass;
        case kClassZoomTool: return &kZoomToolClass;
        case kClassSoundEffect: return &kSoundEffectClass;
        case kClassPicture: return &kPictureClass;
        case kClassText: return &kTextClass;
        case kClassDimension: return &kDimensionClass;
        case kClassGroup: return &kGroupClass;
        case kClassLotBoundary: return &kLotBoundaryClass;
        // These four come last although their descriptors are spread through the list above. The
        // caller asks for one key at a time, so the order of the cases has no effect on the keys.
        case kClassFish: return &kFishClass;
        case kClassFishFood: return &kFishFoodClass;
        case kClassBird: return &kBirdClass;
        case kClassButterfly: return &kButterflyClass;
        default:
            // Null is a valid answer here, not an error: the caller registers it all the same, so
            // the key keeps its place and the classes after it keep theirs. A class whose case is
            // forgotten therefore ends up as an empty key without a message, unless PanelTable has
            // a row for it, which RegisterClassPanels then refuses.
            return nullptr;
    }
}

// The panel and the Add-tool form of each class of this build that has its own, in key order;
// key 0 (Object's) is the plain panel of every class without an entry.
struct ClassPanelEntry {
    // Rows must ascend by this value, each key at most once, and stay below kClassCount. The
    // numeric value counts, not the alphabet, which is why BuildingLight can stand before
    // Building.
    int classKey;
    // Two makers, one for the panel and one for the Add-tool form. RegisterClassPanels counts a
    // row as filled when either of them is set.
    ClassPanelMakers makers;
};
// Hands out the one table by reference, so RegisterClassPanels can keep using it without a copy.
const std::vector<ClassPanelEntry>& PanelTable() {
    // Built on the first call and kept from then on, so it does not depend on when other files'
    // static objects are constructed. Several keys may share one dialog, as Accessory, Fountain,
    // Light, Plant, Rock, Tree and Waterfall do with AccessoryPropDlg; only the keys have to
    // differ.
    static const std::vector<ClassPanelEntry> table = {
        {0, {&PropDlg::MakePanel, &PropDlg::MakeAddForm}},
        {kClassAccessory, PanelMakers<AccessoryPropDlg>()},
        {kClassBuildingLight, PanelMakers<BuildingLightPropDlg>()},
        {kClassBuilding, PanelMakers<BuildingPropDlg>()},
        {kClassDeck, PanelMakers<DeckPropDlg>()},
        {kClassDeckStairs, PanelMakers<DeckStairsPropDlg>()},
        {kClassDimension, PanelMakers<DimensionPropDlg>()},
        {kClassDoor, PanelMakers<DoorPropDlg>()},
        {kClassEdging, PanelMakers<EdgingPropDlg>()},
        {kClassFence, PanelMakers<FencePropDlg>()},
        {kClassFountain, PanelMakers<AccessoryPropDlg>()},
        {kClassGroup, PanelMakers<GroupPropDlg>()},
        {kClassHeightGrid, PanelMakers<HeightGridPropDlg>()},
        {kClassHeightMap, PanelMakers<HeightMapPropDlg>()},
        {kClassJumpingJet, PanelMakers<JumpingJetPropDlg>()},
        {kClassLight, PanelMakers<AccessoryPropDlg>()},
        {kClassLotBoundary, PanelMakers<LotBoundaryPropDlg>()},
        {kClassPath, PanelMakers<PathPropDlg>()},
        {kClassPicture, PanelMakers<PicturePropDlg>()},
        {kClassPlant, PanelMakers<AccessoryPropDlg>()},
        {kClassPond, PanelMakers<PondPropDlg>()},
        {kClassRealtimeCamera, PanelMakers<RealtimeCameraPropDlg>()},
        {kClassRegion, PanelMakers<RegionPropDlg>()},
        {kClassRetWall, PanelMakers<RetWallPropDlg>()},
        {kClassRock, PanelMakers<AccessoryPropDlg>()},
        {kClassRockBorder, PanelMakers<RockBorderPropDlg>()},
        {kClassSlope, PanelMakers<SlopePropDlg>()},
        {kClassStream, PanelMakers<StreamPropDlg>()},
        {kClassText, PanelMakers<TextPropDlg>()},
        {kClassTree, PanelMakers<AccessoryPropDlg>()},
        {kClassTreeEditor, PanelMakers<TreeEditorPropDlg>()},
        {kClassWaterfall, PanelMakers<AccessoryPropDlg>()},
        {kClassWindow, PanelMakers<WindowPropDlg>()},
    };
    return table;
}

// Fills the panel table after the classes: each entry must follow the one before and name a
// class of this build (or Object's key 0).
void RegisterClassPanels() {
    // The panels are filled once. A caller may clear the class registry and register the classes
    // again, as the headless start does; the second pass then stops here, because registering more
    // panels would append them behind the first set, at places that no longer match their keys.
    if (gClassPanels.Count() > 0) return;
    const std::vector<ClassPanelEntry>& table = PanelTable();
    // Index of the first row not used yet. It only moves forward, which is what makes the row
    // order matter. With rows for keys 0, 4 and 9, key 0 takes the first row and next becomes 1,
    // keys 1 to 3 get empty makers, key 4 takes the second row, keys 5 to 8 are empty again and
    // key 9 takes the last, leaving next at 3, the size of the table.
    size_t next = 0;
    // Starts at 0, unlike the class loop in RegisterControlClasses, because the plain panel sits
    // at key 0 and is registered here with the others.
    for (int key = 0; key < kClassCount; ++key) {
        // Made anew for each key, so a key without a row cannot inherit the makers of the key
        // before it.
        ClassPanelMakers makers;
        // The size test has to come first: once the last row is used, next equals the size and
        // table[next] would read past the end. The row's makers are taken before next moves on.
        if (next < table.size() && table[next].classKey == key) makers = table[next++].makers;
        // Two checks in one. A key with makers must have a class in the registry; key 0 is exempt,
        // as its row serves classes that have none of their own. Then Register, which is called
        // for empty makers too, must hand back this very key, because a panel's place in
        // gClassPanels is its class key. Skipping the empty ones would shift each later panel
        // down.
        if ((key > 0 && (makers.panel || makers.addForm) && !gControlRegistry.FindByKey(key)) || gClassPanels.Register(makers) != key) {
            App::Fatal("Panel table out of order at key %d", key);
        }
    }
    // A row left over was never reached. With rows for 0, 9 and 4, the row for 4 becomes current
    // only after key 9, when key 4 has gone by, so the loop ends with next at 2 and the message
    // names key 4. A repeated key, or one not below kClassCount, is caught the same way.
    if (next < table.size()) App::Fatal("Panel table out of order at key %d", table[next].classKey);
}

}  // namespace

// Fills both registries, classes first. It may be called again: each half checks for itself
// whether its registry is already filled and then leaves it alone.
void RegisterControlClasses() {
    // A count of one still means that no class of this table is in, since the loop below begins at
    // key 1 and leaves key 0 to the registry.
    if (gControlRegistry.Count() <= 1) {
        for (int key = 1; key < kClassCount; ++key) {
            const ControlClass* d = DescriptorFor(key);
            // Register takes no key but returns the one it gave, so keys follow from the order of
            // the calls. That is why null is registered as well: if key 5 had no class and were
            // skipped, the class of key 6 would be given 5.
            const int given = gControlRegistry.Register(d);
            // The first test finds a registry that is out of step with the loop, the second a
            // wrong pairing in DescriptorFor: if the case for kClassDeck returned Door's
            // descriptor, it would report Door's key and stop the program here. An empty key has
            // no descriptor to ask, so only the first test applies to it.
            if (given != key || (d && d->GetClassKey() != key)) {
                App::Fatal("Class table out of order at key %d", key);
            }
        }
    }
    // Has to follow the classes, because the panel check looks each key up in gControlRegistry. It
    // stands outside the test above so that the panels are also filled when the classes were
    // registered earlier.
    RegisterClassPanels();
}
