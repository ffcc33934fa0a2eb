// The selection tool: picking, click cycling, SHIFT, the 2-pixel rule, the marquee, one undo
// entry per action, hover cursors and the context menu.

#include "tests/tools/EditToolTestSupport.h"

namespace tooltest {
namespace {

// Fixture for picking through overlapping objects. The columns share x = 1344 and differ in z, so
// index order is also depth order: columns[0] is the one a ray from the camera meets first. The
// tests below rely on that when they expect indices.
class SelectToolTest : public EditToolFixture {
protected:
    void SetUp() override {
        EditToolFixture::SetUp();
        // Three tall columns one behind the other: the ray under the near one's face crosses
        // all three.
        for (float z : {1000.0f, 1100.0f, 1200.0f}) columns.push_back(Block(Vec3(1344, 0, z), Vec3(40, 200, 40)));
        tool = UseTool<SelectTool>(kClassSelectTool);
    }
    std::vector<TestBlock*> columns;
    // Set in SetUp and current from then on. The hover test makes another tool current and works
    // with the pointer UseTool returns instead.
    SelectTool* tool = nullptr;
};

TEST_F(SelectToolTest, PickingListsEachObjectUnderTheRayOnceNearestFirst) {
    std::vector<PickHit> hits;
    int selected = -1;
    int unselected = -1;
    // With the middle column selected the two indices must differ. The unselected one is expected
    // to be 2, not 0, although columns[0] is nearer and unselected too: it is the next object
    // behind the selected one, which a plain click takes.
    columns[1]->SetSelected(true);
    // Each column reports the ray's entry and its exit, like a mesh's faces.
    tool->Pick(On(columns[0]), hits, &selected, &unselected);
    // Three hits, not six: the entry and the exit of one column count as a single hit. The loop
    // below indexes hits, so a wrong size has to stop the test here.
    ASSERT_EQ(hits.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(hits[i].object, columns[i]);
    EXPECT_LT(hits[0].distance, hits[1].distance);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(unselected, 2);
    // The terrain is never picked: the sky and the bare ground give nothing.
    tool->Pick(Screen(Vec3(400, 0, 1344)), hits, &selected, &unselected);
    EXPECT_TRUE(hits.empty());
    // Both variables still hold 1 and 2 from the pick above, so a call that left them untouched
    // would give 3.
    EXPECT_EQ(selected + unselected, 0);
}

TEST_F(SelectToolTest, ClicksOnOneSpotStepThroughTheOverlappingObjectsOneUndoEntryEach) {
    const CPoint spot = On(columns[0]);
    const int before = UndoCount();
    // The selection is not cleared between clicks, as each click steps on from the object the last
    // one selected. After the farthest column the fourth click starts again at the nearest.
    const std::vector<Object*> expected[] = {{columns[0]}, {columns[1]}, {columns[2]}, {columns[0]}};
    for (int i = 0; i < 4; ++i) {
        Click(spot);
        EXPECT_EQ(Selection(), expected[i]) << "click " << i + 1;
        EXPECT_EQ(UndoCount(), before + i + 1);
        EXPECT_STREQ(gUndoHistory.GetUndoText(), "Select");
    }
    // Undo walks the clicks back.
    gUndoHistory.Undo();
    // Taking back the fourth click gives the state after the third, which had columns[2] selected.
    EXPECT_EQ(Selection(), std::vector<Object*>{columns[2]});
}

TEST_F(SelectToolTest, ClickCasesWithAndWithoutShift) {
    const CPoint onColumns = On(columns[0]);
    const CPoint empty = Screen(Vec3(500, 0, 1344));
    // The int lists are indices into columns. The flag recorded tells whether the click adds an
    // undo entry; a click that changes nothing must add none.
    struct Case {
        const char* name;
        std::vector<int> selectedBefore;
        bool shift;
        CPoint at;
        std::vector<int> selectedAfter;
        bool recorded;
    };
    const Case cases[] = {
        {"shift adds the nearest", {}, true, onColumns, {0}, true},
        {"shift removes only the nearest selected", {0, 1}, true, onColumns, {1}, true},
        {"the next one behind, others off", {1}, false, onColumns, {2}, true},
        {"empty space deselects everything", {0, 2}, false, empty, {}, true},
        {"empty space with shift changes nothing", {0, 2}, true, empty, {0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->DeselectAll();
        for (int i : c.selectedBefore) columns[static_cast<size_t>(i)]->SetSelected(true);
        if (c.shift) Hold(wnd::VK_SHIFT);
        // Counted after the selection is prepared, so that only the click itself can change the
        // difference checked below.
        const int before = UndoCount();
        Click(c.at);
        ReleaseAllKeys();
        std::vector<Object*> expected;
        for (int i : c.selectedAfter) expected.push_back(columns[static_cast<size_t>(i)]);
        EXPECT_EQ(Selection(), Sorted(expected));
        EXPECT_EQ(UndoCount(), before + (c.recorded ? 1 : 0));
    }
}

// The limit holds in either direction: (-2, 2) is still a click, while 3 pixels along one axis
// alone are enough for a marquee.
TEST_F(SelectToolTest, TwoPixelsOfJitterStayAClickThreeMakeAMarquee) {
    const CPoint spot = On(columns[0]);
    struct Case {
        int dx, dy;
        bool marquee;
    };
    for (const Case& c : {Case{2, 0, false}, Case{-2, 2, false}, Case{3, 0, true}, Case{0, -3, true}}) {
        SCOPED_TRACE(::testing::Message() << c.dx << "," << c.dy);
        // Without this the second case would start with columns[0] selected, and its click would
        // step on to columns[1].
        scene->DeselectAll();
        scene->OnMouseMove(spot);
        scene->OnLButtonDown(spot);
        EXPECT_TRUE(tool->IsPressed());
        const CPoint to{spot.x + c.dx, spot.y + c.dy};
        scene->OnMouseMove(to);
        // Checked while the button is still down: the movement alone decides between click and
        // marquee, and the release then acts on it.
        EXPECT_EQ(tool->HasMoved(), c.marquee);
        scene->OnLButtonUp(to);
        // A click picks the near column; a marquee of three pixels encloses nothing.
        EXPECT_EQ(Selection(), c.marquee ? std::vector<Object*>{} : std::vector<Object*>{columns[0]});
        EXPECT_FALSE(tool->IsCapturing());
    }
}

TEST_F(SelectToolTest, AMarqueeSelectsWhatItEnclosesWhicheverWayItIsDragged) {
    TestBlock* aside = Block(Vec3(1100, 0, 1100));
    const CPoint a = Screen(Vec3(1060, 0, 1050));
    const CPoint b = Screen(Vec3(1420, 260, 1050));
    std::vector<std::vector<Object*>> results;
    // The same rectangle dragged three ways: a to b, back from b to a, and along its other
    // diagonal, which mixes the coordinates of both corners.
    for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}, std::pair{CPoint{a.x, b.y}, CPoint{b.x, a.y}}}) {
        scene->DeselectAll();
        const int before = UndoCount();
        Drag(from, to);
        results.push_back(Selection());
        EXPECT_EQ(UndoCount(), before + 1);
    }
    // Three empty selections would also be equal, so the comparisons below mean something only if
    // the first drag selected an object.
    ASSERT_FALSE(results[0].empty());
    EXPECT_NE(std::find(results[0].begin(), results[0].end(), aside), results[0].end());
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    // SHIFT adds the marquee's objects to the selection.
    scene->DeselectAll();
    columns[2]->SetSelected(true);
    Hold(wnd::VK_SHIFT);
    Drag(a, b);
    ReleaseAllKeys();
    std::vector<Object*> expected = results[0];
    expected.push_back(columns[2]);
    EXPECT_EQ(Selection(), Sorted(expected));
}

TEST_F(SelectToolTest, TheRightClickOpensTheMenuOnlyWhileNoLeftActionRuns) {
    const CPoint p{400, 300};
    scene->OnRButtonDown(p);
    EXPECT_TRUE(scene->OnRButtonUp(p));
    EXPECT_EQ(gMenuCount, 1);

    scene->OnLButtonDown(p);
    // A pressed left button is enough to block the menu, even without movement. The release allows
    // it again.
    EXPECT_FALSE(tool->AllowsContextMenu());
    scene->OnLButtonUp(p);
    EXPECT_TRUE(tool->AllowsContextMenu());
}

TEST_F(SelectToolTest, HoverShowsTheCursorsOfSelectedObjectsObjectsAndNothing) {
    // The selection tool shows the arrow everywhere; the move tool its move cursor over objects.
    auto* move = UseTool<MoveTool>(kClassMoveTool);
    columns[0]->SetSelected(true);
    struct Case {
        CPoint at;
        bool shift;
        int entry;
    };
    const Case cases[] = {
        {On(columns[0]), false, MoveTool::kCursorMove},
        {Screen(Vec3(500, 0, 1344)), false, Tool::kCursorArrow},
        {On(columns[0]), true, Tool::kCursorArrow},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so a cursor left by the one before cannot pass for this one's.
        input.cursor = nullptr;
        if (c.shift) Hold(wnd::VK_SHIFT);
        // The handler is called on the tool directly. With no button down it sets the cursor but
        // reports the movement as not handled.
        EXPECT_FALSE(move->OnMouseMove(c.at));
        ReleaseAllKeys();
        // GetCursor may give null for an entry; the comparison is then left out.
        if (app->GetCursor(c.entry)) {
            EXPECT_EQ(input.cursor, app->GetCursor(c.entry));
        }
    }
}

TEST_F(SelectToolTest, ANewToolLeavesPointEditingAndKeepsASelectionItAccepts) {
    columns[0]->SetSelected(true);
    scene->SetEditPoints(true);
    // Read after point editing is switched on, so the check at the end covers the tool change
    // alone.
    const int before = UndoCount();
    UseTool(kClassRotateTool);
    EXPECT_FALSE(scene->IsEditPoints());
    EXPECT_EQ(Selection(), std::vector<Object*>{columns[0]});
    EXPECT_EQ(UndoCount(), before) << "nothing filtered, nothing recorded";
}

}  // namespace
}  // namespace tooltest

namespace tooltest {
namespace {

// Runs on the base fixture, without the columns. Each row makes one tool current through its key
// and compares what the tool answers while idle.
TEST_F(EditToolFixture, EachToolClassAnswersItsCommandHelpCursorPanelAndMenu) {
    struct Case {
        int key;
        int command;
        int help;
        int cursor;
        bool panel;
        bool menu;
        // Only the listed kinds are checked. A row does not claim that the tool is of no other
        // kind, apart from the walkthrough check at the end of the loop.
        std::vector<int> kinds;  // registered keys it is a kind of, its own first
    };
    const Case cases[] = {
        {kClassSelectTool, 1300, 0, 0, true, true, {kClassSelectTool}},
        {kClassMoveTool, 1300, 0, 0, true, true, {kClassMoveTool, kClassSelectTool}},
        {kClassRotateTool, 1301, 543, 0, true, true, {kClassRotateTool, kClassSelectTool}},
        {kClassScaleTool, 1302, 544, 0, true, true, {kClassScaleTool, kClassSelectTool}},
        {kClassSubSelectTool, 1300, 0, 0, true, false, {kClassSubSelectTool}},
        {kClassSubMoveTool, 1306, 0, 0, true, false, {kClassSubMoveTool, kClassSubSelectTool}},
        {kClassSubRotateTool, 1308, 559, 0, true, false, {kClassSubRotateTool, kClassSubSelectTool}},
        {kClassSubScaleTool, 1309, 560, 0, true, false, {kClassSubScaleTool, kClassSubSelectTool}},
        {kClassPanTool, 1303, 0, Tool::kCursorPan, false, false, {kClassPanTool}},
        {kClassZoomTool, 1304, 0, Tool::kCursorDolly, false, false, {kClassZoomTool}},
        {kClassOrbitTool, 1305, 0, Tool::kCursorOrbit, false, false, {kClassOrbitTool}},
        {kClassAddRockTool, 1311, 0, CreateTool::kCursorPlace, false, false, {kClassAddRockTool}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kClassNames[c.key]);
        input.cursor = nullptr;
        auto* tool = UseTool<Tool>(c.key);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->GetClassKey(), c.key);
        EXPECT_STREQ(tool->GetClassName(), kClassNames[c.key]);
        EXPECT_EQ(tool->GetCommandId(), c.command);
        EXPECT_EQ(tool->GetHelpId(), c.help);
        EXPECT_EQ(tool->ShowsSelectionProperties(), c.panel);
        EXPECT_EQ(tool->AllowsContextMenu(), c.menu);
        if (app->GetCursor(c.cursor)) {
            EXPECT_EQ(input.cursor, app->GetCursor(c.cursor));
        }
        for (int kind : c.kinds) EXPECT_TRUE(tool->IsKindOf(kind)) << kClassNames[kind];
        // Key 0 is a kind every tool in the table must answer to, whatever its own class.
        EXPECT_TRUE(tool->IsKindOf(0));
        EXPECT_FALSE(tool->IsKindOf(kClassRealtimeTool));
    }
}

}  // namespace
}  // namespace tooltest
