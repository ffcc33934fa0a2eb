/*
 * Gives a template dialog the program's look. Derived dialogs call ApplyInterfaceLook and then
 * SkinTemplateControls from their OnInitDialog, when the dialog window and its controls exist. The
 * skinned objects go into mSkinned, which owns them for the life of the dialog object.
 */
#include "ui/dialogs/SkinnedDialog.h"

using namespace wnd;

void EnsureInterface() {
    // One missing piece is enough to have the interface made; once both exist, further calls do
    // nothing.
    if (!gSkin || !gAppFont) CreateInterface();
}

void SkinnedDialog::ApplyInterfaceLook() {
    EnsureInterface();
    if (gAppFont) SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 0);
    if (gSmallIcon) SendMessage(GetHwnd(), dlg::WM_SETICON, dlg::ICON_SMALL, reinterpret_cast<LPARAM>(gSmallIcon));
}

void SkinnedDialog::SkinTemplateControls(std::initializer_list<int> valueLabels) {
    for (const dlg::DialogItemTemplate& item : Template().items) {
        // Several items may share the id -1, so it cannot pick out one control to attach to.
        if (item.id == -1) continue;
        std::unique_ptr<SkinControl> control;
        if (item.className == "Button") {
            switch (item.style & dlg::BS_TYPEMASK) {
                case dlg::BS_GROUPBOX: control = std::make_unique<SkinFrame>(false); break;
                case dlg::BS_PUSHBUTTON:
                case dlg::BS_DEFPUSHBUTTON: control = std::make_unique<SkinButton>(); break;
                case dlg::BS_CHECKBOX:
                case dlg::BS_AUTOCHECKBOX:
                case dlg::BS_3STATE:
                case dlg::BS_AUTO3STATE: control = std::make_unique<SkinCheckbox>(); break;
                case dlg::BS_RADIOBUTTON:
                case dlg::BS_AUTORADIOBUTTON: control = std::make_unique<SkinRadio>(); break;
                // Other button styles leave `control` null and keep their standard look.
                default: break;
            }
        } else if (item.className == "Edit") {
            // A multi-line edit (a text editor's page) keeps the standard look.
            if (!(item.style & dlg::ES_MULTILINE)) control = std::make_unique<SkinEdit>();
        } else if (item.className == "Static") {
            for (int id : valueLabels) {
                if (id == item.id) control = std::make_unique<SkinStatic>();
            }
        }
        // Ownership passes to the list only after the attachment worked; otherwise the new object
        // is destroyed at the end of this round and the standard control stays.
        if (control && control->Subclass(GetHwnd(), item.id)) mSkinned.push_back(std::move(control));
    }
}

SkinSlider* SkinnedDialog::ReplaceSlider(int id, int maximum) {
    auto slider = std::make_unique<SkinSlider>();
    if (!slider->ReplaceTrackbar(GetHwnd(), id, maximum, true)) return nullptr;
    // The plain pointer is taken before the move empties `slider`. The dialog keeps ownership, so
    // the caller must not delete it.
    SkinSlider* raw = slider.get();
    mSkinned.push_back(std::move(slider));
    return raw;
}

gdi::Brush* SkinnedDialog::OnCtlColor(gdi::DC& dc, HWND control, int type) {
    return gSkin ? gSkin->CtlColor(dc, control, type) : nullptr;
}

LRESULT SkinnedDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Horizontal scroll messages end here and do not reach the base class. UpdateData(true) reads
    // the controls into the members, so a derived DoDataExchange has to cope with running at every
    // slider step.
    if (msg == WM_HSCROLL) {
        // Labels that show a slider's value follow it as it moves.
        UpdateData(true);
        return 0;
    }
    return dlg::Dialog::WindowProc(msg, wParam, lParam);
}
