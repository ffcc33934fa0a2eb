// The texel work of the bake: where chart coordinates land on the sheet, and which texels a
// triangle lights (exact texels on a small grid).

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "render/LightmapRaster.h"

namespace {

constexpr int kSide = 8;
constexpr std::uint32_t kUntouched = 0x12345678u;

// Answers the texel the lit point lies in (corner positions are their texel coordinates, so an
// interpolated position is the texel centre) and remembers the normals. A point off the grid (a
// corner off the clip rect, a corner that is not a number) answers 0xFF for that coordinate.
class CentreLighter : public TexelLighter {
public:
    std::uint32_t LightTexel(const Vec3& position, const Vec3& normal) override {
        normals.push_back(normal);
        return 0xFF000000u | Texel(position.x) << 8 | Texel(position.y);
    }
    static std::uint32_t Texel(float coordinate) {
        return coordinate >= 0.0f && coordinate < kSide ? static_cast<std::uint32_t>(coordinate) : 0xFFu;
    }
    std::vector<Vec3> normals;
};

LightmapCorner Corner(float x, float y, Vec3 normal = Vec3(0, 0, -1)) {
    LightmapCorner c;
    c.position = Vec3(x, y, 0);
    c.normal = normal;
    c.x = x;
    c.y = y;
    return c;
}

using Texels = std::set<std::pair<int, int>>;  // (column, row)

// Lights the triangle on an 8 x 8 grid and answers the texels written; each must hold its own
// centre's light.
Texels Rasterise(const LightmapCorner (&corners)[3], const TexelRect& clip, bool* drew = nullptr) {
    std::vector<std::uint32_t> grid(kSide * kSide, kUntouched);
    CentreLighter lighter;
    const bool any = RasteriseLightmapTriangle(corners, clip, grid.data(), kSide, lighter);
    if (drew) *drew = any;
    Texels lit;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t t = grid[static_cast<size_t>(y * kSide + x)];
            if (t == kUntouched) continue;
            lit.insert({x, y});
            if (any) {
                EXPECT_EQ(t, 0xFF000000u | static_cast<std::uint32_t>(x) << 8 | static_cast<std::uint32_t>(y)) << x << ", " << y;
            }
        }
    }
    return lit;
}

const TexelRect kWhole{0, 0, kSide, kSide};

TEST(LightmapRaster, LightsTheTexelsWhoseCentresTheTriangleCoversEdgesIncluded) {
    struct Case {
        const char* what;
        LightmapCorner corners[3];
        TexelRect clip;
        Texels expected;
    } cases[] = {
        // x >= 1, y >= 1, x + y <= 6: the centres (4.5, 1.5), (3.5, 2.5) ... lie on the long edge.
        {"right triangle, flat top",
         {Corner(1, 1), Corner(1, 5), Corner(5, 1)},
         kWhole,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {1, 4}}},
        // The same triangle with its corners in another order: the same texels.
        {"corners turned", {Corner(5, 1), Corner(1, 1), Corner(1, 5)}, kWhole,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {1, 4}}},
        // A pointed top: rows 1..4 widen to the right.
        {"top corner", {Corner(2, 1), Corner(6, 5), Corner(2, 5)}, kWhole,
         {{2, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},
        // A big triangle is cut to the clip rect, and nothing outside it is touched.
        {"clipped", {Corner(-10, -10), Corner(-10, 30), Corner(30, -10)}, TexelRect{2, 3, 5, 5},
         {{2, 3}, {3, 3}, {4, 3}, {2, 4}, {3, 4}, {4, 4}}},
    };
    for (const Case& c : cases) {
        bool drew = false;
        EXPECT_EQ(Rasterise(c.corners, c.clip, &drew), c.expected) << c.what;
        EXPECT_TRUE(drew) << c.what;
    }
}

TEST(LightmapRaster, ATriangleCoveringNoTexelCentreLightsTheTexelUnderItsFirstCorner) {
    bool drew = true;
    const LightmapCorner speck[3] = {Corner(2.2f, 3.2f), Corner(2.4f, 3.3f), Corner(2.3f, 3.4f)};
    EXPECT_EQ(Rasterise(speck, kWhole, &drew), (Texels{{2, 3}}));
    EXPECT_FALSE(drew);
    // A first corner off the clip rect is brought inside it.
    const LightmapCorner away[3] = {Corner(-3.0f, 40.0f), Corner(-2.9f, 40.1f), Corner(-2.8f, 40.0f)};
    EXPECT_EQ(Rasterise(away, TexelRect{1, 1, 7, 7}), (Texels{{1, 6}}));
    const LightmapCorner nan[3] = {Corner(NAN, NAN), Corner(1, NAN), Corner(NAN, 2)};
    EXPECT_EQ(Rasterise(nan, TexelRect{3, 4, 7, 7}), (Texels{{3, 4}}));
    // An empty clip rect writes nothing at all.
    const LightmapCorner big[3] = {Corner(0, 0), Corner(0, 8), Corner(8, 0)};
    EXPECT_TRUE(Rasterise(big, TexelRect{4, 4, 4, 6}).empty());
    EXPECT_TRUE(Rasterise(speck, TexelRect{5, 5, 4, 4}).empty());
}

TEST(LightmapRaster, NormalsAreInterpolatedAndUnitLength) {
    const LightmapCorner corners[3] = {Corner(0, 0, Vec3(1, 0, 0)), Corner(0, 8, Vec3(0, 1, 0)), Corner(8, 0, Vec3(0, 1, 0))};
    std::vector<std::uint32_t> grid(kSide * kSide, kUntouched);
    CentreLighter lighter;
    ASSERT_TRUE(RasteriseLightmapTriangle(corners, kWhole, grid.data(), kSide, lighter));
    ASSERT_FALSE(lighter.normals.empty());
    for (const Vec3& n : lighter.normals) {
        EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
        EXPECT_GE(n.x, 0.0f);
        EXPECT_GT(n.y, 0.0f);
    }
    // The first texel (0.5, 0.5) is mostly the first corner's normal.
    EXPECT_GT(lighter.normals.front().x, lighter.normals.front().y);
}

TEST(LightmapRaster, ChartMappings) {
    // UV (0, 0)-(2, 4) onto the inside of {10, 20, 30, 60}: 18 x 38 texels from (11, 21).
    const ChartMapping inside = ChartMapping::InsideBorder(TexelRect{10, 20, 30, 60}, 0, 0, 2, 4, 512);
    const LightmapUV lo = inside.ToSheet(0, 0), hi = inside.ToSheet(2, 4), mid = inside.ToSheet(1, 2);
    EXPECT_FLOAT_EQ(lo.u * 512, 11.0f);
    EXPECT_FLOAT_EQ(lo.v * 512, 21.0f);
    EXPECT_FLOAT_EQ(hi.u * 512, 29.0f);
    EXPECT_FLOAT_EQ(hi.v * 512, 59.0f);
    EXPECT_FLOAT_EQ(mid.u * 512, 20.0f);
    EXPECT_FLOAT_EQ(mid.v * 512, 40.0f);
    // A chart without extent counts its range as one.
    const ChartMapping flat = ChartMapping::InsideBorder(TexelRect{0, 0, 3, 3}, 0.5f, 0.25f, 0.5f, 0.25f, 512);
    EXPECT_FLOAT_EQ(flat.ToSheet(0.5f, 0.25f).u * 512, 1.0f);
    EXPECT_FLOAT_EQ(flat.ToSheet(0.5f, 0.25f).v * 512, 1.0f);
    // A patch: the whole UV box onto one texel.
    const ChartMapping patch = ChartMapping::OntoTexel(100, 200, -1, -1, 3, 1, 512);
    EXPECT_FLOAT_EQ(patch.ToSheet(-1, -1).u * 512, 100.0f);
    EXPECT_FLOAT_EQ(patch.ToSheet(3, 1).u * 512, 101.0f);
    EXPECT_FLOAT_EQ(patch.ToSheet(3, 1).v * 512, 201.0f);
}

}  // namespace
