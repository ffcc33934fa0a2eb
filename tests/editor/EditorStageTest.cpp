// The editor stage: the program started as saver mode starts it, stopped before the saver run,
// its main frame shown at 1024 x 768 with the default scene of the package open, and driven
// through the real windows on both devices.

#include "app/SceneQueries.h"
#include "platform/window/Display.h"
#include "program/ProgramHooks.h"
#include "render/Device.h"
#include "terrain/Terrain.h"
#include "tests/editor/EditorStageSupport.h"
#include "tests/support/FrameCapture.h"
#include "tools/SelectTool.h"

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

    // The view fills the frame inside its margins (the bars and the panel join the layout).
    wnd::RECT client;
    wnd::GetClientRect(frame, &client);
    const wnd::RECT view = ClientRectInFrame(gView->GetHwnd());
    EXPECT_EQ(view.left, AppWin::kMargin);
    EXPECT_EQ(view.top, AppWin::kMargin);
    EXPECT_EQ(view.right, client.right - AppWin::kMargin);
    EXPECT_EQ(view.bottom, client.bottom - AppWin::kMargin);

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

INSTANTIATE_TEST_SUITE_P(Devices, EditorStageTest, ::testing::Values(HeadlessDevice::kSoftware, HeadlessDevice::kHardware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>& info) {
                             return info.param == HeadlessDevice::kHardware ? "Hardware" : "Software";
                         });

}  // namespace
}  // namespace editortest
