#pragma once

// "Snap and grid settings" (dialog 2019): angle snapping and its step in whole degrees, the grid
// (shown, snapped to, its size in the current units). OK stores the scene's settings and marks
// the scene modified; a field the user has not typed in keeps its exact value (the text shows it
// rounded, 7.5 degrees as "8°", and reading that back would change it).

#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class SnapSettings : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2019;
    static constexpr int kAngleSnap = 4072;
    static constexpr int kAngle = 4070;
    static constexpr int kShowGrid = 4102;
    static constexpr int kGridSnap = 4074;
    static constexpr int kGrid = 4071;
    static constexpr float kMinAngle = 1.0f;
    static constexpr float kMaxAngle = 360.0f;
    static constexpr float kMinGrid = 1.0f;
    static constexpr float kMaxGrid = 600.0f;

    // Copies the settings (gSettings).
    explicit SnapSettings(wnd::HWND parent);

    // The texts as the dialog shows them: whole degrees with the degree sign, the grid in the
    // current units.
    static std::string AngleText(float degrees);
    static std::string GridText(float inches);
    // A typed text read and held to its range; unreadable text gives the lower limit.
    static float ReadAngle(const std::string& text);
    static float ReadGrid(const std::string& text);

    bool angleSnap = true;
    bool gridSnap = true;
    bool showGrid = true;
    std::string angleText;
    std::string gridText;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;

private:
    // Writes a field's text without counting it as typed.
    void ShowText(int id, const std::string& text);

    bool mAngleTyped = false;
    bool mGridTyped = false;
    bool mWriting = false;
};
