#pragma once

// The "Hardware Settings" dialog (2084): light coronas, gamma correction and anti-aliasing,
// stored in the profile when OK is pressed; they take effect at the next start.

#include "ui/dialogs/SkinnedDialog.h"

class HardwareSettings : public SkinnedDialog {
public:
    // Reads the three values from section "Settings" of the profile.
    explicit HardwareSettings(wnd::HWND parent);

    bool coronas = true;
    bool gamma = true;
    bool antiAliasing = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    void OnOK() override;
};
