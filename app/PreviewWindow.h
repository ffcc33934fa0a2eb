#pragma once

// The preview-mode picture: a child of the host's window (an X11 window id given on the
// command line) that shows bitmap 2168 at its top-left corner. The program lives until the
// host destroys its window.

#include <memory>

#include "platform/window/Window.h"

class PreviewWindow : public wnd::Window {
public:
    // Null when the id names no live window (the caller then ends the program).
    static std::unique_ptr<PreviewWindow> Create(unsigned long hostWindowId);
    ~PreviewWindow() override;

    // False once the host window, and with it the preview, is gone.
    bool Exists() const;

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    PreviewWindow() = default;
    void Paint();
};
