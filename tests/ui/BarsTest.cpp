// The frame's bars on the in-memory backend, driven by mouse input and its clock: the tab bar,
// the button bar with its composed looks, hover timer and tool tips, and the status bar.

#include "platform/dialog/ToolTip.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/bars/ButtonBar.h"
#include "ui/bars/StatusBar.h"
#include "ui/bars/TabBar.h"

namespace uitest {
namespace {

// Drives the tab bar, button bar and status bar through a parent window with mouse input and a
// stepped clock, then checks what they did by their selection and look, the commands they post and
// the pixels they show. Input arrives in the parent's client coordinates, so each point of a bar
// is converted before it is used. A bar that is clicked or read for pixels is shown and pumped
// first. The button bar tests build on the same helpers and add small image strips of known
// colours, so that a pixel tells which look was drawn.
class BarsTest : public ParentTest {
protected:
    // Moves the clock in small steps and pumps after each, so that timers run at their own times
    // instead of all after one jump. A wait that is no multiple of the step is rounded up: 25 ms
    // in steps of 10 advances 30.
    void Wait(int ms, int step = 10) {
        for (int t = 0; t < ms; t += step) {
            null::AdvanceTimeMs(static_cast<std::uint64_t>(step));
            Pump();
        }
    }
    // A point of a bar (bar coordinates) in the parent's client area, where input arrives.
    POINT In(HWND bar, POINT p) {
        // The way leads through screen coordinates, which both windows share. The point is passed
        // by value, so the caller's own stays in bar coordinates.
        ClientToScreen(bar, &p);
        ScreenToClient(parent, &p);
        return p;
    }
    static POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    void Show(HWND bar) {
        ShowWindow(bar, SW_SHOW);
        Pump();
    }
};

// Channels within one step of the colour (the blend of an opaque alpha keeps 255/256 of it).
::testing::AssertionResult Near(std::uint32_t pixel, std::uint32_t rgb) {
    // Shifts 0, 8 and 16 take blue, green and red; the alpha byte is left out. The step of
    // tolerance covers the blend's loss: 0x90 is 144, and 144 * 255 / 256 gives 143.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((rgb >> shift) & 0xFF);
        if (std::abs(a - b) > 1) {
            return ::testing::AssertionFailure() << std::hex << (pixel & 0xFFFFFF) << " is not " << rgb;
        }
    }
    return ::testing::AssertionSuccess();
}

// Tab bars -------------------------------------------------------------------------------------

TEST_F(BarsTest, TabsLineUpOneImageWidthApartAndTakeTheFirstLineOfTheirCommandsString) {
    // The numbers are the first command, the count of tabs, and the normal, selected and hot
    // images. Tab i has the command 1900 + i.
    TabBar tabs(parent, 1900, 5, 2052, 2050, 2049, false);
    const SkinBitmap normal(2052), selected(2050);
    ASSERT_FALSE(normal.Empty());
    const int w = normal.Width(), h = normal.Height();
    ASSERT_EQ(tabs.Items().size(), 5u);
    const char* names[] = {"Building", "Terrain", "Landscape", "Water Features", "Utilities"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tabs.Items()[i].commandId, 1900 + i);
        EXPECT_EQ(tabs.Items()[i].text, names[i]);
        // With images 100 wide, tab 2 runs from 4 + 2 * 101 = 206 up to but not including 306, and
        // tab 3 starts at 307. Pixel 306 belongs to neither.
        EXPECT_EQ(tabs.Items()[i].rect, (RECT{4 + i * (w + 1), 0, 4 + w + i * (w + 1), h}));
    }
    RECT client;
    GetClientRect(tabs.GetHwnd(), &client);
    EXPECT_EQ(client, (RECT{0, 0, (w + 1) * 5, h}));
    EXPECT_FALSE(IsWindowVisible(tabs.GetHwnd())) << "the frame shows it";
    // The client area is as tall as the normal image, while GetHeight answers with the selected
    // image's height, so the two need not agree.
    EXPECT_EQ(tabs.GetHeight(), selected.Height());
    EXPECT_EQ(tabs.GetSelectedId(), 1900);
    EXPECT_EQ(tabs.HitTest({4 + w, 5}), -1) << "the pixel between two tabs";
    EXPECT_EQ(tabs.HitTest({4 + w + 1, 5}), 1);
    // The first tab starts at 4, so a point at 2 is still in the margin before it.
    EXPECT_EQ(tabs.HitTest({2, 5}), -1);
}

TEST_F(BarsTest, AClickSelectsATabAndPostsItsCommandAgainEachTime) {
    TabBar tabs(parent, 2200, 3, 2053, 2055, 2054, true);
    Show(tabs.GetHwnd());
    const POINT perspective = In(tabs.GetHwnd(), Centre(tabs.Items()[1].rect));
    MouseAt(parent, perspective);
    Press(parent, perspective, true);
    Press(parent, perspective, false);
    EXPECT_EQ(tabs.GetSelectedId(), 2201);
    Press(parent, perspective, true);
    Press(parent, perspective, false);
    EXPECT_EQ(Count(WM_COMMAND, 2201), 2);
    // 2200 is the tab selected at the start. Losing the selection posts nothing for it.
    EXPECT_EQ(Count(WM_COMMAND, 2200), 0);

    // Select by id: a command not in the bar changes nothing.
    tabs.Select(1904);
    // 1904 lies outside this bar's commands, 2200 to 2202, so the tab that was clicked stays
    // selected.
    EXPECT_EQ(tabs.GetSelectedId(), 2201);
    tabs.Select(2202);
    EXPECT_EQ(tabs.GetSelectedId(), 2202);
    EXPECT_EQ(Count(WM_COMMAND, 2202), 0) << "selecting is not clicking";
}

TEST_F(BarsTest, HoveringATabShowsItsHotImageAndLeavingTheBarClearsIt) {
    TabBar tabs(parent, 1900, 5, 2052, 2050, 2049, false);
    Show(tabs.GetHwnd());
    const HWND bar = tabs.GetHwnd();
    // A point inside the third tab's image where the normal and the hot images differ.
    const SkinBitmap normal(2052), hot(2049);
    const RECT third = tabs.Items()[2].rect;
    const POINT inImage{8, normal.Height() - 5};  // clear of the text
    // Only the left edge is added, because the tabs start at the top of the bar and y is the same
    // in the image and in the bar.
    const POINT sample{third.left + inImage.x, inImage.y};
    // If both images had the same colour here, the pixel checks below could not tell them apart.
    ASSERT_NE(normal.Bitmap().At(inImage.x, inImage.y), hot.Bitmap().At(inImage.x, inImage.y));
    // Taken while no tab is hot. It serves twice: the pixel must differ from it under the pointer
    // and return to it afterwards.
    const std::uint32_t before = ReadPixel(bar, sample.x, sample.y);

    MouseAt(parent, In(bar, sample));
    EXPECT_EQ(tabs.HotIndex(), 2);
    EXPECT_EQ(GetCapture(), bar) << "held while over a tab";
    EXPECT_NE(ReadPixel(bar, sample.x, sample.y), before);
    // Over the bar but between tabs, then away: no hot tab, no capture.
    MouseAt(parent, In(bar, {2, 3}));
    // The point at x = 2 is on the bar but left of the first tab, so no tab is hit even though the
    // pointer has not left the window.
    EXPECT_EQ(tabs.HotIndex(), -1);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ReadPixel(bar, sample.x, sample.y), before);

    // Another window taking the capture clears the hot tab too.
    MouseAt(parent, In(bar, sample));
    ASSERT_EQ(tabs.HotIndex(), 2);
    SetCapture(parent);
    Pump();
    EXPECT_EQ(tabs.HotIndex(), -1);
    EXPECT_EQ(GetCapture(), parent) << "the bar releases only what it holds";
    // The test took this capture for the parent itself, so it also gives it back.
    ReleaseCapture();
}

// Button bars ----------------------------------------------------------------------------------

// Image strips made here: a frame strip of four solid columns (one colour per look), fully
// opaque, and an icon strip of two icons whose columns hold one dot each (red normal, blue
// disabled) and are transparent elsewhere.
class ButtonBarTest : public BarsTest {
protected:
    static constexpr int kW = 12;
    static constexpr int kB = 10;
    // Indexed by look, in the order of the frame strip's columns: the colour at index 2 fills the
    // column that starts at x = 24.
    static constexpr std::uint32_t kLookColours[4] = {0x203040, 0x506070, 0x708090, 0x909090};
    static constexpr POINT kDot{4, 3};

    void SetUp() override {
        BarsTest::SetUp();
        for (int look = 0; look < 4; ++look) {
            for (int y = 0; y < kB; ++y) {
                for (int x = 0; x < kW; ++x) {
                    frame.Bitmap().At(look * kW + x, y) = 0xFF000000u | kLookColours[look];
                    // The low byte carries the opacity: 0xFF here makes the frame hide what is
                    // behind it, and 0 lets the wood through.
                    frameAlpha.Bitmap().At(look * kW + x, y) = 0xFF0000FFu;
                }
            }
        }
        for (int icon = 0; icon < 2; ++icon) {
            // Each icon takes two columns, normal then disabled. For icon 1 the dots are at x = 2
            // * 12 + 4 = 28 and at 28 + 12 = 40.
            icons.Bitmap().At(2 * icon * kW + kDot.x, kDot.y) = 0xFFFF0000u;
            icons.Bitmap().At(2 * icon * kW + kW + kDot.x, kDot.y) = 0xFF0000FFu;
            iconAlpha.Bitmap().At(2 * icon * kW + kDot.x, kDot.y) = 0xFF0000FFu;
            iconAlpha.Bitmap().At(2 * icon * kW + kW + kDot.x, kDot.y) = 0xFF0000FFu;
        }
    }
    // The caller holds the bar, and its window lasts as long as the pointer does.
    std::unique_ptr<ButtonBar> Make(std::vector<ButtonBarItem> items, bool vertical, POINT origin = {10, 20}) {
        auto bar = std::make_unique<ButtonBar>(parent, items, Images(), kW, vertical, origin);
        Show(bar->GetHwnd());
        return bar;
    }
    // The bar gets pointers to the fixture's own strips, which outlive the bars made in a test's
    // body. A strip changed before the next Make shows in that bar.
    ButtonBarImages Images() { return {&frame, &frameAlpha, &icons, &iconAlpha}; }
    // The index counts buttons, not items: a gap among the items has no index here.
    POINT ButtonPoint(const ButtonBar& bar, int index) { return In(bar.GetHwnd(), Centre(bar.Buttons()[index]->Rect())); }
    // Two horizontal dialog units in pixels. Multiplying first keeps the fraction: a character
    // width of 7 gives 14 / 4 = 3, where 7 / 4 * 2 would give 2.
    int D() const { return gCharWidth * 2 / 4; }

    SkinBitmap frame{4 * kW, kB};
    SkinBitmap frameAlpha{4 * kW, kB};
    SkinBitmap icons{4 * kW, kB};
    SkinBitmap iconAlpha{4 * kW, kB};
};

TEST_F(ButtonBarTest, ButtonsAreLaidOutInARowOrAColumnAndAGapLeavesOnePlaceWithoutButtonOrTip) {
    // With a spacing of 0 the margins and the distances between buttons would vanish, and the
    // places below would prove little.
    ASSERT_GT(D(), 0);
    const int d = D(), e = 2 * d;
    const std::vector<ButtonBarItem> items = {{1300, 0}, {1301, 1}, {-1, -1}, {1303, 0}};
    struct Case {
        bool vertical;
        SIZE size;
        // A plain function pointer takes only lambdas without captures, so d and e are passed in.
        RECT (*place)(int i, int d, int e);
    };
    // With d = 3 and e = 6, slot 3 of the row runs from 6 + 3 * 15 = 51 to 63, and the row is 3 +
    // 4 * 15 = 63 wide: the last button ends at the bar's edge.
    const Case cases[] = {
        {false, {d + 4 * (d + kW), kB + e}, [](int i, int d, int e) { return RECT{e + i * (d + kW), d, e + i * (d + kW) + kW, d + kB}; }},
        {true, {kW + e, d + 4 * (kB + d)}, [](int i, int d, int e) { return RECT{e, e + i * (d + kB), e + kW, e + i * (d + kB) + kB}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertical ? "vertical" : "horizontal");
        auto bar = Make(items, c.vertical);
        RECT window;
        GetWindowRect(bar->GetHwnd(), &window);
        // The window's rectangle is in screen coordinates, so the parent's client origin is taken
        // off to get back the origin given to Make.
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        EXPECT_EQ(window.left - origin.x, 10);
        EXPECT_EQ(window.top - origin.y, 20);
        EXPECT_EQ(RectWidth(window), c.size.cx);
        EXPECT_EQ(RectHeight(window), c.size.cy);
        ASSERT_EQ(bar->Buttons().size(), 3u);
        // The gap uses up slot 2 without making a button, so the third button sits in slot 3.
        const int slots[] = {0, 1, 3};
        for (int k = 0; k < 3; ++k) EXPECT_EQ(bar->Buttons()[k]->Rect(), c.place(slots[k], d, e)) << k;
        // The tips: the first line of each command's string; none where the gap is.
        ASSERT_NE(bar->ToolTip(), nullptr);
        EXPECT_EQ(dlg::ToolTip_GetToolCount(bar->ToolTip()), 3);
        EXPECT_EQ(dlg::ToolTip_ToolTextAt(bar->ToolTip(), bar->GetHwnd(), Centre(c.place(0, d, e))), "Move");
        EXPECT_EQ(dlg::ToolTip_ToolTextAt(bar->ToolTip(), bar->GetHwnd(), Centre(c.place(3, d, e))), "Pan");
        EXPECT_EQ(dlg::ToolTip_ToolTextAt(bar->ToolTip(), bar->GetHwnd(), Centre(c.place(2, d, e))), "");
        EXPECT_EQ(bar->HitTest(Centre(c.place(2, d, e))), -1);
    }
}

TEST_F(ButtonBarTest, EachLookIsItsFrameColumnWithTheIconNormalPushedInOrGrey) {
    auto bar = Make({{1300, 1}}, false);
    const BarButton& button = *bar->Buttons()[0];
    struct Case {
        int look;
        POINT dot;
        std::uint32_t dotColour;
    };
    // The pressed look draws the icon one pixel to the right and down, so the dot from 4, 3 is
    // expected at 5, 4. The disabled look takes the icon's second column, hence blue.
    const Case cases[] = {
        {BarButton::kNormal, kDot, 0xFF0000},
        {BarButton::kHover, kDot, 0xFF0000},
        {BarButton::kPressed, {kDot.x + 1, kDot.y + 1}, 0xFF0000},
        {BarButton::kDisabled, kDot, 0x0000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        const gdi::Bitmap& image = button.Image(c.look).Bitmap();
        ASSERT_EQ(image.Width(), kW);
        ASSERT_EQ(image.Height(), kB);
        // The two corners are clear of the dot in both of its places, so they show the frame
        // alone.
        EXPECT_TRUE(Near(image.At(0, 0), kLookColours[c.look]));
        EXPECT_TRUE(Near(image.At(kW - 1, kB - 1), kLookColours[c.look]));
        EXPECT_TRUE(Near(image.At(c.dot.x, c.dot.y), c.dotColour));
        if (c.look == BarButton::kPressed) {
            EXPECT_TRUE(Near(image.At(kDot.x, kDot.y), kLookColours[c.look])) << "the icon moved away";
        }
    }
}

TEST_F(ButtonBarTest, PressingLeavingAndReleasingPostsNothingReturningFirstClicksOnce) {
    auto bar = Make({{1300, 0}, {1301, 1}}, false);
    const POINT inside = ButtonPoint(*bar, 0);
    const POINT outside{390, 290};
    MouseAt(parent, inside);
    Press(parent, inside, true);
    EXPECT_EQ(bar->LookOf(0), BarButton::kPressed);
    EXPECT_EQ(GetCapture(), bar->GetHwnd());
    MouseAt(parent, outside);
    // Leaving only suspends the press: the button looks normal, but the bar remembers it, and
    // coming back shows it pressed again. Releasing out here ends it without a command.
    EXPECT_FALSE(bar->PressedInside());
    EXPECT_EQ(bar->LookOf(0), BarButton::kNormal);
    Press(parent, outside, false);
    EXPECT_EQ(Count(WM_COMMAND, 1300), 0);
    EXPECT_EQ(GetCapture(), nullptr);

    MouseAt(parent, inside);
    Press(parent, inside, true);
    MouseAt(parent, outside);
    MouseAt(parent, inside);
    EXPECT_EQ(bar->LookOf(0), BarButton::kPressed) << "pressed again once the pointer is back";
    // What the bar shows is the look's image.
    const RECT r = bar->Buttons()[0]->Rect();
    // Only the colour is compared, with the alpha byte masked off. The button's top left corner on
    // the bar is pixel 0, 0 of its image.
    EXPECT_EQ(ReadPixel(bar->GetHwnd(), r.left, r.top) & 0xFFFFFFu,
              bar->Buttons()[0]->Image(BarButton::kPressed).Bitmap().At(0, 0) & 0xFFFFFFu);
    Press(parent, inside, false);
    // The count runs over the whole test, so this one command also shows that the first, abandoned
    // press added none.
    EXPECT_EQ(Count(WM_COMMAND, 1300), 1);
    EXPECT_EQ(bar->PressedIndex(), -1);
}

TEST_F(ButtonBarTest, ButtonStatesDriveTheLooksAndADisabledButtonNeverReacts) {
    // The first and the third button share a command, to show which of them a state given by
    // command reaches.
    auto bar = Make({{1300, 0}, {1301, 1}, {1300, 1}}, false);
    // The first button of the command takes the state; an unknown command changes nothing.
    bar->SetButtonState(1300, BarButton::kStateDisabled);
    bar->SetButtonState(1301, BarButton::kStateChecked);
    bar->SetButtonState(4242, BarButton::kStateChecked);
    EXPECT_EQ(bar->Buttons()[0]->State(), BarButton::kStateDisabled);
    EXPECT_EQ(bar->Buttons()[1]->State(), BarButton::kStateChecked);
    EXPECT_EQ(bar->Buttons()[2]->State(), BarButton::kStateNormal);
    EXPECT_EQ(bar->LookOf(0), BarButton::kDisabled);
    EXPECT_EQ(bar->LookOf(1), BarButton::kPressed) << "a checked button always shows pressed";

    const POINT disabled = ButtonPoint(*bar, 0);
    MouseAt(parent, disabled);
    // Time passes so that a hover set later by the timer would be noticed too.
    Wait(200);
    EXPECT_EQ(bar->HotIndex(), -1);
    EXPECT_EQ(bar->LookOf(0), BarButton::kDisabled) << "no hover look";
    Press(parent, disabled, true);
    Press(parent, disabled, false);
    EXPECT_EQ(Count(WM_COMMAND, 1300), 0);
    EXPECT_EQ(bar->PressedIndex(), -1);
    EXPECT_EQ(GetCapture(), nullptr);

    const POINT checked = ButtonPoint(*bar, 1);
    MouseAt(parent, checked);
    // Being hot and looking hot are separate: the checked button becomes the hot one, but its
    // state decides the look.
    EXPECT_EQ(bar->HotIndex(), 1);
    EXPECT_EQ(bar->LookOf(1), BarButton::kPressed) << "hovering a checked button keeps it pressed";
    Press(parent, checked, true);
    Press(parent, checked, false);
    EXPECT_EQ(Count(WM_COMMAND, 1301), 1) << "a checked button still clicks";

    bar->ClearStates();
    for (const auto& button : bar->Buttons()) EXPECT_EQ(button->State(), BarButton::kStateNormal);
}

TEST_F(ButtonBarTest, TheHoverLookGoesWithThePointerAndTheTipComesAfterARest) {
    // What hides a tip over a button; either way it stays hidden over that button, and the next
    // button shows its own.
    enum Hider { kPress, kItsTime };
    // Each pass makes a new bar, so no tip or hover is left over from the pass before.
    for (const Hider hider : {kPress, kItsTime}) {
        SCOPED_TRACE(hider == kPress ? "press" : "time");
        auto bar = Make({{1300, 0}, {1303, 1}}, false);
        const HWND tip = bar->ToolTip();
        ASSERT_NE(tip, nullptr);
        const POINT move = ButtonPoint(*bar, 0);
        MouseAt(parent, move);
        EXPECT_EQ(bar->HotIndex(), 0);
        EXPECT_FALSE(dlg::ToolTip_IsShown(tip));
        Wait(dlg::kToolTipInitialMs + 20);
        ASSERT_TRUE(dlg::ToolTip_IsShown(tip));
        EXPECT_EQ(GetWindowText(tip), "Move");
        if (hider == kPress) {
            Press(parent, move, true);
            Press(parent, move, false);
        } else {
            // The tip's time counts from when it appears, not from when the pointer arrives. If
            // the delay were 500 and the time 5000, the tip would have been up for about 4520 ms
            // after this wait, and for 5220 after the next one.
            Wait(dlg::kToolTipAutoPopMs - dlg::kToolTipInitialMs, 50);
            EXPECT_TRUE(dlg::ToolTip_IsShown(tip)) << "not before its time";
            Wait(dlg::kToolTipInitialMs + 200, 50);
        }
        EXPECT_FALSE(dlg::ToolTip_IsShown(tip));
        MouseAt(parent, {move.x + 1, move.y});
        Wait(dlg::kToolTipInitialMs + 20);
        EXPECT_FALSE(dlg::ToolTip_IsShown(tip));
        MouseAt(parent, ButtonPoint(*bar, 1));
        Wait(dlg::kToolTipInitialMs + 20);
        EXPECT_TRUE(dlg::ToolTip_IsShown(tip));
        EXPECT_EQ(GetWindowText(tip), "Pan");

        // The pointer leaves the bar without a word to it (straight onto the parent, which
        // takes its moves): the timer finds it gone, and the tip goes too.
        ASSERT_EQ(bar->HotIndex(), 1);
        events::MouseMove(parent, 390, 290);
        // Long enough for the hover timer to tick once after the pointer has gone.
        Wait(ButtonBar::kHoverMs + 20);
        EXPECT_EQ(bar->HotIndex(), -1);
        EXPECT_FALSE(dlg::ToolTip_IsShown(tip));
    }
}

TEST_F(ButtonBarTest, LooksFollowTheBarToWhereTheWoodIsWhenItMoves) {
    auto bar = Make({{1300, 0}}, false);
    // The middle, at 6, 5, is clear of the icon's dot at 4, 3, so this is the plain colour of the
    // opaque frame.
    const std::uint32_t before = bar->Buttons()[0]->Image(BarButton::kNormal).Bitmap().At(kW / 2, kB / 2);
    // Half transparent frames show the wood under the button: a move by a part of the wood's
    // tile shows other grain.
    std::uint32_t* alpha = frameAlpha.GetPixels();
    // Sets the low byte to 0 over the whole strip, for all four looks. This must come before the
    // next Make, whose bar is to show wood in place of the frame.
    for (int i = 0; i < 4 * kW * kB; ++i) alpha[i] = 0xFF000000u;
    auto clear = Make({{1300, 0}}, false);
    const std::uint32_t wood = clear->Buttons()[0]->Image(BarButton::kNormal).Bitmap().At(kW / 2, kB / 2);
    EXPECT_NE(wood & 0xFFFFFF, before & 0xFFFFFF);
    RECT size;
    GetClientRect(clear->GetHwnd(), &size);
    // Moves the bar by 37 and 11 from the origin Make gave it and keeps its size, so only the wood
    // behind it changes.
    MoveWindow(clear->GetHwnd(), 10 + 37, 20 + 11, size.right, size.bottom, true);
    UpdateWindow(parent);
    const RECT r = clear->Buttons()[0]->Rect();
    gdi::Bitmap expected(1, 1);
    {
        gdi::DC dc(expected);
        // Draws one pixel of wood for the sample's position on the screen. The position is worked
        // out after the move, so the expected colour belongs to the new place.
        gSkin->FillBackground(dc, {0, 0, 1, 1}, [&] {
            POINT p{r.left + kW / 2, r.top + kB / 2};
            ClientToScreen(clear->GetHwnd(), &p);
            return p;
        }());
    }
    EXPECT_EQ(ReadPixel(clear->GetHwnd(), r.left + kW / 2, r.top + kB / 2) & 0xFFFFFF, expected.At(0, 0) & 0xFFFFFF);
}

// Status bar -----------------------------------------------------------------------------------

TEST_F(BarsTest, TheStatusPaneSitsInsideTheBarAndShowsItsText) {
    StatusBar status(parent);
    EXPECT_TRUE(GetWindowLongPtr(status.GetHwnd(), GWL_STYLE) & WS_VISIBLE);
    MoveWindow(status.GetHwnd(), 0, 200, 300, 2 * gCharHeight, true);
    RECT pane;
    GetWindowRect(status.Pane(), &pane);
    POINT topLeft{pane.left, pane.top};
    ScreenToClient(status.GetHwnd(), &topLeft);
    const int c = gCharWidth * 2 / 4;
    // The pane is one text line plus two eighths of the character height, centred in the bar. With
    // both heights 16, the bar is 32, a is (32 - 4 - 16) / 2 = 6 and the pane is 20 high.
    const int a = (2 * gCharHeight - gCharHeight * 2 / 8 - gLineHeight) / 2;
    EXPECT_EQ(topLeft.x, c);
    EXPECT_EQ(topLeft.y, a);
    EXPECT_EQ(RectWidth(pane), 300 - 2 * c);
    EXPECT_EQ(RectHeight(pane), 2 * gCharHeight - 2 * a);
    EXPECT_TRUE(IsWindowVisible(status.Pane()));
    EXPECT_EQ(GetDlgCtrlID(status.Pane()), StatusBar::kPaneId);

    status.SetText("Add a Region");
    EXPECT_EQ(status.GetText(), "Add a Region");
    status.SetText(nullptr);
    // A null text empties the pane and is not an error.
    EXPECT_EQ(status.GetText(), "");
    // Without a scene there is no hint to show: the text stays.
    status.SetText("kept");
    status.ShowToolHint();
    EXPECT_EQ(status.GetText(), "kept");
    // A bar narrower than its margins keeps an empty pane rather than a negative one.
    MoveWindow(status.GetHwnd(), 0, 200, c, 2, true);
    GetWindowRect(status.Pane(), &pane);
    // The margins alone take 2 * c from a bar that is c wide, which would leave -c; the width
    // stops at 0.
    EXPECT_EQ(RectWidth(pane), 0);
    EXPECT_GE(RectHeight(pane), 0);
}

}  // namespace
}  // namespace uitest
