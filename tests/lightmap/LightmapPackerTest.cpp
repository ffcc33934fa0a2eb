// First-fit placement of lightmap charts on a sheet.

#include <gtest/gtest.h>

#include <vector>

#include "render/LightmapPacker.h"

namespace {

::testing::AssertionResult IsRect(const TexelRect& r, int left, int top, int right, int bottom) {
    if (r.left == left && r.top == top && r.right == right && r.bottom == bottom) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect {" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

std::vector<std::uint8_t> Snapshot(const LightmapPacker& packer) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < LightmapPacker::kSheetSize; ++y) {
        for (int x = 0; x < LightmapPacker::kSheetSize; ++x) out.push_back(packer.At(x, y));
    }
    return out;
}

TEST(LightmapPacker, PlacesEachChartAtTheFirstFreeBlockRowByRow) {
    struct Step {
        int w, h;
        TexelRect rect;
    };
    // Rows fill from the left; a block that has no room beside the others goes to the first
    // row where it is free, which need not be under the previous one. The last column is never
    // handed out, so 12 texels do not fit in the 12 columns left of the first row.
    const Step steps[] = {
        {200, 100, {0, 0, 200, 100}},
        {300, 50, {200, 0, 500, 50}},
        {12, 60, {200, 50, 212, 110}},
        {11, 60, {500, 0, 511, 60}},
        {400, 10, {0, 110, 400, 120}},
    };
    LightmapPacker packer;
    EXPECT_TRUE(packer.IsEmpty());
    for (const Step& s : steps) {
        TexelRect r;
        ASSERT_TRUE(packer.PackChart(s.w, s.h, r)) << s.w << " x " << s.h;
        EXPECT_TRUE(IsRect(r, s.rect.left, s.rect.top, s.rect.right, s.rect.bottom)) << s.w << " x " << s.h;
    }
    EXPECT_FALSE(packer.IsEmpty());
    // Every texel of a placed block is marked, nothing around it.
    EXPECT_NE(packer.At(0, 0), 0);
    EXPECT_NE(packer.At(199, 99), 0);
    EXPECT_NE(packer.At(211, 109), 0);
    EXPECT_EQ(packer.At(212, 100), 0);
    EXPECT_EQ(packer.At(511, 0), 0);

    // Freed, the first block takes the first chart of its size again.
    packer.Free(TexelRect{0, 0, 200, 100});
    TexelRect again;
    ASSERT_TRUE(packer.PackChart(200, 100, again));
    EXPECT_TRUE(IsRect(again, 0, 0, 200, 100));
}

TEST(LightmapPacker, SizesNoSheetCanHoldAreRefused) {
    LightmapPacker packer;
    TexelRect r;
    // The widest block is 511: the last row and the last column stay free.
    EXPECT_TRUE(packer.PackChart(511, 1, r));
    EXPECT_TRUE(IsRect(r, 0, 0, 511, 1));
    for (auto [w, h] : {std::pair{512, 3}, std::pair{3, 512}, std::pair{0, 3}, std::pair{3, -1}}) {
        EXPECT_FALSE(packer.PackChart(w, h, r)) << w << " x " << h;
    }
}

TEST(LightmapPacker, ShrinkingHalvesUntilTheChartFitsAndNeverHandsOutATakenBlock) {
    LightmapPacker packer;
    TexelRect big;
    ASSERT_TRUE(packer.PackChart(504, 504, big));
    // 40 -> 20 -> 10 -> 5: the five-texel block fits in the strip right of the big chart.
    TexelRect r;
    ASSERT_TRUE(packer.PackChartShrinking(40, 40, r));
    EXPECT_TRUE(IsRect(r, 504, 0, 509, 5));
    // Both sides halve, neither below 3: 5 x 1000 -> 3 x 500.
    ASSERT_TRUE(packer.PackChartShrinking(5, 1000, r));
    EXPECT_TRUE(IsRect(r, 504, 5, 507, 505));

    // A sheet without room even for 3 x 3: no rect is made up (the old rule gave {0, 0, 1, 1},
    // a texel another chart owns) and the map stays as it was.
    LightmapPacker full;
    ASSERT_TRUE(full.PackChart(509, 509, big));
    const std::vector<std::uint8_t> before = Snapshot(full);
    r = TexelRect{-5, -5, -5, -5};
    EXPECT_FALSE(full.PackChartShrinking(8, 8, r));
    EXPECT_FALSE(full.PackChartShrinking(3, 3, r));
    EXPECT_TRUE(IsRect(r, -5, -5, -5, -5));
    EXPECT_EQ(Snapshot(full), before);
}

TEST(LightmapPacker, ClearAndOccupy) {
    LightmapPacker packer;
    packer.Occupy(TexelRect{0, 0, 3, 3});
    EXPECT_FALSE(packer.IsEmpty());
    TexelRect r;
    ASSERT_TRUE(packer.PackChart(3, 3, r));
    EXPECT_TRUE(IsRect(r, 3, 0, 6, 3));
    packer.Clear();
    EXPECT_TRUE(packer.IsEmpty());
    EXPECT_EQ(packer.At(0, 0), 0);
    ASSERT_TRUE(packer.PackChart(3, 3, r));
    EXPECT_TRUE(IsRect(r, 0, 0, 3, 3));
}

}  // namespace
