/*
 * Edits the scene's time of day, wind, wildlife and ambient sound, and shows each choice at once
 * as a picture, a level name or a running preview. The constructor copies gSettings, every
 * exchange after startup refreshes what depends on the members, and OnOK writes them back. The
 * dialog owns the preview: a non-null mPreview means one exists, and mPreviewFile tells whether it
 * still matches the choice. Play and StopPreview keep these two and the button pair in step.
 */
#include "editor/dialogs/EnvironmentSettings.h"

#include <cstdio>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/FileHelpers.h"
#include "app/Ground.h"
#include "app/Scene.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"

using namespace wnd;

namespace {

// The radio buttons after the first (4228): morning to evening.
constexpr int kMorning = 4052;
constexpr int kEvening = 4056;
constexpr int kLevelCount = 3;
constexpr int kMaxVolume = 100;

}  // namespace

// Without settings the defaults from the class stay and the list of sounds is empty.
EnvironmentSettings::EnvironmentSettings(HWND parent) : SkinnedDialog(kTemplate, parent) {
    if (!gSettings) return;
    timeOfDay = gSettings->timeOfDay;
    volume = gSettings->soundVolume;
    wind = gSettings->windAmt;
    wildlife = gSettings->wildlifeAmt;
    mChoices = gSettings->AmbientSounds();
}

EnvironmentSettings::~EnvironmentSettings() {
    if (mPreview && gApp) gApp->DeleteNow(mPreview);
    mPreview = nullptr;
}

std::string EnvironmentSettings::SkyPicture(int preset) {
    return "data\\skybox\\" + AppSettings::DefaultPreset(preset).name + ".jpg";
}

std::string EnvironmentSettings::LevelName(int level) {
    static const char* const kNames[] = {"None", "Low", "Medium", "High"};
    // The upper bound is included: kLevelCount is the highest level, 3, while the table holds four
    // names.
    return level >= 0 && level <= kLevelCount ? kNames[level] : "";
}

std::string EnvironmentSettings::ShownName(const std::string& choice) { return SplitPath(choice).name; }

// Entry 0 is silent, entry 1 takes the sound of the current time of day's preset, and entries from
// 2 on name their own file. With entry 1 a new time of day can therefore change the sound.
std::string EnvironmentSettings::ChosenSound() const {
    if (ambient == kDefaultChoice) return gSettings ? gSettings->Preset(timeOfDay).ambientSound : std::string();
    if (ambient <= 0 || ambient >= static_cast<int>(mChoices.size())) return {};
    return mChoices[static_cast<std::size_t>(ambient)];
}

bool EnvironmentSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kWindLabel, kWildlifeLabel, kVolumeLabel});
    ReplaceSlider(kWind, kLevelCount);
    ReplaceSlider(kWildlife, kLevelCount);
    ReplaceSlider(kVolume, kMaxVolume);
    RECT place{};
    if (dlg::TakePlaceholder(GetHwnd(), kSkyPlace, &place)) mSky.Create(GetHwnd(), place, 0);

    HWND combo = GetDlgItem(kAmbient);
    // Compared by shown name, so folder and extension do not matter. Without a match the default
    // entry stays chosen; among equal names the last one wins.
    const std::string current = ShownName(gSettings ? gSettings->GetAmbientSound(false) : std::string("Default"));
    ambient = kDefaultChoice;
    for (std::size_t i = 0; i < mChoices.size(); ++i) {
        const std::string shown = ShownName(mChoices[i]);
        SendMessage(combo, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        if (EqualsNoCase(shown, current)) ambient = static_cast<int>(i);
    }
    // Set before the base class runs; until then DoDataExchange leaves picture, labels and preview
    // alone.
    mInitialised = true;
    return SkinnedDialog::OnInitDialog();
}

void EnvironmentSettings::DoDataExchange(dlg::DataExchange& dx) {
    DDX_SkinRadio(dx, kTimeOfDay, timeOfDay);
    DDX_SkinSlider(dx, kVolume, volume);
    DDX_SkinSlider(dx, kWind, wind);
    DDX_SkinSlider(dx, kWildlife, wildlife);
    dlg::DDX_CBIndex(dx, kAmbient, ambient);
    if (!mInitialised) return;
    mSky.SetFile(SkyPicture(timeOfDay));
    SetWindowText(GetDlgItem(kWindLabel), LevelName(wind));
    SetWindowText(GetDlgItem(kWildlifeLabel), LevelName(wildlife));
    UpdateSoundPreview();
}

void EnvironmentSettings::ShowPlay(bool play) {
    ShowWindow(GetDlgItem(kPlay), play ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(kStop), play ? SW_HIDE : SW_SHOW);
}

// Brings the preview into line with the members: it stops for a silent choice, restarts for
// another file, and otherwise only takes the new volume.
void EnvironmentSettings::UpdateSoundPreview() {
    char number[16];
    std::snprintf(number, sizeof number, "%d", volume);
    SetWindowText(GetDlgItem(kVolumeLabel), number);

    const std::string chosen = ChosenSound();
    // The default entry can be silent too, when its preset names no sound.
    const bool none = ambient == 0 || chosen.empty();
    if (none) {
        StopPreview();
        EnableWindow(GetDlgItem(kPlay), false);
    } else {
        EnableWindow(GetDlgItem(kPlay), true);
    }
    // Tested after the choice, because disabled sound must override the Play button enabled above.
    if (gSoundSystem && gSoundSystem->IsEnabled()) {
        // Moving the wind slider leaves the file the same and the sound plays on unbroken; a
        // different file needs a new effect.
        if (mPreview && !EqualsNoCase(mPreviewFile, chosen)) {
            StopPreview();
            Play();
        }
        if (mPreview) mPreview->SetVolume(volume);
    } else {
        EnableWindow(GetDlgItem(kPlay), false);
        EnableWindow(GetDlgItem(kStop), false);
        ShowPlay(true);
    }
}

void EnvironmentSettings::Play() {
    // One preview at a time: a running one must go through StopPreview before another can start.
    if (mPreview || !gApp) return;
    const std::string chosen = ChosenSound();
    if (chosen.empty()) return;
    ShowPlay(false);
    ::Control* made = gApp->CreateObject(kClassSoundEffect);
    if (!made) return;
    // The kind is checked before the cast below. An object of another kind is deleted here, since
    // no member would hold it.
    if (!made->IsKindOf(kClassSoundEffect)) {
        gApp->DeleteNow(made);
        return;
    }
    mPreview = static_cast<SoundEffect*>(made);
    mPreviewFile = chosen;
    mPreview->Start(chosen, volume, 0.0f, true);
}

void EnvironmentSettings::StopPreview() {
    if (mPreview && gApp) gApp->DeleteNow(mPreview);
    mPreview = nullptr;
    mPreviewFile.clear();
    ShowPlay(true);
}

bool EnvironmentSettings::OnCommand(int id, int code, HWND) {
    // The first radio button's id, 4228, lies apart from the other five, 4052 to 4056, so a range
    // test alone would miss it.
    const bool timeRadio = id == kTimeOfDay || (id >= kMorning && id <= kEvening);
    if (timeRadio && code == dlg::BN_CLICKED) {
        UpdateData(true);
        return true;
    }
    if (id == kAmbient && code == dlg::CBN_SELCHANGE) {
        UpdateData(true);
        return true;
    }
    if (id == kPlay && code == dlg::BN_CLICKED) {
        Play();
        return true;
    }
    if (id == kStop && code == dlg::BN_CLICKED) {
        StopPreview();
        return true;
    }
    return false;
}

void EnvironmentSettings::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(wnd::IDOK);
    if (!gSettings) return;
    // Must be read before SetTimeOfDay replaces the old value.
    const bool newTime = timeOfDay != gSettings->timeOfDay;
    gSettings->SetTimeOfDay(timeOfDay);
    gSettings->soundVolume = volume;
    gSettings->windAmt = wind;
    gSettings->wildlifeAmt = wildlife;
    // An index outside the list, such as -1 for no selection, leaves the stored sound unchanged.
    if (ambient >= 0 && ambient < static_cast<int>(mChoices.size())) {
        gSettings->ambientSound = mChoices[static_cast<std::size_t>(ambient)];
    }
    if (!gScene) return;
    // The ground is invalidated as a whole, and only for a new time of day; the view is redrawn in
    // either case.
    if (newTime) {
        if (Ground* ground = gScene->GetGround()) ground->InvalidateRect(nullptr);
    }
    gScene->SetModified(true);
    gScene->RequestViewRedraw();
}
