// The marquee on an in-memory surface: exactly its edges are drawn, and whatever the drag does
// (moving sides, crossing over, leaving the window, shrinking below the drawn size) the pixels
// it does not cover are the background again.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "tools/RubberBand.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A frame nothing in it is white: each pixel tells where it is.
std::uint32_t Background(int x, int y, std::uint32_t seed) {
    return 0xFF000000u | ((static_cast<std::uint32_t>(x) * 131u + static_cast<std::uint32_t>(y) * 7919u + seed) & 0x7F7F7Fu);
}

void Paint(gdi::Bitmap& surface, std::uint32_t seed) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) surface.At(x, y) = Background(x, y, seed);
    }
}

// Whether the band with that rectangle draws the pixel.
bool OnBand(const wnd::RECT& r, int x, int y) {
    const bool wide = r.right - r.left > RubberBand::kSmallest;
    const bool tall = r.bottom - r.top > RubberBand::kSmallest;
    const bool rows = wide && x >= r.left && x < r.right &&
                      (y == r.top || y == r.top + 1 || y == r.bottom || y == r.bottom + 1);
    const bool columns = tall && y >= r.top + 2 && y < r.bottom &&
                         (x == r.left || x == r.left + 1 || x == r.right - 2 || x == r.right - 1);
    return rows || columns;
}

// The surface shows the band over the background, nothing else.
::testing::AssertionResult ShowsBandOver(const gdi::Bitmap& surface, const RubberBand& band, std::uint32_t seed) {
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool on = band.HasRect() && OnBand(band.Rect(), x, y);
            const std::uint32_t want = on ? kWhite : Background(x, y, seed);
            if (surface.At(x, y) != want) {
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << surface.At(x, y)
                                                     << ", not " << want << (on ? " (band)" : " (background)");
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class RubberBandTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paint(surface, 0);
        band.Begin(wnd::RECT{0, 0, kWidth, kHeight});
    }
    void Update(CPoint a, CPoint b) {
        gdi::DC dc(surface);
        band.Update(dc, a, b);
    }
    gdi::Bitmap surface{kWidth, kHeight};
    RubberBand band;
};

TEST_F(RubberBandTest, TheFirstUpdateDrawsTheFourEdgesTwoPixelsThick) {
    Update(CPoint{60, 50}, CPoint{10, 20});
    EXPECT_EQ(band.Rect(), (wnd::RECT{10, 20, 60, 50}));
    EXPECT_TRUE(ShowsBandOver(surface, band, 0));
    EXPECT_EQ(surface.At(10, 20), kWhite);
    EXPECT_EQ(surface.At(59, 51), kWhite);
    EXPECT_EQ(surface.At(58, 22), kWhite);
    EXPECT_NE(surface.At(60, 22), kWhite) << "the right edge ends before the right coordinate";
    EXPECT_NE(surface.At(12, 22), kWhite);
}

TEST_F(RubberBandTest, EveryDragLeavesTheBackgroundWhereTheBandIsNot) {
    // Moving one side, all sides, crossing over, leaving the window, thin and tiny bands.
    const CPoint start{40, 30};
    const CPoint path[] = {{90, 80}, {95, 80}, {95, 84},   {120, 84}, {41, 31},  {42, 33},  {90, 33},   {90, 80},
                           {20, 10}, {-50, -9}, {300, 200}, {300, 31}, {43, 200}, {40, 32},  {100, 100}, {100, 60},
                           {38, 60}, {39, 61}, {160, 120}, {159, 119}, {0, 0},   {44, 34}, {80, 70}};
    for (const CPoint& p : path) {
        SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y);
        Update(start, p);
        ASSERT_TRUE(ShowsBandOver(surface, band, 0));
    }
    // Pseudo-random drags from random starts as well.
    std::uint32_t state = 12345;
    const auto next = [&state](int range) {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF) % range - 20;
    };
    CPoint anchor{50, 50};
    for (int i = 0; i < 400; ++i) {
        if (i % 50 == 0) anchor = CPoint{next(kWidth + 40), next(kHeight + 40)};
        const CPoint p{next(kWidth + 40), next(kHeight + 40)};
        Update(anchor, p);
        ASSERT_TRUE(ShowsBandOver(surface, band, 0)) << "step " << i;
    }
}

TEST_F(RubberBandTest, ABandOfThreeByThreeDrawsNothingButStillKeepsTheBackground) {
    Update(CPoint{50, 50}, CPoint{53, 53});
    EXPECT_TRUE(ShowsBandOver(surface, band, 0));
    for (int y = 48; y < 58; ++y) {
        for (int x = 48; x < 58; ++x) EXPECT_NE(surface.At(x, y), kWhite);
    }
    Update(CPoint{50, 50}, CPoint{90, 70});
    EXPECT_TRUE(ShowsBandOver(surface, band, 0));
}

TEST_F(RubberBandTest, PointsOutsideTheWindowAreHeldToItsEdges) {
    Update(CPoint{-30, 500}, CPoint{400, -2});
    EXPECT_EQ(band.Rect(), (wnd::RECT{0, 0, kWidth, kHeight}));
    EXPECT_TRUE(ShowsBandOver(surface, band, 0));
}

TEST_F(RubberBandTest, AfterAResetTheNextUpdateRestoresNothingOfTheOldFrame) {
    Update(CPoint{10, 10}, CPoint{100, 90});
    // A new frame covers the window, the band is forgotten and begins again on it.
    Paint(surface, 99);
    band.Reset();
    EXPECT_FALSE(band.HasRect());
    band.Begin(wnd::RECT{0, 0, kWidth, kHeight});
    Update(CPoint{10, 10}, CPoint{70, 60});
    EXPECT_TRUE(ShowsBandOver(surface, band, 99));
    Update(CPoint{10, 10}, CPoint{130, 100});
    EXPECT_TRUE(ShowsBandOver(surface, band, 99));
}

}  // namespace
