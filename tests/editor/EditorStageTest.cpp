// The editor stage: the program started as saver mode starts it, stopped before the saver run,
// its main frame shown at 1024 x 768 with the default scene of the package open, and driven
// through the real windows on both devices.

#include "app/Command.h"
#include "app/SceneQueries.h"
#include "app/SceneWriter.h"
#include "objects/Accessory.h"
#include "platform/window/Display.h"
#include "program/ProgramHooks.h"
#include "render/Device.h"
#include "terrain/Terrain.h"
#include "tests/editor/EditorStageSupport.h"
#include "tests/support/FrameCapture.h"
#include "tools/SelectTool.h"
#include "ui/bars/ButtonBar.h"
#include "ui/bars/TabBar.h"
#include "ui/props/NumberWidgets.h"
#include "ui/props/PropDlg.h"

namespace editortest {
namespace {

TEST_P(EditorStageTest, TheFrameShowsThePackageSceneWithTheEditingLayoutAt1024By768) {
    wnd::RECT window;
    wnd::GetWindowRect(frame, &window);
    EXPECT_EQ(wnd::RectWidth(window), HeadlessProgram::kStageWidth);
    EXPECT_EQ(wnd::RectHeight(window), HeadlessProgram::kStageHeight);
    EXPECT_TRUE(wnd::IsWindowVisible(frame));

    // The saver's start without its run: the package scene open for editing, not walking.
    ASSERT_NE(gScene, nullptr);
    EXPECT_EQ(gScene->Path(), "data\\Tranquil Garden Sunrise.tks");
    EXPECT_FALSE(gScene->IsRealtime());
    EXPECT_NE(gScene->GetTerrain(), nullptr);
    EXPECT_GT(gScene->GetObjectList().Count(), 20);
    EXPECT_EQ(gAppWin->Title(), "Tarnwick Screen Saver - Tranquil Garden Sunrise.tks");
    EXPECT_TRUE(gAppWin->IsEditorUiVisible());
    EXPECT_EQ(gDevice->IsSoftware(), GetParam() != HeadlessDevice::kHardware);
    // The stage ran the program's own start-up steps: each seam of their list is set (the
    // crash step's and those still waiting for their first user aside).
    for (const ProgramSeam& seam : ProgramSeams()) {
        if (seam.isSet && !seam.awaitingFirstUser) {
            EXPECT_TRUE(seam.isSet()) << seam.name;
        }
    }

    // The view lies inside the editing layout's bars, left of the property panel's column,
    // which shows the empty panel while nothing is selected (FrameBarsTest has where each goes).
    wnd::RECT client;
    wnd::GetClientRect(frame, &client);
    const wnd::RECT view = ClientRectInFrame(gView->GetHwnd());
    EXPECT_EQ(view.left, ClientRectInFrame(gAppWin->ToolBar()->GetHwnd()).right + AppWin::kMargin);
    EXPECT_EQ(view.right, client.right - AppWin::kPanelWidth - AppWin::kMargin);
    EXPECT_EQ(view.bottom, ClientRectInFrame(gAppWin->ViewTabs()->GetHwnd()).top);
    EXPECT_GT(wnd::RectWidth(view), wnd::RectWidth(client) / 2);
    EXPECT_GT(wnd::RectHeight(view), wnd::RectHeight(client) / 2);
    ASSERT_NE(gAppWin->GetPropDlg(), nullptr);
    EXPECT_TRUE(gAppWin->GetPropDlg()->IsEmpty());
    EXPECT_TRUE(wnd::IsWindowVisible(gAppWin->GetPropDlg()->GetHwnd()));

    // The scene is drawn through the viewport: the garden, not a cleared screen.
    gAppWin->RequestRedraw();
    stage.Tick();
    const img::Image shown = testsupport::ReadBackBuffer(*gDevice);
    ASSERT_GT(shown.width, 0);
    size_t differing = 0;
    for (size_t i = 0; i < shown.texels.size(); ++i) differing += (shown.texels[i] & 0xFFFFFF) != (shown.texels[0] & 0xFFFFFF);
    EXPECT_GT(differing, shown.texels.size() / 2);
}

TEST_P(EditorStageTest, AMiddleDragThroughTheViewportPansTheViewAndTheWheelDolliesIt) {
    ASSERT_NE(gScene->SetTool(kClassSelectTool), nullptr);
    const Vec3 eye = gView->GetEye();
    const Vec3 at = gView->GetAt();
    const int cx = wnd::RectWidth(viewportRect) / 2;
    const int cy = wnd::RectHeight(viewportRect) / 2;
    wnd::POINT p = stage.StagePoint(cx, cy);
    wnd::events::MouseMove(frame, p.x, p.y);
    wnd::events::MouseButtonEvent(frame, p.x, p.y, MouseButton::Middle, true);
    stage.Tick();
    p = stage.StagePoint(cx + 80, cy - 50);
    wnd::events::MouseMove(frame, p.x, p.y);
    stage.Tick();
    wnd::events::MouseButtonEvent(frame, p.x, p.y, MouseButton::Middle, false);
    stage.Tick();
    // The ground follows the mouse: eye and target move together.
    EXPECT_GT(gView->GetEye().Distance(eye), 1.0f);
    EXPECT_LT((gView->GetEye() - gView->GetAt()).Distance(eye - at), 0.01f);

    const float distance = gView->GetEye().Distance(gView->GetAt());
    wnd::events::MouseWheel(frame, 3 * 120);
    stage.Tick();
    EXPECT_LT(gView->GetEye().Distance(gView->GetAt()), distance) << "the wheel away from the user moves closer";
}

TEST_P(EditorStageTest, AClickThroughTheViewportSelectsAnObjectAndTheFrameShowsItsPanel) {
    TestPanels();
    auto* tool = static_cast<SelectTool*>(gScene->SetTool(kClassSelectTool));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(gScene->CurrentToolKey(), kClassSelectTool);
    // A point of the viewport where an object (not the ground) is seen: a click selects the
    // nearest object there.
    CPoint target{-1, -1};
    Object* expected = nullptr;
    for (int y = 1; y < 24 && !expected; ++y) {
        for (int x = 1; x < 32 && !expected; ++x) {
            const CPoint p{wnd::RectWidth(viewportRect) * x / 32, wnd::RectHeight(viewportRect) * y / 24};
            std::vector<PickHit> hits;
            tool->Pick(p, hits);
            if (!hits.empty()) {
                target = p;
                expected = hits.front().object;
            }
        }
    }
    ASSERT_NE(expected, nullptr) << "the default view shows no object";

    Click(MouseButton::Left, target.x, target.y);
    stage.Tick();
    std::vector<Object*> selection;
    gScene->GetSelection(selection, false);
    EXPECT_EQ(selection, std::vector<Object*>{expected});

    // The selection's panel comes from the class-key table and takes the frame's right column.
    PropPanel* panel = gAppWin->GetPropDlg();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetObjects(), selection);
    wnd::RECT client;
    wnd::GetClientRect(frame, &client);
    const wnd::RECT column = ClientRectInFrame(panel->GetHwnd());
    EXPECT_EQ(column.left, client.right - AppWin::kPanelWidth + AppWin::kMargin);
    EXPECT_EQ(column.right, client.right - AppWin::kMargin);
    EXPECT_TRUE(wnd::IsWindowVisible(panel->GetHwnd()));
    EXPECT_EQ(ClientRectInFrame(gView->GetHwnd()).right, client.right - AppWin::kPanelWidth - AppWin::kMargin);
}


TEST_P(EditorStageTest, ASliderDraggedWithTheMouseIsOnePropertyChangeWhoseUndoRestoresTheSceneFile) {
    gUndoHistory.Clear();
    const std::string before = SceneText(*gScene);
    Object* tree = nullptr;
    PropDlg* panel = SelectFirstOf(kClassTree, tree);
    ASSERT_NE(panel, nullptr);
    PropControl* elevation = panel->FindControl(Accessory::kPropIdElevation);
    ASSERT_NE(elevation, nullptr);
    const wnd::HWND slider = wnd::GetDlgItem(elevation->GetWindow(), NumberSlider::kControlId);
    ASSERT_TRUE(wnd::IsWindowVisible(slider));

    const wnd::RECT track = ClientRectInFrame(slider);
    const int y = (track.top + track.bottom) / 2;
    wnd::events::MouseMove(frame, track.left + 20, y);
    wnd::events::MouseButtonEvent(frame, track.left + 20, y, MouseButton::Left, true);
    stage.Tick();
    for (int x = track.left + 28; x <= track.left + 60; x += 8) {
        wnd::events::MouseMove(frame, x, y);
        stage.Tick();
    }
    EXPECT_EQ(gUndoHistory.Count(), 0) << "previews only while the button is held";
    EXPECT_TRUE(tree->IsEditing());
    wnd::events::MouseButtonEvent(frame, track.left + 60, y, MouseButton::Left, false);
    stage.Tick();
    EXPECT_FALSE(tree->IsEditing());
    ASSERT_EQ(gUndoHistory.Count(), 1);
    EXPECT_STREQ(gUndoHistory.GetUndoText(), "Property Change");
    const std::string changed = SceneText(*gScene);
    EXPECT_NE(changed, before);
    gUndoHistory.Undo();
    stage.Tick();
    EXPECT_EQ(SceneText(*gScene), before);
    gUndoHistory.Clear();
}

TEST_P(EditorStageTest, FeetAndInchesTypedArriveInInchesAndTabCyclesThroughTheFields) {
    Object* building = nullptr;
    PropDlg* panel = SelectFirstOf(kClassBuilding, building);
    ASSERT_NE(panel, nullptr);
    // The house's number fields: height, elevation and roof pitch, in that order.
    const std::vector<PropControl*>& order = panel->TabOrder();
    ASSERT_EQ(order.size(), 3u);
    const wnd::RECT first = ClientRectInFrame(order[0]->GetWindow());
    const int fx = (first.left + first.right) / 2, fy = (first.top + first.bottom) / 2;
    wnd::events::MouseMove(frame, fx, fy);
    wnd::events::MouseButtonEvent(frame, fx, fy, MouseButton::Left, true);
    wnd::events::MouseButtonEvent(frame, fx, fy, MouseButton::Left, false);
    stage.Tick();
    ASSERT_EQ(wnd::GetFocus(), order[0]->GetWindow());
    // The click selected the whole field: what is typed replaces it.
    for (char32_t c : std::u32string(U"10'6\"")) wnd::events::Char(c);
    wnd::events::Key(wnd::VK_RETURN, true);
    wnd::events::Key(wnd::VK_RETURN, false);
    stage.Tick();
    std::string height;
    building->GetProperty(order[0]->Parent()->Id(), height, nullptr);
    EXPECT_EQ(height, "126.000000");
    EXPECT_EQ(wnd::GetWindowText(order[0]->GetWindow()), "10'-6\"");
    // Enter moved on to the second field; Tab goes on and comes round to the first.
    EXPECT_EQ(wnd::GetFocus(), order[1]->GetWindow());
    for (std::size_t i : {2u, 0u, 1u}) {
        wnd::events::Key(wnd::VK_TAB, true);
        wnd::events::Key(wnd::VK_TAB, false);
        stage.Tick();
        EXPECT_EQ(wnd::GetFocus(), order[i]->GetWindow());
    }
    EXPECT_EQ(gUndoHistory.Count(), 1);
    gUndoHistory.Clear();
}

INSTANTIATE_TEST_SUITE_P(Devices, EditorStageTest, ::testing::Values(HeadlessDevice::kSoftware, HeadlessDevice::kHardware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>& info) {
                             return info.param == HeadlessDevice::kHardware ? "Hardware" : "Software";
                         });

}  // namespace
}  // namespace editortest
