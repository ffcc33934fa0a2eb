#pragma once

// The main frame: the program's one top-level window. It hosts the view (and with it the
// viewport and the render device) and around it the design program's editing layout: the
// category tabs with their five tool bars, the vertical tool bar, the view tabs, the property
// panel at the right and the status bar. It keeps the title and the bars' buttons in step with
// the document, routes the commands of its menus, accelerators and bars to the editor's command
// table (editor/commands/EditorCommands.h) and keeps the menus' states, stores its placement
// ("AppWindow") when it closes, and handles the frame-level events that matter to the screen
// saver: activation changes during the full-screen walkthrough (re-posted as 1029 and 1030 and
// handled once the system's activation is over), the system's screen-saver request, the
// crash-test key and closing.
//
// It is also what the application's frame tick (FrameHost), the scene document (SceneHost)
// and the viewport ask about the frame. One instance (gAppWin); it deletes itself when its
// window is destroyed. Single-threaded.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/PropPanel.h"
#include "app/FramePlacement.h"
#include "app/SceneHost.h"
#include "editor/commands/EditorCommands.h"
#include "platform/dialog/Menu.h"
#include "platform/window/Window.h"

class ButtonBar;
class PropDlg;
class SkinBitmap;
class StatusBar;
class TabBar;
class Viewport;

class AppWin final : public wnd::Window, public FrameHost, public SceneHost, public MenuCommandFrame {
public:
    static constexpr wnd::UINT kMsgActivated = wnd::WM_USER + 5;    // 1029
    static constexpr wnd::UINT kMsgDeactivated = wnd::WM_USER + 6;  // 1030
    // Focus lost this soon after entering full screen is undone (the switch itself steals it).
    static constexpr std::uint32_t kFullscreenGraceMs = 3000;
    static constexpr int kViewPaneId = 59648;
    static constexpr int kMinTrackSize = 600;
    static constexpr int kPanelWidth = 243;
    static constexpr int kMargin = 8;
    // The bars: the category tabs and their bars, the view tabs, the button size.
    static constexpr int kFirstCategory = 1900;
    static constexpr int kCategoryCount = 5;
    static constexpr int kFirstViewTab = 2200;
    static constexpr int kViewTabCount = 3;
    static constexpr int kButtonWidth = 39;

    // Fills the command table, sets gAppWin and makes itself the application's main frame. No
    // window yet.
    AppWin();
    ~AppWin() override;

    // Creates the frame window, hidden (overlapped, titled with string 1107, at the stored
    // "AppWindow" placement when there is one), and its contents: the view, which makes the
    // viewport and the render device. False when the window could not be made.
    bool LoadFrame();

    // Layout --------------------------------------------------------------------------------
    // Positions the shown bars, the property panel and the view in the client area; moves only
    // what is not in its place, and repaints the frame when anything moved.
    void LayoutPanels();
    // Installs the property panel: the old one is deleted, null becomes a new empty panel, the
    // panel is made (PropPanel::Create) and the frame laid out. A null panel while the shown
    // one is empty keeps the shown one. The frame owns the panel. Once the editing layout is
    // hidden no panel is taken any more.
    void SetPropDlg(std::unique_ptr<PropPanel> panel);
    PropPanel* GetPropDlg() const { return mPropDlg.get(); }
    // The class icons of the panels' titles (bitmap 2140) and their alpha (2130); null before
    // the window is made.
    const SkinBitmap* ClassIcons() const { return mClassIcons.get(); }
    const SkinBitmap* ClassIconAlpha() const { return mClassIconAlpha.get(); }
    bool IsEditorUiVisible() const { return mEditorUiVisible; }

    // The bars; null before the window is made (and the panel once the layout is hidden).
    StatusBar* GetStatusBar() const { return mStatusBar.get(); }
    TabBar* CategoryTabs() const { return mCategoryTabs.get(); }
    TabBar* ViewTabs() const { return mViewTabs.get(); }
    // The bar of category command kFirstCategory + index.
    ButtonBar* CategoryBar(int index) const;
    ButtonBar* ToolBar() const { return mToolBar.get(); }

    // Commands ------------------------------------------------------------------------------
    // What a WM_COMMAND of that id does; false when nothing handles it (or it is disabled).
    bool OnCommand(int commandId);
    // Category command `commandId` (1900..1904): its tab is selected and its tool bar shown in
    // place of the other four, while the editing layout is shown; once it is hidden, nothing.
    void ShowCategory(int commandId) override;
    // The context menu's first popup at the screen point, its commands going to the frame;
    // nothing while the walkthrough runs. The tools call it on a right click.
    void ShowContextMenu(const wnd::POINT& screenPoint);
    // The frame's menu (null once the editing layout is hidden) and the context menu.
    dlg::HMENU MainMenu() const { return mMainMenu; }
    dlg::HMENU ContextMenu() const { return mContextMenu; }

    // MenuCommandFrame ----------------------------------------------------------------------
    wnd::HWND FrameWindow() override { return GetHwnd(); }
    void MinimizeFrame() override { MinimizeMainFrame(); }

    // Command table -------------------------------------------------------------------------
    // Icon of the first entry with that object class key; -1 when none.
    int GetClassIcon(int objectClassKey) const;
    // Command of the first entry with that tool class key; 0 when none.
    int GetToolCommand(int toolClassKey) const;
    const std::vector<MenuCommandEntry>& CommandTable() const { return mCommands; }

    // State ---------------------------------------------------------------------------------
    bool IsMoving() const { return mMoving; }
    const std::string& Title() const { return mTitle; }
    // The view's viewport; null before the view exists.
    Viewport* GetViewport() const;
    // The placement the frame has now (what OnClose stores).
    FramePlacement GetPlacement() const;
    // The placement taken at the last realtime start.
    const FramePlacement& SavedPlacement() const { return mSavedPlacement; }

    // Works with or without a frame (false without one).
    static bool IsMovingOrSizing();

    // FrameHost -----------------------------------------------------------------------------
    bool SaverStillRunning() override;
    bool MainFrameActive() override;
    void CloseMainFrame() override;
    bool RenderFrame() override;
    void MinimizeMainFrame() override;
    void CommitSound() override;
    void HelpKeyPressed() override;
    wnd::HWND MainFrameWindow() override { return GetHwnd(); }
    bool MovingOrSizing() override { return mMoving; }
    void DestroyMainFrame() override;

    // SceneHost -----------------------------------------------------------------------------
    void UpdateTitleAndMenus() override;
    void SetEditorUiVisible(bool visible) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void AddRecentFile(const std::string& path) override;
    void ShowHelpTopic(int helpId) override;
    // The dialog that offers to play or install the movie just written.
    void ShowMovieDone(const std::string& path) override;
    // The shown panel's help topic; 0 for the empty panel.
    int PanelHelpId() override;
    // A selection of one class: the shown panel takes it when it is an object panel of that
    // class, else the first object's panel (Object::CreatePropDlg) is installed.
    void ShowObjectPanel(const std::vector<Object*>& objects) override;
    void ShowMixedPanel(const std::vector<Object*>& objects) override;
    void ShowEmptyPanel() override;
    void ShowToolPanel(std::unique_ptr<PropPanel> panel) override { SetPropDlg(std::move(panel)); }
    void RequestRedraw() override;  // SceneHost and MenuCommandFrame
    void PaintNow() override;
    void SaveFramePlacement() override;
    void ResetCameras() override;
    void SelectViewTab(int commandId) override;
    Control* ViewControl() override;
    bool CopyFileToClipboard(const std::string& path) override;
    bool PasteClipboardToFile(const std::string& path) override;
    bool ClipboardHasScene() override;

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    bool OnCreate();
    void CreateButtonBars();
    void OnActivated();
    void OnDeactivated();
    void OnClose();
    void OnHelp(const dlg::HELPINFO* info);
    // The status text of the highlighted menu item.
    void OnMenuSelect(int item, unsigned flags, dlg::HMENU menu);
    // The items' states of a popup about to open, and the recent files of the File menu.
    void OnInitMenuPopup(dlg::HMENU popup);
    void ApplyMenuStates(dlg::HMENU menu);
    void ShowRecentFiles(dlg::HMENU popup);
    // The keys of the frame's windows: accelerators only while the viewport has the focus.
    bool PreTranslate(wnd::MSG& msg);
    // The wood behind the panel column and the margins (the view covers the rest).
    void OnPaint();
    // The view's window, null before it exists.
    wnd::HWND ViewWindow() const;

    // The editing layout's windows and images, deleted in the destructor in this order: the
    // panel, the status bar, the category tabs, the category bars, the tool bar, the images and
    // the view tabs.
    std::vector<MenuCommandEntry> mCommands;
    bool mMoving = false;
    bool mEditorUiVisible = true;
    std::unique_ptr<PropPanel> mPropDlg;
    std::unique_ptr<StatusBar> mStatusBar;
    std::unique_ptr<TabBar> mCategoryTabs;
    std::unique_ptr<TabBar> mViewTabs;
    // The button bars' image strips (frame 2070 with its alpha 2129, tool icons 2128) and the
    // panels' class icons 2140; 2130 is the alpha of both icon strips.
    std::unique_ptr<SkinBitmap> mBarFrame;
    std::unique_ptr<SkinBitmap> mBarFrameAlpha;
    std::unique_ptr<SkinBitmap> mToolIcons;
    std::unique_ptr<SkinBitmap> mClassIcons;
    std::unique_ptr<SkinBitmap> mClassIconAlpha;
    std::array<std::unique_ptr<ButtonBar>, kCategoryCount> mCategoryBars;
    std::unique_ptr<ButtonBar> mToolBar;
    std::string mTitle;
    FramePlacement mSavedPlacement;
    dlg::HMENU mMainMenu = nullptr;
    dlg::HMENU mContextMenu = nullptr;
    dlg::HACCEL mAccelerators = nullptr;
};

extern AppWin* gAppWin;

// Moves `child` (a child of `parent`) to `rect` in the parent's client coordinates unless it is
// there already; true when it moved.
bool MoveWindowToRect(wnd::HWND parent, wnd::HWND child, const wnd::RECT& rect);
