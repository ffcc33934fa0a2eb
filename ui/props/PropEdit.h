#pragma once

// The edit field of the Number and String widgets: a skinned one-line edit that is a node of
// the panel's tree, takes part in Tab cycling, and hands its text on when the user is done
// with it (Enter, Tab, or the focus leaving). Tab then moves the focus to the next field;
// Enter does so only in fields that ask for it.

#include "ui/props/PropControl.h"
#include "ui/skin/SkinControls.h"

class PropEdit : public SkinEdit, public PropControl {
public:
    static constexpr int kControlId = 100;

    // Makes the field (id 100) in the widget's window and registers it for Tab cycling.
    bool CreateField(wnd::HWND parentWindow, const wnd::RECT& rect);

    wnd::HWND GetWindow() override { return GetHwnd(); }
    void Enable(bool enable) override { wnd::EnableWindow(GetHwnd(), enable); }
    bool IsEnabled() override { return wnd::IsWindowEnabled(GetHwnd()); }
    bool AcceptsFocus() override { return true; }
    void TakeFocus() override;

protected:
    PropEdit(PropControl* parent, bool enterMovesFocus)
        : PropControl(kControlId, parent), mEnterMovesFocus(enterMovesFocus) {}

    // The user is done with the text: each field reports it its own way.
    virtual void Commit() = 0;

    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    bool mEnterMovesFocus;
};
