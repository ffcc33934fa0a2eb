#pragma once

// The common ground of the program's dialogs: the interface font and small icon, template
// controls turned into skinned ones, template trackbars replaced by skinned sliders, colours
// from the skin, and the data exchange run from the controls whenever a slider moves.

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/dialog/Dialog.h"
#include "ui/skin/SkinControls.h"

class SkinnedDialog : public dlg::Dialog {
public:
    using dlg::Dialog::Dialog;

    // The skinned control attached to control `id`, or null.
    template <typename T>
    T* Control(int id) const {
        return FindSkinControl<T>(GetHwnd(), id);
    }

protected:
    // Sends gAppFont and gSmallIcon to the dialog.
    void ApplyInterfaceLook();
    // Group boxes become narrow frames, push buttons skinned buttons, check boxes and radio
    // buttons skinned ones, single-line edits skinned edits and the labels listed skinned
    // statics; other statics, multi-line edits and combo boxes stay standard controls.
    void SkinTemplateControls(std::initializer_list<int> valueLabels = {});
    // A clamped skinned slider in place of trackbar `id`.
    SkinSlider* ReplaceSlider(int id, int maximum);

    gdi::Brush* OnCtlColor(gdi::DC& dc, wnd::HWND control, int type) override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    std::vector<std::unique_ptr<wnd::Window>> mSkinned;
};

// Makes the interface (skin, font, icon) if the application has not, so that dialogs work in
// any mode and in tests.
void EnsureInterface();
