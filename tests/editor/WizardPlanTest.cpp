// The geometry of the whole-lot wizard without its windows: the fence round the lot with the
// house left to close it, the lot's sizes in feet and metres, and the plan's mapping between
// the ground and its pixels with the dragging limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/wizards/LotPlan.h"
#include "editor/wizards/SceneTemplates.h"
#include "editor/wizards/WizardPages.h"

namespace {

using wnd::POINT;

std::vector<Vec3> Box(float x0, float z0, float x1, float z1) {
    return {Vec3(x0, 5, z0), Vec3(x1, 5, z0), Vec3(x1, 5, z1), Vec3(x0, 5, z1)};
}

struct FenceCase {
    const char* name;
    std::vector<std::vector<Vec3>> houses;
    std::vector<Vec3> expected;  // plan x, z of each point
};

TEST(LotFenceTest, TheFenceRunsRoundTheLotFromTheHouseBackToIt) {
    const Vec3 centre(1344, 0, 1344);
    const std::vector<FenceCase> cases = {
        {"no house: the closed rectangle", {},
         {Vec3(744, 0, 1944), Vec3(1944, 0, 1944), Vec3(1944, 0, 744), Vec3(744, 0, 744), Vec3(744, 0, 1944)}},
        {"a house clear of the fence: the closed rectangle", {Box(1244, 1244, 1444, 1444)},
         {Vec3(744, 0, 1944), Vec3(1944, 0, 1944), Vec3(1944, 0, 744), Vec3(744, 0, 744), Vec3(744, 0, 1944)}},
        {"a house across the near side", {Box(1244, 644, 1444, 844)},
         {Vec3(1448, 0, 744), Vec3(1944, 0, 744), Vec3(1944, 0, 1944), Vec3(744, 0, 1944), Vec3(744, 0, 744),
          Vec3(1240, 0, 744)}},
        {"a house over the first corner: the run starts at the next", {Box(644, 1844, 844, 2044)},
         {Vec3(744, 0, 1840), Vec3(744, 0, 744), Vec3(1944, 0, 744), Vec3(1944, 0, 1944), Vec3(848, 0, 1944)}},
        {"a house and a deck across two sides", {Box(1244, 644, 1444, 844), Box(1844, 1244, 2044, 1444)},
         {Vec3(1944, 0, 1448), Vec3(1944, 0, 1944), Vec3(744, 0, 1944), Vec3(744, 0, 744), Vec3(1240, 0, 744)}},
        {"a house over every corner: no fence", {Box(600, 600, 2100, 2100)}, {}},
    };
    for (const FenceCase& c : cases) {
        const std::vector<Vec3> points = LotFencePoints(100, 100, false, centre, c.houses);
        ASSERT_EQ(points.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.expected[i].x, 0.01f) << c.name << " point " << i;
            EXPECT_EQ(points[i].y, 0.0f) << c.name << " point " << i;
            EXPECT_NEAR(points[i].z, c.expected[i].z, 0.01f) << c.name << " point " << i;
        }
    }
}

TEST(LotFenceTest, LotSidesAreFeetOrWholeMetres) {
    struct Case {
        int feet;
        bool metric;
        float inches;
        const char* label;
    };
    const Case cases[] = {{50, false, 600.0f, "50'"},      {100, false, 1200.0f, "100'"},
                          {150, false, 1800.0f, "150'"},   {200, false, 2400.0f, "200'"},
                          {50, true, 590.5512f, "15m"},    {100, true, 1181.1024f, "30m"},
                          {150, true, 1771.6536f, "45m"},  {200, true, 2362.2048f, "60m"}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LotInches(c.feet, c.metric), c.inches, 0.01f) << c.feet << (c.metric ? " metric" : "");
        EXPECT_EQ(LotSizePage::SizeLabel(c.feet, c.metric), c.label);
    }
}

TEST(LotPlanTest, ThePlanShowsTheGroundSquareWithZUpward) {
    LotPlan plan;
    plan.SetSize(256, 256);
    const struct {
        Vec3 world;
        POINT pixels;
    } projections[] = {{Vec3(2688, 0, 0), {256, 0}}, {Vec3(0, 0, 2688), {0, -256}}, {Vec3(-600, 0, 600), {-57, -57}},
                       {Vec3(-1000, 0, -1000), {-95, 95}}, {Vec3(160, 0, 160), {15, -15}}};
    for (const auto& p : projections) {
        const POINT got = plan.Project(p.world);
        EXPECT_EQ(got.x, p.pixels.x) << p.world.x;
        EXPECT_EQ(got.y, p.pixels.y) << p.world.z;
    }
    const struct {
        POINT pixels;
        Vec3 world;
    } back[] = {{{128, 128}, Vec3(1344, 0, 1344)}, {{0, 256}, Vec3(0, 0, 0)}, {{256, 0}, Vec3(2688, 0, 2688)}};
    for (const auto& b : back) {
        const Vec3 got = plan.PlanToWorld(b.pixels);
        EXPECT_NEAR(got.x, b.world.x, 0.01f);
        EXPECT_EQ(got.y, 0.0f);
        EXPECT_NEAR(got.z, b.world.z, 0.01f);
    }
    // The items start in the middle, the house below it.
    EXPECT_EQ(plan.ItemPosition(LotPlan::kPond).x, 128);
    EXPECT_EQ(plan.ItemPosition(LotPlan::kHouse).y, 192);
    EXPECT_EQ(plan.ItemPosition(LotPlan::kFence).y, 128);
}

TEST(LotPlanTest, TheFenceIsLaidOutForTheLotAndStaysInsideThePlanWhenDragged) {
    LotPlan plan;
    plan.SetSize(256, 256);
    plan.SetLotSize(100, 200);
    const std::vector<POINT>& line = plan.FenceLine();
    ASSERT_EQ(line.size(), 5u);
    // 1200 x 2400 inches: half sides of 57.1 and 114.3 pixels.
    EXPECT_EQ(line[0].x, -57);
    EXPECT_EQ(line[0].y, -114);
    EXPECT_EQ(line[2].x, 57);
    EXPECT_EQ(line[2].y, 114);
    // A press finds the fence on its label above the top edge, not far outside it.
    const POINT at = plan.ItemPosition(LotPlan::kFence);
    EXPECT_EQ(plan.ItemAt({at.x, at.y - 114 - 10}), LotPlan::kFence);
    EXPECT_EQ(plan.ItemAt({at.x - 57 - 6, at.y}), LotPlan::kNone);
    // Dragged far off, the fence stops with its rectangle at the plan's edges.
    plan.Press(at);
    EXPECT_EQ(plan.Dragged(), LotPlan::kFence);
    plan.Drag({at.x + 500, at.y - 500});
    plan.Release();
    EXPECT_EQ(plan.ItemPosition(LotPlan::kFence).x + 57, 256);
    EXPECT_EQ(plan.ItemPosition(LotPlan::kFence).y - 114, 0);
    EXPECT_EQ(plan.Dragged(), LotPlan::kNone);
    // A press on nothing drags nothing.
    plan.Press({2, 254});
    EXPECT_EQ(plan.Dragged(), LotPlan::kNone);
}

}  // namespace
