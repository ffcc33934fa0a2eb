// The realtime window: the full-screen popup of the walkthrough.

#include "render/RealtimeWin.h"

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/AppWindowClass.h"
#include "app/Scene.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "render/Viewport.h"

namespace {

constexpr const char* kRealtimeWinClass = "TarnwickRealtimeWin";

bool SceneInRealtime() { return gScene && gScene->IsRealtime(); }

// Leaving full screen for the user: the walkthrough ends at the next frame tick.
void LeaveFullscreenAndMinimize() {
    if (gDevice) gDevice->SetFullscreen(false);
    if (gApp) gApp->MinimizeMainFrameWindow();
}

}  // namespace

const char* RealtimeWin::ClassName() { return kRealtimeWinClass; }

RealtimeWin::RealtimeWin(wnd::HWND owner) {
    // No background: every frame covers the whole window.
    RegisterWindowClassOnce(kRealtimeWinClass, wnd::IDC_ARROW);
    // The 100 x 100 size is provisional. Without WS_VISIBLE the popup stays hidden, and Show()
    // gives it the real size.
    if (!Create(0, kRealtimeWinClass, "", wnd::WS_POPUP, wnd::RECT{0, 0, 100, 100}, owner, 0)) {
        App::Fatal("Error creating realtime window");
    }
}

RealtimeWin::~RealtimeWin() = default;

void RealtimeWin::Show() {
    int width = 800, height = 600;
    if (gSettings) {
        width = gSettings->fullScreenRes[0];
        height = gSettings->fullScreenRes[1];
    }
    App::Log("RealtimeWin: Setting size to %dx%d", width, height);
    wnd::SetWindowPos(GetHwnd(), wnd::HWND_TOP, 0, 0, width, height, wnd::SWP_SHOWWINDOW | wnd::SWP_NOREDRAW);
}

void RealtimeWin::Hide() {
    // The zeros and the null are ignored because of the NOMOVE, NOSIZE and NOZORDER flags, so the
    // window keeps its last full-screen rectangle.
    wnd::SetWindowPos(GetHwnd(), nullptr, 0, 0, 0, 0,
                      wnd::SWP_HIDEWINDOW | wnd::SWP_NOACTIVATE | wnd::SWP_NOREDRAW | wnd::SWP_NOZORDER |
                          wnd::SWP_NOMOVE | wnd::SWP_NOSIZE);
}

wnd::LRESULT RealtimeWin::WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    // Input dispatch goes first: the cases below see only what it did not take.
    if (ForwardInputMessage(msg, wParam, lParam)) return 0;
    switch (msg) {
        case wnd::WM_MOUSEMOVE:
            // Focus changes around full screen can deliver a move the user never made.
            if (gAppActive && gApp) gApp->OnMouseMove(MessagePoint(lParam));
            return 0;
        case wnd::WM_SETCURSOR:
            // A null cursor hides the pointer, and returning 1 keeps default handling from putting
            // the class arrow back.
            wnd::SetCursor(nullptr);
            return 1;
        case wnd::WM_CLOSE:
            // Closing only ends the walkthrough. The message never reaches Default(), which would
            // destroy the window.
            if (SceneInRealtime()) gScene->StopRealtime();
            return 0;
        case wnd::WM_SYSCOMMAND: {
            // Windows uses the low four bits of the command itself, so they are masked off: 0xF132
            // compares as 0xF130.
            const wnd::UINT command = static_cast<wnd::UINT>(wParam) & 0xFFF0u;
            if (command == wnd::SC_TASKLIST) {
                App::Log("RealtimeWin: TaskList requested.");
                LeaveFullscreenAndMinimize();
                // Goes on to Default(), so the system still carries out the request after the
                // minimise.
                break;
            }
            // Swallowed so that no screen saver starts over a running walkthrough; otherwise the
            // default applies.
            if (command == wnd::SC_SCREENSAVE && SceneInRealtime()) return 0;
            break;
        }
        case wnd::WM_SYSKEYDOWN:
            App::Log("RealtimeWin: Sys key %u pressed. Minimizing app", static_cast<unsigned>(wParam));
            LeaveFullscreenAndMinimize();
            break;
        case wnd::WM_SETFOCUS:
            return 0;
        default:
            break;
    }
    return Default(msg, wParam, lParam);
}
