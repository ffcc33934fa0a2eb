// The main frame. Sections: the command table; creation and layout;
// activation; closing; what the frame tick and the scene ask of it.

#include "program/AppWin.h"

#include <cstring>

#include "app/AppSettings.h"
#include "app/AppWindowClass.h"
#include "app/ClipboardFile.h"
#include "app/ExceptionAttacher.h"
#include "app/FileHelpers.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/Clock.h"
#include "platform/res/ResImage.h"
#include "platform/res/Resources.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Cursor.h"
#include "platform/window/Display.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/VirtualKeys.h"
#include "program/HelpTopics.h"
#include "program/ProgramHooks.h"
#include "render/Device.h"
#include "render/RealtimeWin.h"
#include "render/SoundSystem.h"
#include "render/View.h"
#include "render/Viewport.h"
#include "terrain/Terrain.h"
#include "ui/props/MixedPropDlg.h"
#include "ui/props/PropDlg.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinBitmap.h"

AppWin* gAppWin = nullptr;

namespace {

constexpr const char* kFrameClass = "AppWin";
constexpr int kTitleString = 1107;
constexpr int kIconId = 206;
constexpr int kSaveChangesPrompt = 3501;
constexpr const char* kPlacementKey = "AppWindow";
constexpr int kClassIconsBitmap = 2140;
constexpr int kClassIconAlphaBitmap = 2130;

// The frame's command table, in the designed order: command, tool class, object class, icon.
constexpr MenuCommandEntry kCommandTable[] = {
    {1200, kClassAddRegionTool, kClassRegion, 28},
    {1201, kClassAddTreeTool, kClassTree, 25},
    {1202, kClassAddPathTool, kClassPath, 24},
    {1203, kClassAddStreamTool, kClassStream, 39},
    {1204, kClassAddPondTool, kClassPond, 29},
    {1205, kClassAddEdgingTool, kClassEdging, 23},
    {1206, kClassAddRetWallTool, kClassRetWall, 26},
    {1207, kClassAddBuildingTool, kClassBuilding, 16},
    {1208, kClassAddAccessoryTool, kClassAccessory, 21},
    {1226, kClassAddPlantTool, kClassPlant, 38},
    {1209, kClassAddWindowTool, kClassWindow, 18},
    {1210, kClassAddDoorTool, kClassDoor, 17},
    {1222, kClassAddBuildingLightTool, kClassBuildingLight, 44},
    {1211, kClassAddFenceTool, kClassFence, 20},
    {1225, kClassAddLotBoundaryTool, kClassLotBoundary, 33},
    {1212, kClassAddRockTool, kClassRock, 22},
    {1213, kClassAddWaterfallTool, kClassWaterfall, 40},
    {1214, kClassAddFountainTool, kClassFountain, 41},
    {1215, kClassAddJumpingJetTool, kClassJumpingJet, 42},
    {1216, kClassAddLightTool, kClassLight, 30},
    {1217, kClassAddDeckTool, kClassDeck, 27},
    {1218, kClassAddDeckStairsTool, kClassDeckStairs, 19},
    {1219, kClassAddSlopeTool, kClassSlope, 35},
    {1220, kClassAddHeightGridTool, kClassHeightGrid, 32},
    {1221, kClassAddHeightMapTool, kClassHeightMap, 31},
    {1223, kClassAddPictureTool, kClassPicture, 14},
    {3109, kClassAddTreeEditorTool, kClassTreeEditor, -1},
    {1224, kClassAddRockBorderTool, kClassRockBorder, 37},
    {3103, kClassAddRealtimeCameraTool, kClassRealtimeCamera, 15},
    {1227, kClassAddDimensionTool, kClassDimension, 36},
    {1228, kClassAddTextTool, kClassText, 43},
    {1300, kClassMoveTool, 0, 3},
    {1302, kClassScaleTool, 0, 13},
    {1301, kClassRotateTool, 0, 4},
    {1303, kClassPanTool, 0, 12},
    {1304, kClassZoomTool, 0, 10},
    {1305, kClassOrbitTool, 0, 2},
};

const std::string& FrameTitle() {
    static const std::string title = [] {
        const char* text = res::LoadResString(kTitleString);
        return std::string(text ? text : "Tarnwick Screen Saver");
    }();
    return title;
}

void SetFrameIcon(wnd::HWND hwnd) {
    res::Image icon;
    if (res::DecodeImage(res::IconData(kIconId, 16), icon)) {
        wnd::SetWindowIcon(hwnd, icon.width, icon.height, icon.pixels.data());
    }
}

bool SceneInRealtime() { return gScene && gScene->IsRealtime(); }

}  // namespace

bool MoveWindowToRect(wnd::HWND parent, wnd::HWND child, const wnd::RECT& rect) {
    wnd::RECT now;
    if (!wnd::GetWindowRect(child, &now)) return false;
    wnd::POINT topLeft{now.left, now.top};
    wnd::POINT bottomRight{now.right, now.bottom};
    wnd::ScreenToClient(parent, &topLeft);
    wnd::ScreenToClient(parent, &bottomRight);
    if (wnd::RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} == rect) return false;
    wnd::MoveWindow(child, rect.left, rect.top, wnd::RectWidth(rect), wnd::RectHeight(rect), true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Creation and layout

AppWin::AppWin() : mCommands(std::begin(kCommandTable), std::end(kCommandTable)) {
    gAppWin = this;
    if (gApp) gApp->SetMainFrame(this);
}

AppWin::~AppWin() {
    // The panel's widgets go while the frame's window and the interface still exist.
    mPropDlg.reset();
    // The seams that lead to the frame go with it.
    if (gAppWin == this) {
        RemoveProgramHooks(StartStep::kScene);
        RemoveProgramHooks(StartStep::kFrame);
    }
    if (gApp) gApp->SetMainFrame(nullptr);
    if (gAppWin == this) gAppWin = nullptr;
}

void AppWin::PostNcDestroy() { delete this; }

bool AppWin::LoadFrame() {
    // No background: the frame answers erasing itself, and its children cover it.
    RegisterWindowClassOnce(kFrameClass, wnd::IDC_ARROW);
    wnd::RECT rect{wnd::CW_USEDEFAULT, wnd::CW_USEDEFAULT, 0, 0};
    // A placement from another screen is only taken when some of it is on this desktop.
    if (const std::optional<FramePlacement> placement = FramePlacement::Load(kPlacementKey)) {
        rect = placement->normalPosition;
    }
    if (rect.left == wnd::CW_USEDEFAULT) {
        const wnd::RECT desktop = wnd::GetDesktopRect();
        const int w = std::max(kMinTrackSize, wnd::RectWidth(desktop) * 3 / 4);
        const int h = std::max(kMinTrackSize, wnd::RectHeight(desktop) * 3 / 4);
        rect = {wnd::CW_USEDEFAULT, wnd::CW_USEDEFAULT, wnd::CW_USEDEFAULT + w, wnd::CW_USEDEFAULT + h};
    }
    mTitle = FrameTitle();
    // The frame stays hidden: the saver shows its loading window and then the full-screen
    // walkthrough. Restoring it (a return to the program) shows it at this placement.
    if (!Create(0, kFrameClass, mTitle, wnd::WS_OVERLAPPEDWINDOW, rect, nullptr, 0)) return false;
    SetFrameIcon(GetHwnd());
    return true;
}

bool AppWin::OnCreate() {
    // The tab bars, button bars, status bar, skin bitmaps, menus and the property panel of the
    // editing layout join here with the interface toolkit; until then the frame shows the view
    // alone.
    if (!gApp || !gControlRegistry.FindByKey(kClassView)) {
        App::Fatal("Error creating view");
        return false;
    }
    auto* view = static_cast<View*>(gApp->CreateObject(kClassView));
    wnd::RECT client;
    wnd::GetClientRect(GetHwnd(), &client);
    if (!view || !view->Create(GetHwnd(), client, kViewPaneId)) {
        App::Fatal("Error creating view");
        return false;
    }
    mClassIcons = std::make_unique<SkinBitmap>(kClassIconsBitmap);
    mClassIconAlpha = std::make_unique<SkinBitmap>(kClassIconAlphaBitmap);
    // The frame always has a panel while the editing layout is shown: the empty one first.
    SetPropDlg(nullptr);
    return true;
}

wnd::HWND AppWin::ViewWindow() const { return gView ? gView->GetHwnd() : nullptr; }

Viewport* AppWin::GetViewport() const { return gView ? gView->GetViewport() : nullptr; }

void AppWin::LayoutPanels() {
    const wnd::HWND view = ViewWindow();
    if (!view || !GetHwnd()) return;
    wnd::RECT r;
    wnd::GetClientRect(GetHwnd(), &r);
    bool moved = false;
    r.bottom -= kMargin;
    // The property panel exists only while the editing layout is shown; once it is gone its
    // column is the view's.
    if (mEditorUiVisible && mPropDlg && mPropDlg->GetHwnd()) {
        wnd::RECT panel{r.right - kPanelWidth, r.top, r.right, r.bottom + kMargin};
        panel = {panel.left + kMargin, panel.top + kMargin, panel.right - kMargin, panel.bottom - kMargin};
        moved |= MoveWindowToRect(GetHwnd(), mPropDlg->GetHwnd(), panel);
        r.right -= kPanelWidth;
        wnd::ShowWindow(mPropDlg->GetHwnd(), wnd::SW_SHOW);
    }
    const wnd::RECT viewRect{r.left + kMargin, r.top + kMargin, r.right - kMargin, r.bottom};
    moved |= MoveWindowToRect(GetHwnd(), view, viewRect);
    if (moved) wnd::InvalidateRect(GetHwnd(), nullptr, true);
}

void AppWin::SetPropDlg(std::unique_ptr<PropPanel> panel) {
    // The panel went with the editing layout; a late request must not bring one back.
    if (!mEditorUiVisible) return;
    if (!panel && mPropDlg && mPropDlg->IsEmpty() && mPropDlg->GetHwnd()) return;
    mPropDlg.reset();
    mPropDlg = panel ? std::move(panel) : std::make_unique<PropDlg>(nullptr, 0);
    if (GetHwnd()) mPropDlg->Create(GetHwnd());
    LayoutPanels();
}

void AppWin::ShowObjectPanel(const std::vector<Object*>& objects) {
    if (objects.empty() || !objects.front()) return;
    const int classKey = objects.front()->GetClassKey();
    // A new selection of the class shown keeps its panel and its widgets.
    if (mPropDlg && mPropDlg->GetHwnd() && !mPropDlg->IsDefaultsPanel() && mPropDlg->ClassKey() == classKey) {
        mPropDlg->SetObjects(objects);
        return;
    }
    // The class's panel from the panel table; a build without the editor's panels gets the
    // plain one.
    std::unique_ptr<PropPanel> panel = objects.front()->CreatePropDlg(objects);
    if (!panel) panel = std::make_unique<PropDlg>(objects);
    SetPropDlg(std::move(panel));
}

void AppWin::ShowMixedPanel(const std::vector<Object*>& objects) {
    // The scene asks at every redraw; a selection that stays mixed keeps the panel it has.
    if (dynamic_cast<MixedPropDlg*>(mPropDlg.get())) return;
    SetPropDlg(std::make_unique<MixedPropDlg>());
}

void AppWin::ShowEmptyPanel() { SetPropDlg(nullptr); }

int AppWin::PanelHelpId() { return mPropDlg && !mPropDlg->IsEmpty() ? mPropDlg->GetHelpId() : 0; }

void AppWin::OnPaint() {
    wnd::PAINTSTRUCT ps;
    if (!wnd::BeginPaint(GetHwnd(), &ps)) return;
    if (ps.dc.IsValid() && gSkin) {
        wnd::RECT client;
        wnd::GetClientRect(GetHwnd(), &client);
        gdi::DC dc(ps.dc);
        if (const wnd::HWND view = ViewWindow(); view && wnd::IsWindowVisible(view)) {
            wnd::RECT r;
            wnd::GetWindowRect(view, &r);
            wnd::POINT tl{r.left, r.top}, br{r.right, r.bottom};
            wnd::ScreenToClient(GetHwnd(), &tl);
            wnd::ScreenToClient(GetHwnd(), &br);
            dc.ExcludeClipRect({tl.x, tl.y, br.x, br.y});
        }
        gSkin->FillBackground(dc, client, ScreenOrigin(GetHwnd()));
    }
    wnd::EndPaint(GetHwnd(), &ps);
}

void AppWin::SetEditorUiVisible(bool visible) {
    // The layout is built visible and, once hidden, stays hidden for the rest of the run: a
    // later request to show changes nothing (there is no panel left to show).
    if (!mEditorUiVisible || visible) return;
    mEditorUiVisible = false;
    mPropDlg.reset();
    LayoutPanels();
}

int AppWin::GetClassIcon(int objectClassKey) const {
    for (const MenuCommandEntry& e : mCommands) {
        if (e.objectClassKey == objectClassKey && objectClassKey != 0) return e.iconIndex;
    }
    return -1;
}

int AppWin::GetToolCommand(int toolClassKey) const {
    for (const MenuCommandEntry& e : mCommands) {
        if (e.toolClassKey == toolClassKey) return e.commandId;
    }
    return 0;
}

FramePlacement AppWin::GetPlacement() const { return FramePlacement::Of(GetHwnd()); }

bool AppWin::IsMovingOrSizing() { return gAppWin && gAppWin->mMoving; }

// ---------------------------------------------------------------------------------------------
// Messages

wnd::LRESULT AppWin::WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    switch (msg) {
        case wnd::WM_CREATE:
            if (Default(msg, wParam, lParam) == -1) return -1;
            return OnCreate() ? 0 : -1;
        case wnd::WM_DESTROY:
            wnd::PostQuitMessage(0);
            break;
        case wnd::WM_SETFOCUS:
            if (const wnd::HWND view = ViewWindow()) wnd::SetFocus(view);
            return 0;
        case wnd::WM_ENTERSIZEMOVE:
            mMoving = true;
            break;
        case wnd::WM_EXITSIZEMOVE:
            mMoving = false;
            if (Viewport* viewport = GetViewport()) viewport->SetRedraw();
            wnd::InvalidateRect(GetHwnd(), nullptr, true);
            break;
        case wnd::WM_CAPTURECHANGED:
            if (wnd::ParamToHandle(lParam) != GetHwnd()) mMoving = false;
            break;
        case wnd::WM_SIZE: {
            const wnd::LRESULT result = Default(msg, wParam, lParam);
            LayoutPanels();
            return result;
        }
        case wnd::WM_SYSCOMMAND:
            if ((static_cast<wnd::UINT>(wParam) & 0xFFF0u) == wnd::SC_SCREENSAVE && SceneInRealtime()) return 0;
            break;
        case wnd::WM_ACTIVATEAPP: {
            const wnd::LRESULT result = Default(msg, wParam, lParam);
            // The activation rules need the device, the scene and the view; they run once the
            // system's own activation processing is over.
            if (gDevice && gScene && gView) {
                wnd::PostMessage(GetHwnd(), wParam ? kMsgActivated : kMsgDeactivated, wParam, lParam);
            } else {
                gAppActive = wParam == 1;
            }
            return result;
        }
        case kMsgActivated:
            OnActivated();
            return 0;
        case kMsgDeactivated:
            OnDeactivated();
            return 0;
        case wnd::WM_CLOSE:
            OnClose();
            return 0;
        case wnd::WM_ERASEBKGND:
            return 1;
        case wnd::WM_PAINT:
            OnPaint();
            return 0;
        case wnd::WM_HELP:
            OnHelp();
            return 1;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Activation during the walkthrough

void AppWin::OnActivated() {
    gAppActive = true;
    if (!SceneInRealtime() || !gSettings || !gSettings->fullScreenRealtime) return;
    App::Log("App activated during realtime.");
    const wnd::HWND active = wnd::GetActiveWindow();
    if (active && (static_cast<std::uint32_t>(wnd::GetWindowLongPtr(active, wnd::GWL_STYLE)) & wnd::DS_MODALFRAME)) {
        App::Log("Activating, but not setting fullscreen (dialog active)");
        return;
    }
    if (gDevice && !gDevice->IsFullscreen()) {
        wnd::ShowWindow(GetHwnd(), wnd::SW_RESTORE);
        App::Log("Returning to fullscreen mode. Active window=%u",
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(active)));
        gDevice->SetFullscreen(true);
    }
}

void AppWin::OnDeactivated() {
    gAppActive = false;
    if (!SceneInRealtime()) return;
    App::Log("App deactivated during realtime");
    // The time rule is about the switch into full screen; a windowed walkthrough has no such
    // moment and is left alone.
    if (!gDevice || !gDevice->IsFullscreen()) return;
    const std::uint32_t elapsed = GetTimeMs() - gDevice->FullscreenStartMs();
    if (elapsed <= kFullscreenGraceMs) {
        App::Log("Resetting activation (time since fullscreen=%d)", static_cast<int>(elapsed));
        if (FullscreenWindow* popup = gDevice->GetFullscreenWindow()) wnd::SetActiveWindow(popup->GetHwnd());
        return;
    }
    gDevice->SetFullscreen(false);
    wnd::ShowWindow(GetHwnd(), wnd::SW_MINIMIZE);
}

// ---------------------------------------------------------------------------------------------
// Closing and help

void AppWin::OnClose() {
    App::Log("AppWin::OnClose()");
    if (SceneInRealtime()) gScene->StopRealtime();
    if (gScene && !gScene->PromptSaveChanges(kSaveChangesPrompt)) return;
    if (!wnd::IsIconic(GetHwnd())) {
        GetPlacement().Store(kPlacementKey);
    }
    Destroy();
}

void AppWin::OnHelp() {
    // The forced crash of the crash test: F1 while Ctrl, Shift and A are held.
    if (gCrashTestEnabled && wnd::GetKeyState(wnd::VK_CONTROL) < 0 && wnd::GetKeyState(wnd::VK_SHIFT) < 0 &&
        wnd::GetKeyState('A') < 0) {
        CrashTest();
        return;
    }
    if (gScene && !gScene->IsRealtime()) gScene->ShowContextHelp();
}

// ---------------------------------------------------------------------------------------------
// What the frame tick and the scene ask

bool AppWin::SaverStillRunning() { return SceneInRealtime() && gDevice && gDevice->IsFullscreen(); }

bool AppWin::MainFrameActive() {
    return GetHwnd() && wnd::GetActiveWindow() && !wnd::IsIconic(GetHwnd()) && gAppActive;
}

void AppWin::CloseMainFrame() { wnd::PostMessage(GetHwnd(), wnd::WM_CLOSE, 0, 0); }

bool AppWin::RenderFrame() {
    Viewport* viewport = GetViewport();
    return viewport && viewport->PaintIfNeeded();
}

void AppWin::MinimizeMainFrame() {
    if (GetHwnd()) wnd::ShowWindow(GetHwnd(), wnd::SW_MINIMIZE);
}

void AppWin::CommitSound() { SoundSystem::CommitHook(); }

void AppWin::DestroyMainFrame() {
    if (GetHwnd()) {
        Destroy();
    } else {
        delete this;
    }
}

void AppWin::HelpKeyPressed() {
    if (GetHwnd()) wnd::SendMessage(GetHwnd(), wnd::WM_HELP, 0, 0);
}

void AppWin::UpdateTitleAndMenus() {
    if (!gScene || !GetHwnd()) return;
    const PathParts parts = SplitPath(gScene->Path());
    mTitle = FrameTitle() + " - " + parts.name + parts.extension;
    wnd::SetWindowText(GetHwnd(), mTitle);
}

void AppWin::ShowHelpTopic(int helpId) { ::ShowHelpTopic(helpId); }

// One hourglass for the whole program: the frame's pairs nest inside the start-up's.
void AppWin::BeginWaitCursor() {
    if (gApp) gApp->BeginWaitCursor();
}

void AppWin::EndWaitCursor() {
    if (gApp) gApp->EndWaitCursor();
}

void AppWin::AddRecentFile(const std::string& path) {
    if (gApp) gApp->AddToRecentFileList(path);
}

void AppWin::RequestRedraw() {
    if (Viewport* viewport = GetViewport()) viewport->SetRedraw();
}

void AppWin::PaintNow() {
    if (Viewport* viewport = GetViewport()) viewport->PaintIfNeeded();
}

void AppWin::SaveFramePlacement() { mSavedPlacement = GetPlacement(); }

void AppWin::ResetCameras() {
    if (!gView || !gScene || !gScene->GetTerrain()) return;
    const Vec3& extent = gScene->GetTerrain()->Extent();
    gView->ResetCameras(extent.x, extent.z);
}

Control* AppWin::ViewControl() { return gView; }

bool AppWin::CopyFileToClipboard(const std::string& path) { return ::CopyFileToClipboard(path, Scene::kClipboardType); }

bool AppWin::PasteClipboardToFile(const std::string& path) { return ::PasteClipboardToFile(path, Scene::kClipboardType); }

bool AppWin::ClipboardHasScene() { return wnd::HasClipboardData(Scene::kClipboardType); }
