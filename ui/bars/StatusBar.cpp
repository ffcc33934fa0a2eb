/*
 * The bar paints the wood and leaves the text to a child static control, the pane. WM_SIZE drives
 * Layout, which places the pane and then refreshes the tool hint, and the pane's colour requests
 * are answered by the skin.
 */
#include "ui/bars/StatusBar.h"

#include <algorithm>

#include "app/FilePaths.h"
#include "app/Log.h"
#include "app/Scene.h"
#include "app/SceneTool.h"
#include "platform/dialog/Controls.h"
#include "platform/res/Resources.h"
#include "ui/skin/Skin.h"

using namespace wnd;

namespace {

constexpr const char* kStatusBarClass = "StatusBar";

}  // namespace

StatusBar::StatusBar(HWND frame) {
    RegisterSkinClass(kStatusBarClass, CS_HREDRAW | CS_VREDRAW);
    dlg::RegisterStandardControls();
    if (!Create(0, kStatusBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, {0, 0, 0, 0}, frame, 0)) {
        Fatal("Error creating status bar");
        return;
    }
    // Created hidden and without a size; the first Layout places and shows it.
    mPane = CreateWindowEx(0, "Static", "", WS_CHILD | dlg::SS_CENTERIMAGE, 0, 0, 0, 0, GetHwnd(), kPaneId);
    if (!mPane) {
        Fatal("Error creating status bar");
        return;
    }
    SendMessage(mPane, WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 0);
}

void StatusBar::SetText(const char* text) {
    if (mPane) SetWindowText(mPane, text ? text : "");
}

std::string StatusBar::GetText() const { return mPane ? GetWindowText(mPane) : std::string(); }

void StatusBar::ShowToolHint() {
    if (!gScene) return;
    const SceneTool* tool = gScene->CurrentTool();
    const std::string hint = tool ? ResourceStringThirdLine(tool->GetCommandId()) : res::ResString(kReadyString);
    SetText(hint.c_str());
}

void StatusBar::Layout() {
    // A WM_SIZE can arrive while the bar is being created, before there is a pane.
    if (!mPane) return;
    RECT r{};
    GetClientRect(GetHwnd(), &r);
    const int c = gCharWidth * 2 / 4;
    // Centres a pane of one line plus a quarter character height: a bar of 24 with character
    // height 8 and line height 16 gives a = 3, so the pane runs from 3 to 21.
    const int a = (RectHeight(r) - gCharHeight * 2 / 8 - gLineHeight) / 2;
    // A bar narrower than both margins gets a pane of width 0, not a negative one.
    const int right = std::max(r.right - c, r.left + c);
    const int bottom = std::max(r.bottom - a, r.top + a);
    MoveWindow(mPane, r.left + c, r.top + a, right - (r.left + c), bottom - (r.top + a), true);
    ShowWindow(mPane, SW_SHOW);
    // Resizing thus replaces text set through SetText when there is a scene.
    ShowToolHint();
}

LRESULT StatusBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SIZE: {
            const LRESULT result = Default(msg, wParam, lParam);
            Layout();
            return result;
        }
        case WM_COMMAND:
            return SendMessage(GetParent(GetHwnd()), msg, wParam, lParam);
        default:
            // The colour messages have consecutive numbers, so the difference is the control's
            // kind, from 0 for a message box to 6 for a static. wParam carries a pointer to the
            // platform layer's DC object.
            if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC && gSkin) {
                auto* dc = reinterpret_cast<gdi::DC*>(wParam);
                return reinterpret_cast<LRESULT>(
                    gSkin->CtlColor(*dc, ParamToHandle(lParam), static_cast<int>(msg - WM_CTLCOLORMSGBOX)));
            }
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

void StatusBar::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (gSkin) gSkin->FillBackground(dc, client, ScreenOrigin(GetHwnd()));
    });
}
