// The placement tools' rules that need no view: the corners of the height grid and the height
// map, the camera path's name and views, and how many distinct points an outline holds.

#include <cmath>
#include <memory>

#include "app/math/Scalar.h"
#include "tools/GroundPlaceTools.h"
#include "tools/OutlineTools.h"
#include "tools/PathTools.h"
#include "tools/WallObjectTools.h"
#include "tools/TerrainShapeTools.h"

namespace {

// Each row pairs a tool with the keys IsKindOf must accept and refuse. Kinship runs one way:
// AddPondTool answers to kClassAddRegionTool, while AddRegionTool must refuse kClassAddPondTool.
TEST(PlacementRulesTest, EachToolIsKindOfItsFamilyAndStatesItsCommandAndCursor) {
    struct Case {
        std::unique_ptr<CreateTool> tool;
        int family;  // a family key it answers besides its own, or -1
        int notFamily;
        int command;
        int cursor;
    };
    // The rows are built in place because a unique_ptr cannot be copied; a std::vector filled from
    // the same braces would not compile.
    Case cases[] = {
        {std::make_unique<AddFountainTool>(1, 1), kClassAddAccessoryTool, kClassAddPictureTool, 1214, 13},
        {std::make_unique<AddTreeTool>(1, 1), kClassAddAccessoryTool, kClassAddPlantTool, 1201, 13},
        {std::make_unique<AddPictureTool>(1, 1), -1, kClassAddAccessoryTool, 1223, 13},
        {std::make_unique<AddPondTool>(1, 1), kClassAddRegionTool, kClassAddFenceTool, 1204, 29},
        {std::make_unique<AddRegionTool>(1, 1), -1, kClassAddPondTool, 1200, 25},
        {std::make_unique<AddRealtimeCameraTool>(1, 1), -1, kClassAddRegionTool, 3103, 31},
        {std::make_unique<AddStreamTool>(1, 1), kClassAddPathTool, kClassAddRegionTool, 1203, 30},
        {std::make_unique<AddPathTool>(1, 1), -1, kClassAddStreamTool, 1202, 26},
        {std::make_unique<AddDeckStairsTool>(1, 1), -1, kClassAddDoorTool, 1218, 13},
        {std::make_unique<AddHeightGridTool>(1, 1), -1, kClassAddHeightMapTool, 1220, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool->GetClassName());
        EXPECT_TRUE(c.tool->IsKindOf(c.tool->GetClassKey()));
        // The class key doubles as the index into kClassNames, so the name table must stay in the
        // order of the keys.
        EXPECT_STREQ(c.tool->GetClassName(), kClassNames[c.tool->GetClassKey()]);
        if (c.family > 0) {
            EXPECT_TRUE(c.tool->IsKindOf(c.family));
        }
        EXPECT_FALSE(c.tool->IsKindOf(c.notFamily));
        EXPECT_FALSE(c.tool->IsKindOf(-1));
        EXPECT_EQ(c.tool->GetCommandId(), c.command);
        EXPECT_EQ(c.tool->Info().cursorEntry, c.cursor);
        EXPECT_EQ(c.tool->GetHelpId(), 0);
    }
}

// Both functions change the floating corner in place. The grid holds a side to 24..600 and keeps
// its sign, so -10 becomes -24; a square gives both sides the longer length within that limit, so
// 800 by 50 becomes 600 by 600. The map has no limits.
TEST(PlacementRulesTest, TheGridAndMapCornersKeepTheirSidesAndDirections) {
    struct Case {
        const char* name;
        bool grid;
        Vec3 corner;  // from the first point (100, 5, 100)
        bool square;
        Vec3 expected;
    };
    const Vec3 first(100, 5, 100);
    const Case cases[] = {
        {"grid wider than 600", true, {900, 7, 50}, false, {600, 7, 50}},
        {"grid narrower than 24", true, {-10, 7, -300}, false, {-24, 7, -300}},
        {"grid square takes the larger side", true, {-90, 7, 200}, true, {-200, 7, 200}},
        {"grid square held to 600", true, {800, 7, 50}, true, {600, 7, 600}},
        {"grid level on one axis collapses there", true, {0, 7, 100}, false, {0, 7, 100}},
        {"map free without the keys", false, {900, 7, 10}, false, {900, 7, 10}},
        {"map square without limit", false, {-900, 7, 10}, true, {-900, 7, 900}},
        {"map square keeps a level axis level", false, {0, 7, -40}, true, {0, 7, -40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 floating = first + c.corner;
        if (c.grid) {
            GridCorner(first, floating, c.square);
        } else {
            MapCorner(first, floating, c.square);
        }
        EXPECT_FLOAT_EQ(floating.x - first.x, c.expected.x);
        // The height is the floating corner's own: 5 + 7 = 12 must come through unchanged, not
        // drop to the first point's 5.
        EXPECT_FLOAT_EQ(floating.y, first.y + c.expected.y);
        EXPECT_FLOAT_EQ(floating.z - first.z, c.expected.z);
    }
    // A side within about a millionth of zero has no direction. The level rows above show the same
    // rule: 0 stays 0 instead of growing to 24 or to the square's length.
    EXPECT_EQ(SideSign(5e-7f), 0.0f);
    EXPECT_EQ(SideSign(-2e-6f), -1.0f);
}

// A default that is empty or starts with "camera " in either case gets a number; others, such as
// "Cameras", stay as they are. Numbers 1 and 7 give 8, so gaps are not filled, and with no
// numbered camera the count starts at 1.
TEST(PlacementRulesTest, ACameraPathIsNamedOnePastTheHighestNumberedCamera) {
    struct Case {
        const char* defaultName;
        std::vector<std::string> existing;
        const char* expected;
    };
    const Case cases[] = {
        {"Camera 1", {}, "Camera 1"},
        {"Camera 1", {"Camera 1", "camera 7", "Tour"}, "Camera 8"},
        {"", {"CAMERA 3"}, "Camera 4"},
        {"camera x", {"Camera"}, "Camera 1"},
        {"Garden tour", {"Camera 4"}, "Garden tour"},
        {"Cameras", {"Camera 2"}, "Cameras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CameraPathName(c.defaultName, c.existing), c.expected);
    }
}

TEST(PlacementRulesTest, EveryCameraPointLooksAtTheCentreAndOneAtTheCentreLooksAhead) {
    std::vector<Vec3> points = {{0, 0, 0}, {200, 0, 0}, {100, 0, 100}, {100, 0, 0}, {100, 0, 50}};
    std::vector<float> directions;
    std::vector<float> angles;
    // The points are raised by 72 in place before the box is taken, so the checks below read the
    // changed points.
    CameraPathViews(points, directions, angles);
    ASSERT_EQ(directions.size(), points.size());
    ASSERT_EQ(angles.size(), points.size());
    EXPECT_EQ(points[0], Vec3(0, 72, 0));
    // The box of the raised points centres on (100, 72, 50): the last point.
    EXPECT_EQ(directions[4], 0.0f);
    EXPECT_EQ(angles[4], 0.0f);
    // The last point is left out, since it has no direction to the centre. Points 2 and 3 share
    // the centre's x, so they look straight along z.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Vec3 d = Vec3(100, 72, 50) - points[i];
        EXPECT_FLOAT_EQ(directions[i], FacingAngle(d) * 57.295776f);
        EXPECT_FLOAT_EQ(angles[i], PitchAngle(d) * 57.295776f);
        EXPECT_FALSE(std::isnan(directions[i]) || std::isnan(angles[i]));
    }
}

// The third list repeats its first point after a different one, so a point must be compared with
// all the earlier ones, not just the previous one.
TEST(PlacementRulesTest, PointsCountOnceWithinAMillionth) {
    EXPECT_EQ(DistinctPointCount({}), 0);
    EXPECT_EQ(DistinctPointCount({{1, 0, 1}, {1, 0, 1}, {1.0000005f, 0, 1}}), 1);
    EXPECT_EQ(DistinctPointCount({{1, 0, 1}, {2, 0, 1}, {1, 0, 1}}), 2);
    EXPECT_EQ(DistinctPointCount({{1, 0, 1}, {2, 0, 1}, {2, 0, 2}}), 3);
}

}  // namespace
