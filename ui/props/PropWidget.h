#pragma once

// The common base of the property widgets: one child window per property entry, made at the
// left and top of the panel's layout rectangle inside its parent node's window (the group's,
// or the panel's for titles and groups), which the group's layout then moves down. Most
// widgets carry a caption label on the left, 86 pixels wide; their value part starts at 86.
//
// A widget window paints nothing of its own: the wood of the group (or title) beneath shows
// between its controls. It routes its controls' colours to the skin, and its controls report
// with WM_COMMAND, which arrives at OnCommand.
//
// Lifetime: the panel owns every widget; a widget's controls are members and go with it.

#include <functional>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/window/Window.h"
#include "ui/props/PropControl.h"

class PropWidget : public wnd::Window, public PropControl {
public:
    static constexpr int kLabelWidth = 86;
    static constexpr int kRowWidth = 221;

    wnd::HWND GetWindow() override { return GetHwnd(); }
    // Enables or disables the widget window and every control in it.
    void Enable(bool enable) override;
    // The enabled state of the widget's main control.
    bool IsEnabled() override;

protected:
    PropWidget(PropControl* parent, int id) : PropControl(id, parent) {}

    // Creates the widget window of `className` (registered once: redraw on resize, arrow
    // cursor, no background brush), `width` x `height` at the layout rectangle's left and
    // top. A failure ends the program with `fatalText`; without a text it only answers false.
    bool CreateWidget(const char* className, const wnd::RECT& layoutRect, int width, int height,
                      const char* fatalText);
    // The caption label {0, 0, 86, height}: a plain static, vertically centred, made with the
    // placeholder text and then given `label` when it has one.
    wnd::HWND CreateLabel(const char* placeholder, const std::string& label, int height);
    // The window whose enabled state IsEnabled reports; the widget window itself by default.
    virtual wnd::HWND MainControl() { return GetHwnd(); }
    // A WM_COMMAND from one of the widget's controls.
    virtual void OnCommand(int id, int code, wnd::HWND control) {}
    // Reports the text to the parent as the entry's value: final and notify.
    void Report(const std::string& text);

    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

    wnd::HWND mLabel = nullptr;
};

// Answers WM_PAINT with the skin's wood over the whole client area (aligned to the screen, so
// it runs on from the windows around) and then, when given, `over` drawn on it; with `over`
// the picture is made off screen and copied once.
using PaintOver = std::function<void(gdi::DC& dc, const wnd::RECT& client, wnd::POINT origin)>;
void PaintOnWood(wnd::HWND hwnd, const PaintOver& over = {});
