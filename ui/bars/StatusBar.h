#pragma once

// The one-line status bar at the foot of the main frame: a pane of text on the wood, which shows
// the current tool's hint (the third line of its command's string), a menu item's description
// or "Ready". WM_COMMAND reaching the bar goes on to the frame unchanged. Deleting the object
// destroys its window; a window destroyed with its parent first leaves the object detached.
// User-interface thread only.

#include <string>

#include "ui/skin/SkinControls.h"

class StatusBar final : public SkinControl {
public:
    static constexpr int kPaneId = 0xFFFF;
    static constexpr int kReadyString = 57345;

    // A shown child of `frame` with an empty rectangle and its pane; failing to make either is
    // fatal.
    explicit StatusBar(wnd::HWND frame);

    // The pane shows the text; null shows nothing.
    void SetText(const char* text);
    std::string GetText() const;
    // Nothing without a scene; else the current tool's hint, or "Ready" without a tool.
    void ShowToolHint();
    // Places the pane in the bar (on every WM_SIZE), shows it and refreshes the hint.
    void Layout();

    wnd::HWND Pane() const { return mPane; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint() override;
    wnd::HWND mPane = nullptr;
};
