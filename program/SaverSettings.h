#pragma once

// The screen saver's settings dialog (configure mode): the scene or a random choice, wind,
// wildlife, sound volume, screen resolution and whether 3D acceleration may be used. The seven
// values are written to the profile's "Settings" section when OK is pressed; Cancel writes
// nothing. The saver reads them at its next start.

#include <string>
#include <vector>

#include "ui/dialogs/SkinnedDialog.h"

class SaverSettings : public SkinnedDialog {
public:
    struct Resolution {
        int width;
        int height;
    };
    // Offered whatever the device lists; the saver falls back when the device lacks one.
    static const std::vector<Resolution>& Resolutions();

    // Reads the stored values (see the .cpp for the rules).
    explicit SaverSettings(wnd::HWND parent = nullptr);

    // The dialog's copies of the settings.
    std::vector<std::string> scenes;  // the default scene first, "Choose Randomly" last
    int sceneIndex = 0;
    int resolutionIndex = 0;
    int volume = 100;
    int wind = 0;
    int wildlife = 1;
    bool accel3d = true;
    bool windNoteShown = false;

    // The level names of the wind and wildlife labels; empty for other values.
    static std::string LevelName(int level);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    void OnOK() override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnHelp() override;

private:
    void UpdateControls();
};

// Runs the settings dialog modally without a parent (configure mode). Without anyone to
// answer it (no display, or a non-interactive run) it only logs so.
void ShowSaverSettings();
