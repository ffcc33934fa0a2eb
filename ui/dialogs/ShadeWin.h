#pragma once

// A dimmed picture of the main window laid over it while a dialog stands in front (the
// welcome dialog): every other pixel of the window's client area, the rest black. Clicks on it
// never activate it. It lives as long as the dialog that made it.

#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"

class ShadeWin : public wnd::Window {
public:
    explicit ShadeWin(wnd::HWND mainWindow);
    ~ShadeWin() override;

    // Takes the snapshot and shows the window over the main window's client area. A window that
    // cannot be made ends the program ("Error creating ShadeWin").
    void Create();
    const gdi::Bitmap& Snapshot() const { return mSnapshot; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    wnd::HWND mMain;
    gdi::Bitmap mSnapshot;
};
