// The sun's shadow grid: light space over the scene, which triangles it keeps, where it lists
// them, and which points they shadow.

#include <gtest/gtest.h>

#include "render/ShadowGrid.h"

namespace {

// Light-space triangles are given in the grid's own units; a scene box of 512 units seen from
// straight above maps (almost) one to one.
ShadowGrid MakeGrid() { return ShadowGrid(Vec3(0.0f, -1.0f, 0.0f), BoundingBox(Vec3(0, 0, 0), Vec3(512, 100, 512))); }

TEST(ShadowGrid, LightSpaceSpansTheSceneFromHalfACellToTheLastButHalf) {
    struct Case {
        Vec3 direction;
        BoundingBox box;
    } cases[] = {
        {Vec3(-0.70710677f, -0.70710677f, 0.0f), BoundingBox(Vec3(0, 0, 0), Vec3(100, 50, 200))},
        {Vec3(0.0f, -1.0f, 0.0f), BoundingBox(Vec3(-300, -20, 40), Vec3(900, 80, 2688))},
        {Vec3(0.2f, -0.5f, 0.84f).Normalized(), BoundingBox(Vec3(10, 0, 10), Vec3(2688, 600, 2688))},
    };
    for (const Case& c : cases) {
        ShadowGrid grid(c.direction, c.box);
        BoundingBox light = c.box;
        light.Transform(grid.LightMatrix());
        EXPECT_NEAR(light.min.x, 0.5f, 1e-3f);
        EXPECT_NEAR(light.min.y, 0.5f, 1e-3f);
        EXPECT_NEAR(light.max.x, 511.5f, 1e-2f);
        EXPECT_NEAR(light.max.y, 511.5f, 1e-2f);
        // Depth is not scaled: 0 at the point nearest to the sun, growing along the light.
        EXPECT_NEAR(light.min.z, 0.0f, 1e-3f);
        const Vec3 a = Vec3(0, 0, 0).Transform(grid.LightMatrix());
        const Vec3 b = c.direction.Transform(grid.LightMatrix());
        EXPECT_NEAR(b.z - a.z, 1.0f, 1e-4f);
    }
}

TEST(ShadowGrid, AnExtentBelowOneUnitAcrossTheLightCountsAsOne) {
    // Seen from straight above, light x is world x: a scene without width along x.
    ShadowGrid grid(Vec3(0.0f, -1.0f, 0.0f), BoundingBox(Vec3(5, 0, 0), Vec3(5, 10, 100)));
    EXPECT_NEAR(Vec3(5, 0, 50).Transform(grid.LightMatrix()).x, 0.5f, 1e-4f);
    EXPECT_NEAR(Vec3(6, 0, 50).Transform(grid.LightMatrix()).x, 511.5f, 1e-3f);
    EXPECT_NEAR(Vec3(5, 0, 100).Transform(grid.LightMatrix()).y, 511.5f, 1e-2f);
}

// The two halves of the square (10, 10)-(20, 20) at depth 5, split along x = 15, both facing
// the sun (clockwise as the sun sees them).
void AddSplitSquare(ShadowGrid& grid, float depth) {
    grid.AddTriangle(Vec3(10, 15, depth), Vec3(15, 20, depth), Vec3(15, 10, depth));
    grid.AddTriangle(Vec3(20, 15, depth), Vec3(15, 10, depth), Vec3(15, 20, depth));
}

TEST(ShadowGrid, TrianglesAreListedInEveryCellTheirRectangleCovers) {
    ShadowGrid grid = MakeGrid();
    grid.AddTriangle(Vec3(10.2f, 15, 5), Vec3(15, 20.4f, 5), Vec3(15, 10, 5));
    ASSERT_EQ(grid.TriangleCount(), 1u);
    // x from trunc(10.2 - 0.5) = 9 to trunc(15 + 0.5) = 15, y from 9 to trunc(20.9) = 20.
    EXPECT_EQ(grid.CellCount(9, 9), 1u);
    EXPECT_EQ(grid.CellCount(15, 20), 1u);
    EXPECT_EQ(grid.CellCount(8, 15), 0u);
    EXPECT_EQ(grid.CellCount(16, 15), 0u);
    EXPECT_EQ(grid.CellCount(12, 21), 0u);
    // A triangle reaching beyond the grid is listed in the cells on its edge.
    grid.AddTriangle(Vec3(500, 600, 5), Vec3(700, 600, 5), Vec3(700, 400, 5));
    EXPECT_EQ(grid.CellCount(511, 511), 1u);
    EXPECT_EQ(grid.CellCount(511, 399), 1u);
    EXPECT_EQ(grid.CellCount(511, 398), 0u);
}

TEST(ShadowGrid, OnlyTrianglesFacingTheSunAreKept) {
    ShadowGrid grid = MakeGrid();
    // Edge-on: the three corners lie in one plane along the light.
    grid.AddTriangle(Vec3(10, 10, 0), Vec3(20, 10, 0), Vec3(10, 10, 10));
    // Facing away (counter-clockwise as the sun sees it).
    grid.AddTriangle(Vec3(10, 15, 5), Vec3(15, 10, 5), Vec3(15, 20, 5));
    // Degenerate.
    grid.AddTriangle(Vec3(10, 10, 5), Vec3(10, 10, 5), Vec3(10, 10, 5));
    EXPECT_EQ(grid.TriangleCount(), 0u);
    grid.Sort();
    EXPECT_FALSE(grid.IsShadowed(Vec3(12, 12, 50)));
}

TEST(ShadowGrid, WhichPointsAreShadowed) {
    ShadowGrid grid = MakeGrid();
    AddSplitSquare(grid, 5.0f);
    // A tilted triangle over the same cells: depth 0 at x = 10, 20 at x = 15.
    grid.AddTriangle(Vec3(10, 35, 0), Vec3(15, 40, 20), Vec3(15, 30, 20));
    grid.Sort();
    struct Case {
        Vec3 point;
        bool shadowed;
        const char* what;
    } cases[] = {
        {{12, 15, 10}, true, "inside, beyond the square"},
        {{15, 15, 10}, true, "exactly on the edge the two halves share"},
        {{12, 15, 5}, true, "at the square's own depth"},
        {{12, 15, 4}, false, "between the square and the sun"},
        {{9.5f, 15, 10}, false, "beside the square in a listed cell"},
        {{25, 15, 10}, false, "in a cell with no triangle"},
        {{14, 35, 10}, false, "inside the tilted outline but in front of its plane (16 there)"},
        {{14, 35, 17}, true, "behind the tilted plane"},
        {{12, 15, -1}, false, "nearer to the sun than the scene"},
        {{-3, 15, 10}, false, "left of the grid"},
        {{12, 512, 10}, false, "below the grid"},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.IsShadowed(c.point), c.shadowed) << c.what;
    // The answers do not depend on what was asked before (the per-cell cache).
    for (int round = 0; round < 2; ++round) {
        for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) EXPECT_EQ(grid.IsShadowed(it->point), it->shadowed) << it->what;
    }
}

TEST(ShadowGrid, TheSearchStopsAtTheFirstTriangleBeyondThePointSoCellsMustBeSorted) {
    ShadowGrid grid = MakeGrid();
    AddSplitSquare(grid, 50.0f);
    AddSplitSquare(grid, 5.0f);
    const Vec3 between(12, 15, 20);
    EXPECT_FALSE(grid.IsShadowed(between)) << "the far square listed first ends the search";
    grid.Sort();
    EXPECT_TRUE(grid.IsShadowed(between));
    EXPECT_TRUE(grid.IsShadowed(Vec3(12, 15, 60)));
    EXPECT_FALSE(grid.IsShadowed(Vec3(12, 15, 2)));
}

}  // namespace
