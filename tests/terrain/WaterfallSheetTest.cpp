// The falling sheets of a waterfall: corner marker names, the sheet table and the column walk
// over ledges, rising ground and water.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "terrain/water/WaterfallSheet.h"

namespace {

using waterfall::CornerName;
using waterfall::GroundProbe;
using waterfall::ParseCornerName;
using waterfall::SheetBuilder;
using waterfall::SheetCorners;
using waterfall::SheetGrid;
using waterfall::SheetHost;
using waterfall::SheetParams;

TEST(WaterfallSheetTest, CornerNamesGiveSheetAndCornerOrNothing) {
    struct Case {
        const char* name;
        bool valid;
        int sheet;
        int corner;
    } cases[] = {
        {"fx_wfall2_3", true, 2, 3},
        {"FX_WFall0_1", true, 0, 1},
        {"fx_wfall0_4", true, 0, 4},  // a corner beyond 3 is the caller's to drop
        {"fx_wfall12_0_extra", true, 12, 0},
        {"fx_wfall2000000000_0", true, 2000000000, 0},
        {"fx_wfall99999999999_0", false, 0, 0},  // does not fit
        {"fx_wfall-1_0", false, 0, 0},
        {"fx_wfall_0", false, 0, 0},
        {"fx_wfall", false, 0, 0},
        {"fx_wfall3", false, 0, 0},
        {"fx_wfall3_", false, 0, 0},
        {"fx_wfallx_1", false, 0, 0},
        {"fx_pool", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<CornerName> got = ParseCornerName(c.name);
        ASSERT_EQ(got.has_value(), c.valid) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->sheet, c.sheet) << c.name;
        EXPECT_EQ(got->corner, c.corner) << c.name;
    }
}

TEST(WaterfallSheetTest, SheetsAreKeptByNumberAndAHugeNumberCostsOneEntry) {
    SheetCorners table;
    table.SetCorner(2000000000, 0, Vec3(1, 2, 3));
    table.SetCorner(7, 3, Vec3(4, 5, 6));
    table.SetCorner(7, 4, Vec3(9, 9, 9));  // out of range: ignored
    table.SetCorner(-3, 0, Vec3(9, 9, 9));
    ASSERT_EQ(table.Sheets().size(), 2u);
    auto it = table.Sheets().begin();
    EXPECT_EQ(it->first, 7);  // walked in number order
    EXPECT_EQ(it->second[3], Vec3(4, 5, 6));
    EXPECT_EQ(it->second[0].x, SheetCorners::kUnset);
    EXPECT_FALSE(SheetCorners::IsComplete(it->second));
    for (int k = 0; k < 4; ++k) table.SetCorner(7, k, Vec3(static_cast<float>(k), 0, 0));
    EXPECT_TRUE(SheetCorners::IsComplete(table.Sheets().at(7)));
    EXPECT_EQ((++it)->first, 2000000000);
}

TEST(WaterfallSheetTest, SheetSizeFollowsTheWiderEdgeAndTheLongestColumn) {
    struct Case {
        float width;
        float drop;
        int columns;
        int rows;
    } cases[] = {
        {200, 400, 50, 100}, {40, 40, 32, 64}, {1000, 1000, 128, 128}, {0, 0, 32, 64},
    };
    for (const Case& c : cases) {
        int columns = 0;
        int rows = 0;
        waterfall::SheetSize(Vec3(0, c.drop, 0), Vec3(c.width, c.drop, 0), Vec3(c.width, 0, 0), Vec3(0, 0, 0),
                             columns, rows);
        EXPECT_EQ(columns, c.columns) << c.width;
        EXPECT_EQ(rows, c.rows) << c.drop;
    }
}

// A column 256 long over ground given by height(x); water where water(x) says.
struct Column {
    SheetParams params;
    std::function<float(float)> height;
    std::function<bool(float)> isWater = [](float) { return false; };
    std::vector<Vec3> splashes;
    std::vector<Vec3> ripples;
    Object* pool = reinterpret_cast<Object*>(0x1000);

    SheetGrid Run(int rows = 65) {
        SheetHost host;
        host.probe = [this](const Vec3& from) {
            GroundProbe g;
            g.hit = true;
            g.height = height(from.x);
            g.water = isWater(from.x) ? pool : nullptr;
            return g;
        };
        host.splash = [this](const Vec3& p) {
            splashes.push_back(p);
            return true;
        };
        host.ripple = [this](const Vec3& p, Object* water) {
            EXPECT_EQ(water, pool);
            ripples.push_back(p);
            return true;
        };
        host.random = [](float, float) { return 0.0f; };
        SheetBuilder builder(params, host);
        SheetGrid grid;
        grid.columns = 1;
        grid.rows = rows;
        grid.positions.assign(static_cast<size_t>(rows), Vec3());
        grid.u.assign(static_cast<size_t>(rows), 0.0f);
        grid.v.assign(static_cast<size_t>(rows), 0.0f);
        grid.alpha.assign(static_cast<size_t>(rows), 0);
        builder.BuildColumn(grid, 0, Vec3(0, 100, 0), Vec3(256, 100, 0), 0.5f);
        return grid;
    }
};

TEST(WaterfallSheetTest, ALedgeFallsFasterBy19Point2EveryRowAndLandsWithASplash) {
    Column column;
    column.height = [](float x) { return x < 40 ? 100.0f : 0.0f; };  // rows 0..10 on the ledge
    const SheetGrid grid = column.Run();
    // Row 10 (x = 40) is the first over the drop: it keeps the ledge's height, then the speed
    // grows by 19.2 per row and each row falls by the speed x 0.05.
    float expected = 100.0f;
    float speed = 0.0f;
    int landed = -1;
    for (int j = 10; j < grid.rows; ++j) {
        SCOPED_TRACE("row " + std::to_string(j));
        if (expected + speed * 0.05f <= 0.0f) {
            landed = j;
            break;
        }
        expected += speed * 0.05f;
        EXPECT_NEAR(grid.positions[static_cast<size_t>(j)].y, expected, 1e-3f);
        speed -= 19.2f;
    }
    ASSERT_GT(landed, 10);
    EXPECT_FLOAT_EQ(grid.positions[static_cast<size_t>(landed)].y, 0.0f);
    ASSERT_EQ(column.splashes.size(), 1u);
    EXPECT_FLOAT_EQ(column.splashes[0].x, grid.positions[static_cast<size_t>(landed)].x);
    EXPECT_FLOAT_EQ(column.splashes[0].y, 0.0f);
    // The fade: 0 and 127 on the first two rows, the last eight down to 0.
    EXPECT_EQ(grid.alpha[0], 0);
    EXPECT_EQ(grid.alpha[1], 127);
    EXPECT_EQ(grid.alpha[static_cast<size_t>(grid.rows - 8)], 223);
    EXPECT_EQ(grid.alpha[static_cast<size_t>(grid.rows - 1)], 0);
    EXPECT_EQ(grid.alpha[20], 255);
}

TEST(WaterfallSheetTest, GroundAndWaterShapeTheColumn) {
    struct Case {
        const char* what;
        std::function<float(float)> height;
        std::function<bool(float)> water;
        bool realtime;
        int splashes;
        int ripples;
        int rowToCheck;
        int alpha;
        float y;
    } cases[] = {
        // Ground rising more than 4 above the lowest point blocks the rest of the column.
        {"rising ground", [](float x) { return x < 100 ? 100.0f - x * 0.5f : 100.0f; }, [](float) { return false; },
         true, 1, 0, 40, 0, 100.0f},
        // Into a pool: almost invisible from there on, one splash and one ripple.
        {"into water", [](float x) { return x < 128 ? 100.0f : 99.0f; }, [](float x) { return x >= 128; }, true, 1, 1,
         50, 1, 99.0f},
        // Outside the walk: lifted by 2, no splash, no ripple.
        {"outside realtime", [](float x) { return x < 128 ? 100.0f : 99.0f; }, [](float x) { return x >= 128; }, false,
         0, 0, 20, 255, 102.0f},
        // No splash size: no splash, the ripple still comes.
        {"no spray", [](float x) { return x < 128 ? 100.0f : 99.0f; }, [](float x) { return x >= 128; }, true, 0, 1, 50,
         1, 99.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Column column;
        column.height = c.height;
        column.isWater = c.water;
        column.params.realtime = c.realtime;
        if (std::string(c.what) == "no spray") column.params.splashSize = 0.0f;
        const SheetGrid grid = column.Run();
        EXPECT_EQ(static_cast<int>(column.splashes.size()), c.splashes);
        EXPECT_EQ(static_cast<int>(column.ripples.size()), c.ripples);
        EXPECT_EQ(grid.alpha[static_cast<size_t>(c.rowToCheck)], c.alpha);
        EXPECT_FLOAT_EQ(grid.positions[static_cast<size_t>(c.rowToCheck)].y, c.y);
        for (const Vec3& p : grid.positions) EXPECT_TRUE(std::isfinite(p.y));
    }
}

TEST(WaterfallSheetTest, AWholeSheetFadesItsSideColumnsAndMirrorsU) {
    Column column;
    SheetHost host;
    host.probe = [](const Vec3&) { return GroundProbe{true, 0.0f, nullptr}; };
    SheetBuilder builder(SheetParams{}, host);
    const SheetGrid grid = builder.Build(Vec3(0, 0, 0), Vec3(200, 0, 0), Vec3(200, 0, 300), Vec3(0, 0, 300));
    ASSERT_EQ(grid.columns, 50);
    ASSERT_EQ(grid.rows, 75);
    for (int j = 0; j < grid.rows; ++j) {
        EXPECT_EQ(grid.alpha[static_cast<size_t>(j * grid.columns)], 0);
        EXPECT_EQ(grid.alpha[static_cast<size_t>(j * grid.columns + grid.columns - 1)], 0);
    }
    // Grid column 0 holds the end of the top edge (u = 1).
    EXPECT_FLOAT_EQ(grid.u[0], 1.0f);
    EXPECT_FLOAT_EQ(grid.positions[0].x, 200.0f);
    EXPECT_FLOAT_EQ(grid.v[static_cast<size_t>((grid.rows - 1) * grid.columns)], 1.0f);
}

}  // namespace
