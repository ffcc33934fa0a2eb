// The main frame's editing layout on the editor stage: the bars start-up builds, where the layout
// puts them, the category tabs clicked with the real mouse, the buttons following the tool and
// the view, and the layout once it is hidden for good.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/FilePaths.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "program/AppWin.h"
#include "program/HeadlessProgram.h"
#include "render/View.h"
#include "tests/support/TestSupport.h"
#include "tools/Tool.h"
#include "ui/bars/ButtonBar.h"
#include "ui/bars/StatusBar.h"
#include "ui/bars/TabBar.h"
#include "ui/skin/Skin.h"

namespace {

// Tools this build does not have yet, standing in with their class keys and commands.
template <int Key, int Command>
class StandInTool final : public Tool {
public:
    // The key and the command are template arguments, so each instantiation is a Tool type of its
    // own that reports its own pair. The constructors are inherited, which leaves the two
    // overrides as the whole difference from Tool.
    static constexpr int sClassKey = Key;
    using Tool::Tool;
    int GetClassKey() const override { return Key; }
    int GetCommandId() const override { return Command; }
};
const ControlClassOf<StandInTool<kClassMoveTool, 1300>> kMoveTool("MoveTool");
const ControlClassOf<StandInTool<kClassSubMoveTool, 1306>> kSubMoveTool("SubMoveTool");
const ControlClassOf<StandInTool<kClassAddPondTool, 1204>> kAddPondTool("AddPondTool");
const ControlClassOf<StandInTool<kClassAddRealtimeCameraTool, 3103>> kAddCameraTool("AddRealtimeCameraTool");

// Tests the window's own WS_VISIBLE style bit. It does not walk up the parents, so a bar in a
// hidden parent would still count as shown.
bool Shown(wnd::HWND hwnd) { return wnd::GetWindowLongPtr(hwnd, wnd::GWL_STYLE) & wnd::WS_VISIBLE; }

class FrameBarsTest : public ::testing::Test {
protected:
    // Returns void because the fatal gtest macros return from the function they stand in. After a
    // skip or a failure here gtest does not run the test body, so the tests can use `frame`
    // without checking it again.
    void Start(HeadlessDevice device, bool tools) {
        if (!CanStartHeadlessDevice(device)) GTEST_SKIP() << "no such device here";
        // OpenAL Soft takes its output driver from this variable, and the null driver needs no
        // sound device. It is set before the stage starts. The last argument 0 keeps a value the
        // environment already has.
        setenv("ALSOFT_DRIVERS", "null", 0);
        HeadlessOptions options = HeadlessProgram::EditorStageOptions(testsupport::BinDir() + "/../tksaver.dat", device);
        if (tools) {
            options.classTable = {{kClassMoveTool, &kMoveTool},
                                  {kClassSubMoveTool, &kSubMoveTool},
                                  {kClassAddPondTool, &kAddPondTool},
                                  {kClassAddRealtimeCameraTool, &kAddCameraTool}};
        }
        options.unseenPrompts = true;
        if (!stage.Start(std::move(options))) {
            // A hardware stage that reports it fell back is a property of the machine, so the test
            // is skipped. Another error, or an error on the software device, is a failure.
            if (device == HeadlessDevice::kHardware && stage.Error().find("fell back") != std::string::npos) {
                GTEST_SKIP() << stage.Error();
            }
            FAIL() << stage.Error();
        }
        frame = stage.StageFrame();
        ASSERT_NE(frame, nullptr);
        wnd::GetClientRect(frame, &client);
    }
    // gtest calls this after a skipped or failed SetUp too, so End also runs for a stage that
    // never started.
    void TearDown() override { stage.End(); }

    wnd::RECT InFrame(wnd::HWND child) const { return stage.StageRect(child); }
    // A client rectangle starts at 0,0, so its right and bottom are the width and the height.
    static wnd::SIZE SizeOf(wnd::HWND hwnd) {
        wnd::RECT r;
        wnd::GetClientRect(hwnd, &r);
        return {r.right, r.bottom};
    }
    // The index of the one category bar shown; -1 for none, -2 for more than one.
    int ShownCategoryBar() const {
        // Goes over all the bars and does not stop at the first hit. With bars 1 and 3 shown the
        // value goes from -1 to 1 and then to -2, and it stays -2 for further bars.
        int shown = -1;
        for (int i = 0; i < AppWin::kCategoryCount; ++i) {
            if (!Shown(gAppWin->CategoryBar(i)->GetHwnd())) continue;
            shown = shown == -1 ? i : -2;
        }
        return shown;
    }
    // The mouse events are addressed to the frame, so the point goes from the child's client area
    // to the screen and from there to the frame's client area. The pointer moves before the button
    // goes down, and the stage ticks once before the caller looks at the result.
    void ClickAt(wnd::HWND child, wnd::POINT inChild) {
        wnd::ClientToScreen(child, &inChild);
        wnd::ScreenToClient(frame, &inChild);
        wnd::events::MouseMove(frame, inChild.x, inChild.y);
        wnd::events::MouseButtonEvent(frame, inChild.x, inChild.y, wnd::events::MouseButton::Left, true);
        wnd::events::MouseButtonEvent(frame, inChild.x, inChild.y, wnd::events::MouseButton::Left, false);
        stage.Tick();
    }
    // Returns the state of the first button with this command. -99 means the bar has no such
    // button, which makes a comparison with an expected state fail instead of reading a missing
    // button as a plain one.
    int ToolBarState(int command) const {
        for (const auto& button : gAppWin->ToolBar()->Buttons()) {
            if (button->CommandId() == command) return button->State();
        }
        return -99;
    }
    int CategoryState(int bar, int command) const {
        for (const auto& button : gAppWin->CategoryBar(bar)->Buttons()) {
            if (button->CommandId() == command) return button->State();
        }
        return -99;
    }

    HeadlessProgram stage;
    wnd::HWND frame = nullptr;
    // Read once at the end of Start. A test that changes the frame's client area, as hiding the
    // layout does by taking the menu bar away, has to read it again.
    wnd::RECT client{};
};

// Runs each of its tests once per device. It passes no tools, so the class table stays as
// EditorStageOptions returns it.
class FrameBarsOnDevicesTest : public FrameBarsTest, public ::testing::WithParamInterface<HeadlessDevice> {
protected:
    void SetUp() override { Start(GetParam(), false); }
};

class FrameBarsWithToolsTest : public FrameBarsTest {
protected:
    void SetUp() override { Start(HeadlessDevice::kSoftware, true); }
};

TEST_P(FrameBarsOnDevicesTest, TheBarsPanelAndViewTakeTheirPlacesAroundTheView) {
    // The panel column holds the frame's own panels: the empty one start-up installs, and then
    // the panel of a selected object.
    ASSERT_NE(gAppWin->GetPropDlg(), nullptr);
    EXPECT_TRUE(gAppWin->GetPropDlg()->IsEmpty());
    stage.Tick();

    const int margin = AppWin::kMargin;
    // `r` is the space still free. Each check below cuts its strip off `r`, so the checks have to
    // keep this order: status bar, category tabs, category bars, panel column, tool bar, view tabs
    // and last the view. A check moved out of order would compare against the wrong remainder.
    wnd::RECT r = client;
    const wnd::HWND status = gAppWin->GetStatusBar()->GetHwnd();
    // The status bar is two text lines high and as wide as the frame. With a character height of
    // 16, a margin of 4 and a client bottom of 600 it spans 568 to 600, and the free space then
    // ends at 564.
    EXPECT_EQ(InFrame(status), (wnd::RECT{r.left, r.bottom - 2 * gCharHeight, r.right, r.bottom}));
    r.bottom -= 2 * gCharHeight + margin;

    TabBar* categories = gAppWin->CategoryTabs();
    EXPECT_EQ(InFrame(categories->GetHwnd()), (wnd::RECT{r.left, r.top, r.right, r.top + categories->GetHeight()}));
    r.top += categories->GetHeight() + margin;
    const int barHeight = SizeOf(gAppWin->CategoryBar(0)->GetHwnd()).cy;
    // The category bars all take the same strip, hidden or not, so showing another one needs no
    // new layout. That is also why two shown at once would cover each other.
    for (int i = 0; i < AppWin::kCategoryCount; ++i) {
        EXPECT_EQ(InFrame(gAppWin->CategoryBar(i)->GetHwnd()), (wnd::RECT{r.left, r.top, r.right, r.top + barHeight})) << i;
    }
    r.top += barHeight;

    // The panel column is checked before the view tabs but ends above their height, so that height
    // is read ahead of its own check.
    const int viewTabsHeight = gAppWin->ViewTabs()->GetHeight();
    // The column is kPanelWidth wide with a margin inside it on both sides, so the panel itself is
    // kPanelWidth minus two margins wide.
    const wnd::RECT panelPlace{r.right - AppWin::kPanelWidth + margin, r.top + margin, r.right - margin,
                               r.bottom - viewTabsHeight};
    EXPECT_EQ(InFrame(gAppWin->GetPropDlg()->GetHwnd()), panelPlace);
    EXPECT_TRUE(Shown(gAppWin->GetPropDlg()->GetHwnd()));
    Object* building = nullptr;
    // Keeps the first building in the list; the test on `building` stops later ones from replacing
    // it.
    for (Object* o : gScene->GetObjectList().Objects()) {
        if (!building && o->GetClassKey() == kClassBuilding) building = o;
    }
    ASSERT_NE(building, nullptr) << "the default scene has a building";
    gAppWin->ShowObjectPanel({building});
    stage.Tick();
    // The panel is asked for again after the selection instead of being held in a variable,
    // because showing an object's panel can put another dialog in the place of the empty one.
    ASSERT_NE(gAppWin->GetPropDlg(), nullptr);
    EXPECT_EQ(gAppWin->GetPropDlg()->ClassKey(), kClassBuilding);
    EXPECT_EQ(InFrame(gAppWin->GetPropDlg()->GetHwnd()), panelPlace);
    EXPECT_TRUE(Shown(gAppWin->GetPropDlg()->GetHwnd()));
    r.right -= AppWin::kPanelWidth;

    // The width comes from the bar's own window, so the next check covers the bar's position and
    // height but not whether its width is right.
    const int toolWidth = SizeOf(gAppWin->ToolBar()->GetHwnd()).cx;
    EXPECT_EQ(InFrame(gAppWin->ToolBar()->GetHwnd()), (wnd::RECT{r.left, r.top, r.left + toolWidth, r.bottom}));
    r.left += toolWidth;

    const wnd::SIZE viewTabs = SizeOf(gAppWin->ViewTabs()->GetHwnd());
    EXPECT_EQ(viewTabs.cy, viewTabsHeight);
    EXPECT_EQ(InFrame(gAppWin->ViewTabs()->GetHwnd()),
              (wnd::RECT{r.left + margin, r.bottom - viewTabs.cy, r.left + margin + viewTabs.cx, r.bottom}));
    r.bottom -= viewTabs.cy;

    // What is left over belongs to the view. It keeps a margin on the left, top and right, but
    // none at the bottom, where it meets the view tabs directly.
    EXPECT_EQ(InFrame(gView->GetHwnd()), (wnd::RECT{r.left + margin, r.top + margin, r.right - margin, r.bottom}));

    // The bars start-up built: the view tab of the scene's camera setting, one category bar
    // shown (the first tab's), the buttons of each bar in their designed order.
    EXPECT_EQ(gAppWin->ViewTabs()->GetSelectedId(), AppWin::kFirstViewTab + gView->GetCameraSetting());
    EXPECT_EQ(categories->GetSelectedId(), AppWin::kFirstCategory);
    EXPECT_EQ(ShownCategoryBar(), 0);
    // Comparing whole vectors checks the order and the number of the buttons as well as their
    // commands.
    auto commands = [](const ButtonBar* bar) {
        std::vector<int> ids;
        for (const auto& button : bar->Buttons()) ids.push_back(button->CommandId());
        return ids;
    };
    EXPECT_EQ(commands(gAppWin->CategoryBar(1)), (std::vector<int>{57643, 57644, 1219, 1220, 1221, 1225}));
    EXPECT_EQ(commands(gAppWin->CategoryBar(4)), (std::vector<int>{57643, 57644, 3103, 1228, 1227}));
    EXPECT_EQ(commands(gAppWin->ToolBar()), (std::vector<int>{1300, 1301, 1302, 1303, 1304, 1307, 1305}));
    EXPECT_TRUE(gAppWin->ToolBar()->Vertical());
    for (int i = 0; i < AppWin::kCategoryCount; ++i) EXPECT_NE(gAppWin->CategoryBar(i)->ToolTip(), nullptr) << i;
    EXPECT_NE(gAppWin->ToolBar()->ToolTip(), nullptr);
    // The status bar tells the hint of the tool the opened scene took (the move tool).
    ASSERT_NE(gScene->CurrentTool(), nullptr);
    EXPECT_EQ(gScene->CurrentTool()->GetCommandId(), 1300);
    EXPECT_EQ(gAppWin->GetStatusBar()->GetText(),
              "Left-click to select an object and drag to Move. Hold SHIFT to select multiple.");
}

TEST_P(FrameBarsOnDevicesTest, AClickOnACategoryTabShowsThatCategorysBarAlone) {
    TabBar* tabs = gAppWin->CategoryTabs();
    // The first category is already selected at the start, so 0 comes last. Each click then has to
    // change the tab and the bar, and none passes by leaving things as they were.
    for (int i : {2, 4, 1, 3, 0}) {
        SCOPED_TRACE(i);
        const wnd::RECT tab = tabs->Items()[i].rect;
        // Clicks in the middle of the tab's width and 4 pixels above its lower edge. A tab from
        // 100 to 180 with its bottom at 24 is hit at 140, 20.
        ClickAt(tabs->GetHwnd(), {(tab.left + tab.right) / 2, tab.bottom - 4});
        EXPECT_EQ(tabs->GetSelectedId(), AppWin::kFirstCategory + i);
        EXPECT_EQ(ShownCategoryBar(), i);
        // The frame's next refresh keeps it.
        gAppWin->UpdateTitleAndMenus();
        EXPECT_EQ(ShownCategoryBar(), i);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, FrameBarsOnDevicesTest,
                         ::testing::Values(HeadlessDevice::kSoftware, HeadlessDevice::kHardware),
                         [](const ::testing::TestParamInfo<HeadlessDevice>& info) {
                             // gtest appends this name to the test's name, so a failure tells
                             // which device it happened on.
                             return info.param == HeadlessDevice::kHardware ? "Hardware" : "Software";
                         });

TEST_F(FrameBarsWithToolsTest, TheCurrentToolsButtonIsCheckedAndOrbitingNeedsThePerspectiveView) {
    // `command` is the button that has to be checked and `hintCommand` the string whose third line
    // the status bar shows. They differ in the second row: the point tool lights button 1300 but
    // gives the hint of 1306.
    struct Case {
        int toolKey;
        int bar;  // -1 the tool bar
        int command;
        int hintCommand;
    };
    const Case cases[] = {
        {kClassMoveTool, -1, 1300, 1300},
        {kClassSubMoveTool, -1, 1300, 1306},  // the point tool counts as the object tool
        {kClassAddPondTool, 3, 1204, 1204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(gScene->SetTool(c.toolKey), nullptr);
        EXPECT_EQ(c.bar < 0 ? ToolBarState(c.command) : CategoryState(c.bar, c.command), BarButton::kStateChecked);
        // Nothing else is checked.
        int checked = 0;
        for (int i = 0; i < AppWin::kCategoryCount; ++i) {
            // Each comparison adds 0 or 1. Hidden category bars are counted too, so a button left
            // checked by the previous tool is found even when its bar is not on screen.
            for (const auto& button : gAppWin->CategoryBar(i)->Buttons()) checked += button->State() == BarButton::kStateChecked;
        }
        for (const auto& button : gAppWin->ToolBar()->Buttons()) checked += button->State() == BarButton::kStateChecked;
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(gAppWin->GetStatusBar()->GetText(), ResourceStringThirdLine(c.hintCommand));
    }
    // The command table the highlight looks up: the first row of a class, none for the tree
    // designer's icon or a class the table does not have.
    EXPECT_EQ(gAppWin->GetToolCommand(kClassAddPondTool), 1204);
    // The two lookups say "none" differently: the command lookup gives 0, the icon lookup below
    // gives -1.
    EXPECT_EQ(gAppWin->GetToolCommand(kClassRealtimeTool), 0);
    EXPECT_EQ(gAppWin->GetClassIcon(kClassPond), 29);
    EXPECT_EQ(gAppWin->GetClassIcon(kClassTreeEditor), -1);
    EXPECT_EQ(gAppWin->GetClassIcon(kClassScene), -1);
    // The camera tool has no button to check.
    ASSERT_NE(gScene->SetTool(kClassAddRealtimeCameraTool), nullptr);
    // The button does exist, since a missing one would give -99; it just stays normal while its
    // tool is the current one.
    EXPECT_EQ(CategoryState(4, 3103), BarButton::kStateNormal);

    // Going to the top-down view first and back afterwards shows that the button is disabled and
    // then enabled again, not just that it has one of the two states.
    gView->SetCameraSetting(View::kTopDown);
    EXPECT_EQ(ToolBarState(1305), BarButton::kStateDisabled);
    EXPECT_EQ(gAppWin->ViewTabs()->GetSelectedId(), 2200) << "the view tab follows the view";
    gView->SetCameraSetting(View::kPerspective);
    EXPECT_EQ(ToolBarState(1305), BarButton::kStateNormal);
    EXPECT_EQ(gAppWin->ViewTabs()->GetSelectedId(), 2201);
}

TEST_F(FrameBarsWithToolsTest, ACategoryCommandFromElsewhereSelectsItsTabSoTheRefreshKeepsIt) {
    // Sends the command straight to the frame, so no tab is clicked. The ids count up from the
    // first category, which makes 1904 the tab of bar 4.
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(1904, 0), 0);
    EXPECT_EQ(ShownCategoryBar(), 4);
    EXPECT_EQ(gAppWin->CategoryTabs()->GetSelectedId(), 1904);
    // The refresh shows the bar of the selected tab. Had the command switched the bar without
    // selecting its tab, this would bring bar 0 back.
    ASSERT_NE(gScene->SetTool(kClassAddRealtimeCameraTool), nullptr);  // which refreshes the frame
    EXPECT_EQ(ShownCategoryBar(), 4);
}

TEST_F(FrameBarsWithToolsTest, OnceTheLayoutIsHiddenNoRefreshOrCommandBringsABarBack) {
    ASSERT_NE(gAppWin->GetPropDlg(), nullptr);
    // Hiding drops the panel altogether, while the bars keep their windows and merely lose the
    // visible bit. That is why the bars can still be asked for below.
    gAppWin->SetEditorUiVisible(false);
    EXPECT_FALSE(gAppWin->IsEditorUiVisible());
    EXPECT_EQ(gAppWin->GetPropDlg(), nullptr);
    for (wnd::HWND bar : {gAppWin->GetStatusBar()->GetHwnd(), gAppWin->CategoryTabs()->GetHwnd(),
                          gAppWin->ToolBar()->GetHwnd(), gAppWin->ViewTabs()->GetHwnd()}) {
        EXPECT_FALSE(Shown(bar));
    }
    EXPECT_EQ(ShownCategoryBar(), -1);
    // Not walking: the refresh sends the selected category again, and so may anything else.
    ASSERT_FALSE(gScene->IsRealtime());
    gAppWin->UpdateTitleAndMenus();
    EXPECT_EQ(ShownCategoryBar(), -1);
    // 1902 asks for a different category from the one the refresh above sent, so both ways of
    // showing a bar are tried.
    wnd::SendMessage(frame, wnd::WM_COMMAND, wnd::MAKEWPARAM(1902, 0), 0);
    EXPECT_EQ(ShownCategoryBar(), -1);
    // A request to show it again leaves it hidden.
    gAppWin->SetEditorUiVisible(true);
    stage.Tick();
    EXPECT_EQ(ShownCategoryBar(), -1);
    EXPECT_FALSE(Shown(gAppWin->GetStatusBar()->GetHwnd()));
    // The view has the whole frame inside the margins, the menu bar's room too.
    wnd::GetClientRect(frame, &client);
    // All four sides have a margin now, as there are no view tabs left for the lower edge to meet.
    EXPECT_EQ(InFrame(gView->GetHwnd()), (wnd::RECT{client.left + AppWin::kMargin, client.top + AppWin::kMargin,
                                                   client.right - AppWin::kMargin, client.bottom - AppWin::kMargin}));
}

}  // namespace
