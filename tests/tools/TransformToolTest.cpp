// The move, rotate and scale tools: the amounts of a drag, grid and angle snap, the lot's edge,
// one undo entry per drag that undoes to the same scene text, and the selection rules of the
// press.

#include "tests/tools/EditToolTestSupport.h"

namespace tooltest {
namespace {

// Puts edits through a whole press, move and release and reads the outcome from the block, the
// undo history and the recording input window. A test selects the block, makes a tool current with
// UseTool and then drags, either step by step through the scene's mouse handlers, when it must
// look at the state mid-drag, or with DragBlock. Positions, undo counts and scene texts are read
// beforehand, so that the checks compare only what the drag changed.
class TransformToolTest : public EditToolFixture {
protected:
    void SetUp() override {
        EditToolFixture::SetUp();
        // The scene must exist before a block can be put in it, so the base goes first. Several
        // tests repeat this position as a literal to tell whether the block moved.
        block = Block(Vec3(1344, 0, 1000));
    }
    // A drag of `tool` from the block's face by (dx, dy) pixels in `steps` moves.
    void DragBlock(int dx, int dy, int steps = 6) {
        // The start is worked out anew on each call, so a second drag still grabs the block after
        // the first has moved it.
        const CPoint from = On(block);
        Drag(from, CPoint{from.x + dx, from.y + dy}, steps);
    }
    TestBlock* block = nullptr;
};

TEST_F(TransformToolTest, AMoveDragKeepsTheGrabbedPointUnderTheMouseAndUndoesToTheSameText) {
    block->SetSelected(true);
    auto* tool = UseTool<MoveTool>(kClassMoveTool);
    const std::string before = SceneText(*scene);
    const int undoBefore = UndoCount();
    const CPoint from = On(block);
    const CPoint to{from.x + 120, from.y + 40};
    const Vec3 start = block->position;

    scene->OnMouseMove(from);
    scene->OnLButtonDown(from);
    ASSERT_EQ(tool->Records().size(), 1u);
    // Kept from the press, because the landing check below projects this same world point after
    // adding the block's offset.
    const Vec3 grab = tool->GrabPoint();
    // The drag measures from its first movement past the 2-pixel rule.
    scene->OnMouseMove(CPoint{from.x + 3, from.y + 1});
    for (int i = 1; i <= 5; ++i) scene->OnMouseMove(CPoint{from.x + 24 * i, from.y + 8 * i});
    EXPECT_TRUE(tool->IsDragging());
    // Six movements must open one edit, not one each; the count stays at 1 until the release
    // closes it.
    EXPECT_EQ(block->editKinds, std::vector<int>{1});
    EXPECT_EQ(block->EditCount(), 1);
    scene->OnLButtonUp(to);
    EXPECT_EQ(block->EditCount(), 0);

    const Vec3 offset = block->position - start;
    EXPECT_EQ(offset.y, 0.0f) << "over the ground, on the plane through the grabbed point";
    const CPoint landed = Screen(grab + offset);
    // The first movement, by (3, 1), only starts the drag, so the block covers 117 by 39 of the
    // 120 by 40 pixels and the grabbed point lands that much short of the mouse. The last pixel of
    // tolerance is for whole-pixel screen points.
    EXPECT_NEAR(landed.x, to.x - 3, 1);
    EXPECT_NEAR(landed.y, to.y - 1, 1);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Move");

    // Taken before the undo, so that redo can be held to the exact text the drag produced.
    const std::string moved = SceneText(*scene);
    gUndoHistory.Undo();
    EXPECT_EQ(SceneText(*scene), before);
    gUndoHistory.Redo();
    EXPECT_EQ(SceneText(*scene), moved);
}

TEST_F(TransformToolTest, GridSnapPutsTheMoveOnMultiplesOfTheGrid) {
    gSettings->gridSnap = true;
    gSettings->gridSize = 24.0f;
    block->SetSelected(true);
    UseTool(kClassMoveTool);
    const Vec3 start = block->position;
    for (const auto& [dx, dy] : {std::pair{37, 11}, std::pair{-91, 53}, std::pair{5, -70}}) {
        const Vec3 before = block->position;
        DragBlock(dx, dy);
        const Vec3 offset = block->position - before;
        // The offset is snapped, not the position: the block starts at z 1000, which is no
        // multiple of 24, and keeps that remainder. std::remainder measures to the nearest
        // multiple, so 23.9999 counts as close to 0, where std::fmod would give 23.9999.
        EXPECT_NEAR(std::remainder(offset.x, 24.0f), 0.0f, 1e-3f) << dx;
        EXPECT_NEAR(std::remainder(offset.z, 24.0f), 0.0f, 1e-3f) << dx;
        EXPECT_EQ(offset.y, 0.0f);
    }
    // Offsets of zero would also pass the checks in the loop; this shows that the block did move.
    EXPECT_NE(block->position, start);
}

TEST_F(TransformToolTest, AnObjectThatStartsOnTheLotStaysOnItOthersAreNotHeld) {
    // Looks at the lot's east edge, x = 2688, so that both starts, 38 inside it and 12 beyond it,
    // can be dragged from.
    view->SetCamera(View::kPerspective, Vec3(2600, 600, 500), Vec3(2600, 0, 1344));
    struct Case {
        float startX;
        bool held;
    };
    for (const Case& c : {Case{2650.0f, true}, Case{2700.0f, false}}) {
        SCOPED_TRACE(c.startX);
        scene->DeselectAll();
        block->position = Vec3(c.startX, 0, 1000);
        block->SetSelected(true);
        UseTool(kClassMoveTool);
        DragBlock(300, 0);
        // The held block must still move towards the edge; refusing the drag altogether would not
        // do.
        EXPECT_GT(block->position.x, c.startX);
        if (c.held) {
            EXPECT_LE(block->position.x, 2688.0f + 1e-3f);
        } else {
            EXPECT_GT(block->position.x, 2800.0f);
        }
    }
}

TEST_F(TransformToolTest, ThreeHundredPixelsLeftTurnTheSelectionByPiAboutItsMean) {
    TestBlock* other = Block(Vec3(1424, 0, 1060));
    // Degrees that do not come back whole from radians: the undo still gives the same text.
    other->degrees = 41.0f;
    block->SetSelected(true);
    other->SetSelected(true);
    auto* tool = UseTool<RotateTool>(kClassRotateTool);
    const std::string before = SceneText(*scene);
    const Vec3 mean = (block->position + other->position) * 0.5f;
    const Vec3 a = block->position;
    const Vec3 b = other->position;
    const int undoBefore = UndoCount();
    DragBlock(-300, 0, 10);
    EXPECT_EQ(tool->PivotPoint(), mean);
    EXPECT_NEAR(block->GetAngle(), kPi, 1e-4f);
    EXPECT_NEAR(other->GetAngle(), 41.0f * kDegToRad + kPi, 1e-4f);
    // Half a turn about the mean takes a point p to 2 x mean - p. With the mean at (1384, 0, 1030)
    // the two objects change places: the block ends at (1424, 0, 1060).
    ExpectNear(block->position, mean * 2.0f - a, 0.05f);
    ExpectNear(other->position, mean * 2.0f - b, 0.05f);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Rotate");
    gUndoHistory.Undo();
    EXPECT_EQ(SceneText(*scene), before);
    // Compared exactly: 41 degrees turned to radians and back could differ in the last bits, which
    // the scene text might not show.
    EXPECT_EQ(other->degrees, 41.0f);
    EXPECT_EQ(other->loads, 1) << "its fields were read back";
    EXPECT_EQ(block->loads, 0) << "a zero turn gave its fields back";
    // To the right turns the other way.
    DragBlock(150, 0);
    // The undo left the block at angle 0, so this is the second drag alone: 150 of the 300 pixels
    // that make pi, with the sign reversed.
    EXPECT_NEAR(block->GetAngle(), -kPi / 2, 1e-4f);
}

TEST_F(TransformToolTest, AngleSnapTurnsByWholeSteps) {
    gSettings->angleSnap = true;
    gSettings->angleSnapSize = kPi / 12;  // 15 degrees
    block->SetSelected(true);
    UseTool(kClassRotateTool);
    // At 0.6 degrees a pixel this is 1.6 steps of 15 degrees, which rounds to 2; cutting off the
    // fraction would give 15 degrees.
    DragBlock(-40, 0);  // 24 degrees: the nearest step is 30
    EXPECT_NEAR(block->GetAngle(), kPi / 6, 1e-5f);
}

TEST_F(TransformToolTest, ScalingGrowsUpwardsAndNeverTakesTheSmallestComponentBelowAHundredth) {
    struct Case {
        Vec3 startScale;
        int dy;
        Vec3 expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, -150, {3, 3, 3}},                // up: 150 x 4/300 = +2
        {{1, 1, 1}, 600, {0.01f, 0.01f, 0.01f}},     // down far: held at 0.01
        {{2, 0.5f, 1}, 600, {1.51f, 0.01f, 0.51f}},  // the smallest component decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dy);
        // Each case sets its own start, since the drag before it left the block scaled.
        block->scale = c.startScale;
        block->SetSelected(true);
        UseTool(kClassScaleTool);
        DragBlock(0, c.dy, 12);
        ExpectNear(block->scale, c.expected, 1e-4f);
        EXPECT_STREQ(gUndoHistory.GetUndoText(), "Scale");
    }
}

TEST_F(TransformToolTest, TheCursorWrapsOncePerMovementHoweverManyObjectsFollow) {
    TestBlock* second = Block(Vec3(1400, 0, 1100));
    TestBlock* third = Block(Vec3(1280, 0, 1100));
    for (TestBlock* b : {block, second, third}) b->SetSelected(true);
    UseTool(kClassRotateTool);
    const CPoint from = On(block);
    scene->OnMouseMove(from);
    scene->OnLButtonDown(from);
    // Read after the press, so that only the movements below are counted.
    const int wraps = input.wraps;
    scene->OnMouseMove(CPoint{from.x - 10, from.y});
    scene->OnMouseMove(CPoint{from.x - 20, from.y});
    // Two movements with three selected objects: wrapping once per object would give 6, and would
    // shift the drag start three times for one jump.
    EXPECT_EQ(input.wraps, wraps + 2);
    // A wrap moves the drag start with the cursor: the turn goes on without a leap.
    const float turned = block->GetAngle();
    input.jump = wnd::POINT{700, 0};
    scene->OnMouseMove(CPoint{from.x - 30, from.y});  // reappears 700 to the right
    input.jump = wnd::POINT{};
    // After the jump the mouse is at +670 and the drag start at +700, still 30 pixels to the left
    // in all, so this movement adds just its own 10 pixels. With the start left in place the
    // objects would spin back by 700 pixels' worth.
    EXPECT_NEAR(block->GetAngle() - turned, 10 * RotateTool::kRadiansPerPixel, 1e-4f);
    EXPECT_EQ(input.wraps, wraps + 3);
    scene->OnLButtonUp(CPoint{from.x + 670, from.y});
    EXPECT_NEAR(third->GetAngle(), block->GetAngle(), 1e-6f);
}

TEST_F(TransformToolTest, PressRules) {
    // Both boxes are tall and stand one behind the other as seen from the camera, so a click on
    // the front one has a second object to cycle to.
    TestBlock* behind = Block(Vec3(1344, 0, 1100), Vec3(40, 200, 40));
    block->half = Vec3(40, 200, 40);
    struct Case {
        const char* name;
        bool selectedBefore;
        int key;        // held during the press (0: none)
        int dx;         // the drag
        bool moves;
        int undoEntries;
        std::vector<Object*> selectedAfter;
    };
    const Case cases[] = {
        {"an unselected object is selected, then moved", false, 0, 60, true, 2, {block}},
        {"CTRL on an unselected object makes a marquee", false, wnd::VK_CONTROL, 60, false, 0, {}},
        {"SHIFT never drags", true, wnd::VK_SHIFT, 60, false, 0, {block}},
        {"a click on the selected one cycles", true, 0, 1, false, 1, {behind}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->DeselectAll();
        // The first case moves the block and the last selects the other one, so every case starts
        // from the same place with nothing selected.
        block->position = Vec3(1344, 0, 1000);
        if (c.selectedBefore) block->SetSelected(true);
        auto* tool = UseTool<MoveTool>(kClassMoveTool);
        const int before = UndoCount();
        const CPoint from = On(block);
        scene->OnMouseMove(from);
        // The key has to be down before the press, which is where the tool chooses between drag,
        // marquee and click.
        if (c.key) Hold(c.key);
        scene->OnLButtonDown(from);
        for (int i = 1; i <= 3; ++i) scene->OnMouseMove(CPoint{from.x + c.dx * i / 3, from.y});
        scene->OnLButtonUp(CPoint{from.x + c.dx, from.y});
        ReleaseAllKeys();
        EXPECT_EQ(block->position != Vec3(1344, 0, 1000), c.moves);
        EXPECT_EQ(behind->position, Vec3(1344, 0, 1100));
        EXPECT_EQ(UndoCount(), before + c.undoEntries);
        EXPECT_EQ(Selection(), Sorted(c.selectedAfter));
        EXPECT_TRUE(tool->Records().empty());
    }
}

TEST_F(TransformToolTest, AToolReplacedMidDragPutsTheObjectsBackAndEndsTheirEdit) {
    block->SetSelected(true);
    UseTool(kClassMoveTool);
    const CPoint from = On(block);
    scene->OnMouseMove(from);
    scene->OnLButtonDown(from);
    scene->OnMouseMove(CPoint{from.x + 5, from.y});
    scene->OnMouseMove(CPoint{from.x + 50, from.y});
    // Without a real displacement here, the check that the block is back in place would prove
    // nothing.
    ASSERT_NE(block->position, Vec3(1344, 0, 1000));
    // Counted in mid-drag: the abandoned move must add no entry when the tool is replaced.
    const int before = UndoCount();
    UseTool(kClassSelectTool);
    EXPECT_EQ(block->position, Vec3(1344, 0, 1000));
    EXPECT_EQ(block->EditCount(), 0);
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(input.captured);
}

TEST_F(TransformToolTest, ADragInTheViewsBorderScrollsTheViewAndTheObjectFollows) {
    block->SetSelected(true);
    UseTool(kClassMoveTool);
    const CPoint from = On(block);
    scene->OnMouseMove(from);
    scene->OnLButtonDown(from);
    scene->OnMouseMove(CPoint{from.x + 10, from.y});
    // Two pixels from the right side of the 800-pixel window, well inside the zone that scrolls.
    const CPoint edge{798, from.y};
    scene->OnMouseMove(edge);
    const Vec3 eye = view->GetEye();
    const Vec3 at = block->position;
    // No mouse movement is sent from here on, so the frame's update alone has to scroll the view
    // and carry the block along.
    Frame();
    EXPECT_GT(view->GetEye().x, eye.x);
    EXPECT_GT(block->position.x, at.x) << "the object stays under the mouse as the view scrolls";
    scene->OnLButtonUp(edge);
}

}  // namespace
}  // namespace tooltest
