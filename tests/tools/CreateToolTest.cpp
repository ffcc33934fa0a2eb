// The placement tools' base: the selection put aside and brought back, the one undoable
// addition with CTRL keeping the tool or the move tool following, the releases that the base
// consumes, Escape from inside the tool's own handler, edge scrolling and the Add-tool form.

#include "app/ClassPanels.h"
#include "tests/support/TestPanel.h"
#include "tests/tools/EditToolTestSupport.h"

namespace tooltest {
namespace {

class CreateToolTest : public EditToolFixture {
protected:
    void SetUp() override {
        EditToolFixture::SetUp();
        first = Block(Vec3(1200, 0, 1000));
        second = Block(Vec3(1500, 0, 1000));
        first->SetSelected(true);
        second->SetSelected(true);
    }
    void TearDown() override {
        ReleaseButtons();
        EditToolFixture::TearDown();
    }
    TestPlaceTool* Place() { return UseTool<TestPlaceTool>(kClassAddRockTool); }
    TestPlaceTool* CurrentPlaceTool() {
        return scene->CurrentToolKey() == kClassAddRockTool ? static_cast<TestPlaceTool*>(scene->CurrentTool()) : nullptr;
    }
    // A left click that puts down a ground point, and the right click that finishes.
    void PutPoint(const CPoint& p) {
        scene->OnMouseMove(p);
        scene->OnLButtonDown(p);
        scene->OnLButtonUp(p);
    }
    void RightClick(const CPoint& p) {
        scene->OnRButtonDown(p);
        scene->OnRButtonUp(p);
    }
    // The buttons as the window layer's logical key state has them (the dolly reads them).
    void Buttons(bool left, bool right) {
        if (!buttons) {
            buttons = wnd::CreateWindowEx(0, "", "buttons", wnd::WS_OVERLAPPEDWINDOW | wnd::WS_VISIBLE, 0, 0, 200, 200,
                                          nullptr, 0);
        }
        using wnd::events::MouseButton;
        if ((wnd::GetKeyState(wnd::VK_LBUTTON) < 0) != left) wnd::events::MouseButtonEvent(buttons, 5, 5, MouseButton::Left, left);
        if ((wnd::GetKeyState(wnd::VK_RBUTTON) < 0) != right) wnd::events::MouseButtonEvent(buttons, 5, 5, MouseButton::Right, right);
        wnd::MSG m;
        while (wnd::PeekMessage(&m, nullptr, 0, 0, wnd::PM_REMOVE)) wnd::DispatchMessage(&m);
    }
    void ReleaseButtons() {
        if (!buttons) return;
        Buttons(false, false);
        wnd::DestroyWindow(buttons);
        buttons = nullptr;
    }
    std::vector<TestBlock*> Blocks() { return All<TestBlock>(); }

    TestBlock* first = nullptr;
    TestBlock* second = nullptr;
    wnd::HWND buttons = nullptr;
    const CPoint ground{400, 400};
};

TEST_F(CreateToolTest, ActivationPutsTheSelectionAsideShowsThePlaceCursorAndTheClassForm) {
    const ClassPanelTable saved = gClassPanels;
    gClassPanels.Clear();
    static int formClass = 0;
    static PropList* formDefaults = nullptr;
    for (int key = 0; key < kClassCount; ++key) {
        ClassPanelMakers makers;
        if (key == 0) {
            makers.addForm = [](PropList& defaults, int classKey) -> std::unique_ptr<PropPanel> {
                formClass = classKey;
                formDefaults = &defaults;
                return std::make_unique<testsupport::TestPanel>();
            };
        }
        gClassPanels.Register(makers);
    }
    scene->SetEditPoints(true);
    TestPlaceTool* tool = Place();
    EXPECT_TRUE(tool->IsCreating());
    EXPECT_TRUE(Selection().empty());
    EXPECT_FALSE(scene->IsEditPoints());
    if (app->GetCursor(CreateTool::kCursorPlace)) {
        EXPECT_EQ(input.cursor, app->GetCursor(CreateTool::kCursorPlace));
    }
    ASSERT_FALSE(host.panels.empty());
    EXPECT_EQ(host.panels.back(), "tool form");
    EXPECT_EQ(formClass, kClassAccessory);
    EXPECT_EQ(formDefaults, &TestBlock::Table());
    EXPECT_FALSE(tool->ShowsSelectionProperties());
    EXPECT_FALSE(tool->AllowsContextMenu());
    gClassPanels = saved;

    // Choosing another tool in the middle brings the selection back.
    PutPoint(ground);
    UseTool(kClassSelectTool);
    EXPECT_EQ(Selection(), Sorted({first, second}));
}

TEST_F(CreateToolTest, FinishingAddsOneUndoableObjectAndTheMoveToolFollowsNextFrame) {
    Place();
    const int before = UndoCount();
    PutPoint(ground);
    RightClick(ground);
    ASSERT_EQ(Blocks().size(), 3u);
    TestBlock* made = nullptr;
    for (TestBlock* b : Blocks()) made = (b != first && b != second) ? b : made;
    EXPECT_EQ(Selection(), std::vector<Object*>{made});
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Select") << "the first line of the tool's string";
    // Not at once: the tool was still running its handler.
    EXPECT_EQ(scene->CurrentToolKey(), kClassAddRockTool);
    NextFrame();
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
    EXPECT_EQ(Selection(), std::vector<Object*>{made});

    // Undo takes the object away and brings back what was selected before the tool.
    gUndoHistory.Undo();
    EXPECT_EQ(Blocks().size(), 2u);
    EXPECT_EQ(Selection(), Sorted({first, second}));
}

TEST_F(CreateToolTest, CtrlKeepsTheToolForTheNextObjectWithNothingSelected) {
    TestPlaceTool* tool = Place();
    Hold(wnd::VK_CONTROL);
    PutPoint(ground);
    RightClick(ground);
    PutPoint(CPoint{450, 400});
    RightClick(CPoint{450, 400});
    ReleaseAllKeys();
    NextFrame();
    EXPECT_EQ(CurrentPlaceTool(), tool);
    EXPECT_TRUE(tool->IsCreating());
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Blocks().size(), 4u);
    // Undo removes the last one and hands over to the move tool with the one before selected.
    TestBlock* last = nullptr;
    for (TestBlock* b : Blocks()) last = b->position.x > 0 ? b : last;
    gUndoHistory.Undo();
    EXPECT_EQ(Blocks().size(), 3u);
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
    EXPECT_EQ(Selection().size(), 1u);
    NextFrame();
}

TEST_F(CreateToolTest, TheSelectionPutAsideLeavesOutObjectsDeletedMeanwhile) {
    // The second block goes out of the scene through the history and is freed with it.
    gUndoHistory.Execute(new DeleteCommand({second}, kStringDelete));
    gUndoHistory.Undo();
    first->SetSelected(true);
    second->SetSelected(true);
    Place();
    gUndoHistory.Redo();
    gUndoHistory.Clear();
    app->FlushDeletes();
    ASSERT_EQ(Blocks().size(), 1u);
    // Escape puts the selection back: only what still exists.
    scene->OnKeyDown(wnd::VK_ESCAPE);
    EXPECT_EQ(Selection(), std::vector<Object*>{first});
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
}

TEST_F(CreateToolTest, EscapeSwitchesToolsInsideTheHandlerWhichStillRunsOnTheLiveTool) {
    TestPlaceTool* tool = Place();
    PutPoint(ground);
    EXPECT_TRUE(scene->OnKeyDown(wnd::VK_ESCAPE));
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
    // The handler wrote to the tool after the switch (a sanitizer build sees a freed one); it
    // goes at the next flush.
    EXPECT_EQ(tool->escapes, 2);
    EXPECT_EQ(Selection(), Sorted({first, second}));
    EXPECT_EQ(UndoCount(), 0);
    NextFrame();
    EXPECT_EQ(scene->CurrentToolKey(), kClassMoveTool);
}

TEST_F(CreateToolTest, AReleaseAfterAFinishEndedItsPressTakesNoCaptureAgain) {
    for (bool ctrl : {true, false}) {
        SCOPED_TRACE(ctrl);
        TestPlaceTool* tool = Place();
        PutPoint(ground);
        const int before = UndoCount();
        EXPECT_TRUE(scene->OnRButtonDown(ground));
        EXPECT_TRUE(input.captured);
        // Enter finishes while the right button is down: the finish ends the press's capture.
        if (ctrl) Hold(wnd::VK_CONTROL);
        scene->OnKeyDown(wnd::VK_RETURN);
        ReleaseAllKeys();
        EXPECT_FALSE(input.captured);
        EXPECT_EQ(UndoCount(), before + 1);
        EXPECT_TRUE(scene->OnRButtonUp(ground));
        EXPECT_FALSE(input.captured);
        EXPECT_FALSE(tool->IsCapturing());
        EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavNone);
        EXPECT_EQ(gMenuCount, 0);
        EXPECT_EQ(UndoCount(), before + 1) << "the release finishes nothing more";
        NextFrame();
    }
}

TEST_F(CreateToolTest, TheReleasesThatStartADollyAddNothingAndFinishNothing) {
    struct Case {
        const char* name;
        bool leftFirst;
    };
    for (const Case& c : {Case{"left, then right", true}, Case{"right, then left", false}}) {
        SCOPED_TRACE(c.name);
        TestPlaceTool* tool = Place();
        PutPoint(CPoint{300, 400});
        const size_t points = tool->points.size();
        const int before = UndoCount();
        if (c.leftFirst) {
            Buttons(true, false);
            scene->OnLButtonDown(ground);
            Buttons(true, true);
            scene->OnRButtonDown(ground);
        } else {
            Buttons(false, true);
            scene->OnRButtonDown(ground);
            Buttons(true, true);
            scene->OnLButtonDown(ground);
        }
        const size_t afterPress = tool->points.size();
        EXPECT_TRUE(scene->OnMouseMove(CPoint{ground.x, ground.y - 20}));
        EXPECT_EQ(tool->GetNavigationMode(), Tool::kNavDolly);
        EXPECT_EQ(tool->points.size(), afterPress) << "no point from the releases";
        EXPECT_EQ(UndoCount(), before) << "nothing finished";
        Buttons(true, false);
        EXPECT_TRUE(scene->OnRButtonUp(CPoint{ground.x, ground.y - 20}));
        Buttons(false, false);
        scene->OnLButtonUp(CPoint{ground.x, ground.y - 20});
        EXPECT_EQ(UndoCount(), before);
        EXPECT_FALSE(input.captured);
        EXPECT_EQ(tool->points.size() - points, c.leftFirst ? 1u : 0u) << "only a press outside the navigation adds";
        scene->OnKeyDown(wnd::VK_ESCAPE);
        NextFrame();
    }
}

TEST_F(CreateToolTest, TheViewScrollsWhileTheToolHoldsTheCaptureInTheBorder) {
    TestPlaceTool* tool = Place();
    const CPoint edge{2, 300};
    scene->OnMouseMove(edge);
    const Vec3 eye = view->GetEye();
    Frame();
    EXPECT_EQ(view->GetEye(), eye) << "no capture, no scrolling";
    tool->BeginCapture();
    Frame();
    EXPECT_LT(view->GetEye().x, eye.x);
    tool->EndCapture();
}

}  // namespace
}  // namespace tooltest
