/*
 * Edits copies of the snap and grid settings: the constructor takes them from gSettings,
 * DoDataExchange moves them between members and controls, and OnOK writes them back. While
 * mWriting is set, text changes come from the code itself and do not raise the typed flags. Those
 * flags decide whether a number is read back from its text. Without gSettings the dialog shows its
 * defaults and stores nothing.
 */
#include "ui/dialogs/SnapSettings.h"

#include <algorithm>

#include "app/AppSettings.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/math/Units.h"

namespace {

// The settings keep the angle in radians while the field shows degrees: a stored 0.1309 is shown
// from 7.5 degrees.
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kDegreesToRadians = 0.017453292f;

// At or below the lower limit (and unreadable text, which reads as 0) gives the lower limit.
float Limit(float value, float low, float high) {
    // The negated test also catches a value that is not a number, since every comparison with one
    // is false; std::min alone would not hold it to the range.
    if (!(value > low)) return low;
    return std::min(value, high);
}

}  // namespace

SnapSettings::SnapSettings(wnd::HWND parent) : SkinnedDialog(kTemplate, parent) {
    if (gSettings) {
        angleSnap = gSettings->angleSnap;
        gridSnap = gSettings->gridSnap;
        showGrid = gSettings->showGrid;
        angleText = AngleText(gSettings->angleSnapSize * kRadiansToDegrees);
        gridText = GridText(gSettings->gridSize);
    }
}

std::string SnapSettings::AngleText(float degrees) { return FormatValue(ValueKind::Angle, degrees, 0); }

std::string SnapSettings::GridText(float inches) { return FormatValue(ValueKind::Length, inches, 0); }

float SnapSettings::ReadAngle(const std::string& text) {
    return Limit(ParseValue(ValueKind::Angle, text), kMinAngle, kMaxAngle);
}

float SnapSettings::ReadGrid(const std::string& text) {
    return Limit(ParseValue(ValueKind::Length, text), kMinGrid, kMaxGrid);
}

bool SnapSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls();
    // Filling the fields during the base class's start can send EN_CHANGE; without the flag both
    // fields would count as typed from the beginning.
    mWriting = true;
    const bool focus = SkinnedDialog::OnInitDialog();
    mWriting = false;
    return focus;
}

void SnapSettings::ShowText(int id, const std::string& text) {
    mWriting = true;
    // The edit sends EN_CHANGE before this call returns, so the flag is needed just around it.
    wnd::SetWindowText(GetDlgItem(id), text);
    mWriting = false;
}

void SnapSettings::DoDataExchange(dlg::DataExchange& dx) {
    DDX_SkinCheck(dx, kAngleSnap, angleSnap);
    dlg::DDX_Text(dx, kAngle, angleText);
    DDX_SkinCheck(dx, kShowGrid, showGrid);
    DDX_SkinCheck(dx, kGridSnap, gridSnap);
    dlg::DDX_Text(dx, kGrid, gridText);
}

bool SnapSettings::OnCommand(int id, int code, wnd::HWND) {
    if (id != kAngle && id != kGrid) return false;
    if (code == dlg::EN_CHANGE) {
        if (!mWriting) (id == kAngle ? mAngleTyped : mGridTyped) = true;
        return true;
    }
    if (code != dlg::EN_KILLFOCUS) return false;
    // A field the user typed in is read, held to its range and shown as the field shows values.
    UpdateData(true);
    // Leaving an untouched field rewrites nothing, so its rounded text is not parsed. A typed
    // angle of 400 comes back as 360.
    if (id == kAngle && mAngleTyped) {
        angleText = AngleText(ReadAngle(angleText));
        ShowText(kAngle, angleText);
    } else if (id == kGrid && mGridTyped) {
        gridText = GridText(ReadGrid(gridText));
        ShowText(kGrid, gridText);
    }
    return true;
}

void SnapSettings::OnOK() {
    // If the exchange fails the dialog stays open and no setting changes.
    if (!UpdateData(true)) return;
    EndDialog(wnd::IDOK);
    if (!gSettings) return;
    gSettings->angleSnap = angleSnap;
    // The range is applied again because Enter can trigger OK while the field still has the focus,
    // before EN_KILLFOCUS has corrected its text.
    if (mAngleTyped) gSettings->angleSnapSize = ReadAngle(angleText) * kDegreesToRadians;
    gSettings->showGrid = showGrid;
    gSettings->gridSnap = gridSnap;
    if (mGridTyped) gSettings->gridSize = ReadGrid(gridText);
    if (gScene) {
        gScene->SetModified(true);
        // The frame's snap check marks and the grid follow.
        if (gScene->Host()) gScene->Host()->UpdateTitleAndMenus();
        gScene->RequestViewRedraw();
    }
}
