/*
 * Shows the saver's settings in a modal dialog and writes them back to the user profile on OK. The
 * constructor turns the stored values into members, mostly list indices and slider positions, and
 * OnInitDialog prepares the controls that show them. DoDataExchange moves values between members
 * and controls and ends in UpdateControls, which refreshes the labels and enforces the rule that
 * wind needs acceleration. OnOK turns the indices back into a resolution and a scene name, so the
 * two lists must keep their order while the dialog lives.
 */
#include "program/SaverSettings.h"

#include <cstdio>

#include "app/App.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "program/SaverScenes.h"
#include "platform/profile/Profile.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "ui/dialogs/HardwareSettings.h"

using namespace wnd;

namespace {

constexpr int kTemplate = 2149;
constexpr int kScene = 4275;
constexpr int kWind = 4234;
constexpr int kWindLabel = 4235;
constexpr int kWildlife = 4236;
constexpr int kWildlifeLabel = 4237;
constexpr int kVolume = 4231;
constexpr int kVolumeLabel = 4233;
constexpr int kResolution = 4262;
constexpr int kResolutionLabel = 4263;
constexpr int kAccel = 4243;
constexpr int kHardware = 4260;
constexpr int kWindNote = 3522;
constexpr const char* kSection = "Settings";
constexpr const char* kHelpPage = "tarnwick screen saver.htm";

std::string ResolutionText(const SaverSettings::Resolution& r) {
    // Two ints of at most 11 characters, the separator and the terminator need 26 bytes, so 32
    // cannot truncate.
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", r.width, r.height);
    return text;
}

}  // namespace

const std::vector<SaverSettings::Resolution>& SaverSettings::Resolutions() {
    // The position in this list is the resolution slider's position: 2 means 1024 x 768.
    // Reordering it changes what the slider shows, but not stored settings, which hold width and
    // height.
    static const std::vector<Resolution> list = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
    return list;
}

std::string SaverSettings::LevelName(int level) {
    static const char* const kNames[] = {"None", "Low", "Medium", "High"};
    // The range matches the wind and wildlife sliders, 0 to 3; a stored value outside it gives an
    // empty label instead of reading past the array.
    return (level >= 0 && level <= 3) ? kNames[level] : "";
}

SaverSettings::SaverSettings(HWND parent) : SkinnedDialog(kTemplate, parent) {
    const profile::Profile& p = profile::UserProfile();
    // The box starts from the stored permission, not from the device of this run: the one-off
    // "software" word must not turn the permission off when OK is pressed.
    accel3d = p.GetInt(kSection, "HWAccelAllowed", 1) != 0;
    const int resX = p.GetInt(kSection, "ResX", 640);
    const int resY = p.GetInt(kSection, "ResY", 480);
    volume = p.GetInt(kSection, "Volume", 100);
    wind = p.GetInt(kSection, "Wind", 0);
    wildlife = p.GetInt(kSection, "Wildlife", 1);
    // Unresolved, so that a stored random choice is shown and saved again as such, not as one
    // drawn scene.
    const std::string scene = GetSaverSceneName(false);
    // Done before the first exchange: a stored wind of 2 without acceleration opens as 0, and
    // UpdateControls has no reason to show its note.
    if (!accel3d) wind = 0;

    ListSaverScenes(scenes, true);
    // A stored name that is no longer listed leaves the first entry selected, and OK then stores
    // that one.
    sceneIndex = 0;
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (EqualsNoCase(scenes[i], scene)) sceneIndex = static_cast<int>(i);
    }
    // A stored size outside the list, such as 1920 x 1080, falls back to index 0, so pressing OK
    // replaces it with 640 x 480.
    resolutionIndex = 0;
    const auto& list = Resolutions();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].width == resX && list[i].height == resY) resolutionIndex = static_cast<int>(i);
    }
}

bool SaverSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kWindLabel, kWildlifeLabel, kVolumeLabel, kResolutionLabel});
    ReplaceSlider(kVolume, 100);
    ReplaceSlider(kWind, 3);
    ReplaceSlider(kWildlife, 3);
    // The slider's maximum is the last index: five sizes give 0 to 4.
    ReplaceSlider(kResolution, static_cast<int>(Resolutions().size()) - 1);
    // The background picture lies under everything, the frames included.
    for (HWND child : GetChildWindows(GetHwnd())) {
        if (GetClassName(child) == "Static" &&
            (static_cast<std::uint32_t>(GetWindowLongPtr(child, GWL_STYLE)) & dlg::SS_TYPEMASK) == dlg::SS_BITMAP) {
            SetWindowPos(child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    if (HWND combo = GetDlgItem(kScene)) {
        // Added in the order of the list, because the combo's index is used directly as
        // sceneIndex.
        for (const std::string& name : scenes) {
            SendMessage(combo, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
    }
    return SkinnedDialog::OnInitDialog();
}

void SaverSettings::DoDataExchange(dlg::DataExchange& dx) {
    dlg::DDX_CBIndex(dx, kScene, sceneIndex);
    DDX_SkinSlider(dx, kResolution, resolutionIndex);
    DDX_SkinSlider(dx, kVolume, volume);
    DDX_SkinSlider(dx, kWind, wind);
    DDX_SkinSlider(dx, kWildlife, wildlife);
    DDX_SkinCheck(dx, kAccel, accel3d);
    // Comes last because it works from the members just exchanged; it runs in both directions, so
    // loading and reading the controls both refresh the labels.
    UpdateControls();
}

void SaverSettings::UpdateControls() {
    const auto& list = Resolutions();
    if (resolutionIndex >= 0 && resolutionIndex < static_cast<int>(list.size())) {
        SetWindowText(GetDlgItem(kResolutionLabel), ResolutionText(list[static_cast<size_t>(resolutionIndex)]));
    }
    // Wind needs the hardware device; a slider still being dragged is left alone until it is
    // let go.
    if (!accel3d && !GetCapture() && wind != 0) {
        if (!windNoteShown) {
            // Set before the prompt, so that an exchange arriving while the prompt is open does
            // not raise a second one. The note appears once per dialog object, while the wind is
            // reset each time.
            windNoteShown = true;
            App::Prompt(kWindNote, "", 0);
        }
        wind = 0;
        // The exchange has already passed the wind slider, so it is moved here to agree with the
        // member.
        if (auto* slider = Control<SkinSlider>(kWind)) slider->SetPos(0);
    }
    SetWindowText(GetDlgItem(kWindLabel), LevelName(wind));
    SetWindowText(GetDlgItem(kWildlifeLabel), LevelName(wildlife));
    SetWindowText(GetDlgItem(kVolumeLabel), std::to_string(volume));
    EnableWindow(GetDlgItem(kHardware), accel3d);
}

bool SaverSettings::OnCommand(int id, int code, HWND control) {
    if (id == kAccel && code == dlg::BN_CLICKED) {
        // Reading the controls back updates accel3d and, through UpdateControls, resets the wind
        // and enables or disables the hardware button at once.
        UpdateData(true);
        return true;
    }
    if (id == kHardware && code == dlg::BN_CLICKED) {
        HardwareSettings hardware(GetHwnd());
        hardware.DoModal();
        return true;
    }
    return false;
}

void SaverSettings::OnHelp() {
    // The page lies in the base folder; the desktop's browser shows it.
    const std::string page = platform::ToNativePath(gBaseDir + kHelpPage);
    std::string error;
    if (!platform::OpenWithDesktop(page, &error)) App::Log("Cannot open %s: %s", page.c_str(), error.c_str());
}

void SaverSettings::OnOK() {
    // A failed exchange leaves the dialog open and the profile untouched.
    if (!UpdateData(true)) return;
    EndDialog(::IDOK);
    const auto& list = Resolutions();
    // The clamp keeps the index inside the list whatever the exchange delivered: -1 becomes 0, 7
    // becomes 4.
    const Resolution res = list[static_cast<size_t>(std::clamp<int>(resolutionIndex, 0, static_cast<int>(list.size()) - 1))];
    profile::Profile& p = profile::UserProfile();
    p.WriteInt(kSection, "ResX", res.width);
    p.WriteInt(kSection, "ResY", res.height);
    p.WriteInt(kSection, "Volume", volume);
    p.WriteInt(kSection, "Wind", wind);
    p.WriteInt(kSection, "Wildlife", wildlife);
    // The list holds at least a scene and the random entry, so the upper bound is never negative.
    // A combo without a selection (-1) stores the first scene.
    const int scene = std::clamp<int>(sceneIndex, 0, static_cast<int>(scenes.size()) - 1);
    p.WriteString(kSection, "Scene", scenes[static_cast<size_t>(scene)]);
    p.WriteInt(kSection, "HWAccelAllowed", accel3d ? 1 : 0);
}

void ShowSaverSettings() {
    App::Log("Configure mode: settings dialog");
    // Checked before any interface is set up, so a run without a display ends with a log line.
    if (!dlg::CanInteract()) {
        App::Log("Configure mode: no display to show the settings on");
        return;
    }
    EnsureInterface();
    SaverSettings settings(nullptr);
    if (settings.DoModal() == -1) App::Log("Configure mode: the settings dialog could not be created");
}
