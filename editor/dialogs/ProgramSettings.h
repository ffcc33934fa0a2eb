#pragma once

// "Program Settings" (dialog 2082): the unit system, hardware acceleration (from the next start)
// with its hardware options, and automatic saving every 1 to 60 minutes. OK stores the profile
// values; a new unit system redraws the views and panels.

#include "ui/dialogs/SkinnedDialog.h"

class ProgramSettings : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2082;
    static constexpr int kMetric = 4238;  // the first of the two unit radio buttons
    static constexpr int kHardware = 4243;
    static constexpr int kDeviceLabel = 4246;
    static constexpr int kHardwareSettings = 4260;
    static constexpr int kAutoSave = 4098;
    static constexpr int kMinutes = 4242;
    static constexpr int kMinutesBefore = 4244;
    static constexpr int kMinutesAfter = 4245;
    static constexpr int kMinMinutes = 1;
    static constexpr int kMaxMinutes = 60;

    // Copies the settings (gSettings) and asks the device (gDevice) whether it is the software one.
    explicit ProgramSettings(wnd::HWND parent);

    bool hardware = true;
    int units = 1;  // 0 metric, 1 English
    bool autoSave = true;
    int minutes = 10;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;

private:
    void ApplyEnabling();
    bool mSoftwareDevice = false;
};
