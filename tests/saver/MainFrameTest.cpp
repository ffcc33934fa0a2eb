// The main frame and the viewport in the program's own window layer (SDL's offscreen driver):
// activation during the walkthrough, the editing layout's slots and property panels, the stored
// placement, the viewport's input and frame rules.

#include <cstdint>

#include "program/AppWin.h"
#include "app/LogFile.h"
#include "app/math/Clock.h"
#include "objects/Accessory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "program/HeadlessProgram.h"
#include "program/ProgramHooks.h"
#include "render/RealtimeWin.h"
#include "render/View.h"
#include "render/Viewport.h"
#include "tests/saver/SaverTestSupport.h"
#include "tests/support/TestPanel.h"
#include "ui/bars/ButtonBar.h"
#include "ui/props/PropDlg.h"
#include "ui/props/PropPanelHost.h"

namespace savertest {
namespace {

std::uint64_t gFakeNs = 0;
std::uint64_t FakeClock() { return gFakeNs; }
void AdvanceMs(std::uint64_t ms) { gFakeNs += ms * 1000000ull; }

// Counts the presses that reach the application.
class PressProbe : public Control {
public:
    using Control::Control;
    bool OnLButtonDown(const CPoint&) override {
        ++presses;
        return true;
    }
    bool OnMouseWheel(int lines) override {
        wheel.push_back(lines);
        return true;
    }
    int presses = 0;
    std::vector<int> wheel;
};

// The scene's objects of a class, in list order.
std::vector<Object*> ObjectsOfClass(int classKey) {
    std::vector<Object*> out;
    for (Object* o : gScene->GetObjectList().Objects()) {
        if (o->GetClassKey() == classKey) out.push_back(o);
    }
    return out;
}

// A started main frame (view, viewport, software device) with a scene and settings, as the
// start-up leaves them before the saver run.
class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppGlobals();
        gFakeNs = 5000ull * 1000000ull;
        SetClockSource(&FakeClock);
        wnd::SetMessageBoxHook([](const std::string&, const std::string&, unsigned) { return IDOK; });
        gSoftwareDevice = true;
        gpu::testing::FailDeviceCreations(1);  // presenting without OpenGL

        HeadlessOptions options;
        options.packagePath = testsupport::BinDir() + "/../tksaver.dat";
        options.onApp = [this](App&) { gLog.Open(dir.File("log.txt").c_str()); };
        options.device = HeadlessDevice::kMainFrame;
        options.scene = HeadlessOptions::SceneStart::kNew;
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        app = &program.GetApp();
        ASSERT_NE(gAppWin, nullptr);
        ASSERT_NE(gView, nullptr);
        ASSERT_NE(gDevice, nullptr);
        frame = gAppWin->GetHwnd();
        settings = program.GetSettings();
        scene = program.GetScene();
        settings->shadowQuality = 0;  // no lightmap build: these tests are about the frame
    }
    void TearDown() override {
        program.EndApp();
        app = nullptr;
        delete gDevice;
        program.End();
        gLog.Close();
        gpu::testing::ClearTestOverrides();
        wnd::SetMessageBoxHook(nullptr);
        SetClockSource(nullptr);
        ResetAppGlobals();
    }
    std::string Log() {
        gLog.Close();
        const std::string text = testsupport::ReadWholeFile(dir.File("log.txt"));
        gLog.Open(dir.File("log.txt").c_str());
        return text;
    }
    // Runs the messages that are waiting (posted activation handlers among them).
    void Pump() {
        program.Pump();
        quit = program.QuitPosted();
    }
    Viewport* ViewportOf() { return gView->GetViewport(); }

    testsupport::TempDir dir;
    HeadlessProgram program;
    App* app = nullptr;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;
    wnd::HWND frame = nullptr;
    bool quit = false;
};

TEST_F(MainFrameTest, StartUpGivesTheViewFirstPlaceInTheActiveListAndADeviceThatFallsBackToSoftware) {
    ASSERT_GE(app->ActiveList().Items().size(), 2u);
    EXPECT_EQ(app->ActiveList().Items()[0], gView);
    EXPECT_EQ(app->ActiveList().Items()[1], scene);
    EXPECT_TRUE(gDevice->IsSoftware());
    ASSERT_NE(ViewportOf(), nullptr);
    EXPECT_EQ(ViewportOf()->GetDevice(), gDevice);
    EXPECT_EQ(wnd::GetParent(gView->GetHwnd()), frame);
    EXPECT_EQ(gAppWin->Title(), "Tarnwick Screen Saver - Untitled");
}

TEST_F(MainFrameTest, FocusLostSoonAfterEnteringFullScreenIsUndoneLaterItMinimises) {
    ASSERT_TRUE(scene->StartRealtime());
    ASSERT_TRUE(gDevice->IsFullscreen());
    // The system's notice comes back as the deferred handler.
    wnd::SendMessage(frame, wnd::WM_ACTIVATEAPP, 0, 0);
    wnd::MSG posted;
    ASSERT_TRUE(wnd::PeekMessage(&posted, frame, AppWin::kMsgDeactivated, AppWin::kMsgDeactivated, wnd::PM_NOREMOVE));

    AdvanceMs(3000);
    Pump();
    EXPECT_FALSE(gAppActive);
    EXPECT_TRUE(gDevice->IsFullscreen());
    EXPECT_FALSE(wnd::IsIconic(frame));
    EXPECT_NE(Log().find("Resetting activation (time since fullscreen=3000)"), std::string::npos);

    AdvanceMs(1);
    wnd::SendMessage(frame, AppWin::kMsgDeactivated, 0, 0);
    EXPECT_FALSE(gDevice->IsFullscreen());
    EXPECT_TRUE(wnd::IsIconic(frame));
    // The next frame tick ends the saver.
    EXPECT_FALSE(gAppWin->SaverStillRunning());
}

TEST_F(MainFrameTest, AWindowedWalkthroughIsNeverMinimisedByAFocusChange) {
    settings->fullScreenRealtime = false;
    ASSERT_TRUE(scene->StartRealtime());
    EXPECT_FALSE(gAppWin->IsEditorUiVisible());
    AdvanceMs(100000);
    wnd::SendMessage(frame, AppWin::kMsgDeactivated, 0, 0);
    EXPECT_FALSE(wnd::IsIconic(frame));
    EXPECT_FALSE(gDevice->IsFullscreen());
    const std::string log = Log();
    EXPECT_NE(log.find("App deactivated during realtime"), std::string::npos) << log;
    EXPECT_EQ(log.find("Resetting activation"), std::string::npos) << log;
}

TEST_F(MainFrameTest, ReturningToTheProgramRestoresFullScreenUnlessADialogIsActive) {
    ASSERT_TRUE(scene->StartRealtime());
    gDevice->SetFullscreen(false);
    const wnd::HWND dialog = wnd::CreateWindowEx(0, "", "Question", wnd::WS_POPUP | wnd::WS_VISIBLE | wnd::DS_MODALFRAME,
                                                 10, 10, 100, 60, frame, 0);
    ASSERT_NE(dialog, nullptr);
    wnd::SetActiveWindow(dialog);
    wnd::SendMessage(frame, AppWin::kMsgActivated, 1, 0);
    EXPECT_TRUE(gAppActive);
    EXPECT_FALSE(gDevice->IsFullscreen());
    EXPECT_NE(Log().find("Activating, but not setting fullscreen (dialog active)"), std::string::npos);

    wnd::DestroyWindow(dialog);
    wnd::SetActiveWindow(frame);
    wnd::SendMessage(frame, AppWin::kMsgActivated, 1, 0);
    EXPECT_TRUE(gDevice->IsFullscreen());
    EXPECT_NE(Log().find("Returning to fullscreen mode. Active window="), std::string::npos);
}

TEST_F(MainFrameTest, OnceTheEditingLayoutIsHiddenNoPanelIsTakenOrLaidOut) {
    bool firstGone = false;
    gAppWin->SetPropDlg(std::make_unique<testsupport::TestPanel>(std::vector<Object*>{}, &firstGone));
    ASSERT_NE(gAppWin->GetPropDlg(), nullptr);
    const wnd::HWND panelWindow = gAppWin->GetPropDlg()->GetHwnd();
    ASSERT_NE(panelWindow, nullptr) << "the frame builds the panel's window";
    wnd::RECT client;
    wnd::GetClientRect(frame, &client);
    wnd::RECT placed;
    wnd::GetWindowRect(panelWindow, &placed);
    wnd::POINT corner{placed.left, placed.top};
    wnd::ScreenToClient(frame, &corner);
    EXPECT_EQ(corner.x, client.right - AppWin::kPanelWidth + AppWin::kMargin);
    EXPECT_NE(wnd::GetWindowLongPtr(panelWindow, wnd::GWL_STYLE) & wnd::WS_VISIBLE, 0);  // shown (in a hidden frame)

    gAppWin->SetEditorUiVisible(false);
    EXPECT_TRUE(firstGone);
    EXPECT_EQ(gAppWin->GetPropDlg(), nullptr);
    // A late panel and a request to show change nothing; the view takes the panel's column.
    bool secondGone = false;
    gAppWin->SetPropDlg(std::make_unique<testsupport::TestPanel>(std::vector<Object*>{}, &secondGone));
    EXPECT_TRUE(secondGone);
    gAppWin->SetEditorUiVisible(true);
    EXPECT_FALSE(gAppWin->IsEditorUiVisible());
    EXPECT_EQ(gAppWin->GetPropDlg(), nullptr);
    gAppWin->LayoutPanels();
    wnd::RECT view;
    wnd::GetWindowRect(gView->GetHwnd(), &view);
    EXPECT_EQ(wnd::RectWidth(view), wnd::RectWidth(client) - 2 * AppWin::kMargin);
}

TEST_F(MainFrameTest, ClosingStoresThePlacementUnlessMinimised) {
    std::vector<std::uint8_t> stored;
    wnd::ShowWindow(frame, wnd::SW_MINIMIZE);
    wnd::SendMessage(frame, wnd::WM_CLOSE, 0, 0);
    EXPECT_FALSE(profile::UserProfile().GetBinary("Settings", "AppWindow", stored));
    EXPECT_EQ(gAppWin, nullptr);
    Pump();
    EXPECT_TRUE(quit);
}

// The application knows its main frame only as a host: dialogs opened without an owner take
// the frame's window, and the exit must still take the frame and its view down.
TEST_F(MainFrameTest, TheApplicationOwnsDialogsByTheFrameAndTheExitDestroysIt) {
    EXPECT_EQ(app->MainFrameWindow(), frame);
    const wnd::HWND view = gView->GetHwnd();
    app->Shutdown();
    EXPECT_EQ(gAppWin, nullptr);
    EXPECT_FALSE(wnd::IsWindow(frame));
    EXPECT_FALSE(wnd::IsWindow(view));
    EXPECT_EQ(app->MainFrameWindow(), nullptr);
}

TEST_F(MainFrameTest, ClosingDuringTheWalkthroughStopsItAndStoresTheFrameRectangle) {
    ASSERT_TRUE(scene->StartRealtime());
    wnd::RECT rect;
    wnd::GetWindowRect(frame, &rect);
    wnd::SendMessage(frame, wnd::WM_CLOSE, 0, 0);
    EXPECT_FALSE(scene->IsRealtime());
    std::vector<std::uint8_t> stored;
    ASSERT_TRUE(profile::UserProfile().GetBinary("Settings", "AppWindow", stored));
    ASSERT_EQ(stored.size(), FramePlacement::kSize);
    FramePlacement placement;
    ASSERT_TRUE(placement.Decode(stored));
    EXPECT_EQ(placement.normalPosition, rect);
    EXPECT_EQ(placement.Encode(), stored);
    const std::string log = Log();
    EXPECT_LT(log.find("AppWin::OnClose()"), log.find("*** Stopping Realtime ***")) << log;
}

TEST_F(MainFrameTest, ViewportInputFollowsTheWindowRules) {
    auto* probe = new PressProbe(0, 0);
    app->ActiveList().Items().insert(app->ActiveList().Items().begin(), probe);
    const wnd::HWND viewport = ViewportOf()->GetHwnd();
    // A double click is one more press.
    wnd::SendMessage(viewport, wnd::WM_LBUTTONDOWN, 0, wnd::MAKELPARAM(5, 5));
    wnd::SendMessage(viewport, wnd::WM_LBUTTONDBLCLK, 0, wnd::MAKELPARAM(5, 5));
    EXPECT_EQ(probe->presses, 2);
    // Whole lines per notch; a part of a notch that gives no line is not passed on.
    wnd::SendMessage(viewport, wnd::WM_MOUSEWHEEL, wnd::MAKEWPARAM(0, 120), 0);
    wnd::SendMessage(viewport, wnd::WM_MOUSEWHEEL, wnd::MAKEWPARAM(0, 30), 0);
    wnd::SendMessage(viewport, wnd::WM_MOUSEWHEEL, wnd::MAKEWPARAM(0, -240), 0);
    EXPECT_EQ(probe->wheel, (std::vector<int>{3, -6}));
    app->ActiveList().Remove(probe);
    app->ActiveList().Compact();
    delete probe;

    // Resizing loses the device; the next frame's check resets it at the new size.
    Log();
    wnd::MoveWindow(viewport, 0, 0, 200, 150, false);
    EXPECT_TRUE(gDevice->IsLost());
    EXPECT_NE(Log().find("Viewport resized"), std::string::npos);
    ViewportOf()->CheckLostDevice();
    EXPECT_FALSE(gDevice->IsLost());
    EXPECT_EQ(gDevice->GetViewport().width, 200u);

    // A 0 x 0 window still answers 8 x 8.
    wnd::MoveWindow(viewport, 0, 0, 0, 0, false);
    EXPECT_EQ(ViewportOf()->GetClientRect(), (wnd::RECT{0, 0, 8, 8}));
}

TEST_F(MainFrameTest, AFrameIsPaintedAtMostOncePerFrameNumber) {
    ViewportOf()->CheckLostDevice();
    ViewportOf()->SetRedraw();
    gFrameCount = 7;
    EXPECT_TRUE(ViewportOf()->PaintIfNeeded());
    EXPECT_EQ(ViewportOf()->LastRenderedFrame(), 7);
    ViewportOf()->SetRedraw();
    EXPECT_FALSE(ViewportOf()->PaintIfNeeded());  // owed, but this frame number has its frame
    gFrameCount = 8;
    EXPECT_TRUE(ViewportOf()->PaintIfNeeded());
    EXPECT_FALSE(ViewportOf()->PaintIfNeeded());  // nothing owed
}

TEST(WheelStepsTest, LinesPerNotchAndPages) {
    struct Case {
        int delta, lines, steps;
    };
    for (const Case& c : {Case{120, 3, 3}, Case{30, 3, 0}, Case{-120, 3, -3}, Case{240, 1, 2}, Case{120, -1, 10},
                          Case{-120, -1, 10}, Case{-30, 3, 0}}) {
        EXPECT_EQ(WheelSteps(c.delta, c.lines), c.steps) << c.delta << " with " << c.lines;
    }
}

TEST(FramePlacementTest, RecordsOfAnotherSizeOrAnEmptyRectangleAreRefused) {
    FramePlacement p;
    p.showCmd = 3;
    p.normalPosition = {10, 20, 610, 620};
    FramePlacement back;
    ASSERT_TRUE(back.Decode(p.Encode()));
    EXPECT_EQ(back.showCmd, 3u);
    EXPECT_EQ(back.normalPosition, p.normalPosition);
    std::vector<std::uint8_t> bytes = p.Encode();
    bytes.pop_back();
    EXPECT_FALSE(back.Decode(bytes));
    p.normalPosition = {10, 20, 10, 620};
    EXPECT_FALSE(back.Decode(p.Encode()));
}

// Copy and paste through the main frame, the scene's host in the program: the copies go over
// the window layer's clipboard under the scene's own type and come back as moved copies.
TEST_F(MainFrameTest, CopyThenPasteAddsMovedCopiesAndForeignClipboardsAreRefused) {
    std::vector<std::string> prompts;
    wnd::SetMessageBoxHook([&](const std::string& text, const std::string&, unsigned) {
        prompts.push_back(text);
        return IDOK;
    });
    auto* bench = static_cast<Accessory*>(app->CreateObject(kClassAccessory));
    bench->Place("data\\accessory\\bench1.ism", Vec3(300, 0, 400), Vec3(), Vec3(), 0, false, true);
    scene->AddObject(bench, true);
    const int before = scene->GetObjectList().Count();
    auto benches = [&] {
        std::vector<Accessory*> out;
        for (Object* o : scene->GetObjectList().Objects()) {
            if (o->GetClassKey() == kClassAccessory) out.push_back(static_cast<Accessory*>(o));
        }
        return out;
    };

    EXPECT_FALSE(scene->Copy()) << "nothing selected";
    bench->SetSelected(true);
    ASSERT_TRUE(scene->Copy());
    EXPECT_TRUE(scene->CanPaste());
    std::string copied;
    ASSERT_TRUE(wnd::GetClipboardData(Scene::kClipboardType, &copied));
    EXPECT_EQ(copied.rfind("FileVersion=102\n", 0), 0u) << copied.substr(0, 40);
    scene->Paste();
    scene->ApplyPendingChanges(true);
    ASSERT_EQ(benches().size(), 2u);
    Accessory* pasted = benches()[0] == bench ? benches()[1] : benches()[0];
    EXPECT_EQ(pasted->Pos(), Vec3(324, 0, 424));
    EXPECT_EQ(pasted->ModelName(), "data\\accessory\\bench1.ism");
    EXPECT_TRUE(pasted->IsSelected());
    EXPECT_FALSE(bench->IsSelected());
    EXPECT_TRUE(prompts.empty());

    // What another program left under our type is outside data: damaged or foreign content is
    // refused with the prompt and adds nothing; text on the clipboard is not ours to paste.
    const std::string damaged[] = {
        "FileVersion=102\n[SceneObjects]=0\n[Class]=NoSuchClass\nIndex=1\nMagic=1\n",
        "FileVersion=7\n",
        std::string("\0\xFF\x10garbage", 10),
        std::string(),
    };
    const int withCopy = scene->GetObjectList().Count();
    for (const std::string& bytes : damaged) {
        ASSERT_TRUE(wnd::SetClipboardData(Scene::kClipboardType, bytes));
        scene->Paste();
        scene->ApplyPendingChanges(true);
        EXPECT_EQ(scene->GetObjectList().Count(), withCopy) << bytes;
    }
    EXPECT_GE(prompts.size(), 2u);
    ASSERT_TRUE(wnd::SetClipboardText(copied));
    EXPECT_FALSE(scene->CanPaste());
    scene->Paste();
    scene->ApplyPendingChanges(true);
    EXPECT_EQ(scene->GetObjectList().Count(), withCopy);
    EXPECT_EQ(before + 1, withCopy);

    // A copy cut short reads as a scene file cut short does: what it holds, the fields it lost
    // at their defaults.
    ASSERT_TRUE(wnd::SetClipboardData(Scene::kClipboardType, copied.substr(0, copied.size() / 2)));
    scene->Paste();
    scene->ApplyPendingChanges(true);
    EXPECT_EQ(scene->GetObjectList().Count(), withCopy + 1);
}

// The panels the scene asks for, on a scene from the package.
TEST_F(MainFrameTest, TheFrameKeepsAnEmptyPanelAndShowsObjectAndMixedPanels) {
    PropPanel* empty = gAppWin->GetPropDlg();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(wnd::GetParent(empty->GetHwnd()), frame);
    EXPECT_EQ(gAppWin->PanelHelpId(), 0);
    // Another empty panel keeps the one shown.
    gAppWin->ShowEmptyPanel();
    EXPECT_EQ(gAppWin->GetPropDlg(), empty);

    ASSERT_TRUE(gApp->OpenDocumentFile("data\\Noon Cottage.tks"));
    const std::vector<Object*> trees = ObjectsOfClass(kClassTree);
    const std::vector<Object*> plants = ObjectsOfClass(kClassPlant);
    ASSERT_GE(trees.size(), 2u);
    ASSERT_FALSE(plants.empty());

    gAppWin->ShowObjectPanel({trees[0]});
    PropPanel* treePanel = gAppWin->GetPropDlg();
    ASSERT_NE(treePanel, nullptr);
    EXPECT_FALSE(treePanel->IsDefaultsPanel());
    EXPECT_EQ(treePanel->ClassKey(), kClassTree);
    EXPECT_EQ(gAppWin->PanelHelpId(), 566) << "the tree panel's own topic";
    // At the frame's right: a 227-pixel column inset 8 from the edges and from the category
    // bars above it, shown.
    wnd::RECT client, placed, bar;
    wnd::GetClientRect(frame, &client);
    wnd::GetWindowRect(treePanel->GetHwnd(), &placed);
    wnd::GetWindowRect(gAppWin->CategoryBar(0)->GetHwnd(), &bar);
    wnd::POINT corner{placed.left, placed.top};
    wnd::POINT barFoot{bar.left, bar.bottom};
    wnd::ScreenToClient(frame, &corner);
    wnd::ScreenToClient(frame, &barFoot);
    EXPECT_EQ(corner.x, client.right - AppWin::kPanelWidth + AppWin::kMargin);
    EXPECT_EQ(corner.y, barFoot.y + AppWin::kMargin);
    EXPECT_EQ(wnd::RectWidth(placed), PropDlg::kWidth);
    EXPECT_NE(wnd::GetWindowLongPtr(treePanel->GetHwnd(), wnd::GWL_STYLE) & wnd::WS_VISIBLE, 0);
    // The title's class icon comes from the frame's tool strip.
    ASSERT_NE(GetPropPanelHost(), nullptr);
    EXPECT_EQ(GetPropPanelHost()->ClassIconIndex(kClassTree), 25);
    EXPECT_NE(GetPropPanelHost()->ClassIcons(), nullptr);

    // Two trees: the same panel, merged again.
    gAppWin->ShowObjectPanel({trees[0], trees[1]});
    EXPECT_EQ(gAppWin->GetPropDlg(), treePanel);
    EXPECT_EQ(treePanel->GetObjects().size(), 2u);
    // A tree and a plant: the mixed panel, its title alone.
    gAppWin->ShowMixedPanel({trees[0], plants[0]});
    auto* mixed = static_cast<PropDlg*>(gAppWin->GetPropDlg());
    ASSERT_NE(static_cast<PropPanel*>(mixed), treePanel);
    // The scene asks again at each redraw: a selection that stays mixed keeps its panel.
    gAppWin->ShowMixedPanel({plants[0], trees[0]});
    EXPECT_EQ(gAppWin->GetPropDlg(), static_cast<PropPanel*>(mixed));
    ASSERT_EQ(mixed->Children().size(), 1u);
    EXPECT_EQ(wnd::GetWindowText(mixed->Children()[0]->GetWindow()), "Multiple Types Selected");
    // Nothing selected: the empty panel again.
    gAppWin->ShowEmptyPanel();
    EXPECT_TRUE(gAppWin->GetPropDlg()->IsEmpty());
}

}  // namespace
}  // namespace savertest
