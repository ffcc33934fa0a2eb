#pragma once

// The realtime window: the borderless popup the render device presents into while the
// walkthrough runs full screen. The device shows it at the full-screen resolution setting when
// it builds full-screen presentation (the window layer then covers the desktop with it and the
// frame is scaled to the screen) and hides it for windowed presentation. While shown it takes
// the mouse and keyboard and hands them to the application's input dispatch.
//
// Owned by the viewport; single-threaded.

#include "platform/window/Window.h"
#include "render/Device.h"

class RealtimeWin final : public wnd::Window, public FullscreenWindow {
public:
    // Creates the hidden popup as an owned window of `owner` (the view's top-level window).
    // A failure ends the program ("Error creating realtime window").
    explicit RealtimeWin(wnd::HWND owner);
    ~RealtimeWin() override;

    wnd::HWND GetHwnd() const override { return Window::GetHwnd(); }
    // To the top at (0, 0) with the full-screen resolution setting's size, shown without a
    // redraw; logs "RealtimeWin: Setting size to %dx%d".
    void Show() override;
    // Hidden without activation, redraw, z-order change, move or resize.
    void Hide() override;

    // The window class, registered on first use.
    static const char* ClassName();

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
};
