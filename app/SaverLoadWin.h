#pragma once

// The saver's loading window: a black top-most popup over the whole desktop with the hourglass
// cursor, showing bitmap 2166 centred while the scene and its realtime data are read.

#include <memory>

#include "platform/window/Window.h"

class SaverLoadWin final : public wnd::Window {
public:
    static constexpr int kBitmap = 2166;

    // Null when the window could not be made.
    static std::unique_ptr<SaverLoadWin> Create();
    ~SaverLoadWin() override;

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    SaverLoadWin() = default;
    void Paint();
};
