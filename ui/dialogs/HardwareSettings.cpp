/*
 * Carries three on/off options between the profile and skinned check boxes: the constructor reads
 * them into fields, DoDataExchange moves them between fields and controls, and OnOK writes them
 * back.
 */
#include "ui/dialogs/HardwareSettings.h"

#include "platform/profile/Profile.h"

namespace {

constexpr int kTemplate = 2084;
constexpr int kCoronas = 4099;
constexpr int kGamma = 4100;
constexpr int kAntiAliasing = 4265;
constexpr const char* kSection = "Settings";

}  // namespace

HardwareSettings::HardwareSettings(wnd::HWND parent) : SkinnedDialog(kTemplate, parent) {
    const profile::Profile& p = profile::UserProfile();
    // The last argument is the value for a missing key; any non-zero number reads as true.
    coronas = p.GetInt(kSection, "Coronas", 1) != 0;
    gamma = p.GetInt(kSection, "Gamma", 1) != 0;
    antiAliasing = p.GetInt(kSection, "AntiAliasing", 0) != 0;
}

bool HardwareSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    return SkinnedDialog::OnInitDialog();
}

void HardwareSettings::DoDataExchange(dlg::DataExchange& dx) {
    DDX_SkinCheck(dx, kCoronas, coronas);
    DDX_SkinCheck(dx, kGamma, gamma);
    DDX_SkinCheck(dx, kAntiAliasing, antiAliasing);
}

void HardwareSettings::OnOK() {
    // Brings the check boxes into the fields first; if that fails, nothing is written and the
    // dialog stays open.
    if (!UpdateData(true)) return;
    profile::Profile& p = profile::UserProfile();
    p.WriteInt(kSection, "Coronas", coronas ? 1 : 0);
    p.WriteInt(kSection, "Gamma", gamma ? 1 : 0);
    p.WriteInt(kSection, "AntiAliasing", antiAliasing ? 1 : 0);
    EndDialog(wnd::IDOK);
}
