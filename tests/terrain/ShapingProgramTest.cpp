// The shaping classes as the program's own class table registers them: a scene file naming
// them opens through the saver's start-up, with the packed height image, and their class
// defaults are the tables the Add tools read.

#include <gtest/gtest.h>

#include <cstring>

#include "app/ClassDefaults.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "program/HeadlessProgram.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Terrain.h"
#include "tests/support/TestSupport.h"

namespace {

// Starts a headless program on the packed data file, checks the class defaults it registered, then
// opens this text as a scene from memory. One update shapes the ground, after which heights are
// sampled at three points and the loaded objects counted. The two shapes stand far enough apart
// for each to be measured alone. CP12 is the middle of the grid's 25 points (5 by 5) and the one
// that is not zero, so the bump peaks at Pos.
const char* const kSceneText =
    "FileVersion=102\n[Settings]=0\n[SceneObjects]=0\n"
    "[Class]=Terrain\nIndex=1\nMagic=2\nIndex=-1\nMagic=0\nTexture=data\\terrain\\terrain5.jpg\n"
    "[Class]=HeightGrid\nIndex=3\nMagic=4\nIndex=-1\nMagic=0\nPos=600.000000,0.000000,600.000000\n"
    "Width=240.000000\nLength=240.000000\nAngle=30.000000\nNumPoints=25\n"
    "CP0=0\nCP1=0\nCP2=0\nCP3=0\nCP4=0\nCP5=0\nCP6=0\nCP7=0\nCP8=0\nCP9=0\nCP10=0\nCP11=0\nCP12=36\n"
    "CP13=0\nCP14=0\nCP15=0\nCP16=0\nCP17=0\nCP18=0\nCP19=0\nCP20=0\nCP21=0\nCP22=0\nCP23=0\nCP24=0\n"
    "[Class]=HeightMap\nIndex=5\nMagic=6\nIndex=-1\nMagic=0\nTexture=data\\heightmap\\sample1.tga\n"
    "Pos=1800.000000,0.000000,1800.000000\nWidth=480.000000\nLength=480.000000\nAngle=0.000000\n"
    "TopologyHeight=60.000000\n";

TEST(ShapingProgramTest, TheProgramsClassTableOpensGridsAndMapsWithThePackedImage) {
    HeadlessProgram program;
    HeadlessOptions options;
    options.packagePath = testsupport::BinDir() + "/../tksaver.dat";
    options.freshClassDefaults = true;
    options.scene = HeadlessOptions::SceneStart::kInit;
    ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
    Scene& scene = *program.GetScene();

    // Comparing table addresses proves that the entry refers to the class's own table and not to
    // an equal copy. The flags accumulate, so an entry's place in the list does not matter.
    bool gridDefaults = false, mapDefaults = false;
    for (const ClassDefaults& d : gClassDefaults) {
        gridDefaults |= d.classKey == kClassHeightGrid && d.table == &HeightGrid::PropertyTable();
        mapDefaults |= d.classKey == kClassHeightMap && d.table == &HeightMap::PropertyTable();
    }
    EXPECT_TRUE(gridDefaults);
    EXPECT_TRUE(mapDefaults);
    EXPECT_EQ(HeightGrid::PropertyTable().GetString(HeightGrid::kPropIdTitle, ""), "Add Height Grid");
    EXPECT_EQ(HeightMap::PropertyTable().GetString(HeightMap::kPropIdTitle, ""), "Add Height Map");
    EXPECT_EQ(HeightMap::PropertyTable().GetFloat(HeightMap::kPropIdWidth, 0.0f), 120.0f);
    EXPECT_EQ(HeightMap::PropertyTable().GetString(HeightMap::kPropIdImage, ""), HeightMap::kDefaultImage);
    EXPECT_EQ(HeightGrid::PropertyTable().Find(HeightGrid::kPropIdWidth), -1);  // an object's row only

    MemoryStream stream;
    // strlen leaves the terminating zero out of the stream.
    stream.SetData(kSceneText, std::strlen(kSceneText));
    ASSERT_TRUE(scene.OpenStream(stream, "shaped.tks"));
    // The heights below depend on this update, because loading the objects does not by itself
    // rebuild the ground.
    scene.Update();
    Terrain* terrain = scene.GetTerrain();
    ASSERT_NE(terrain, nullptr);
    // The grid's bump and the map's hill (the packed soft hill is white at its centre).
    EXPECT_GT(terrain->HeightAt(Vec3(600, 0, 600)), 12.0f);
    // A lower bound leaves room for sampling: the full height is 60.
    EXPECT_GT(terrain->HeightAt(Vec3(1800, 0, 1800)), 50.0f);
    // The map covers 1560 to 2040 on both axes, and the turned grid's corners reach about 170 from
    // 600, so this point must stay exactly flat.
    EXPECT_EQ(terrain->HeightAt(Vec3(1200, 0, 1200)), 0.0f);
    int grids = 0, maps = 0;
    for (Object* o : scene.GetObjectList().Objects()) {
        grids += o->GetClassKey() == kClassHeightGrid;
        maps += o->GetClassKey() == kClassHeightMap;
    }
    EXPECT_EQ(grids, 1);
    EXPECT_EQ(maps, 1);
    program.End();
}

}  // namespace
