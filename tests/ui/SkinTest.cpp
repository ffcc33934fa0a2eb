// The skin: shading by masks, frames that stay inside their bitmaps, the wood aligned to the
// screen, the colour answers and the pixel operations of SkinBitmap.

#include "platform/dialog/Controls.h"
#include "tests/ui/UiTestSupport.h"

namespace uitest {
namespace {

// The rows fit two formulas. Below 128 the result is colour * mask * 2 >> 8, so 200 under 127
// gives 198. From 128 up, with m = mask - 128, it is ((255 - m) * colour >> 8) + 2 * m, capped at
// 255: 10 under 255 gives 5 + 254 = 259, hence 255.
TEST(SkinShading, MaskValuesDarkenAndLighten) {
    struct Row {
        int colour, mask, expected;
    };
    const Row rows[] = {
        {200, 0, 0},      // 0 is black
        {200, 64, 100},   // halves
        {200, 127, 198},  // almost unchanged, rounded down
        {200, 128, 199},  // 128 lightens by nothing: 255/256 of the value, rounded down
        {0, 255, 254},    // a black pixel under 255
        {255, 255, 255},  // saturates
        {10, 255, 255},
        {100, 192, 202},  // ((255 - 64) * 100 >> 8) + 128
    };
    for (const Row& r : rows) EXPECT_EQ(Skin::Shade(r.colour, r.mask), r.expected) << r.colour << "/" << r.mask;
}

// Builds a w x h mask with the same value in the three colour bytes and zero in the top byte. The
// value must lie in 0..255, since a larger one would spill into the neighbouring channel.
ShadeMask GreyMask(int w, int h, int value) {
    ShadeMask m;
    m.width = w;
    m.height = h;
    const auto v = static_cast<std::uint32_t>(value);
    m.pixels.assign(static_cast<std::size_t>(w) * h, v | v << 8 | v << 16);
    return m;
}

TEST(SkinShading, AMaskReachingPastTheBufferShadesOnlyTheBuffer) {
    const ShadeMask mask = GreyMask(16, 16, 0);
    // The offsets cover each kind of clipping: (-4, -4) still covers all 100 pixels, (6, 6) leaves
    // a 4 x 4 corner, and the last two miss the buffer completely.
    for (const wnd::POINT at : {wnd::POINT{-4, -4}, wnd::POINT{6, 6}, wnd::POINT{-20, 3}, wnd::POINT{8, -30}}) {
        // A 10 x 10 buffer with guard words after it.
        std::vector<std::uint32_t> pixels(100 + 16, 0x00FFFFFFu);
        Skin::ApplyMask(pixels.data(), mask, at.x, at.y, 10, 10);
        int black = 0;
        for (int i = 0; i < 100; ++i) black += pixels[static_cast<std::size_t>(i)] == 0;
        // Width of the overlap of mask and buffer. At x = -20 it is min(10, -4) - 0 = -4, which
        // the outer max turns into 0 so that no negative area arises.
        const int w = std::max(0, std::min(10, at.x + 16) - std::max(0, at.x));
        const int h = std::max(0, std::min(10, at.y + 16) - std::max(0, at.y));
        EXPECT_EQ(black, w * h) << at.x << "," << at.y;
        // The guard words catch writes past the end. A row running over its right edge would land
        // in the next row instead and show up in the count of black pixels.
        for (std::size_t i = 100; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], 0x00FFFFFFu) << "guard " << i;
    }
}

TEST_F(UiTest, FramesSmallerThanTheirCornersStayInsideTheirRectangle) {
    // With 31 the rectangle ends at 41, one pixel past the 40-pixel bitmap, so this size also
    // covers clipping at the bitmap's own edge.
    for (int size : {1, 2, 4, 9, 15, 31}) {
        gdi::Bitmap b(40, 40, 0xFF123456u);
        gdi::DC dc(b);
        const wnd::RECT r{10, 10, 10 + size, 10 + size};
        // All four drawings share one bitmap, so a failure tells the size and the pixel but not
        // which call painted outside.
        gSkin->DrawSmallFrame(dc, r, {0, 0}, 2);
        gSkin->DrawLargeFrame(dc, r, {0, 0}, 2);
        gSkin->DrawLargeFrame(dc, r, {0, 0}, 0);
        gSkin->DrawTrack(dc, r);
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                if (PtInRect(r, {x, y})) continue;
                ASSERT_EQ(b.At(x, y), 0xFF123456u) << size << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(UiTest, TheWoodStaysFixedToTheScreenAcrossWindowsAndMoves) {
    const gdi::Bitmap& tile = gSkin->Background().Bitmap();
    ASSERT_EQ(tile.Width(), 480);
    ASSERT_EQ(tile.Height(), 480);
    WNDCLASS cls;
    cls.name = "uitest.wood";
    cls.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        gdi::DC dc(ps.dc);
        RECT r{};
        GetClientRect(h, &r);
        // The window's screen position goes in with each paint; without it every window would
        // start the tile at its own corner and the grain would break at the seams.
        gSkin->FillBackground(dc, r, ScreenOrigin(h));
        EndPaint(h, &ps);
        return 0;
    };
    RegisterClass(cls);
    // This window covers the screen columns 100 to 299 and the next starts at 300, so they touch
    // without a gap.
    HWND a = CreateWindowEx(0, "uitest.wood", "a", WS_POPUP | WS_VISIBLE, 100, 90, 200, 150, nullptr, 0);
    HWND b = CreateWindowEx(0, "uitest.wood", "b", WS_POPUP | WS_VISIBLE, 300, 90, 200, 150, nullptr, 0);
    Pump();
    // Maps a screen point to the repeating 480 x 480 tile and drops the top byte, which is not
    // part of the colour. Screen point (522, 408) reads tile pixel (42, 408).
    auto tileAt = [&](int sx, int sy) { return tile.At(sx % 480, sy % 480) & 0xFFFFFFu; };
    // The last column of one window and the first of the next continue the grain.
    for (int y : {0, 37, 149}) {
        EXPECT_EQ(ReadPixel(a, 199, y) & 0xFFFFFFu, tileAt(299, 90 + y));
        EXPECT_EQ(ReadPixel(b, 0, y) & 0xFFFFFFu, tileAt(300, 90 + y));
    }
    events::Moved(b, 517, 401);
    // Makes the paint handler run again, now with the new origin: client pixel (5, 7) lies at 517
    // + 5, 401 + 7 on the screen.
    InvalidateRect(b, nullptr, true);
    Pump();
    EXPECT_EQ(ReadPixel(b, 5, 7) & 0xFFFFFFu, tileAt(522, 408)) << "a moved window shows the grain under its new place";
    UnregisterClass("uitest.wood");
}

TEST_F(UiTest, ControlColoursAreTheWoodForDialogsAndStaticsOnly) {
    gdi::Bitmap b(10, 10);
    gdi::DC dc(b);
    dc.SetTextColor(gdi::RGB(1, 2, 3));
    dc.SetBkMode(gdi::OPAQUE);
    // This loop has to run before the one for dialogs, which overwrites the text colour and
    // background mode set above.
    for (int type : {dlg::CTLCOLOR_EDIT, dlg::CTLCOLOR_LISTBOX, dlg::CTLCOLOR_BTN, dlg::CTLCOLOR_SCROLLBAR}) {
        EXPECT_EQ(gSkin->CtlColor(dc, nullptr, type), gdi::GetStockBrush(gdi::WHITE_BRUSH)) << type;
        EXPECT_EQ(dc.GetTextColor(), gdi::RGB(1, 2, 3)) << "the DC is left alone";
        EXPECT_EQ(dc.GetBkMode(), gdi::OPAQUE);
    }
    HWND w = CreateWindowEx(0, "", "w", WS_POPUP | WS_VISIBLE, 123, 45, 50, 50, nullptr, 0);
    for (int type : {dlg::CTLCOLOR_MSGBOX, dlg::CTLCOLOR_DLG, dlg::CTLCOLOR_STATIC}) {
        EXPECT_EQ(gSkin->CtlColor(dc, w, type), gSkin->BackgroundBrush()) << type;
        // The origin is the window's screen position negated, so client pixel (0, 0) takes brush
        // pixel (123, 45), the same wood the screen has there.
        EXPECT_EQ(dc.GetBrushOrg(), (wnd::POINT{-123, -45}));
        EXPECT_EQ(dc.GetTextColor(), gTextColor);
        EXPECT_EQ(dc.GetBkMode(), gdi::TRANSPARENT);
    }
}

TEST_F(UiTest, PressedAndOnFacesMoveTheCaptionOnePixelDownAndRight) {
    // Draws one face on a fresh bitmap and returns the bounding box of its dark pixels, with right
    // and bottom exclusive.
    auto captionInk = [&](bool pressed) {
        gdi::Bitmap b(100, 24);
        gdi::DC dc(b);
        if (pressed) gSkin->DrawButtonPressed(dc, {0, 0, 100, 24}, "OK", 0);
        else gSkin->DrawButtonNormal(dc, {0, 0, 100, 24}, "OK", 0);
        // Starts inside out so that the first dark pixel sets all four sides. If none is found,
        // left stays 100 and right 0, which the ASSERT_LT below reports.
        wnd::RECT box{100, 24, 0, 0};
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 100; ++x) {
                const std::uint32_t p = b.At(x, y);
                // The caption's dark core; the faces are light everywhere.
                if (((p >> 16) & 0xFF) > 60 || ((p >> 8) & 0xFF) > 60 || (p & 0xFF) > 60) continue;
                box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                       std::max<int>(box.bottom, y + 1)};
            }
        }
        return box;
    };
    const wnd::RECT normal = captionInk(false);
    const wnd::RECT pressed = captionInk(true);
    ASSERT_LT(normal.left, normal.right) << "a caption was drawn";
    EXPECT_EQ(pressed.left - normal.left, 1);
    EXPECT_EQ(pressed.top - normal.top, 1);
}

TEST_F(UiTest, SkinBitmapPixelOperations) {
    SkinBitmap src(3, 3), dst(3, 3), alpha(3, 3);
    std::uint32_t* s = src.GetPixels();
    for (int i = 0; i < 9; ++i) s[i] = 0x00C8C8C8u;  // 200
    std::uint32_t* a = alpha.GetPixels();
    for (int i = 0; i < 9; ++i) a[i] = 0x80;  // alpha 128 in the blue byte
    std::uint32_t* d = dst.GetPixels();
    for (int i = 0; i < 9; ++i) d[i] = 0x00646464u;  // 100

    // Blending at an offset of (1, 1) shows the picture one pixel down and right and loses its
    // last row and column; the target is written back and its buffer released.
    src.BlendInto(dst, {0, 0}, {0, 0, 3, 3}, alpha, {1, 1});
    EXPECT_FALSE(dst.HasPixels());
    const gdi::Bitmap& out = dst.Bitmap();
    EXPECT_EQ(out.At(0, 0) & 0xFF, 100u);
    EXPECT_EQ(out.At(1, 0) & 0xFF, 100u);
    EXPECT_EQ(out.At(1, 1) & 0xFF, 150u);  // 100 + ((200 - 100) * 128 >> 8)
    EXPECT_EQ(out.At(2, 2) & 0xFF, 150u);

    // Multiply, add and copy skip everything outside either bitmap, even a target point that
    // lies left of and above the target.
    SkinBitmap target(2, 2);
    std::uint32_t* t = target.GetPixels();
    for (int i = 0; i < 4; ++i) t[i] = 0x00808080u;
    // Source pixel (2, 2) lands on target (0, 0), the sole overlap, and gives (25600 + 255) >> 8 =
    // 100.
    src.MultiplyInto(target, {-2, -2}, {0, 0, 3, 3});
    EXPECT_EQ(target.GetPixels()[0] & 0xFF, static_cast<std::uint32_t>((200 * 128 + 255) >> 8));
    EXPECT_EQ(target.GetPixels()[1] & 0xFF, 128u) << "only (0, 0) lies under the source";
    // Source (0, 0) lands on target (1, 1), index 3, where 128 + 200 = 328 is capped at 255.
    src.AddInto(target, {1, 1}, {0, 0, 3, 3});
    EXPECT_EQ(target.GetPixels()[3] & 0xFF, 255u);
    // The source rectangle holds just pixel (2, 2), which goes to target (0, 1), index 2 in a row
    // width of 2.
    src.CopyInto(target, {0, 1}, {2, 2, 3, 3});
    EXPECT_EQ(target.GetPixels()[2], 0x00C8C8C8u);
    // Passing false writes the pixels back to the bitmap but keeps the buffer, unlike BlendInto
    // above, which releases the target's.
    target.PutPixels(false);
    EXPECT_TRUE(target.HasPixels());
    EXPECT_EQ(target.Bitmap().At(0, 1), 0x00C8C8C8u);
}

TEST_F(UiTest, SkinBitmapCaptionsAreCentredSingleLines) {
    SkinBitmap plain(2071);
    EXPECT_EQ(plain.Width(), 480);
    EXPECT_EQ(plain.Format(), gdi::DT_SINGLELINE);
    SkinBitmap captioned(2104, "Caption", gdi::DT_CENTER | gdi::DT_VCENTER);
    // The constructor adds DT_SINGLELINE to the caller's flags; DT_VCENTER has an effect only on
    // single-line text.
    EXPECT_EQ(captioned.Format(), gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    gdi::Bitmap a(60, 24, 0xFFFFFFFFu), b(60, 24, 0xFFFFFFFFu);
    gdi::DC da(a), db(b);
    // An opaque background would fill a box behind the text, and its pixels would count as caption
    // in the comparison below.
    da.SetBkMode(gdi::TRANSPARENT);
    db.SetBkMode(gdi::TRANSPARENT);
    captioned.StretchDraw(da, {0, 0, 60, 24});
    // Same picture, format and size as the captioned one, so the pixels that differ between the
    // two bitmaps are the caption's.
    SkinBitmap uncaptioned(2104, "", gdi::DT_CENTER | gdi::DT_VCENTER);
    uncaptioned.StretchDraw(db, {0, 0, 60, 24});
    int differ = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) differ += a.At(x, y) != b.At(x, y);
    }
    EXPECT_GT(differ, 20) << "the caption is drawn";
    int left = 60, right = 0;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 60; ++x) {
            if (a.At(x, y) != b.At(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Both ends are inclusive columns, and 30 is the middle of the 60-pixel width. The tolerance
    // leaves room for uneven glyph edges; vertical centring is not measured here.
    EXPECT_NEAR((left + right) / 2, 30, 3);
}

}  // namespace
}  // namespace uitest
