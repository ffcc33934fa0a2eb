// Every placement tool on the editor stage, driven by synthetic mouse and keys through the real
// view: each makes its object with one undo entry named by its string and hands over to the
// move tool at the next frame (CTRL keeps it); undo gives back the scene text exactly and redo
// the object. Then the drawing rules each family keeps, on the package's scene.

#include <algorithm>
#include <set>

#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Command.h"
#include "app/PropEntry.h"
#include "app/Object.h"
#include "app/SceneWriter.h"
#include "app/math/Scalar.h"
#include "objects/Accessory.h"
#include "objects/Text.h"
#include "structures/Deck.h"
#include "tests/editor/EditorStageSupport.h"
#include "tools/GroundPlaceTools.h"
#include "tools/OutlineTools.h"
#include "tools/PathTools.h"
#include "tools/TerrainShapeTools.h"
#include "tools/WallObjectTools.h"

namespace editortest {
namespace {

// How a tool is worked to make one object.
enum class Gesture { kClick, kOutline, kPath, kTwoPoints, kOnHouse, kOnDeck };

struct ToolCase {
    int toolKey;
    int objectKey;
    const char* undoText;  // the first line of the tool's string
    Gesture gesture;
};

const ToolCase kToolCases[] = {
    {kClassAddAccessoryTool, kClassAccessory, "Accessory", Gesture::kClick},
    {kClassAddFountainTool, kClassFountain, "Fountain", Gesture::kClick},
    {kClassAddJumpingJetTool, kClassJumpingJet, "Jumping Jet", Gesture::kClick},
    {kClassAddLightTool, kClassLight, "Light", Gesture::kClick},
    {kClassAddPlantTool, kClassPlant, "Plant", Gesture::kClick},
    {kClassAddRockTool, kClassRock, "Rock", Gesture::kClick},
    {kClassAddTreeTool, kClassTree, "Tree/shrub", Gesture::kClick},
    {kClassAddWaterfallTool, kClassWaterfall, "Waterfall", Gesture::kClick},
    {kClassAddPictureTool, kClassPicture, "Picture", Gesture::kClick},
    {kClassAddTextTool, kClassText, "Text", Gesture::kClick},
    {kClassAddTreeEditorTool, kClassTreeEditor, "TreeEditor", Gesture::kClick},
    {kClassAddBuildingTool, kClassBuilding, "House", Gesture::kOutline},
    {kClassAddDeckTool, kClassDeck, "Deck", Gesture::kOutline},
    {kClassAddDimensionTool, kClassDimension, "Dimension", Gesture::kOutline},
    {kClassAddEdgingTool, kClassEdging, "Edging", Gesture::kOutline},
    {kClassAddFenceTool, kClassFence, "Fence", Gesture::kOutline},
    {kClassAddLotBoundaryTool, kClassLotBoundary, "Lot Boundary", Gesture::kOutline},
    {kClassAddRealtimeCameraTool, kClassRealtimeCamera, "Realtime Camera", Gesture::kOutline},
    {kClassAddRegionTool, kClassRegion, "Region", Gesture::kOutline},
    {kClassAddPondTool, kClassPond, "Pond", Gesture::kOutline},
    {kClassAddRetWallTool, kClassRetWall, "Retaining Wall", Gesture::kOutline},
    {kClassAddRockBorderTool, kClassRockBorder, "Rock Border", Gesture::kOutline},
    {kClassAddPathTool, kClassPath, "Path", Gesture::kPath},
    {kClassAddStreamTool, kClassStream, "Stream", Gesture::kPath},
    {kClassAddDoorTool, kClassDoor, "Door", Gesture::kOnHouse},
    {kClassAddWindowTool, kClassWindow, "Window", Gesture::kOnHouse},
    {kClassAddBuildingLightTool, kClassBuildingLight, "House light", Gesture::kOnHouse},
    {kClassAddDeckStairsTool, kClassDeckStairs, "Deck Stairs", Gesture::kOnDeck},
    {kClassAddHeightGridTool, kClassHeightGrid, "Height Grid", Gesture::kTwoPoints},
    {kClassAddHeightMapTool, kClassHeightMap, "Height Map", Gesture::kTwoPoints},
    {kClassAddSlopeTool, kClassSlope, "Slope", Gesture::kTwoPoints},
};

// Open lawn, the cottage and its deck in the package's scene.
const Vec3 kLawn(1100.0f, 0.0f, 900.0f);
const Vec3 kHouse(760.0f, 0.0f, 1900.0f);
const Vec3 kDeck(1050.0f, 0.0f, 2000.0f);

// Equal scene texts, or the first line where they part.
::testing::AssertionResult SameText(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    size_t line = 1;
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        if (a[at] == '\n') ++line;
        ++at;
    }
    const size_t from = a.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t start = from == std::string::npos ? 0 : from + 1;
    return ::testing::AssertionFailure() << "line " << line << ": \"" << a.substr(start, a.find('\n', start) - start)
                                         << "\" against \"" << b.substr(start, b.find('\n', start) - start) << "\"";
}

// Sets a float entry of a class's default list (what its panel edits).
void SetDefault(int classKey, int id, float value) {
    PropList* list = ClassDefaults::Find(classKey);
    ASSERT_NE(list, nullptr);
    PropEntry* entry = list->FindEntry(id);
    ASSERT_NE(entry, nullptr);
    entry->value = std::to_string(value);
}

class PlacementToolsStageTest : public EditorStageTest {
protected:
    void SetUp() override {
        EditorStageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gSettings->gridSnap = false;
    }
    void TearDown() override {
        for (int key : {wnd::VK_CONTROL, wnd::VK_SHIFT}) {
            if (wnd::GetKeyState(key) < 0) wnd::events::Key(key, false);
        }
        EditorStageTest::TearDown();
    }
    // Looks down at `target` from the south, close enough to work on it.
    void LookAt(const Vec3& target, float distance = 420.0f) {
        gView->SetCameraSetting(View::kPerspective);
        gView->SetCamera(View::kPerspective, target + Vec3(0, distance * 0.8f, -distance), target);
        stage.Tick();
    }
    CPoint Screen(const Vec3& world) const {
        const wnd::POINT p = gView->WorldToScreen(world);
        return CPoint{p.x, p.y};
    }
    CPoint Ground(float dx, float dz) const { return Screen(mCentre + Vec3(dx, 0, dz)); }
    void ClickAt(const CPoint& p, MouseButton button = MouseButton::Left) { Click(button, p.x, p.y); }
    void MoveTo(const CPoint& p) { EditorStageTest::MoveTo(p.x, p.y); }
    int UndoCount() const { return gUndoHistory.Index() + 1; }
    std::set<Object*> Objects() const {
        const auto& list = gScene->GetObjectList().Objects();
        return std::set<Object*>(list.begin(), list.end());
    }
    // The objects of the scene that were not in `before`.
    std::vector<Object*> Added(const std::set<Object*>& before) const {
        std::vector<Object*> out;
        for (Object* o : gScene->GetObjectList().Objects()) {
            if (!before.count(o)) out.push_back(o);
        }
        return out;
    }
    template <class T>
    T* Current() const {
        return dynamic_cast<T*>(gScene->CurrentTool());
    }
    // Where the gesture works: the lawn, or the structure it needs.
    void Frame(Gesture g) {
        mCentre = g == Gesture::kOnHouse ? kHouse : (g == Gesture::kOnDeck ? kDeck : kLawn);
        LookAt(mCentre);
    }
    // Works the current tool once through the view.
    void Perform(Gesture g) {
        switch (g) {
            case Gesture::kClick:
            case Gesture::kOnHouse:
            case Gesture::kOnDeck:
                MoveTo(Ground(10, 0));
                ClickAt(Ground(0, 0));
                break;
            case Gesture::kOutline:
                ClickAt(Ground(-80, -60));
                ClickAt(Ground(80, -60));
                ClickAt(Ground(80, 60));
                // The right click adds its point and finishes.
                ClickAt(Ground(-80, 60), MouseButton::Right);
                break;
            case Gesture::kPath:
                ClickAt(Ground(-100, -40));
                MoveTo(Ground(0, 20));
                ClickAt(Ground(0, 20));
                MoveTo(Ground(100, 0));
                ClickAt(Ground(100, 0), MouseButton::Right);
                break;
            case Gesture::kTwoPoints:
                ClickAt(Ground(-60, -60));
                MoveTo(Ground(90, 70));
                ClickAt(Ground(90, 70));
                break;
        }
    }

    // Each tool of the table from `from` up to `to` makes its object once through the view;
    // the history then goes back to where it was.
    void MakesEachObject(int from, int to) {
        for (int i = from; i < to; ++i) {
            const ToolCase& c = kToolCases[i];
            SCOPED_TRACE(c.undoText);
            Frame(c.gesture);
            const std::string text = SceneText(*gScene);
            const std::set<Object*> before = Objects();
            ASSERT_NE(gScene->SetTool(c.toolKey), nullptr);
            stage.Tick();
            const int undo = UndoCount();
            Perform(c.gesture);
            const std::vector<Object*> added = Added(before);
            ASSERT_EQ(added.size(), 1u);
            EXPECT_TRUE(added[0]->IsKindOf(c.objectKey));
            EXPECT_EQ(UndoCount(), undo + 1);
            EXPECT_STREQ(gUndoHistory.GetUndoText(), c.undoText);
            EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
            std::vector<Object*> selection;
            gScene->GetSelection(selection, false);
            EXPECT_EQ(selection, added);
            const std::string made = SceneText(*gScene);

            gUndoHistory.Undo();
            stage.Tick();
            EXPECT_TRUE(SameText(SceneText(*gScene), text));
            gUndoHistory.Redo();
            stage.Tick();
            EXPECT_EQ(Added(before).size(), 1u);
            EXPECT_TRUE(SameText(SceneText(*gScene), made));
            // The next tool starts from the scene as it was.
            gUndoHistory.Undo();
            stage.Tick();
        }
    }

    Vec3 mCentre = kLawn;
};

// The tools in groups, each on a stage of its own (every gesture runs a few frames).
TEST_P(PlacementToolsStageTest, TheAccessoryFountainJetAndLightToolsMakeTheirObjects) { MakesEachObject(0, 4); }
TEST_P(PlacementToolsStageTest, ThePlantRockTreeAndWaterfallToolsMakeTheirObjects) { MakesEachObject(4, 8); }
TEST_P(PlacementToolsStageTest, ThePictureTextAndTreeEditorToolsMakeTheirObjects) { MakesEachObject(8, 11); }
TEST_P(PlacementToolsStageTest, TheHouseDeckDimensionAndEdgingToolsMakeTheirObjects) { MakesEachObject(11, 15); }
TEST_P(PlacementToolsStageTest, TheFenceLotCameraAndRegionToolsMakeTheirObjects) { MakesEachObject(15, 19); }
TEST_P(PlacementToolsStageTest, ThePondWallAndRockBorderToolsMakeTheirObjects) { MakesEachObject(19, 22); }
TEST_P(PlacementToolsStageTest, ThePathStreamDoorAndWindowToolsMakeTheirObjects) { MakesEachObject(22, 26); }
TEST_P(PlacementToolsStageTest, TheHouseLightStairsAndTerrainToolsMakeTheirObjects) { MakesEachObject(26, 31); }

TEST_P(PlacementToolsStageTest, CtrlKeepsEachFamilysToolForTheNextObject) {
    for (const ToolCase& c : {kToolCases[5], kToolCases[18], kToolCases[22], kToolCases[24], kToolCases[29]}) {
        SCOPED_TRACE(c.undoText);
        Frame(c.gesture);
        const std::set<Object*> before = Objects();
        ASSERT_NE(gScene->SetTool(c.toolKey), nullptr);
        SceneTool* tool = gScene->CurrentTool();
        stage.Tick();
        Key(wnd::VK_CONTROL, true);
        Perform(c.gesture);
        EXPECT_EQ(gScene->CurrentTool(), tool);
        std::vector<Object*> selection;
        gScene->GetSelection(selection, false);
        EXPECT_TRUE(selection.empty()) << "nothing selected while the next one is made";
        mCentre = mCentre + Vec3(40, 0, 30);
        Perform(c.gesture);
        Key(wnd::VK_CONTROL, false);
        stage.Tick();
        EXPECT_EQ(gScene->CurrentTool(), tool);
        EXPECT_EQ(Added(before).size(), 2u);
        gUndoHistory.Undo();
        gUndoHistory.Undo();
        stage.Tick();
        EXPECT_TRUE(Added(before).empty());
    }
}

// A view over the lot's south edge looking level to the north: its top rows see only sky.
void LookLevel() {
    gView->SetCameraSetting(View::kPerspective);
    gView->SetCamera(View::kPerspective, Vec3(1344, 40, -600), Vec3(1344, 40, 1344));
}

TEST_P(PlacementToolsStageTest, AnOutlineAddsClosesTakesBackAndFinishesByItsRules) {
    Frame(Gesture::kOutline);
    const std::set<Object*> before = Objects();
    ASSERT_NE(gScene->SetTool(kClassAddFenceTool), nullptr);
    auto* tool = Current<AddShapeTool>();
    ASSERT_NE(tool, nullptr);
    stage.Tick();
    // Backspace with nothing drawn does nothing; Enter with too few points makes nothing.
    Key(wnd::VK_BACK, true);
    Key(wnd::VK_RETURN, true);
    EXPECT_TRUE(tool->Points().empty());
    // With one point a click on the same spot adds a second; from two points on, a click within
    // 8 pixels of the last one adds nothing.
    ClickAt(Ground(-80, -60));
    ClickAt(Ground(-80, -60));
    EXPECT_EQ(tool->Points().size(), 2u);
    const CPoint second = Ground(80, -60);
    ClickAt(second);
    ClickAt(CPoint{second.x + 4, second.y + 3});
    EXPECT_EQ(tool->Points().size(), 3u);
    // Backspace takes back the last point.
    ClickAt(Ground(80, 60));
    Key(wnd::VK_BACK, true);
    EXPECT_EQ(tool->Points().size(), 3u);
    ClickAt(Ground(80, 60));
    ASSERT_EQ(tool->Points().size(), 4u);
    // The preview follows the mouse over the ground and keeps its last place over the sky.
    MoveTo(Ground(0, 0));
    const Vec3 cursor = tool->CursorPoint();
    EXPECT_LT(cursor.Distance(mCentre), 40.0f);
    // A click near the first point closes the outline: the fence repeats its first point.
    const CPoint first = Screen(tool->Points().front());
    ClickAt(CPoint{first.x + 3, first.y - 2});
    const std::vector<Object*> added = Added(before);
    ASSERT_EQ(added.size(), 1u);
    ASSERT_EQ(added[0]->GetPointCount(), 5) << "two clicks on one spot, three more corners and the first again";
    EXPECT_LT(added[0]->GetPoint(4).Distance(added[0]->GetPoint(0)), 1e-3f);
    EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
    gUndoHistory.Undo();
    stage.Tick();
}

TEST_P(PlacementToolsStageTest, AHouseNeedsThreeDistinctCornersAndARightClickOverTheSkyDoesNothing) {
    Frame(Gesture::kOutline);
    const std::set<Object*> before = Objects();
    ASSERT_NE(gScene->SetTool(kClassAddBuildingTool), nullptr);
    auto* tool = Current<AddShapeTool>();
    ASSERT_NE(tool, nullptr);
    stage.Tick();
    // Two clicks on one spot and one elsewhere: three points, two corners.
    ClickAt(Ground(-60, -60));
    ClickAt(Ground(-60, -60));
    ClickAt(Ground(60, -60));
    ASSERT_EQ(tool->Points().size(), 3u);
    Key(wnd::VK_RETURN, true);
    EXPECT_TRUE(Added(before).empty()) << "no house on a line of two corners";
    EXPECT_EQ(gScene->CurrentTool(), tool);
    // Over the sky a right click neither adds nor finishes.
    LookLevel();
    stage.Tick();
    ClickAt(CPoint{viewportRect.right / 2, 4}, MouseButton::Right);
    EXPECT_EQ(tool->Points().size(), 3u);
    EXPECT_TRUE(Added(before).empty());
    // Back over the ground a right click adds the third corner and finishes.
    Frame(Gesture::kOutline);
    ClickAt(Ground(60, 60), MouseButton::Right);
    ASSERT_EQ(Added(before).size(), 1u);
    EXPECT_EQ(Added(before)[0]->GetClassKey(), kClassBuilding);
    gUndoHistory.Undo();
    stage.Tick();
}

TEST_P(PlacementToolsStageTest, TheReleasesThatStartADollyAddNoPointAndFinishNothingInEveryDrawingTool) {
    for (int key : {kClassAddFenceTool, kClassAddPathTool, kClassAddHeightGridTool}) {
        SCOPED_TRACE(key);
        Frame(Gesture::kOutline);
        const std::set<Object*> before = Objects();
        ASSERT_NE(gScene->SetTool(key), nullptr);
        stage.Tick();
        ClickAt(Ground(-80, -60));
        MoveTo(Ground(80, 60));
        const std::string drawing = SceneText(*gScene);
        const int undo = UndoCount();
        // Right, then left, then a move: both buttons dolly; then the releases.
        const CPoint at = Ground(80, 60);
        Button(MouseButton::Right, at.x, at.y, true);
        Button(MouseButton::Left, at.x, at.y, true);
        MoveTo(CPoint{at.x, at.y - 30});
        EXPECT_EQ(static_cast<Tool*>(gScene->CurrentTool())->GetNavigationMode(), Tool::kNavDolly);
        Button(MouseButton::Right, at.x, at.y - 30, false);
        Button(MouseButton::Left, at.x, at.y - 30, false);
        EXPECT_EQ(UndoCount(), undo);
        EXPECT_TRUE(Added(before).empty());
        EXPECT_EQ(gScene->CurrentToolKey(), key);
        size_t points = 0;
        if (auto* shape = Current<AddShapeTool>()) points = shape->Points().size() + 1;
        if (auto* path = Current<PathDrawTool>()) points = path->Points().size();
        if (auto* two = Current<TwoPointTool>()) points = two->Points().size();
        EXPECT_EQ(points, 2u) << "the first point and the mouse's";
        Key(wnd::VK_ESCAPE, true);
        EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
    }
}

TEST_P(PlacementToolsStageTest, AReleaseAfterEnterFinishedDuringItsPressAddsNoPoint) {
    Frame(Gesture::kOutline);
    const std::set<Object*> before = Objects();
    ASSERT_NE(gScene->SetTool(kClassAddFenceTool), nullptr);
    auto* tool = Current<AddShapeTool>();
    ASSERT_NE(tool, nullptr);
    stage.Tick();
    ClickAt(Ground(-80, -60));
    ClickAt(Ground(80, -60));
    // The move tool follows only at the next frame, so a release before it still reaches this
    // tool (CTRL would keep the tool too, but CTRL+Enter is the walkthrough's key).
    const CPoint at = Ground(80, 60);
    Button(MouseButton::Right, at.x, at.y, true);
    wnd::events::Key(wnd::VK_RETURN, true);
    stage.Pump();
    ASSERT_EQ(Added(before).size(), 1u);
    ASSERT_EQ(gScene->CurrentTool(), tool);
    const wnd::POINT release = stage.StagePoint(at.x, at.y);
    wnd::events::MouseButtonEvent(frame, release.x, release.y, MouseButton::Right, false);
    stage.Pump();
    ASSERT_EQ(gScene->CurrentTool(), tool);
    EXPECT_TRUE(tool->Points().empty()) << "the release is no click of its own";
    EXPECT_FALSE(tool->IsCapturing());
    EXPECT_EQ(Added(before).size(), 1u);
    wnd::events::Key(wnd::VK_RETURN, false);
    stage.Tick();
    gUndoHistory.Undo();
    stage.Tick();
}

TEST_P(PlacementToolsStageTest, APathKeepsItsFloatingPointItsSharpEndsAndItsShortEndRule) {
    Frame(Gesture::kPath);
    SetDefault(kClassPath, 7, 50.0f);
    const std::set<Object*> before = Objects();
    ASSERT_NE(gScene->SetTool(kClassAddPathTool), nullptr);
    auto* tool = Current<PathDrawTool>();
    ASSERT_NE(tool, nullptr);
    stage.Tick();
    // The first click: a fixed point and the floating one; a second click at the same spot adds
    // nothing.
    ClickAt(Ground(-100, 0));
    ClickAt(Ground(-100, 0));
    EXPECT_EQ(tool->Points().size(), 2u);
    // Backspace after a single click clears the path.
    Key(wnd::VK_BACK, true);
    EXPECT_TRUE(tool->Points().empty());
    ClickAt(Ground(-100, 0));
    MoveTo(Ground(0, 40));
    ClickAt(Ground(0, 40));
    MoveTo(Ground(100, 0));
    ASSERT_EQ(tool->Points().size(), 3u);
    EXPECT_EQ(tool->Corners(), (std::vector<float>{1.0f, 0.5f, 1.0f})) << "sharp ends, the panel's corner inside";
    EXPECT_FALSE(tool->Ribbon().empty());
    // The floating point freezes over the sky.
    const Vec3 floating = tool->Points().back();
    LookLevel();
    MoveTo(CPoint{viewportRect.right / 2, 4});
    EXPECT_EQ(tool->Points().back(), floating);
    // Two clicks 12 pixels apart both count; zoomed out they lie within 8 pixels of each other,
    // and a move still places the floating point.
    Frame(Gesture::kPath);
    Key(wnd::VK_BACK, true);
    Key(wnd::VK_BACK, true);
    ClickAt(Ground(-100, 0));
    const CPoint near = Ground(-100, 0);
    MoveTo(CPoint{near.x + 12, near.y});
    ClickAt(CPoint{near.x + 12, near.y});
    ASSERT_EQ(tool->Points().size(), 3u);
    LookAt(mCentre, 1400.0f);
    ASSERT_LT(PointDistanceSquared(Screen(tool->Points()[0]), Screen(tool->Points()[1])), 64);
    const Vec3 before2 = tool->Points().back();
    MoveTo(Ground(150, 150));
    EXPECT_GT(tool->Points().back().Distance(before2), 100.0f);
    EXPECT_EQ(tool->Points().size(), 3u);
    // Finishing within 16 pixels of the last click ends the path there.
    Frame(Gesture::kPath);
    const CPoint last = Screen(tool->Points()[1]);
    MoveTo(CPoint{last.x + 5, last.y + 5});
    ClickAt(CPoint{last.x + 5, last.y + 5}, MouseButton::Right);
    const std::vector<Object*> added = Added(before);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->GetPointCount(), 2);
    gUndoHistory.Undo();
    stage.Tick();
}

TEST_P(PlacementToolsStageTest, TheTwoPointToolsHoldTheirCornersAndNeedSixteenPixels) {
    struct Case {
        int key;
        Vec3 corner;  // from the first point
        int modifier;
        Vec3 expected;  // the floating point, from the first
    };
    const Case cases[] = {
        {kClassAddHeightGridTool, Vec3(700, 0, 100), 0, Vec3(600, 0, 100)},
        {kClassAddHeightGridTool, Vec3(10, 0, 100), 0, Vec3(24, 0, 100)},
        {kClassAddHeightGridTool, Vec3(90, 0, -200), wnd::VK_SHIFT, Vec3(200, 0, -200)},
        {kClassAddHeightMapTool, Vec3(700, 0, 100), wnd::VK_CONTROL, Vec3(700, 0, 700)},
        {kClassAddHeightMapTool, Vec3(700, 0, 100), 0, Vec3(700, 0, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LookAt(kLawn + Vec3(350, 0, 350), 1800.0f);
        ASSERT_NE(gScene->SetTool(c.key), nullptr);
        auto* tool = Current<TwoPointTool>();
        ASSERT_NE(tool, nullptr);
        stage.Tick();
        const std::set<Object*> before = Objects();
        ClickAt(Screen(kLawn));
        ASSERT_EQ(tool->Points().size(), 2u);
        // A second click on the first point's spot does nothing.
        ClickAt(Screen(kLawn));
        EXPECT_TRUE(Added(before).empty());
        const Vec3 p0 = tool->Points()[0];
        if (c.modifier) Key(c.modifier, true);
        MoveTo(Screen(p0 + c.corner));
        if (c.modifier) Key(c.modifier, false);
        const Vec3 d = tool->Points()[1] - p0;
        // The pick lands within a few units of the aimed point; a held side is exact.
        const bool heldX = c.expected.x == 600.0f || c.expected.x == 24.0f;
        EXPECT_NEAR(d.x, c.expected.x, heldX ? 1e-3f : 12.0f);
        EXPECT_NEAR(d.z, c.expected.z, 12.0f);
        if (c.modifier) {
            EXPECT_NEAR(std::fabs(d.x), std::fabs(d.z), 1e-3f) << "square";
        }
        Key(wnd::VK_RETURN, true);
        ASSERT_EQ(Added(before).size(), 1u);
        gUndoHistory.Undo();
        stage.Tick();
    }
}

TEST_P(PlacementToolsStageTest, AGroundPreviewFollowsTheGroundTakesPanelChangesAtTheNextMoveAndVanishesOverTheSky) {
    Frame(Gesture::kClick);
    const int undo = UndoCount();
    ASSERT_NE(gScene->SetTool(kClassAddRockTool), nullptr);
    auto* tool = Current<GroundPreviewTool>();
    ASSERT_NE(tool, nullptr);
    stage.Tick();
    MoveTo(Ground(0, 0));
    ASSERT_NE(tool->Preview(), nullptr);
    auto* rock = dynamic_cast<Accessory*>(tool->Preview());
    ASSERT_NE(rock, nullptr);
    EXPECT_LT(rock->GetPosition().Distance(mCentre), 40.0f);
    const float elevation = rock->Elevation();
    // A new elevation shows at the next movement, not at once.
    SetDefault(kClassRock, 6, elevation + 30.0f);
    stage.Tick();
    EXPECT_EQ(rock->Elevation(), elevation);
    MoveTo(Ground(0, 0));
    ASSERT_EQ(tool->Preview(), rock);
    EXPECT_NEAR(rock->Elevation(), elevation + 30.0f, 1e-3f);
    SetDefault(kClassRock, 6, elevation);
    // Over the sky the preview goes, and a click adds nothing and keeps the tool.
    LookLevel();
    const std::set<Object*> before = Objects();
    MoveTo(CPoint{viewportRect.right / 2, 4});
    EXPECT_EQ(tool->Preview(), nullptr);
    ClickAt(CPoint{viewportRect.right / 2, 4});
    EXPECT_TRUE(Added(before).empty());
    EXPECT_EQ(gScene->CurrentTool(), tool);
    // Back over the ground there is a new one; Escape drops it and leaves the history alone.
    Frame(Gesture::kClick);
    MoveTo(Ground(0, 0));
    EXPECT_NE(tool->Preview(), nullptr);
    Key(wnd::VK_ESCAPE, true);
    EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
    EXPECT_EQ(UndoCount(), undo);
    EXPECT_TRUE(Added(before).empty());
}

TEST_P(PlacementToolsStageTest, IndicesOutOfRangeInTheDefaultsAreHeldToTheirLists) {
    struct Case {
        int id;
        float value;
    };
    // Text: font 5, alignment 6, style 7; the deck's cap style 7.
    for (const Case& c : {Case{5, 99}, Case{6, -4}, Case{7, 12}}) SetDefault(kClassText, c.id, c.value);
    SetDefault(kClassDeck, 7, 40);
    const std::set<Object*> before = Objects();
    Frame(Gesture::kClick);
    ASSERT_NE(gScene->SetTool(kClassAddTextTool), nullptr);
    stage.Tick();
    Perform(Gesture::kClick);
    ASSERT_NE(gScene->SetTool(kClassAddDeckTool), nullptr);
    stage.Tick();
    Perform(Gesture::kOutline);
    const std::vector<Object*> added = Added(before);
    ASSERT_EQ(added.size(), 2u);
    for (Object* o : added) {
        if (auto* text = dynamic_cast<Text*>(o)) {
            EXPECT_GE(text->Font(), 0);
            EXPECT_LT(text->Font(), std::max<int>(1, static_cast<int>(Text::FontFamilies().size())));
            EXPECT_EQ(text->AlignIndex(), 0);
            EXPECT_EQ(text->StyleIndex(), 3);
        } else if (auto* deck = dynamic_cast<Deck*>(o)) {
            EXPECT_EQ(deck->CapStyle(), 3);
        } else {
            ADD_FAILURE() << o->GetClassName();
        }
    }
}

TEST_P(PlacementToolsStageTest, AWallObjectOverTheSkyIsNotShownAndAClickAddsNothing) {
    Frame(Gesture::kOnHouse);
    ASSERT_NE(gScene->SetTool(kClassAddDoorTool), nullptr);
    auto* tool = Current<AddWallObjectTool>();
    ASSERT_NE(tool, nullptr);
    stage.Tick();
    MoveTo(Ground(0, 0));
    EXPECT_TRUE(tool->IsAttached());
    LookLevel();
    const std::set<Object*> before = Objects();
    MoveTo(CPoint{viewportRect.right / 2, 4});
    EXPECT_FALSE(tool->IsAttached()) << "it still hangs on the wall, but not where the mouse is";
    ClickAt(CPoint{viewportRect.right / 2, 4});
    EXPECT_TRUE(Added(before).empty());
    EXPECT_EQ(gScene->CurrentTool(), tool);
}

TEST_P(PlacementToolsStageTest, EscapeInsideEachFamilysHandlerLeavesForTheMoveToolWithTheDrawingDropped) {
    for (const ToolCase& c : {kToolCases[0], kToolCases[11], kToolCases[22], kToolCases[24], kToolCases[28]}) {
        SCOPED_TRACE(c.undoText);
        Frame(c.gesture);
        const std::set<Object*> before = Objects();
        const int undo = UndoCount();
        ASSERT_NE(gScene->SetTool(c.toolKey), nullptr);
        stage.Tick();
        ClickAt(Ground(-40, -40));
        MoveTo(Ground(40, 40));
        Key(wnd::VK_ESCAPE, true);
        EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool);
        stage.Tick(2);
        if (c.gesture == Gesture::kClick || c.gesture == Gesture::kOnHouse) {
            // The click placed one before Escape.
            EXPECT_EQ(UndoCount(), undo + 1);
            gUndoHistory.Undo();
            stage.Tick();
        }
        EXPECT_EQ(UndoCount(), undo);
        EXPECT_TRUE(Added(before).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, PlacementToolsStageTest, ::testing::Values(HeadlessDevice::kSoftware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>&) { return "Software"; });

}  // namespace
}  // namespace editortest
