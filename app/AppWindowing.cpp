// The application's use of the window layer: the message pump of the main loop, the cursor
// table and the loading window.

#include "app/App.h"
#include "app/SaverLoadWin.h"
#include "platform/window/Cursor.h"
#include "platform/window/Paint.h"
#include "platform/window/VirtualKeys.h"
#include "platform/dialog/Dialog.h"
#include "platform/dialog/Menu.h"
#include "platform/window/MessageLoop.h"

namespace {

// The cursor table: entry 0 the arrow, 1 the hourglass, then these resource cursors.
constexpr int kCursorResources[] = {201,  2025, 2026, 203,  2024, 2022, 2006, 2007, 2031, 2032, 2033,
                                    2053, 2034, 2035, 2036, 2037, 2038, 2039, 2040, 2041, 2042, 2043,
                                    2044, 2045, 2046, 2047, 2048, 2049, 2050, 2051, 2052};
static_assert(sizeof(kCursorResources) / sizeof(kCursorResources[0]) == 31);

}  // namespace

bool App::PumpOneMessage(bool& quit) {
    wnd::MSG msg;
    if (!wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE)) return false;
    if (msg.message == wnd::WM_QUIT) {
        quit = true;
        mExitCode = static_cast<int>(msg.wParam);
        return true;
    }
    RouteMessage(msg);
    return true;
}

void App::RouteMessage(wnd::MSG& msg) {
    // Modeless dialogs take their keyboard (Tab, Enter, Escape) before the window does, then the
    // menus and the top-level window's own keys (its accelerators).
    if (dlg::PreTranslateDialogMessage(&msg)) return;  // a dialog's F1 is its own help
    if (!dlg::PreTranslateMenuMessage(&msg)) {
        wnd::TranslateMessage(&msg);
        wnd::DispatchMessage(&msg);
    }
    // F1 asks for help as well as reaching the window with the focus: the main frame hears it
    // (its crash test lives there).
    if (msg.message == wnd::WM_KEYDOWN && msg.wParam == static_cast<wnd::WPARAM>(wnd::VK_F1) && mFrameHost) {
        mFrameHost->HelpKeyPressed();
    }
}

void App::LoadCursors() {
    ReleaseCursors();
    mCursors.assign(33, nullptr);
    mCursors[0] = wnd::LoadSystemCursor(wnd::IDC_ARROW);
    mCursors[1] = wnd::LoadSystemCursor(wnd::IDC_WAIT);
    for (size_t i = 0; i < 31; ++i) {
        const int id = kCursorResources[i];
        mCursors[i + 2] = wnd::LoadCursorResource(id);
        if (!mCursors[i + 2]) Log("Error loading cursor %d", id);
    }
}

void App::ReleaseCursors() {
    // Entries 0 and 1 are the system's shared cursors; DestroyCursor leaves those alone.
    for (wnd::Cursor* c : mCursors) wnd::DestroyCursor(c);
    mCursors.clear();
}

void App::BeginWaitCursor() {
    if (mWaitCursorDepth++ == 0) mCursorBeforeWait = wnd::SetCursor(wnd::LoadSystemCursor(wnd::IDC_WAIT));
}

void App::EndWaitCursor() {
    if (mWaitCursorDepth <= 0) return;
    if (--mWaitCursorDepth > 0) return;
    // Only the hourglass is ours to take back; before any window chose a cursor the arrow is
    // what the desktop showed.
    if (wnd::GetCursor() == wnd::LoadSystemCursor(wnd::IDC_WAIT)) {
        wnd::SetCursor(mCursorBeforeWait ? mCursorBeforeWait : wnd::LoadSystemCursor(wnd::IDC_ARROW));
    }
    mCursorBeforeWait = nullptr;
}

wnd::Cursor* App::GetCursor(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= mCursors.size()) return nullptr;
    return mCursors[static_cast<size_t>(index)];
}

void App::ShowLoadingWindow() {
    if (!mLoadingWindow) {
        mLoadingWindow = SaverLoadWin::Create();
        if (!mLoadingWindow) {
            Fatal("Error creating saverload window");
            return;
        }
    }
    wnd::ShowWindow(mLoadingWindow->GetHwnd(), wnd::SW_SHOW);
    wnd::UpdateWindow(mLoadingWindow->GetHwnd());
}

void App::CloseLoadingWindow() { mLoadingWindow.reset(); }
