// The main frame. Sections: the command table and placement record; creation and layout;
// commands and the bars' states; activation; closing; what the frame tick and the scene ask
// of it.

#include "program/AppWin.h"

#include <cstring>

#include "app/AppSettings.h"
#include "app/AppWindowClass.h"
#include "app/ClipboardFile.h"
#include "app/Command.h"
#include "app/FilePaths.h"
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
#include "editor/MovieCommands.h"
#include "render/View.h"
#include "render/Viewport.h"
#include "terrain/Terrain.h"
#include "ui/bars/ButtonBar.h"
#include "ui/bars/StatusBar.h"
#include "ui/bars/TabBar.h"
#include "ui/props/MixedPropDlg.h"
#include "ui/props/PropDlg.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinBitmap.h"

AppWin* gAppWin = nullptr;

namespace {

constexpr const char* kFrameClass = "AppWin";
constexpr int kTitleString = 1107;
constexpr int kIconId = 206;
constexpr int kMainMenuId = 206;
constexpr int kContextMenuId = 2127;
constexpr int kFirstRecentCommand = 57616;
constexpr int kRecentMenuEntries = 4;
constexpr unsigned kMenuSelectClosed = 0xFFFF;
constexpr int kSaveChangesPrompt = 3501;
constexpr const char* kPlacementKey = "AppWindow";

// The tab images: normal, selected, hot.
constexpr int kCategoryTabImages[] = {2052, 2050, 2049};
constexpr int kViewTabImages[] = {2053, 2055, 2054};
// The button bars' image strips and the panels' class icons.
constexpr int kBarFrameBitmap = 2070;
constexpr int kBarFrameAlphaBitmap = 2129;
constexpr int kToolIconsBitmap = 2128;
constexpr int kClassIconsBitmap = 2140;
constexpr int kIconAlphaBitmap = 2130;

constexpr int kUndoCommand = 57643;
constexpr int kRedoCommand = 57644;
constexpr int kOrbitCommand = 1305;

// The category bars' buttons after Undo and Redo (command, icon), by category 1900..1904,
// and the vertical tool bar's, with its gap.
const std::vector<ButtonBarItem>& CategoryButtons(int index) {
    static const std::vector<ButtonBarItem> bars[AppWin::kCategoryCount] = {
        {{1207, 16}, {1210, 17}, {1209, 18}, {1222, 44}, {1211, 20}, {1217, 27}, {1218, 19}, {1206, 26}, {1223, 14}},
        {{1219, 35}, {1220, 32}, {1221, 31}, {1225, 33}},
        {{1200, 28}, {1202, 24}, {1205, 23}, {1201, 25}, {1208, 21}, {1216, 30}, {1212, 22}, {1224, 37}, {1226, 38}},
        {{1204, 29}, {1203, 39}, {1213, 40}, {1214, 41}, {1215, 42}},
        {{3103, 15}, {1228, 43}, {1227, 36}},
    };
    return bars[index];
}

const std::vector<ButtonBarItem> kToolBarButtons = {{1300, 3}, {1301, 4},  {1302, 13}, {-1, -1},
                                                    {1303, 12}, {1304, 10}, {1307, 11}, {kOrbitCommand, 2}};

// Whether the window itself is shown, whatever its parent is (the frame stays hidden in saver
// mode while its layout is built).
bool IsShown(wnd::HWND hwnd) {
    return hwnd && (static_cast<std::uint32_t>(wnd::GetWindowLongPtr(hwnd, wnd::GWL_STYLE)) & wnd::WS_VISIBLE);
}

template <typename Bar>
bool IsShown(const std::unique_ptr<Bar>& bar) {
    return bar && IsShown(bar->GetHwnd());
}

wnd::RECT ClientRectOf(wnd::HWND hwnd) {
    wnd::RECT r{};
    wnd::GetClientRect(hwnd, &r);
    return r;
}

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

AppWin::AppWin() : mCommands(MenuCommandTable().begin(), MenuCommandTable().end()) {
    gAppWin = this;
    if (gApp) gApp->SetMainFrame(this);
}

AppWin::~AppWin() {
    // The editing layout, in its designed order (the panel's widgets while the frame's window
    // and the interface still exist), then the menus.
    mPropDlg.reset();
    mStatusBar.reset();
    mCategoryTabs.reset();
    for (auto& bar : mCategoryBars) bar.reset();
    mToolBar.reset();
    mBarFrame.reset();
    mBarFrameAlpha.reset();
    mToolIcons.reset();
    mClassIcons.reset();
    mClassIconAlpha.reset();
    mViewTabs.reset();
    if (GetHwnd()) {
        dlg::SetMenu(GetHwnd(), nullptr);
        dlg::SetPreTranslateHook(GetHwnd(), nullptr);
    }
    dlg::DestroyMenu(mContextMenu);
    dlg::DestroyMenu(mMainMenu);
    dlg::DestroyAcceleratorTable(mAccelerators);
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
    // 1. The view tabs.
    mViewTabs = std::make_unique<TabBar>(GetHwnd(), kFirstViewTab, kViewTabCount, kViewTabImages[0], kViewTabImages[1],
                                         kViewTabImages[2], true);
    wnd::ShowWindow(mViewTabs->GetHwnd(), wnd::SW_SHOW);
    // 2. The view, which makes the viewport and the render device.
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
    // 3. The view tab of the view's camera setting.
    mViewTabs->Select(kFirstViewTab + view->GetCameraSetting());
    // 4. The image strips of the button bars and the panels' class icons.
    mBarFrame = std::make_unique<SkinBitmap>(kBarFrameBitmap);
    mBarFrameAlpha = std::make_unique<SkinBitmap>(kBarFrameAlphaBitmap);
    mToolIcons = std::make_unique<SkinBitmap>(kToolIconsBitmap);
    mClassIcons = std::make_unique<SkinBitmap>(kClassIconsBitmap);
    mClassIconAlpha = std::make_unique<SkinBitmap>(kIconAlphaBitmap);
    // 5. The status bar.
    mStatusBar = std::make_unique<StatusBar>(GetHwnd());
    wnd::ShowWindow(mStatusBar->GetHwnd(), wnd::SW_SHOW);
    // 6. The category tabs.
    mCategoryTabs = std::make_unique<TabBar>(GetHwnd(), kFirstCategory, kCategoryCount, kCategoryTabImages[0],
                                             kCategoryTabImages[1], kCategoryTabImages[2], false);
    wnd::ShowWindow(mCategoryTabs->GetHwnd(), wnd::SW_SHOW);
    // 7. The five category bars, then the tool bar.
    CreateButtonBars();
    // 8. The main menu, its keys, and the context menu.
    mMainMenu = dlg::LoadMenu(kMainMenuId);
    if (mMainMenu) dlg::SetMenu(GetHwnd(), mMainMenu);
    mContextMenu = dlg::LoadMenu(kContextMenuId);
    mAccelerators = dlg::LoadAccelerators(kMainMenuId);
    dlg::SetPreTranslateHook(GetHwnd(), [this](wnd::MSG& msg) { return PreTranslate(msg); });
    // 9. The plain empty panel.
    SetPropDlg(nullptr);
    return true;
}

void AppWin::CreateButtonBars() {
    const ButtonBarImages images{mBarFrame.get(), mBarFrameAlpha.get(), mToolIcons.get(), mClassIconAlpha.get()};
    // Made where the layout puts them (below the category tabs, the tool bar below the category
    // bars), so that their wood is already the one under them there.
    wnd::POINT origin{0, mCategoryTabs->GetHeight() + kMargin};
    for (int i = 0; i < kCategoryCount; ++i) {
        std::vector<ButtonBarItem> items = {{kUndoCommand, 0}, {kRedoCommand, 1}};
        const std::vector<ButtonBarItem>& own = CategoryButtons(i);
        items.insert(items.end(), own.begin(), own.end());
        mCategoryBars[i] = std::make_unique<ButtonBar>(GetHwnd(), items, images, kButtonWidth, false, origin);
        wnd::ShowWindow(mCategoryBars[i]->GetHwnd(), wnd::SW_SHOW);
    }
    origin.y += wnd::RectHeight(ClientRectOf(mCategoryBars[0]->GetHwnd()));
    mToolBar = std::make_unique<ButtonBar>(GetHwnd(), kToolBarButtons, images, kButtonWidth, true, origin);
    wnd::ShowWindow(mToolBar->GetHwnd(), wnd::SW_SHOW);
}

ButtonBar* AppWin::CategoryBar(int index) const {
    return index >= 0 && index < kCategoryCount ? mCategoryBars[index].get() : nullptr;
}

wnd::HWND AppWin::ViewWindow() const { return gView ? gView->GetHwnd() : nullptr; }

Viewport* AppWin::GetViewport() const { return gView ? gView->GetViewport() : nullptr; }

void AppWin::LayoutPanels() {
    const wnd::HWND view = ViewWindow();
    if (!view || !GetHwnd()) return;
    wnd::RECT r = ClientRectOf(GetHwnd());
    bool moved = false;
    auto place = [&](wnd::HWND child, const wnd::RECT& rect) { moved |= MoveWindowToRect(GetHwnd(), child, rect); };
    // 1. The status bar along the bottom.
    if (IsShown(mStatusBar)) {
        const int height = 2 * gCharHeight;
        place(mStatusBar->GetHwnd(), {r.left, r.bottom - height, r.right, r.bottom});
        r.bottom -= height;
    }
    r.bottom -= kMargin;
    // 2. The category tabs across the top, their five bars in one place below them.
    if (IsShown(mCategoryTabs)) {
        place(mCategoryTabs->GetHwnd(), {r.left, r.top, r.right, r.top + mCategoryTabs->GetHeight()});
        r.top += mCategoryTabs->GetHeight() + kMargin;
        const int height = mCategoryBars[0] ? wnd::RectHeight(ClientRectOf(mCategoryBars[0]->GetHwnd())) : 0;
        for (auto& bar : mCategoryBars) {
            if (bar) place(bar->GetHwnd(), {r.left, r.top, r.right, r.top + height});
        }
        r.top += height;
    }
    // 3. The property panel in the right-hand column, down to the foot of the view; once the
    //    editing layout is gone there is no panel and the column is the view's.
    if (mPropDlg && mPropDlg->GetHwnd()) {
        const int viewTabsHeight = mViewTabs ? mViewTabs->GetHeight() : 0;
        const wnd::RECT column{r.right - kPanelWidth, r.top, r.right, r.bottom - viewTabsHeight + kMargin};
        place(mPropDlg->GetHwnd(), {column.left + kMargin, column.top + kMargin, column.right - kMargin,
                                    column.bottom - kMargin});
        r.right -= kPanelWidth;
        wnd::ShowWindow(mPropDlg->GetHwnd(), wnd::SW_SHOW);
    }
    // 4. The tool bar down the left.
    if (IsShown(mToolBar)) {
        const int width = wnd::RectWidth(ClientRectOf(mToolBar->GetHwnd()));
        place(mToolBar->GetHwnd(), {r.left, r.top, r.left + width, r.bottom});
        r.left += width;
    }
    // 5. The view tabs under the view.
    if (IsShown(mViewTabs)) {
        const wnd::RECT own = ClientRectOf(mViewTabs->GetHwnd());
        const int left = r.left + kMargin;
        place(mViewTabs->GetHwnd(), {left, r.bottom - own.bottom, left + own.right, r.bottom});
        r.bottom -= own.bottom;
    }
    // 6. The view in what is left, inside the margins.
    place(view, {r.left + kMargin, r.top + kMargin, r.right - kMargin, r.bottom});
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
    // The layout is built shown and, once hidden, stays hidden for the rest of the run: a
    // request to show it then hides what is hidden already.
    if (IsShown(mStatusBar) == visible) return;
    mEditorUiVisible = false;
    for (wnd::HWND bar : {mStatusBar ? mStatusBar->GetHwnd() : nullptr, mCategoryTabs ? mCategoryTabs->GetHwnd() : nullptr,
                          mToolBar ? mToolBar->GetHwnd() : nullptr, mViewTabs ? mViewTabs->GetHwnd() : nullptr}) {
        if (bar) wnd::ShowWindow(bar, wnd::SW_HIDE);
    }
    for (auto& bar : mCategoryBars) {
        if (bar) wnd::ShowWindow(bar->GetHwnd(), wnd::SW_HIDE);
    }
    mPropDlg.reset();
    // The client area grows by the menu bar: the frame is laid out again by its WM_SIZE.
    if (GetHwnd()) dlg::SetMenu(GetHwnd(), nullptr);
    dlg::DestroyMenu(mMainMenu);
    mMainMenu = nullptr;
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
        case wnd::WM_COMMAND:
            if (OnCommand(static_cast<int>(wnd::LOWORD(wParam)))) return 0;
            break;
        case wnd::WM_HELP:
            OnHelp(reinterpret_cast<const dlg::HELPINFO*>(lParam));
            return 1;
        case wnd::WM_MENUSELECT: {
            const wnd::LRESULT result = Default(msg, wParam, lParam);
            OnMenuSelect(static_cast<int>(wnd::LOWORD(wParam)), static_cast<unsigned>(wnd::HIWORD(wParam)),
                         reinterpret_cast<dlg::HMENU>(lParam));
            return result;
        }
        case wnd::WM_INITMENUPOPUP:
            OnInitMenuPopup(reinterpret_cast<dlg::HMENU>(wParam));
            return 0;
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

void AppWin::OnHelp(const dlg::HELPINFO* info) {
    // F1 on a menu item opens the contents.
    if (info && info->iContextType == dlg::HELPINFO_MENUITEM) {
        ShowHelpPage(kHelpContentsPage);
        return;
    }
    // The forced crash of the crash test: F1 while Ctrl, Shift and A are held.
    if (gCrashTestEnabled && wnd::GetKeyState(wnd::VK_CONTROL) < 0 && wnd::GetKeyState(wnd::VK_SHIFT) < 0 &&
        wnd::GetKeyState('A') < 0) {
        CrashTest();
        return;
    }
    if (gScene && !gScene->IsRealtime()) gScene->ShowContextHelp();
}

// ---------------------------------------------------------------------------------------------
// Menus

void AppWin::OnMenuSelect(int item, unsigned flags, dlg::HMENU menu) {
    if (!mStatusBar || !gScene) return;
    if (flags == kMenuSelectClosed && !menu) {
        mStatusBar->ShowToolHint();
    } else if (flags & dlg::MF_POPUP) {
        mStatusBar->SetText("");
    } else {
        mStatusBar->SetText(ResourceStringSecondLine(item).c_str());
    }
}

void AppWin::OnInitMenuPopup(dlg::HMENU popup) {
    ShowRecentFiles(popup);
    ApplyMenuStates(popup);
}

void AppWin::ApplyMenuStates(dlg::HMENU menu) {
    // Every command takes the table's state; one the table does not hold is disabled.
    for (int i = 0; i < dlg::GetMenuItemCount(menu); ++i) {
        if (dlg::HMENU sub = dlg::GetSubMenu(menu, i)) {
            ApplyMenuStates(sub);
            continue;
        }
        const int id = dlg::GetMenuItemID(menu, i);
        if (id <= 0) continue;
        const unsigned at = static_cast<unsigned>(i);
        dlg::EnableMenuItem(menu, at, dlg::MF_BYPOSITION | (IsEditorCommandEnabled(id) ? dlg::MF_ENABLED : dlg::MF_GRAYED));
        dlg::CheckMenuItem(menu, at, dlg::MF_BYPOSITION | (IsEditorCommandChecked(id) ? dlg::MF_CHECKED : dlg::MF_UNCHECKED));
    }
}

void AppWin::ShowRecentFiles(dlg::HMENU popup) {
    // The recent files stand where the first of them stands: "Recent File" while there is none.
    int first = -1;
    for (int i = 0; i < dlg::GetMenuItemCount(popup); ++i) {
        const int id = dlg::GetMenuItemID(popup, i);
        if (id >= kFirstRecentCommand && id < kFirstRecentCommand + kRecentMenuEntries) {
            if (first < 0) first = i;
            dlg::DeleteMenu(popup, static_cast<unsigned>(i--), dlg::MF_BYPOSITION);
        }
    }
    if (first < 0) return;
    const std::vector<std::string> files = gApp ? gApp->RecentFiles() : std::vector<std::string>{};
    if (files.empty()) {
        dlg::InsertMenu(popup, static_cast<unsigned>(first), dlg::MF_BYPOSITION | dlg::MF_GRAYED, kFirstRecentCommand,
                        "Recent File");
        return;
    }
    for (std::size_t n = 0; n < files.size() && n < static_cast<std::size_t>(kRecentMenuEntries); ++n) {
        std::string shown;
        for (char c : files[n]) shown += c == '&' ? std::string("&&") : std::string(1, c);
        dlg::InsertMenu(popup, static_cast<unsigned>(first) + static_cast<unsigned>(n), dlg::MF_BYPOSITION,
                        static_cast<std::uintptr_t>(kFirstRecentCommand + static_cast<int>(n)),
                        "&" + std::to_string(n + 1) + " " + shown);
    }
}

bool AppWin::PreTranslate(wnd::MSG& msg) {
    if (msg.message < wnd::WM_KEYFIRST || msg.message > wnd::WM_KEYLAST) return false;
    const Viewport* viewport = GetViewport();
    const wnd::HWND focus = wnd::GetFocus();
    if (!viewport || !focus) return false;
    const bool inViewport = focus == viewport->GetHwnd() || focus == viewport->GetInputWindow() ||
                            wnd::IsChild(viewport->GetHwnd(), focus);
    if (!inViewport) return false;
    const int command = dlg::FindAccelerator(mAccelerators, msg);
    if (!command) return false;
    // A key whose command is disabled now does nothing, as its greyed menu item does.
    if (IsEditorCommandEnabled(command)) wnd::SendMessage(GetHwnd(), wnd::WM_COMMAND, wnd::MAKEWPARAM(command, 1), 0);
    return true;
}

void AppWin::ShowContextMenu(const wnd::POINT& screenPoint) {
    if (SceneInRealtime() || !GetHwnd()) return;
    dlg::HMENU popup = dlg::GetSubMenu(mContextMenu, 0);
    if (!popup) return;
    dlg::TrackPopupMenu(popup, dlg::TPM_LEFTALIGN | dlg::TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, GetHwnd());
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
    // 1. The current tool's hint. (The selection joins here with the menus' enabled states.)
    if (mStatusBar) mStatusBar->ShowToolHint();
    // 2. The title: the program's, then the document's file name.
    const PathParts parts = SplitPath(gScene->Path());
    mTitle = FrameTitle() + " - " + parts.name + parts.extension;
    wnd::SetWindowText(GetHwnd(), mTitle);
    // 3. Every button back to normal.
    for (auto& bar : mCategoryBars) {
        if (bar) bar->ClearStates();
    }
    if (mToolBar) mToolBar->ClearStates();
    // 4. The current tool's button checked; the point tools stand for their object tools.
    int toolKey = gScene->CurrentToolKey();
    if (toolKey == kClassSubMoveTool) toolKey = kClassMoveTool;
    if (toolKey == kClassSubRotateTool) toolKey = kClassRotateTool;
    if (toolKey == kClassSubScaleTool) toolKey = kClassScaleTool;
    const int command = GetToolCommand(toolKey);
    if (command >= 1200 && command <= 1228) {
        for (auto& bar : mCategoryBars) {
            if (bar) bar->SetButtonState(command, BarButton::kStateChecked);
        }
    } else if (command >= 1300 && command <= 1309 && mToolBar) {
        mToolBar->SetButtonState(command, BarButton::kStateChecked);
    }
    // 5. and 6. Undo and Redo name what they take back and do again.
    if (mMainMenu) {
        const char* undo = gUndoHistory.GetUndoText();
        const char* redo = gUndoHistory.GetRedoText();
        dlg::SetMenuItemText(mMainMenu, kUndoCommand, dlg::MF_BYCOMMAND,
                             std::string("&Undo ") + (undo ? undo : "") + "\tCtrl+Z");
        dlg::SetMenuItemText(mMainMenu, kRedoCommand, dlg::MF_BYCOMMAND,
                             std::string("&Redo ") + (redo ? redo : "") + "\tCtrl+Shift+Z");
    }
    // 7. and 8. The check marks and enabled states, of the main menu and the context menu alike.
    for (dlg::HMENU menu : {mMainMenu, mContextMenu}) {
        if (menu) ApplyMenuStates(menu);
    }
    if (mMainMenu) dlg::DrawMenuBar(GetHwnd());
    // 9. No orbiting from above.
    if (gView && gView->IsTopDown() && mToolBar) mToolBar->SetButtonState(kOrbitCommand, BarButton::kStateDisabled);
    // 10. The selected category's bar again.
    if (!gScene->IsRealtime() && mCategoryTabs) {
        wnd::SendMessage(GetHwnd(), wnd::WM_COMMAND, wnd::MAKEWPARAM(mCategoryTabs->GetSelectedId(), 0), 0);
    }
}

bool AppWin::OnCommand(int commandId) {
    // The view's own commands come first, then the frame's table.
    if (gView && gView->OnCommand(commandId)) return true;
    return RunEditorCommand(*this, commandId);
}

void AppWin::ShowMovieDone(const std::string& path) { ::ShowMovieDone(GetHwnd(), path); }

void AppWin::ShowCategory(int commandId) {
    // The refreshes send the selected category again: once the layout is hidden for good, that
    // must not bring a bar back over the view.
    if (!mEditorUiVisible) return;
    const int index = commandId - kFirstCategory;
    if (index < 0 || index >= kCategoryCount) return;
    // The tab follows the command from wherever it comes (the tab itself, or another dialog
    // choosing a category), so that the next refresh keeps this bar.
    if (mCategoryTabs) mCategoryTabs->Select(commandId);
    for (int i = 0; i < kCategoryCount; ++i) {
        if (mCategoryBars[i]) wnd::ShowWindow(mCategoryBars[i]->GetHwnd(), i == index ? wnd::SW_SHOW : wnd::SW_HIDE);
    }
}

void AppWin::SelectViewTab(int commandId) {
    if (mViewTabs) mViewTabs->Select(commandId);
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
