// The strip over a top-level window's client area (the menu bar's place): the client area and
// its coordinates start below it, the children keep their client places, the strip is drawn
// into the window's surface and takes the mouse that lands on it.

#include <memory>

#include "tests/window/WindowTestSupport.h"

namespace wndtest {
namespace {

using TopBarTest = WindowTest;

TEST_F(TopBarTest, TheClientAreaStartsBelowTheStripWhichDrawsAndTakesItsOwnMouse) {
    HWND top = Top("top", {100, 100, 500, 400}, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = Child("child", top, {0, 0, 50, 40});
    int painted = 0, paintedWidth = 0;
    std::vector<std::pair<UINT, POINT>> barMouse;
    auto bar = std::make_shared<TopBar>();
    bar->height = 20;
    bar->paint = [&](HWND, const DrawContext& dc, int width) {
        ++painted;
        paintedWidth = width;
        FillRect(dc, {0, 0, width, 20}, 0xFF102030u);
    };
    bar->mouse = [&](HWND, UINT message, POINT p) { barMouse.push_back({message, p}); };
    rec.Clear();
    ASSERT_TRUE(SetTopBar(top, bar));
    RECT client{};
    GetClientRect(top, &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 280}));
    ASSERT_NE(rec.Last(WM_SIZE, "top"), nullptr);
    EXPECT_EQ(rec.Last(WM_SIZE, "top")->lParam, MAKELPARAM(400, 280));
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    EXPECT_EQ(origin, (POINT{100, 120}));

    Drain();
    EXPECT_GE(painted, 1);
    EXPECT_EQ(paintedWidth, 400);
    const DrawContext whole = GetDrawContext(top);
    ASSERT_TRUE(whole.IsValid());
    EXPECT_EQ(whole.surface.pixels[5 * whole.surface.pitch + 5], 0xFF102030u) << "the strip is in the surface";
    ReleaseDrawContext(whole);

    // Client points below the strip reach the child; points above it reach the strip.
    rec.Clear();
    events::MouseButtonEvent(top, 10, 10, events::MouseButton::Left, true);
    events::MouseButtonEvent(top, 10, -5, events::MouseButton::Left, true);
    Drain();
    EXPECT_EQ(rec.Who(WM_LBUTTONDOWN), std::vector<std::string>{"child"});
    ASSERT_EQ(barMouse.size(), 1u);
    EXPECT_EQ(barMouse[0].first, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(barMouse[0].second, (POINT{10, 15}));
    EXPECT_EQ(WindowFromPoint({110, 130}), child);
    EXPECT_EQ(WindowFromPoint({110, 105}), top);

    ASSERT_TRUE(SetTopBar(top, nullptr));
    GetClientRect(top, &client);
    EXPECT_EQ(client, (RECT{0, 0, 400, 300}));
    EXPECT_FALSE(SetTopBar(child, bar)) << "only a top-level window has one";
}

}  // namespace
}  // namespace wndtest
