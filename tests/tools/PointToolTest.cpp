// The point tools: picking points and edges, CTRL insertion, point drags by the tools' amounts,
// one undo entry per action, and the select-only mode while a selected object keeps its points.

#include "tests/tools/EditToolTestSupport.h"

namespace tooltest {
namespace {

// Sets up one selected square region in point editing, which the tests click and drag through the
// scene. Its points keep the order of the corners below: 0 and 1 on the near edge at z 1000, 2 and
// 3 on the far edge at z 1200, with the centre at (1344, 0, 1100).
class PointToolTest : public EditToolFixture {
protected:
    // The base must run first, as it sets up the scene and the camera that the region and the
    // screen positions depend on.
    void SetUp() override {
        EditToolFixture::SetUp();
        region = Add<scenetest::TestRegion>();
        const std::vector<Vec3> corners = {{1244, 0, 1000}, {1444, 0, 1000}, {1444, 0, 1200}, {1244, 0, 1200}};
        // Straight edges, so that an edge's middle on the screen lies on the outline.
        region->shape.Set(Matrix(), corners, std::vector<float>(corners.size(), 1.0f), true, nullptr);
        region->shape.RebuildCurve();
        region->SetSelected(true);
        scene->SetEditPoints(true);
    }
    // Gives the point's place at the time of the call, so a test takes it before a drag moves the
    // point.
    CPoint PointOnScreen(int i) { return Screen(region->GetPoint(i)); }
    std::vector<int> SelectedPoints() {
        std::vector<int> out;
        for (int i = 0; i < region->GetPointCount(); ++i) {
            if (region->IsPointSelected(i)) out.push_back(i);
        }
        return out;
    }
    void SelectAllPoints() {
        for (int i = 0; i < region->GetPointCount(); ++i) region->SetPointSelected(i, true);
    }
    scenetest::TestRegion* region = nullptr;
};

// The rows run as one sequence: each click starts from the selection the row before left, so their
// order matters. A plain click replaces the selection, as {2} gives way to {0, 1}.
TEST_F(PointToolTest, ClicksSelectPointsAndEdgesShiftTogglesThemOneUndoEntryEach) {
    UseTool(kClassSubSelectTool);
    const CPoint edgeMiddle = Screen(Vec3(1344, 0, 1000));
    struct Case {
        const char* name;
        CPoint at;
        bool shift;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"a point", PointOnScreen(2), false, {2}},
        {"an edge: both its ends", edgeMiddle, false, {0, 1}},
        {"SHIFT on the edge toggles both ends", edgeMiddle, true, {}},
        {"SHIFT on a point adds it", PointOnScreen(3), true, {3}},
        {"SHIFT on it again removes it", PointOnScreen(3), true, {}},
        {"empty space with SHIFT changes nothing", Screen(Vec3(800, 0, 1100)), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> before = SelectedPoints();
        const int undoBefore = UndoCount();
        if (c.shift) Hold(wnd::VK_SHIFT);
        Click(c.at);
        ReleaseAllKeys();
        EXPECT_EQ(SelectedPoints(), c.after);
        // A click that leaves the selection as it was must add no undo entry, as in the last row.
        EXPECT_EQ(UndoCount(), undoBefore + (before != c.after ? 1 : 0));
    }
    // Empty space without SHIFT deselects every point.
    region->SetPointSelected(1, true);
    // The last row left nothing selected, so point 1 was selected directly to give this click
    // something to clear.
    Click(Screen(Vec3(800, 0, 1100)));
    EXPECT_TRUE(SelectedPoints().empty());
}

TEST_F(PointToolTest, CtrlClickOnAnEdgeInsertsOnePointThereAndNowhereElse) {
    auto* tool = UseTool<SubSelectTool>(kClassSubSelectTool);
    const CPoint onEdge = Screen(Vec3(1300, 0, 1200));
    Hold(wnd::VK_CONTROL);
    // Hovering shows where the point would go.
    tool->OnMouseMove(onEdge);
    // The check is skipped where the cursor did not load.
    if (app->GetCursor(SubSelectTool::kCursorInsert)) {
        EXPECT_EQ(input.cursor, app->GetCursor(SubSelectTool::kCursorInsert));
    }
    const int before = UndoCount();
    Click(Screen(Vec3(700, 0, 1100)));
    EXPECT_EQ(region->GetPointCount(), 4);
    EXPECT_EQ(UndoCount(), before);

    Click(onEdge);
    ReleaseAllKeys();
    ASSERT_EQ(region->GetPointCount(), 5);
    EXPECT_EQ(UndoCount(), before + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Insert Point");
    bool found = false;
    // The click is in whole pixels, hence the 3 units of slack. The nearest corner, at x 1244, is
    // 56 units away, so none of the old points can match.
    for (int i = 0; i < 5; ++i) found = found || region->GetPoint(i).Distance(Vec3(1300, 0, 1200)) < 3.0f;
    EXPECT_TRUE(found);
    gUndoHistory.Undo();
    EXPECT_EQ(region->GetPointCount(), 4);
}

TEST_F(PointToolTest, DraggingAnUnselectedPointSelectsItThenMovesItAndUndoesToTheSameText) {
    auto* tool = UseTool<SubMoveTool>(kClassSubMoveTool);
    EXPECT_EQ(tool->GetCommandId(), 1306);
    const std::string before = SceneText(*scene);
    const int undoBefore = UndoCount();
    const Vec3 start = region->GetPoint(1);
    const CPoint from = PointOnScreen(1);
    Drag(from, CPoint{from.x + 60, from.y + 30}, 6);
    EXPECT_EQ(SelectedPoints(), std::vector<int>{1});
    EXPECT_NE(region->GetPoint(1), start);
    EXPECT_EQ(region->GetPoint(0), Vec3(1244, 0, 1000)) << "only the selected point";
    EXPECT_EQ(region->EditCount(), 0);
    // The press on the unselected point records the selection and the drag records the move, so
    // two undos are needed to get back.
    EXPECT_EQ(UndoCount(), undoBefore + 2);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Move");
    gUndoHistory.Undo();
    gUndoHistory.Undo();
    EXPECT_EQ(SceneText(*scene), before);
}

// A drag of 300 pixels is half a turn, which carries each corner to the opposite one: point 0 goes
// from (1244, 1000) to (1444, 1200) in x and z, since 2 * 1344 - 1244 = 1444 and 2 * 1100 - 1000 =
// 1200.
TEST_F(PointToolTest, RotatingThreeHundredPixelsLeftTurnsThePointsByPiAboutTheirBoxCentre) {
    SelectAllPoints();
    auto* tool = UseTool<SubRotateTool>(kClassSubRotateTool);
    const CPoint from = PointOnScreen(0);
    Drag(from, CPoint{from.x - 300, from.y}, 10);
    EXPECT_EQ(tool->PivotPoint(), Vec3(1344, 0, 1100));
    const Vec3 corners[] = {{1444, 0, 1200}, {1244, 0, 1200}, {1244, 0, 1000}, {1444, 0, 1000}};
    for (int i = 0; i < 4; ++i) ExpectNear(region->GetPoint(i), corners[i], 0.05f);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Rotate");
}

TEST_F(PointToolTest, ScalingPointsNeverGoesBelowAHundredth) {
    SelectAllPoints();
    UseTool(kClassSubScaleTool);
    const CPoint from = PointOnScreen(0);
    Drag(from, CPoint{from.x, from.y + 500}, 10);
    // Each corner 100 units from the centre in x and z: a hundredth of that is left.
    ExpectNear(region->GetPoint(0), Vec3(1343, 0, 1099), 1e-3f);
    // The opposite corner stays on its own side of the centre: the limit also keeps the outline
    // from turning inside out.
    ExpectNear(region->GetPoint(2), Vec3(1345, 0, 1101), 1e-3f);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Scale");
}

TEST_F(PointToolTest, AnObjectThatKeepsItsPointsMakesTheToolsSelectOnlyUntilTheSelectionChanges) {
    auto* rigid = Add<RigidOutline>();
    rigid->MakePoints({600, 700, 800});
    rigid->SetSelected(true);
    // One selected object that refuses point transforms is enough to put the tool in select-only
    // mode, even though the region's own points could move.
    auto* tool = UseTool<SubMoveTool>(kClassSubMoveTool);
    EXPECT_EQ(tool->GetCommandId(), SubTransformTool::kCommandSelectOnly);

    region->SetPointSelected(1, true);
    const Vec3 start = region->GetPoint(1);
    const CPoint from = PointOnScreen(1);
    Drag(from, CPoint{from.x + 60, from.y});
    EXPECT_EQ(region->GetPoint(1), start) << "select only";

    // The selection changes: the scene's panel refresh tells the tool, which can move again.
    scene->SetSelection({region});
    Frame();
    EXPECT_EQ(scene->CurrentTool(), tool);
    EXPECT_EQ(tool->GetCommandId(), 1306);
    // Selected again so that the drag starts on a selected point, whatever the earlier drag and
    // the new selection left.
    region->SetPointSelected(1, true);
    Drag(from, CPoint{from.x + 60, from.y});
    EXPECT_NE(region->GetPoint(1), start);
}

}  // namespace
}  // namespace tooltest
