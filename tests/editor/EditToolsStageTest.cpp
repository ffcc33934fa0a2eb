// The editing tools on the editor stage, driven by synthetic mouse and keys through the real
// view on both devices: the transform and point tools move, turn and scale the package scene's
// objects by their amounts with one undo entry per drag that undoes to the same scene text; the
// marquee and the insert marker are drawn on the viewport's surface.

#include <climits>
#include <cmath>

#include "app/AppSettings.h"
#include "app/Object.h"
#include "app/SceneWriter.h"
#include "app/math/MathConstants.h"
#include "platform/gdi/Gdi.h"
#include "render/Viewport.h"
#include "tests/editor/EditorStageSupport.h"
#include "tools/SelectTool.h"
#include "tools/SubTransformTool.h"
#include "tools/TransformTools.h"

namespace editortest {
namespace {

std::unique_ptr<PropPanel> MakeTestForm(PropList&, int) { return std::make_unique<testsupport::TestPanel>(); }

class EditToolsStageTest : public EditorStageTest {
protected:
    // The first object of the class in the scene's list.
    Object* First(int classKey) {
        for (Object* o : gScene->GetObjectList().Objects()) {
            if (o->GetClassKey() == classKey) return o;
        }
        return nullptr;
    }
    // Looks at `target` from above and behind, close enough to work on it.
    void LookAt(const Vec3& target, float distance = 320.0f) {
        gView->SetCameraSetting(View::kPerspective);
        gView->SetCamera(View::kPerspective, target + Vec3(0, distance * 0.8f, -distance), target);
        stage.Tick();
    }
    CPoint Screen(const Vec3& world) const {
        const wnd::POINT p = gView->WorldToScreen(world);
        return CPoint{p.x, p.y};
    }
    // A viewport point where the current selection tool's pick finds `object`, searched from the
    // middle of its screen rectangle outwards; {-1, -1} when there is none.
    CPoint PickPointOf(Object* object) {
        auto* tool = static_cast<SelectTool*>(gScene->CurrentTool());
        wnd::RECT r{};
        if (!object->GetScreenRect(&r)) return CPoint{-1, -1};
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        for (int ring = 0; ring < 40; ++ring) {
            for (int dy = -ring; dy <= ring; ++dy) {
                for (int dx = -ring; dx <= ring; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
                    const CPoint p{cx + dx * 2, cy + dy * 2};
                    std::vector<PickHit> hits;
                    tool->Pick(p, hits);
                    for (const PickHit& h : hits) {
                        if (h.object == object) return p;
                    }
                }
            }
        }
        return CPoint{-1, -1};
    }
    int UndoCount() const { return gUndoHistory.Index() + 1; }
};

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

TEST_P(EditToolsStageTest, TheTransformToolsMoveTurnAndScaleByTheirAmountsOneUndoEntryEach) {
    // Move, on the grid: a rock by the pond.
    Object* rock = First(kClassRock);
    ASSERT_NE(rock, nullptr);
    LookAt(rock->GetPosition());
    gScene->SetSelection({rock});
    ASSERT_NE(gScene->SetTool(kClassMoveTool), nullptr);
    ASSERT_TRUE(gSettings->gridSnap);
    const CPoint onRock = PickPointOf(rock);
    ASSERT_GE(onRock.x, 0) << "the rock is not under the mouse anywhere";
    const std::string before = SceneText(*gScene);
    const Vec3 start = rock->GetPosition();
    int undo = UndoCount();
    Drag(onRock, CPoint{onRock.x + 90, onRock.y + 40}, 9);
    const Vec3 offset = rock->GetPosition() - start;
    EXPECT_GT(offset.Length(), 24.0f);
    EXPECT_NEAR(std::remainder(offset.x, gSettings->gridSize), 0.0f, 0.01f);
    EXPECT_NEAR(std::remainder(offset.z, gSettings->gridSize), 0.0f, 0.01f);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Move");
    const std::string moved = SceneText(*gScene);
    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_TRUE(SameText(SceneText(*gScene), before));
    gUndoHistory.Redo();
    EXPECT_TRUE(SameText(SceneText(*gScene), moved));

    // Rotate: 300 pixels to the left turn an accessory by pi.
    Object* accessory = First(kClassAccessory);
    ASSERT_NE(accessory, nullptr);
    LookAt(accessory->GetPosition());
    gScene->SetSelection({accessory});
    ASSERT_NE(gScene->SetTool(kClassRotateTool), nullptr);
    const CPoint onAccessory = PickPointOf(accessory);
    ASSERT_GE(onAccessory.x, 310);
    const std::string beforeTurn = SceneText(*gScene);
    const float angle = accessory->GetAngle();
    undo = UndoCount();
    Drag(onAccessory, CPoint{onAccessory.x - 300, onAccessory.y}, 10);
    EXPECT_NEAR(accessory->GetAngle(), angle + kPi, 1e-3f);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Rotate");
    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_TRUE(SameText(SceneText(*gScene), beforeTurn));

    // Scale: far down takes a region's outline to a hundredth of its size, no further.
    Object* region = First(kClassRegion);
    ASSERT_NE(region, nullptr);
    LookAt(region->GetPosition(), 500.0f);
    gScene->SetSelection({region});
    ASSERT_NE(gScene->SetTool(kClassScaleTool), nullptr);
    const CPoint onRegion = PickPointOf(region);
    ASSERT_GE(onRegion.x, 0);
    const std::string beforeScale = SceneText(*gScene);
    const Matrix startMatrix = *region->GetMatrix();
    undo = UndoCount();
    // 75 pixels down take the factor to 0; more do not go further.
    Drag(onRegion, CPoint{onRegion.x, std::min(onRegion.y + 150, wnd::RectHeight(viewportRect) - 2)}, 10);
    const Matrix& m = *region->GetMatrix();
    EXPECT_NEAR(Vec3(m.m[0][0], m.m[0][1], m.m[0][2]).Length(),
                0.01f * Vec3(startMatrix.m[0][0], startMatrix.m[0][1], startMatrix.m[0][2]).Length(), 1e-5f);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Scale");
    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_TRUE(SameText(SceneText(*gScene), beforeScale));
}

TEST_P(EditToolsStageTest, ThePointToolsMoveTurnAndScaleAnOutlinesPoints) {
    Object* region = First(kClassRegion);
    ASSERT_NE(region, nullptr);
    ASSERT_GE(region->GetPointCount(), 3);
    LookAt(region->GetPosition(), 500.0f);
    gScene->SetSelection({region});
    ASSERT_NE(gScene->SetTool(kClassMoveTool), nullptr);
    gScene->SetEditPoints(true);
    stage.Tick();
    ASSERT_EQ(gScene->CurrentToolKey(), kClassSubMoveTool) << "point editing swaps the move tool";
    gSettings->gridSnap = false;

    // Dragging an unselected point selects it and moves it: two undo entries.
    const std::string before = SceneText(*gScene);
    const Vec3 start = region->GetPoint(0);
    const Vec3 second = region->GetPoint(1);
    const CPoint from = Screen(start);
    int undo = UndoCount();
    Drag(from, CPoint{from.x + 40, from.y + 20}, 8);
    EXPECT_TRUE(region->IsPointSelected(0));
    EXPECT_GT(region->GetPoint(0).Distance(start), 5.0f);
    EXPECT_EQ(region->GetPoint(1), second) << "only the point under the mouse";
    EXPECT_EQ(UndoCount(), undo + 2);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Move");
    gUndoHistory.Undo();
    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_TRUE(SameText(SceneText(*gScene), before));

    // Every point turned by pi about the middle of their box: 300 pixels to the left, or to the
    // right where the view has no room on the left (a half turn either way).
    std::vector<Vec3> points;
    BoundingBox box;
    for (int i = 0; i < region->GetPointCount(); ++i) {
        region->SetPointSelected(i, true);
        points.push_back(region->GetPoint(i));
        box.Extend(points.back());
    }
    ASSERT_NE(gScene->SetTool(kClassSubRotateTool), nullptr);
    const CPoint corner = Screen(points[0]);
    const int step = corner.x >= 310 ? -300 : 300;
    ASSERT_LE(corner.x + step, wnd::RectWidth(viewportRect) - 10);
    ASSERT_GE(corner.x + step, 10);
    undo = UndoCount();
    Drag(corner, CPoint{corner.x + step, corner.y}, 10);
    // Over the ground: x and z turn, the outline keeps its points on the terrain.
    const Vec3 c = box.Center();
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 got = region->GetPoint(static_cast<int>(i));
        EXPECT_NEAR(got.x, 2 * c.x - points[i].x, 0.05f) << "point " << i;
        EXPECT_NEAR(got.z, 2 * c.z - points[i].z, 0.05f) << "point " << i;
    }
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Rotate");
    gUndoHistory.Undo();
    stage.Tick();

    // Scaling far down leaves a hundredth of each point's distance from the middle.
    ASSERT_NE(gScene->SetTool(kClassSubScaleTool), nullptr);
    const CPoint top = Screen(points[0]);
    ASSERT_LE(top.y, wnd::RectHeight(viewportRect) - 100);
    Drag(top, CPoint{top.x, std::min(top.y + 150, wnd::RectHeight(viewportRect) - 2)}, 10);
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3 want = c + (points[i] - c) * 0.01f;
        const Vec3 got = region->GetPoint(static_cast<int>(i));
        EXPECT_NEAR(got.x, want.x, 0.01f) << "point " << i;
        EXPECT_NEAR(got.z, want.z, 0.01f) << "point " << i;
    }
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Scale");
    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_TRUE(SameText(SceneText(*gScene), before));
}

TEST_P(EditToolsStageTest, AMarqueeIsDrawnOverTheFrameAndSelectsWhatItEncloses) {
    ASSERT_NE(gScene->SetTool(kClassSelectTool), nullptr);
    auto* tool = static_cast<SelectTool*>(gScene->CurrentTool());
    const CPoint a{250, 330};
    const CPoint b{620, 470};
    MoveTo(a.x, a.y);
    Button(MouseButton::Left, a.x, a.y, true);
    for (int i = 1; i <= 6; ++i) MoveTo(a.x + (b.x - a.x) * i / 6, a.y + (b.y - a.y) * i / 6);
    stage.Tick(2);
    ASSERT_TRUE(tool->Band().HasRect());
    // The band's edges on the viewport's surface, where the device presents: white, two thick.
    const std::uint32_t white = 0xFFFFFFFFu;
    for (const CPoint& p : {CPoint{400, a.y}, CPoint{400, a.y + 1}, CPoint{400, b.y}, CPoint{a.x, 400}, CPoint{b.x - 1, 400}}) {
        EXPECT_EQ(wnd::ReadPixel(viewport, p.x, p.y) | 0xFF000000u, white) << p.x << ", " << p.y;
    }
    std::vector<Object*> inside;
    gScene->FindObjectsInRect(wnd::RECT{a.x, a.y, b.x - 1, b.y - 1}, inside);
    const int undo = UndoCount();
    Button(MouseButton::Left, b.x, b.y, false);
    std::vector<Object*> selection;
    gScene->GetSelection(selection, true);
    std::sort(selection.begin(), selection.end());
    std::sort(inside.begin(), inside.end());
    EXPECT_FALSE(inside.empty());
    EXPECT_EQ(selection, inside);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_FALSE(tool->Band().HasRect());
}

// The white frame round a selected object lies by the far plane: both devices draw it over the
// ground and whatever stands in front.
TEST_P(EditToolsStageTest, ASelectedObjectsFrameIsDrawnOverTheScene) {
    Object* rock = First(kClassRock);
    ASSERT_NE(rock, nullptr);
    LookAt(rock->GetPosition());
    ASSERT_NE(gScene->SetTool(kClassSelectTool), nullptr);
    gScene->SetSelection({rock});
    stage.Tick(2);
    wnd::RECT r{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(rock->GetScreenRect(&r));
    ASSERT_GT(r.right - r.left, 8);
    ASSERT_GT(r.bottom - r.top, 8);
    // Each side in its middle, within a pixel of where it lies.
    const auto whiteNear = [this](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if ((wnd::ReadPixel(viewport, x + dx, y + dy) | 0xFF000000u) == 0xFFFFFFFFu) return true;
            }
        }
        return false;
    };
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    EXPECT_TRUE(whiteNear(cx, r.top)) << "top";
    EXPECT_TRUE(whiteNear(cx, r.bottom - 1)) << "bottom";
    EXPECT_TRUE(whiteNear(r.left, cy)) << "left";
    EXPECT_TRUE(whiteNear(r.right - 1, cy)) << "right";
    // Without the selection the frame goes.
    gScene->DeselectAll();
    stage.Tick(2);
    EXPECT_FALSE(whiteNear(cx, r.top));
}

TEST_P(EditToolsStageTest, CtrlOverAnOutlineShowsTheInsertMarkerAndAClickInsertsThere) {
    Object* region = First(kClassRegion);
    ASSERT_NE(region, nullptr);
    LookAt(region->GetPosition(), 500.0f);
    gScene->SetSelection({region});
    gScene->SetEditPoints(true);
    ASSERT_NE(gScene->SetTool(kClassSubMoveTool), nullptr);
    auto* tool = static_cast<SubSelectTool*>(gScene->CurrentTool());
    stage.Tick();
    Key(wnd::VK_CONTROL, true);
    // Along the first edge until the outline is under the mouse.
    const CPoint p0 = Screen(region->GetPoint(0));
    const CPoint p1 = Screen(region->GetPoint(1));
    CPoint at{-1, -1};
    for (int i = 3; i <= 7 && at.x < 0; ++i) {
        const CPoint p{p0.x + (p1.x - p0.x) * i / 10, p0.y + (p1.y - p0.y) * i / 10};
        const wnd::POINT f = stage.StagePoint(p.x, p.y);
        wnd::events::MouseMove(frame, f.x, f.y);
        stage.Pump();
        if (tool->IsMarkerShown()) at = p;
    }
    ASSERT_GE(at.x, 0) << "no outline under the first edge";
    const CPoint m = tool->MarkerScreenPoint();
    EXPECT_EQ(wnd::ReadPixel(viewport, m.x, m.y) & 0xFFFFFFu, gdi::ToPixel(SubSelectTool::kMarkerColour) & 0xFFFFFFu);
    EXPECT_EQ(wnd::ReadPixel(viewport, m.x - 5, m.y) & 0xFFFFFFu, 0u) << "the black outline";
    if (gApp->GetCursor(SubSelectTool::kCursorInsert)) {
        EXPECT_EQ(gView->GetViewport()->GetToolCursor(), gApp->GetCursor(SubSelectTool::kCursorInsert));
    }

    const int points = region->GetPointCount();
    const int undo = UndoCount();
    Button(MouseButton::Left, at.x, at.y, true);
    Button(MouseButton::Left, at.x, at.y, false);
    Key(wnd::VK_CONTROL, false);
    EXPECT_EQ(region->GetPointCount(), points + 1);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Insert Point");
    // Away from the outline the marker goes and its pixels come back.
    MoveTo(at.x + 200, at.y + 200);
    EXPECT_FALSE(tool->IsMarkerShown());
}

TEST_P(EditToolsStageTest, APlacementToolShowsItsFormAddsOneUndoableObjectAndHandsOverToTheMoveTool) {
    TestPanels();
    gClassPanels.Clear();
    for (int key = 0; key < kClassCount; ++key) {
        gClassPanels.Register(key == 0 ? ClassPanelMakers{&MakeTestPanel, &MakeTestForm} : ClassPanelMakers{});
    }
    Object* before = First(kClassAccessory);
    gScene->SetSelection({before});
    const std::string text = SceneText(*gScene);
    const size_t objects = gScene->GetObjectList().Count();
    ASSERT_NE(gScene->SetTool(kClassAddRockTool), nullptr);
    stage.Tick();
    // The selection is put aside and the frame shows the class's Add-tool form.
    std::vector<Object*> selection;
    gScene->GetSelection(selection, false);
    EXPECT_TRUE(selection.empty());
    ASSERT_NE(gAppWin->GetPropDlg(), nullptr);
    EXPECT_TRUE(gAppWin->GetPropDlg()->GetObjects().empty());

    const int undo = UndoCount();
    // Open grass inside the lot, below the garden.
    Click(MouseButton::Left, 500, 420);
    ASSERT_EQ(gScene->GetObjectList().Count(), objects + 1);
    gScene->GetSelection(selection, false);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection.front()->GetClassKey(), kClassRock);
    EXPECT_EQ(UndoCount(), undo + 1);
    EXPECT_EQ(gScene->CurrentToolKey(), kClassMoveTool) << "the frame after the click";

    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_EQ(gScene->GetObjectList().Count(), objects);
    EXPECT_TRUE(SameText(SceneText(*gScene), text));
    gScene->GetSelection(selection, false);
    EXPECT_EQ(selection, std::vector<Object*>{before});
    gUndoHistory.Redo();
    EXPECT_EQ(gScene->GetObjectList().Count(), objects + 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, EditToolsStageTest, ::testing::Values(HeadlessDevice::kSoftware, HeadlessDevice::kHardware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>& info) {
                             return info.param == HeadlessDevice::kHardware ? "Hardware" : "Software";
                         });

}  // namespace
}  // namespace editortest
