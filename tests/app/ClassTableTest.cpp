#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/ClassKeys.h"
#include "app/Control.h"

namespace {

// The keys are stored in scene files: this list is the file format and must never change.
constexpr const char* kGolden =
    "Scene View LightEffect ParticleEmitter Skybox WaterRippleEmitter Accessory Actor "
    "BuildingLight Building Deck DeckStairs Dimension Door Edging Fence Fountain Group "
    "HeightGrid HeightMap JumpingJet Light LotBoundary Path Picture Plant Pond RealtimeCamera "
    "Region RetWall Rock RockBorder Slope Stream Terrain RenderTerrainLMap Text Tree TreeEditor "
    "Waterfall Window AddAccessoryTool AddBuildingLightTool AddBuildingTool AddDeckStairsTool "
    "AddDeckTool AddDimensionTool AddDoorTool AddEdgingTool AddFenceTool AddFountainTool "
    "AddHeightGridTool AddHeightMapTool AddJumpingJetTool AddLightTool AddLotBoundaryTool "
    "AddPathTool AddPictureTool AddPlantTool AddPondTool AddRealtimeCameraTool AddRegionTool "
    "AddRetWallTool AddRockBorderTool AddRockTool AddSlopeTool AddStreamTool AddTextTool "
    "AddTreeEditorTool AddTreeTool AddWaterfallTool AddWindowTool MoveTool OrbitTool PanTool "
    "RealtimeTool RotateTool ScaleTool SelectTool SubMoveTool SubRotateTool SubScaleTool "
    "SubSelectTool ZoomTool SoundEffect Bird Butterfly Fish FishFood";

TEST(ClassTable, KeysAndNamesMatchTheStoredFormat) {
    std::istringstream in(kGolden);
    std::string name;
    int key = 0;
    while (in >> name) {
        ++key;
        ASSERT_LT(key, kClassCount);
        EXPECT_EQ(name, kClassNames[key]) << "key " << key;
    }
    EXPECT_EQ(key, 89);
    EXPECT_EQ(kClassCount, 90);
    EXPECT_EQ(kClassScene, 1);
    EXPECT_EQ(kClassTerrain, 35);
    EXPECT_EQ(kClassRealtimeTool, 76);
    EXPECT_EQ(kClassFishFood, 89);
}

TEST(ClassTable, RegistrationFillsEveryKeyInOrderOnce) {
    gControlRegistry.Clear();
    RegisterControlClasses();
    RegisterControlClasses();  // a second call adds nothing
    EXPECT_EQ(gControlRegistry.Count(), kClassCount);
    for (int key = 1; key < kClassCount; ++key) {
        if (const ControlClass* d = gControlRegistry.FindByKey(key)) {
            EXPECT_STREQ(d->GetClassName(), kClassNames[key]);
        }
    }
    // Effects made by key at run time are part of the build.
    for (int key : {kClassLightEffect, kClassParticleEmitter, kClassSoundEffect, kClassWaterRippleEmitter}) {
        EXPECT_NE(gControlRegistry.FindByKey(key), nullptr) << kClassNames[key];
    }
    // Abstract classes are never registered.
    for (const char* abstract : {"Control", "Effect", "Object", "WallObject", "AddShapeTool",
                                 "AddWallObjectTool", "CreateTool", "SubTransformTool", "Tool",
                                 "TransformTool"}) {
        EXPECT_EQ(gControlRegistry.FindByName(abstract), nullptr) << abstract;
    }
    gControlRegistry.Clear();
}

}  // namespace
