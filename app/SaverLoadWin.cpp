/*
 * Puts up a full-desktop window while loading goes on and paints one centred picture in it. Create
 * registers the class, makes the window and shows it; from then on WM_PAINT leads to Paint and
 * other messages get the default handling. The decoded picture is shared by all paints.
 */
#include "app/SaverLoadWin.h"

#include "app/AppWindowClass.h"
#include "app/Log.h"
#include "platform/res/ResImage.h"
#include "platform/window/Cursor.h"
#include "platform/window/Display.h"
#include "platform/window/Paint.h"

namespace {

constexpr const char* kLoadWinClass = "TarnwickSaverLoad";

}  // namespace

std::unique_ptr<SaverLoadWin> SaverLoadWin::Create() {
    RegisterWindowClassOnce(kLoadWinClass, wnd::IDC_WAIT, 0, 0xFF000000u);
    std::unique_ptr<SaverLoadWin> win(new SaverLoadWin());
    const wnd::RECT desktop = wnd::GetDesktopRect();
    // The base class must be named, because the static Create of this class hides it.
    if (!win->Window::Create(wnd::WS_EX_TOPMOST, kLoadWinClass, "", wnd::WS_POPUP, desktop, nullptr, 0)) return nullptr;
    wnd::SetWindowPos(win->GetHwnd(), wnd::HWND_TOPMOST, desktop.left, desktop.top, wnd::RectWidth(desktop),
                      wnd::RectHeight(desktop), wnd::SWP_SHOWWINDOW);
    return win;
}

SaverLoadWin::~SaverLoadWin() = default;

wnd::LRESULT SaverLoadWin::WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) {
    if (msg == wnd::WM_PAINT) {
        Paint();
        return 0;
    }
    return Default(msg, wParam, lParam);
}

void SaverLoadWin::Paint() {
    wnd::PAINTSTRUCT ps;
    if (!wnd::BeginPaint(GetHwnd(), &ps)) return;
    // Kept between paints, so a successful decode happens once; a failed one is tried and logged
    // again at the next paint.
    static res::Image picture;
    if (picture.pixels.empty() && !res::DecodeImage(res::BitmapData(kBitmap), picture)) {
        Log("SaverLoadWin: bitmap %d could not be loaded", kBitmap);
    }
    if (!picture.pixels.empty()) {
        wnd::RECT client;
        wnd::GetClientRect(GetHwnd(), &client);
        // A client 1920 wide and a picture 640 wide give x = 640.
        const int x = (wnd::RectWidth(client) - picture.width) / 2;
        const int y = (wnd::RectHeight(client) - picture.height) / 2;
        wnd::DrawPixels(ps.dc, x, y, picture.width, picture.height, picture.pixels.data(), picture.width);
    }
    wnd::EndPaint(GetHwnd(), &ps);
}
