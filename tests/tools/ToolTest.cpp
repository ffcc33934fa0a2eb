// The navigation every tool shares: pan, orbit, dolly, wheel, arrow keys, the context-menu
// click and the mouse capture.

#include "tests/tools/ToolTestSupport.h"

namespace tooltest {
namespace {

// The base's behaviour alone, with a switch for the context menu.
class NavTool final : public Tool {
public:
    NavTool() : Tool(-1, 1) {}
    int GetCommandId() const override { return 1303; }
    bool AllowsContextMenu() const override { return allowMenu; }
    bool allowMenu = false;
};

std::vector<wnd::POINT> gMenus;
void RecordMenu(const wnd::POINT& screen) { gMenus.push_back(screen); }

class ToolTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        gMenus.clear();
        Tool::SetContextMenuHook(RecordMenu);
        AppTestAccess::LoadCursors(*app);
        tool = std::make_unique<NavTool>();
    }
    void TearDown() override {
        tool.reset();
        Tool::SetContextMenuHook(nullptr);
        if (buttons) wnd::DestroyWindow(buttons);
        ToolFixture::TearDown();
    }
    // The mouse buttons as the window layer's logical key state has them.
    void Buttons(bool left, bool right) {
        if (!buttons) {
            buttons = wnd::CreateWindowEx(0, "", "buttons", wnd::WS_OVERLAPPEDWINDOW | wnd::WS_VISIBLE, 0, 0, 200, 200,
                                          nullptr, 0);
            ASSERT_NE(buttons, nullptr);
        }
        using wnd::events::MouseButton;
        if ((wnd::GetKeyState(wnd::VK_LBUTTON) < 0) != left) wnd::events::MouseButtonEvent(buttons, 5, 5, MouseButton::Left, left);
        if ((wnd::GetKeyState(wnd::VK_RBUTTON) < 0) != right) wnd::events::MouseButtonEvent(buttons, 5, 5, MouseButton::Right, right);
        wnd::MSG m;
        while (wnd::PeekMessage(&m, nullptr, 0, 0, wnd::PM_REMOVE)) wnd::DispatchMessage(&m);
        ASSERT_EQ(wnd::GetKeyState(wnd::VK_LBUTTON) < 0, left);
        ASSERT_EQ(wnd::GetKeyState(wnd::VK_RBUTTON) < 0, right);
    }
    float Distance() const { return view->GetEye().Distance(view->GetAt()); }

    std::unique_ptr<NavTool> tool;
    wnd::HWND buttons = nullptr;
};

TEST_F(ToolTest, MiddleDragPansTheGroundWithTheMouse) {
    const Vec3 eye = view->GetEye();
    const Vec3 target = view->GetAt();
    EXPECT_TRUE(tool->OnMButtonDown(CPoint{400, 300}));
    EXPECT_TRUE(input.captured);
    EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavPan);
    if (app->GetCursor(Tool::kCursorPan)) {
        EXPECT_EQ(input.cursor, app->GetCursor(Tool::kCursorPan));
    }

    // The drag measures from its start: two moves to the same point give the same camera.
    EXPECT_TRUE(tool->OnMouseMove(CPoint{350, 300}));
    EXPECT_TRUE(tool->OnMouseMove(CPoint{420, 260}));
    const Vec3 afterFirstPath = view->GetEye();
    tool->OnMouseMove(CPoint{350, 300});
    tool->OnMouseMove(CPoint{420, 260});
    EXPECT_EQ(view->GetEye(), afterFirstPath);
    // Mouse to the right and up: the ground follows, so the camera goes left and back.
    EXPECT_LT(afterFirstPath.x, eye.x);
    EXPECT_LT(afterFirstPath.z, eye.z);
    EXPECT_EQ(view->GetEye() - eye, view->GetAt() - target);

    EXPECT_TRUE(tool->OnMButtonUp(CPoint{420, 260}));
    EXPECT_FALSE(input.captured);
    EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavNone);
    EXPECT_FALSE(tool->OnMouseMove(CPoint{430, 260}));
}

TEST_F(ToolTest, RightClickOpensTheMenuOnlyWhereTheToolAllowsIt) {
    struct Case {
        bool allow;
        bool topDown;
        CPoint moveTo;  // a move before the release ({-1, -1}: none)
        bool answer;
        bool menu;
        bool orbited;
    };
    const Case cases[] = {
        {false, false, {-1, -1}, false, false, false},
        {true, false, {-1, -1}, true, true, false},
        // A drag orbits in the Perspective setting and then opens no menu...
        {true, false, {450, 320}, true, false, true},
        // ...but in the Top-Down setting it never leaves the click, so the menu still opens.
        {true, true, {450, 320}, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.allow << c.topDown << c.moveTo.x);
        tool = std::make_unique<NavTool>();
        tool->allowMenu = c.allow;
        view->SetCamera(c.topDown ? View::kTopDown : View::kPerspective, c.topDown ? Vec3(1344, 900, 1344) : Vec3(1344, 600, 200),
                        Vec3(1344, 0, 1344));
        const Vec3 eye = view->GetEye();
        gMenus.clear();
        EXPECT_TRUE(tool->OnRButtonDown(CPoint{400, 300}));
        if (c.moveTo.x >= 0) tool->OnMouseMove(c.moveTo);
        EXPECT_EQ(tool->GetNavigationMode(), c.orbited ? Tool::kNavOrbit : Tool::kNavOrbitPending);
        EXPECT_EQ(tool->OnRButtonUp(c.moveTo.x >= 0 ? c.moveTo : CPoint{400, 300}), c.answer);
        EXPECT_EQ(gMenus.size(), c.menu ? 1u : 0u);
        EXPECT_EQ(view->GetEye() != eye, c.orbited);
        EXPECT_FALSE(input.captured);
        EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavNone);
    }
}

TEST_F(ToolTest, BothButtonsDollyAndTheRightReleaseOpensNoMenu) {
    tool->allowMenu = true;
    const float distance = Distance();
    Buttons(false, true);
    EXPECT_TRUE(tool->OnRButtonDown(CPoint{400, 300}));
    Buttons(true, true);
    EXPECT_TRUE(tool->OnLButtonDown(CPoint{400, 300}));
    EXPECT_TRUE(tool->OnMouseMove(CPoint{400, 250}));
    EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavDolly);
    EXPECT_TRUE(input.captured);
    if (app->GetCursor(Tool::kCursorDolly)) {
        EXPECT_EQ(input.cursor, app->GetCursor(Tool::kCursorDolly));
    }
    tool->OnMouseMove(CPoint{400, 200});
    EXPECT_LT(Distance(), distance);  // the mouse went up: closer

    Buttons(true, false);
    EXPECT_TRUE(tool->OnRButtonUp(CPoint{400, 200}));
    EXPECT_TRUE(gMenus.empty());
    EXPECT_FALSE(input.captured);
    Buttons(false, false);
    EXPECT_FALSE(tool->OnLButtonUp(CPoint{400, 200}));
    EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavNone);
}

TEST_F(ToolTest, TheWheelZoomsOnlyWhenNoDragRuns) {
    const float distance = Distance();
    EXPECT_TRUE(tool->OnMouseWheel(2));
    EXPECT_NEAR(Distance(), distance * (1 - 24 * 60 / View::kFarPlane), 0.05f);

    EXPECT_TRUE(tool->OnMButtonDown(CPoint{400, 300}));
    const float duringPan = Distance();
    EXPECT_FALSE(tool->OnMouseWheel(2));
    EXPECT_EQ(Distance(), duringPan);
    // Neither a second navigation button.
    EXPECT_FALSE(tool->OnRButtonDown(CPoint{400, 300}));
}

TEST_F(ToolTest, HeldArrowKeysScrollEveryFrame) {
    EXPECT_FALSE(tool->OnKeyDown(wnd::VK_RETURN));
    EXPECT_TRUE(tool->OnKeyDown(wnd::VK_RIGHT));
    Vec3 eye = view->GetEye();
    for (int frame = 0; frame < 3; ++frame) {
        tool->Update();
        EXPECT_GT(view->GetEye().x, eye.x);
        eye = view->GetEye();
    }
    EXPECT_TRUE(tool->OnKeyUp(wnd::VK_RIGHT));
    tool->Update();
    EXPECT_EQ(view->GetEye(), eye);
}

TEST_F(ToolTest, ATrackedDragFollowsAWrappedCursor) {
    // The cursor left the window at the right and came back at the left edge: the drag goes
    // on from where the jump put it, without a leap.
    EXPECT_TRUE(tool->OnMButtonDown(CPoint{790, 300}));
    tool->OnMouseMove(CPoint{799, 300});
    const Vec3 beforeWrap = view->GetEye();
    input.jump = wnd::POINT{-790, 0};
    tool->OnMouseMove(CPoint{801, 300});  // reappears at 11
    input.jump = wnd::POINT{};
    const Vec3 afterWrap = view->GetEye();
    EXPECT_LT((afterWrap - beforeWrap).Length(), 10.0f);
    tool->OnMouseMove(CPoint{21, 300});  // 10 further right than the wrapped position
    EXPECT_LT(view->GetEye().x, afterWrap.x);
}

TEST_F(ToolTest, DeletingAToolMidDragLeavesNoCapture) {
    EXPECT_TRUE(tool->OnRButtonDown(CPoint{400, 300}));
    EXPECT_TRUE(input.captured);
    tool.reset();
    EXPECT_FALSE(input.captured);
}

}  // namespace
}  // namespace tooltest
