// The drawing layer on memory bitmaps: regions, fills, brushes with their origin, blits and
// polygons. Every operation must stay inside its target and its clip region.

#include <gtest/gtest.h>

#include <set>

#include "platform/gdi/Gdi.h"

namespace {

using gdi::Bitmap;
using gdi::COLORREF;
using gdi::DC;
using gdi::Region;
using wnd::RECT;

// Opaque black. Px drops the alpha byte, so an untouched pixel of this colour reads as 0 in the
// checks below.
constexpr std::uint32_t kBlack = 0xFF000000u;

// Px and Rgb both strip the alpha byte, so expectations compare colour alone, whatever alpha a
// drawing call leaves behind.
std::uint32_t Px(const Bitmap& b, int x, int y) { return b.At(x, y) & 0xFFFFFFu; }
std::uint32_t Rgb(COLORREF c) { return gdi::ToPixel(c) & 0xFFFFFFu; }

// Scans the whole bitmap rather than the drawn part, so a single pixel painted outside the
// intended area changes the count and fails the test.
int CountColour(const Bitmap& b, COLORREF c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) n += Px(b, x, y) == Rgb(c);
    }
    return n;
}

TEST(Region, CombinationsKeepDisjointPiecesWithTheRightArea) {
    struct Case {
        const char* name;
        RECT a, b;
        int op;
        long long area;
    };
    // Areas come from counting pixels in half-open rectangles. Two 10 x 10 squares sharing a 5 x 5
    // corner give 100 + 100 - 25 = 175 for the union, 25 for the intersection and 200 - 2 * 25 =
    // 150 for the exclusive or. The hole takes 4 * 4 = 16 away from 100.
    const Case cases[] = {
        {"union of overlapping", {0, 0, 10, 10}, {5, 5, 15, 15}, gdi::RGN_OR, 175},
        {"union of apart", {0, 0, 2, 2}, {5, 5, 6, 6}, gdi::RGN_OR, 5},
        {"hole in the middle", {0, 0, 10, 10}, {3, 3, 7, 7}, gdi::RGN_DIFF, 84},
        {"difference cutting a side", {0, 0, 10, 10}, {5, -5, 20, 20}, gdi::RGN_DIFF, 50},
        {"intersection", {0, 0, 10, 10}, {5, 5, 15, 15}, gdi::RGN_AND, 25},
        {"intersection of apart", {0, 0, 2, 2}, {5, 5, 6, 6}, gdi::RGN_AND, 0},
        {"xor", {0, 0, 10, 10}, {5, 5, 15, 15}, gdi::RGN_XOR, 150},
    };
    for (const Case& c : cases) {
        Region r;
        r.Combine(Region(c.a), Region(c.b), c.op);
        EXPECT_EQ(r.Area(), c.area) << c.name;
        // Pieces never overlap: the area of the pieces equals the number of covered pixels.
        std::set<std::pair<int, int>> covered;
        // The set keeps a pixel once however many pieces cover it, so its size is the true covered
        // area, independent of what Area() reports.
        for (const RECT& piece : r.Rects()) {
            for (int y = piece.top; y < piece.bottom; ++y) {
                for (int x = piece.left; x < piece.right; ++x) covered.insert({x, y});
            }
        }
        EXPECT_EQ(static_cast<long long>(covered.size()), c.area) << c.name;
    }
    Region hole;
    hole.Combine(Region(RECT{0, 0, 10, 10}), Region(RECT{3, 3, 7, 7}), gdi::RGN_DIFF);
    EXPECT_TRUE(hole.Contains({1, 1}));
    EXPECT_FALSE(hole.Contains({5, 5}));
    // The right edge is exclusive: x = 10 is already outside a rectangle that ends at 10.
    EXPECT_FALSE(hole.Contains({10, 5}));
    // Bounds is the outer rectangle, which a hole in the middle does not shrink.
    EXPECT_EQ(hole.Bounds(), (RECT{0, 0, 10, 10}));
}

TEST(Fills, StayInsideTheTargetAndTheClipRegion) {
    Bitmap b(20, 20, kBlack);
    DC dc(b);
    dc.ExcludeClipRect({5, 5, 15, 15});
    // The rectangle overshoots the 20 x 20 target on all four sides, so the fill has to be cut to
    // the bitmap as well as to the clip region: 400 pixels less the excluded 10 x 10 block.
    gdi::FillSolidRect(dc, {-10, -10, 40, 40}, gdi::RGB(255, 0, 0));
    EXPECT_EQ(CountColour(b, gdi::RGB(255, 0, 0)), 400 - 100);
    EXPECT_EQ(Px(b, 10, 10), 0u);
    // A null region removes the clip, so the next IntersectClipRect starts from the whole target.
    // What remains is 2 x 1 pixels, hence the count of 2.
    dc.SelectClipRgn(nullptr);
    dc.IntersectClipRect({2, 2, 4, 3});
    gdi::FillSolidRect(dc, {0, 0, 20, 20}, gdi::RGB(0, 0, 255));
    EXPECT_EQ(CountColour(b, gdi::RGB(0, 0, 255)), 2);
    EXPECT_EQ(dc.GetClipBox(), (RECT{2, 2, 4, 3}));
}

TEST(Fills, ThreeDimensionalRectangleAndOutlinedRectangle) {
    Bitmap b(6, 5, kBlack);
    DC dc(b);
    gdi::Draw3dRect(dc, {0, 0, 6, 5}, gdi::RGB(10, 20, 30), gdi::RGB(200, 210, 220));
    EXPECT_EQ(Px(b, 0, 0), Rgb(gdi::RGB(10, 20, 30)));
    EXPECT_EQ(Px(b, 4, 0), Rgb(gdi::RGB(10, 20, 30)));
    EXPECT_EQ(Px(b, 0, 3), Rgb(gdi::RGB(10, 20, 30)));
    // The two colours meet at the top right and bottom left corners, and the second colour wins
    // both. The first therefore stops at x = 4 in the top row and at y = 3 in the left column.
    EXPECT_EQ(Px(b, 5, 0), Rgb(gdi::RGB(200, 210, 220)));
    EXPECT_EQ(Px(b, 0, 4), Rgb(gdi::RGB(200, 210, 220)));
    EXPECT_EQ(Px(b, 2, 2), 0u);

    auto fill = gdi::Brush::CreateSolid(gdi::RGB(0, 255, 0));
    // The DC gets a plain pointer while `fill` keeps ownership, so the brush has to outlive the
    // drawing that uses it.
    dc.SelectBrush(fill.get());
    dc.SelectPen({gdi::PS_SOLID, 1, gdi::RGB(255, 255, 255)});
    gdi::Rectangle(dc, {0, 0, 6, 5});
    // The one-pixel outline lies inside the rectangle: two rows of 6 and two columns of 3 make 18,
    // and the 4 x 3 interior makes 12. Together they are the 30 pixels of the bitmap, so nothing
    // of the earlier frame is left.
    EXPECT_EQ(CountColour(b, gdi::RGB(255, 255, 255)), 2 * 6 + 2 * 3);
    EXPECT_EQ(CountColour(b, gdi::RGB(0, 255, 0)), 4 * 3);
}

// A pattern whose every pixel tells its own coordinates.
Bitmap CoordinatePattern(int w, int h) {
    Bitmap p(w, h);
    for (int y = 0; y < h; ++y) {
        // x goes into the second byte and y into the lowest, so cell (6, 4) reads 0x0604. Both
        // sizes must stay at or below 256 to keep the two apart.
        for (int x = 0; x < w; ++x) p.At(x, y) = kBlack | static_cast<std::uint32_t>(x << 8 | y);
    }
    return p;
}

TEST(Brushes, APatternRepeatsFromTheBrushOrigin) {
    auto brush = gdi::Brush::CreatePattern(CoordinatePattern(7, 5));
    Bitmap b(20, 12, kBlack);
    DC dc(b);
    dc.SetBrushOrg({-3, -2});
    gdi::FillRect(dc, {0, 0, 20, 12}, brush.get());
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) {
            // With the origin at (-3, -2), target pixel (0, 0) shows cell (3, 2) and pixel (4, 0)
            // wraps round to cell (0, 2).
            EXPECT_EQ(Px(b, x, y), static_cast<std::uint32_t>(((x + 3) % 7) << 8 | ((y + 2) % 5))) << x << "," << y;
        }
    }
}

TEST(Brushes, TwoTargetsAlignedToOneOriginContinueEachOthersPattern) {
    // Two "windows" side by side at screen x 100 and 113: with the brush origin at minus each
    // one's screen position, a screen pixel shows the same pattern cell from either.
    auto brush = gdi::Brush::CreatePattern(CoordinatePattern(9, 4));
    // The width of 13 is no multiple of the pattern's 9, so a pattern that restarted at each
    // target's own corner would show column 0 at the right one's edge instead of column 5.
    Bitmap left(13, 6, kBlack), right(13, 6, kBlack);
    DC l(left), r(right);
    l.SetBrushOrg({-100, -50});
    r.SetBrushOrg({-113, -50});
    gdi::FillRect(l, {0, 0, 13, 6}, brush.get());
    gdi::FillRect(r, {0, 0, 13, 6}, brush.get());
    for (int y = 0; y < 6; ++y) {
        // Either side of the seam: screen column 112 is pattern column 4 and screen column 113 is
        // column 5, so the pattern runs on without a jump.
        EXPECT_EQ(Px(left, 12, y), static_cast<std::uint32_t>(((112) % 9) << 8 | ((50 + y) % 4)));
        EXPECT_EQ(Px(right, 0, y), static_cast<std::uint32_t>(((113) % 9) << 8 | ((50 + y) % 4)));
    }
}

TEST(Brushes, AMonochromePatternTakesTheTextAndBackgroundColours) {
    Bitmap mono(2, 1);
    mono.At(0, 0) = kBlack;
    mono.At(1, 0) = 0xFFFFFFFFu;
    // Marked before the brush is made from it. Black cells then stand for the text colour and
    // white cells for the background colour.
    mono.SetMonochrome(true);
    auto brush = gdi::Brush::CreatePattern(mono);
    Bitmap b(4, 1, kBlack);
    DC dc(b);
    dc.SetTextColor(gdi::RGB(255, 0, 0));
    dc.SetBkColor(gdi::RGB(0, 0, 255));
    gdi::FillRect(dc, {0, 0, 4, 1}, brush.get());
    EXPECT_EQ(Px(b, 0, 0), Rgb(gdi::RGB(255, 0, 0)));
    EXPECT_EQ(Px(b, 1, 0), Rgb(gdi::RGB(0, 0, 255)));
    EXPECT_EQ(Px(b, 2, 0), Rgb(gdi::RGB(255, 0, 0)));
}

TEST(Blits, RasterOperationsAndSourcesPartlyOutside) {
    struct Case {
        std::uint32_t rop;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {gdi::SRCCOPY, 0x0F0F0Fu}, {gdi::SRCAND, 0x0A0A0Au}, {gdi::SRCPAINT, 0xAFAFAFu}, {gdi::SRCINVERT, 0xA5A5A5u}};
    // Fresh bitmaps for each operation, since AND, OR and XOR depend on what the destination
    // already holds: 0x0F with 0xAA gives 0x0A, 0xAF and 0xA5.
    for (const Case& c : cases) {
        Bitmap src(4, 4, kBlack | 0x0F0F0Fu);
        Bitmap dst(4, 4, kBlack | 0xAAAAAAu);
        DC d(dst);
        // The source block reaches two pixels beyond the source's right edge.
        gdi::BitBlt(d, 0, 0, 4, 4, src, 2, 0, c.rop);
        EXPECT_EQ(Px(dst, 0, 0), c.expected) << std::hex << c.rop;
        EXPECT_EQ(Px(dst, 1, 3), c.expected) << std::hex << c.rop;
        // Destination columns 2 and 3 would need source columns 4 and 5, which do not exist.
        // Reading those as black would clear the pixels under SRCAND, so they have to be skipped.
        EXPECT_EQ(Px(dst, 2, 0), 0xAAAAAAu) << "nothing comes from outside the source";
        EXPECT_EQ(Px(dst, 3, 3), 0xAAAAAAu);
    }
}

TEST(Blits, DCToDCCopiesReadTheSourceBeforeWritingIntoTheSameTarget) {
    Bitmap b(6, 1, kBlack);
    for (int x = 0; x < 6; ++x) b.At(x, 0) = kBlack | static_cast<std::uint32_t>(x);
    DC dc(b);
    // Source and destination overlap, shifted by one pixel to the right. A plain left-to-right
    // copy would read pixels it had just written and spread the 0 along the row; the right result
    // is 0, 0, 1, 2, 3, 4.
    gdi::BitBlt(dc, 1, 0, 5, 1, dc, 0, 0, gdi::SRCCOPY);
    for (int x = 1; x < 6; ++x) EXPECT_EQ(Px(b, x, 0), static_cast<std::uint32_t>(x - 1));
}

TEST(Blits, NearestStretchAndTheColourKey) {
    Bitmap src(2, 2);
    src.At(0, 0) = kBlack | 0x000001u;
    src.At(1, 0) = kBlack | 0xFF00FFu;  // the key
    src.At(0, 1) = kBlack | 0x000003u;
    src.At(1, 1) = kBlack | 0x000004u;
    Bitmap dst(4, 4, kBlack | 0x777777u);
    DC d(dst);
    // Each source pixel becomes a 2 x 2 block, so destination (2, 0) comes from source (1, 0). A
    // plain copy treats the key colour like any other.
    gdi::StretchBlt(d, 0, 0, 4, 4, src, 0, 0, 2, 2, gdi::SRCCOPY);
    EXPECT_EQ(Px(dst, 1, 1), 1u);
    EXPECT_EQ(Px(dst, 2, 0), 0xFF00FFu);
    EXPECT_EQ(Px(dst, 3, 3), 4u);
    EXPECT_EQ(Px(dst, 0, 2), 3u);

    Bitmap keyed(4, 4, kBlack | 0x777777u);
    DC k(keyed);
    gdi::TransparentBlt(k, 0, 0, 4, 4, src, 0, 0, 2, 2, gdi::RGB(255, 0, 255));
    // The key pixel would cover x 2 to 3 and y 0 to 1 of the destination, so (3, 0) keeps its
    // grey.
    EXPECT_EQ(Px(keyed, 3, 0), 0x777777u) << "the key leaves the destination alone";
    EXPECT_EQ(Px(keyed, 0, 0), 1u);
}

TEST(Polygons, FillModesDecideTheInsideOfASelfCrossingShape) {
    // A pentagram: the centre is outside with the alternate rule and inside with winding.
    const wnd::POINT star[] = {{20, 2}, {32, 38}, {1, 15}, {39, 15}, {8, 38}};
    auto white = gdi::Brush::CreateSolid(gdi::RGB(255, 255, 255));
    for (int mode : {gdi::ALTERNATE, gdi::WINDING}) {
        Bitmap b(40, 40, kBlack);
        DC dc(b);
        dc.SelectBrush(white.get());
        // No outline, so the pixels set are those of the fill alone; a drawn border would also
        // spoil the exact count further down.
        dc.SelectPen({gdi::PS_NULL, 1, 0});
        gdi::Polygon(dc, star, 5, mode);
        // The outline winds twice round the centre: an even crossing count for ALTERNATE, a
        // nonzero winding for WINDING. The tip at (20, 8) is wound once and is inside under both.
        EXPECT_EQ(Px(b, 20, 20) != 0, mode == gdi::WINDING) << mode;
        EXPECT_NE(Px(b, 20, 8), 0u) << "a point of the star";
        EXPECT_EQ(Px(b, 2, 35), 0u);
    }
    // A right triangle covers the pixels whose centres lie inside it; centres on its right-hand
    // edge belong to the neighbour, so shapes that share an edge never draw a pixel twice.
    Bitmap b(10, 10, kBlack);
    DC dc(b);
    dc.SelectBrush(white.get());
    dc.SelectPen({gdi::PS_NULL, 1, 0});
    const wnd::POINT tri[] = {{0, 0}, {10, 10}, {0, 10}};
    gdi::Polygon(dc, tri, 3);
    // In row y the slanted edge passes exactly through the centre of pixel x = y, which is left
    // out, so the row has y pixels: 0 + 1 + ... + 9 = 45. Counting the edge would give 55.
    EXPECT_EQ(CountColour(b, gdi::RGB(255, 255, 255)), 45);
}

}  // namespace
