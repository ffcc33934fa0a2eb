/*
 * Shows the version by writing it over the template label's text while the dialog is being
 * initialised, before the base class finishes the set-up.
 */
#include "ui/dialogs/AboutBox.h"

#include <cstdio>

#include "app/App.h"

AboutBox::AboutBox(wnd::HWND parent) : SkinnedDialog(kTemplate, parent) {}

std::string AboutBox::VersionText() {
    char text[32];
    std::snprintf(text, sizeof text, "Version %d.%d", gVersionMajor, gVersionMinor);
    return text;
}

bool AboutBox::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kVersionLabel});
    wnd::SetWindowText(GetDlgItem(kVersionLabel), VersionText());
    return SkinnedDialog::OnInitDialog();
}
