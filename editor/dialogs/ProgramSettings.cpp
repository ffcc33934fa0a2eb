/*
 * Edits the program-wide choices for units, hardware use and automatic saving. Members start from
 * gSettings and the device, each exchange also renews which controls are enabled, and OnOK hands
 * the values to the settings' setters. The hardware box needs extra care, because ticking it can
 * be refused when the software renderer is running.
 */
#include "editor/dialogs/ProgramSettings.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Scene.h"
#include "render/Device.h"
#include "ui/dialogs/HardwareSettings.h"

using namespace wnd;

ProgramSettings::ProgramSettings(HWND parent) : SkinnedDialog(kTemplate, parent) {
    // Read before the settings test, so that it is known even without gSettings.
    mSoftwareDevice = gDevice && gDevice->IsSoftware();
    if (!gSettings) return;
    // Under the software renderer the box starts unticked, even if the stored setting allows
    // hardware.
    hardware = gSettings->hwAccelAllowed && !mSoftwareDevice;
    units = gSettings->metric ? 0 : 1;
    minutes = static_cast<int>(gSettings->autoSaveFreq);
    autoSave = gSettings->autoSaveEnabled;
}

bool ProgramSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    for (int id : {kDeviceLabel, kMinutesBefore, kMinutesAfter}) {
        SendMessage(GetDlgItem(id), WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 1);
    }
    // The adapter's name when there is usable hardware; the template's notice otherwise.
    if (gDevice && (!mSoftwareDevice || gDevice->CheckHardwareCaps())) {
        SetWindowText(GetDlgItem(kDeviceLabel), gDevice->GetAdapterDescription());
    }
    return SkinnedDialog::OnInitDialog();
}

void ProgramSettings::DoDataExchange(dlg::DataExchange& dx) {
    DDX_SkinRadio(dx, kMetric, units);
    DDX_SkinCheck(dx, kHardware, hardware);
    DDX_SkinCheck(dx, kAutoSave, autoSave);
    dlg::DDX_Text(dx, kMinutes, minutes);
    // Runs with each exchange, so a handler only has to call UpdateData to renew the enabling.
    ApplyEnabling();
}

void ProgramSettings::ApplyEnabling() {
    for (int id : {kMinutes, kMinutesBefore, kMinutesAfter}) EnableWindow(GetDlgItem(id), autoSave);
    EnableWindow(GetDlgItem(kHardwareSettings), hardware && !mSoftwareDevice);
}

bool ProgramSettings::OnCommand(int id, int code, HWND control) {
    if (id == kHardware && code == dlg::BN_CLICKED) {
        UpdateData(true);
        if (mSoftwareDevice && !gSoftwareDevice) {
            // The software renderer runs because the hardware could not be used, not by choice.
            hardware = false;
            // UpdateData has already taken over the tick, so the member, the box and the enabling
            // must each be put back.
            if (auto* box = Control<SkinCheckbox>(kHardware)) box->SetState(SkinCheckbox::kUnchecked);
            ApplyEnabling();
            App::Prompt(3513, "", wnd::MB_OK | wnd::MB_ICONWARNING);
        } else {
            App::Prompt(3514, "", wnd::MB_OK | wnd::MB_ICONINFORMATION);
        }
        return true;
    }
    if (id == kAutoSave && code == dlg::BN_CLICKED) {
        UpdateData(true);
        return true;
    }
    if (id == kMinutes && code == dlg::EN_KILLFOCUS) {
        if (UpdateData(true)) {
            // An entry of 0 becomes 1 and 90 becomes 60, and the field shows the corrected number.
            // If the exchange fails, the text is left for the user to correct.
            minutes = std::clamp(minutes, kMinMinutes, kMaxMinutes);
            SetWindowText(control, std::to_string(minutes));
        }
        return true;
    }
    if (id == kHardwareSettings && code == dlg::BN_CLICKED) {
        HardwareSettings options(GetHwnd());
        options.DoModal();
        return true;
    }
    return false;
}

void ProgramSettings::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(wnd::IDOK);
    if (!gSettings) return;
    gSettings->SetHWAccelAllowed(hardware);
    gSettings->SetAutoSaveEnabled(autoSave);
    // Held to its range here too: Enter takes the value without the field losing the focus.
    gSettings->SetAutoSaveFreq(static_cast<float>(std::clamp(minutes, kMinMinutes, kMaxMinutes)));
    const bool metric = units == 0;
    // Setter and redraw are skipped when the unit system is the same as before.
    if (metric != gSettings->metric) {
        gSettings->SetMetric(metric);
        if (gScene) gScene->SetRedraw();
    }
}
