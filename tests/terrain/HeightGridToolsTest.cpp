/*
 * Checks three operations on small grids of 16-bit heights: smoothing them, drawing height
 * triangles into them, and building a triangle lattice between two lines. The smoothing and
 * drawing tests fill a grid, hand over a view of it to be changed in place, then read the cells
 * back. Stored values are sixteenths of a height unit, and cell c has its centre at c + 0.5. The
 * lattice tests use no grid and inspect the vertex and index lists, with x and z counted in cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "terrain/HeightGridTools.h"
#include "terrain/Terrain.h"

namespace {

// Owns the cells row by row, so (column, row) sits at row * width + column: in a 7 wide grid, (3,
// 3) is element 24.
struct Grid {
    Grid(int w, int h, std::int16_t fill = 0) : values(static_cast<size_t>(w) * h, fill), width(w), height(h) {}
    std::int16_t& At(int column, int row) { return values[static_cast<size_t>(row) * width + column]; }
    // The view points into values, so results show up through At. It holds only while the grid
    // lives and values is not resized.
    HeightGrid16 View() { return {values.data(), width, height}; }
    std::vector<std::int16_t> values;
    int width;
    int height;
};

// Looks at the four edges only and says nothing about the interior. The grid needs at least one
// column and one row.
bool BorderIsZero(Grid& g) {
    for (int c = 0; c < g.width; ++c) {
        if (g.At(c, 0) != 0 || g.At(c, g.height - 1) != 0) return false;
    }
    for (int r = 0; r < g.height; ++r) {
        if (g.At(0, r) != 0 || g.At(g.width - 1, r) != 0) return false;
    }
    return true;
}

TEST(SmoothHeightGrid, SpreadsASpikeWithTheIntegerKernelAndZeroesTheRim) {
    struct Case {
        std::int16_t spike;
        int passes;
        int centre, side, corner;
    };
    // Two passes read the first pass's whole result: (4·40 + 2·4·20 + 4·10) / 16 = 22; the
    // border value 99 is read by every pass (it reaches the corner through (1, 2) and (1, 3)) and
    // zeroed only at the end. Negative sums truncate toward zero: -17·4/16 = -4.25 gives -4.
    const Case cases[] = {{160, 1, 40, 20, 10}, {160, 2, 22, 17, 11}, {-17, 1, -4, -2, -1}};
    for (const Case& c : cases) {
        Grid g(7, 7, 0);
        g.At(3, 3) = c.spike;
        // After one pass the 99 reaches only column 1, so the checked cells feel it from the
        // second pass: (1, 3) becomes 2·99/16 = 12, and (2, 3) then gets (4·20 + 2·(12 + 40 + 10 +
        // 10) + 6 + 6 + 20 + 20) / 16 = 17.
        g.At(0, 3) = 99;
        SmoothHeightGrid(g.View(), c.passes);
        SCOPED_TRACE(testing::Message() << c.spike << " x" << c.passes);
        EXPECT_EQ(g.At(3, 3), c.centre);
        EXPECT_EQ(g.At(2, 3), c.side);
        EXPECT_EQ(g.At(2, 2), c.corner);
        EXPECT_TRUE(BorderIsZero(g));
    }
}

TEST(SmoothHeightGrid, ZeroPassesAndNarrowGridsOnlyLoseTheirBorder) {
    Grid flat(5, 5, 7);
    SmoothHeightGrid(flat.View(), 0);
    EXPECT_EQ(flat.At(2, 2), 7);
    EXPECT_TRUE(BorderIsZero(flat));

    // With two columns every cell lies on the border, so all 12 end at zero whatever the pass
    // count.
    Grid thin(2, 6, 9);
    SmoothHeightGrid(thin.View(), 8);
    for (std::int16_t v : thin.values) EXPECT_EQ(v, 0);
}

std::vector<Vec3> Square(float low, float high, float y) {
    return {{low, y, low}, {high, y, low}, {high, y, high}, {low, y, high}};
}
// Two triangles sharing the diagonal from corner 0 to corner 2, matching the corner order Square
// returns.
const std::vector<std::uint16_t> kSquareTriangles = {0, 1, 2, 0, 2, 3};

TEST(RasterizeHeightTriangles, FillsTheInsetRectangleAndLeavesTheOuterRingEmpty) {
    Grid g(10, 8, -1);
    // The square overshoots the grid on all sides, so this also covers clipping. Height 2 is
    // stored as 2·16 = 32, and the ring keeps its -1 because drawing, unlike smoothing, does not
    // zero it.
    RasterizeHeightTriangles(g.View(), Square(-5.0f, 20.0f, 2.0f), kSquareTriangles);
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            const bool inside = r >= 1 && r <= g.height - 2 && c >= 1 && c <= g.width - 2;
            EXPECT_EQ(g.At(c, r), inside ? 32 : -1) << c << "," << r;
        }
    }
}

TEST(RasterizeHeightTriangles, SpanEndsFollowTheCellCentres) {
    // x from 2.4 to 5.6: columns whose centres lie inside are 2 (2.5) to 5 (5.5); rows 2..4
    // for z 1.7 to 5.2 (centres 2.5, 3.5, 4.5).
    Grid g(10, 10, 0);
    const std::vector<Vec3> box = {{2.4f, 1.0f, 1.7f}, {5.6f, 1.0f, 1.7f}, {5.6f, 1.0f, 5.2f}, {2.4f, 1.0f, 5.2f}};
    RasterizeHeightTriangles(g.View(), box, kSquareTriangles);
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            const bool inside = r >= 2 && r <= 4 && c >= 2 && c <= 5;
            EXPECT_EQ(g.At(c, r), inside ? 16 : 0) << c << "," << r;
        }
    }
}

TEST(RasterizeHeightTriangles, InterpolatesAlongRowsAndLaterTrianglesWin) {
    Grid g(12, 12, 0);
    // A ramp in x: y = x, so the value at column c is trunc(16·(c + 0.5)).
    const std::vector<Vec3> ramp = {{0, 0, 0}, {12, 12, 0}, {12, 12, 12}, {0, 0, 12}};
    RasterizeHeightTriangles(g.View(), ramp, kSquareTriangles);
    EXPECT_EQ(g.At(3, 5), 56);
    EXPECT_EQ(g.At(10, 5), 168);

    // The small square's corners are appended as vertices 4 to 7, and its triangles come last in
    // the index list. Cell (6, 6), centre 6.5, lies in both squares; (2, 2) lies only in the large
    // one.
    std::vector<Vec3> both = Square(-1.0f, 13.0f, 1.0f);
    for (const Vec3& p : Square(4.0f, 8.0f, 3.0f)) both.push_back(p);
    const std::vector<std::uint16_t> order = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    RasterizeHeightTriangles(g.View(), both, order);
    EXPECT_EQ(g.At(2, 2), 16);
    // The later square's 3·16 replaces the earlier 16; a sum would give 64.
    EXPECT_EQ(g.At(6, 6), 48);  // stored, not added
}

TEST(RasterizeHeightTriangles, OuterRingTrianglesWriteNothingAndValuesSaturate) {
    Grid g(8, 8, 5);
    // This sliver covers cell centres in column 0 only (x = 0.5), which belongs to the outer ring,
    // so the fill of 5 must survive everywhere.
    const std::vector<Vec3> ring = {{0.1f, 1.0f, 0.1f}, {0.9f, 1.0f, 0.1f}, {0.1f, 1.0f, 6.0f}};
    RasterizeHeightTriangles(g.View(), ring, {0, 1, 2});
    for (std::int16_t v : g.values) EXPECT_EQ(v, 5);

    // 2400·16 = 38400 exceeds 16 bits and is held at 32767, while -0.06·16 = -0.96 truncates to 0
    // rather than -1.
    const struct {
        float height;
        std::int16_t stored;
    } cases[] = {{2400.0f, 32767}, {-2400.0f, -32768}, {1e30f, 32767}, {-0.06f, 0}};
    for (const auto& c : cases) {
        RasterizeHeightTriangles(g.View(), Square(-1.0f, 9.0f, c.height), kSquareTriangles);
        EXPECT_EQ(g.At(4, 4), c.stored) << c.height;
    }
    // A height that is no number leaves no garbage behind.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    RasterizeHeightTriangles(g.View(), Square(-1.0f, 9.0f, nan), kSquareTriangles);
    EXPECT_EQ(g.At(4, 4), 0);
    EXPECT_EQ(HeightToOffset16(nan), 0);
    EXPECT_EQ(HeightToOffset16(-1.99f), -31);  // toward zero
}

TEST(BuildLoftGrid, LatticeSpacingAndEnds) {
    struct Case {
        float gap, length;
        int columns, rows;
    };
    // 96 units a lattice step, never fewer than two either way.
    const Case cases[] = {{100.0f, 150.0f, 2, 2}, {10.0f, 10.0f, 2, 2}, {400.0f, 500.0f, 4, 5}};
    for (const Case& c : cases) {
        const std::vector<Vec3> a = {{0, 0, 0}, {0, 0, c.length}};
        const std::vector<Vec3> b = {{c.gap, 12, 0}, {c.gap, 12, c.length}};
        std::vector<Vec3> vertices;
        std::vector<std::uint16_t> indices;
        const Vec3 origin(1.0f, 0.0f, 2.0f);
        BuildLoftGrid(a, b, vertices, indices, origin, c.length, c.length, c.length);
        SCOPED_TRACE(c.gap);
        ASSERT_EQ(vertices.size(), static_cast<size_t>(c.columns * c.rows));
        EXPECT_EQ(indices.size(), static_cast<size_t>(6 * (c.columns - 1) * (c.rows - 1)));
        for (std::uint16_t i : indices) EXPECT_LT(i, vertices.size());
        // Vertices run row by row from line a to line b, so the first is a's start and the last is
        // b's end. The origin is subtracted after the division by the cell size, and y stays in
        // height units.
        const Vec3 first = vertices.front();
        EXPECT_FLOAT_EQ(first.x, -1.0f);
        EXPECT_FLOAT_EQ(first.z, -2.0f);
        const Vec3 last = vertices.back();  // B's end, in grid space relative to the origin
        EXPECT_NEAR(last.x, c.gap / gTerrainCellSize - 1.0f, 1e-4f);
        EXPECT_NEAR(last.y, 12.0f, 1e-4f);
        EXPECT_NEAR(last.z, c.length / gTerrainCellSize - 2.0f, 1e-4f);
        // Columns are evenly spaced across the row.
        if (c.columns > 2) {
            EXPECT_NEAR(vertices[1].x - vertices[0].x, c.gap / gTerrainCellSize / (c.columns - 1), 1e-4f);
        }
    }
}

TEST(BuildLoftGrid, EmptyOrHugeInputGivesEmptyLists) {
    // Both lists start with three entries, so the checks prove that old contents are cleared, not
    // just that nothing is added.
    std::vector<Vec3> vertices(3);
    std::vector<std::uint16_t> indices(3);
    BuildLoftGrid({}, {{0, 0, 0}}, vertices, indices, Vec3(), 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(vertices.empty());
    EXPECT_TRUE(indices.empty());
    // At 96 units a step this would need over 100000 points each way, far more than 16-bit indices
    // can address, so no vertices come back.
    const std::vector<Vec3> a = {{0, 0, 0}, {0, 0, 1e7f}};
    const std::vector<Vec3> b = {{1e7f, 0, 0}, {1e7f, 0, 1e7f}};
    BuildLoftGrid(a, b, vertices, indices, Vec3(), 1e7f, 1e7f, 1e7f);
    EXPECT_TRUE(vertices.empty());
}

}  // namespace
