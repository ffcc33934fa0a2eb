/*
 * Sets up the walkthrough: manual or camera control, screen size and shadow quality. Startup fills
 * the members from gSettings, the device's modes and the scene's cameras; each later exchange
 * shows the controls that fit the mode, and OnOK stores the result. The static helpers turn modes
 * and shadow levels into texts and indexes, and the movie dialog uses them as well.
 */
#include "editor/dialogs/RealtimeSettings.h"

#include <algorithm>
#include <cstdio>

#include "app/AppSettings.h"
#include "app/ObjectList.h"
#include "app/Scene.h"
#include "objects/RealtimeCamera.h"
#include "platform/res/Resources.h"
#include "render/Device.h"

using namespace wnd;

RealtimeSettings::RealtimeSettings(HWND parent) : SkinnedDialog(kTemplate, parent) {}

std::string RealtimeSettings::ResolutionText(int width, int height) {
    // Two ints of at most 11 characters, the separator of 3 and the terminator need 26 bytes, so
    // 32 are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    return text;
}

std::string RealtimeSettings::ShadowName(int quality) {
    // The string ids follow the levels in order: quality 2 reads string 1116.
    return quality >= 0 && quality <= kMaxShadowQuality ? res::ResString(1114 + quality) : std::string();
}

// Both width and height must match. The fallback 0 is also returned for an empty list, so callers
// check the range before they use it as an index.
int RealtimeSettings::FindMode(const std::vector<std::pair<int, int>>& modes, const int (&size)[2]) {
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i].first == size[0] && modes[i].second == size[1]) return static_cast<int>(i);
    }
    return 0;
}

// An index outside the list leaves the size alone and counts as no change. Going from 800 x 600 to
// 1024 x 768 returns true; storing the same mode again returns false.
bool RealtimeSettings::StoreMode(const std::vector<std::pair<int, int>>& modes, int index, int (&size)[2]) {
    if (index < 0 || index >= static_cast<int>(modes.size())) return false;
    const auto& mode = modes[static_cast<std::size_t>(index)];
    const bool changed = size[0] != mode.first || size[1] != mode.second;
    size[0] = mode.first;
    size[1] = mode.second;
    return changed;
}

bool RealtimeSettings::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kResolutionLabel, kShadowsLabel});
    if (gSettings) {
        shadowQuality = gSettings->shadowQuality;
        invert = gSettings->rtViewInverted;
        mode = gSettings->rtCameraEnabled ? 1 : 0;
    }
    if (gDevice) mModes = gDevice->GetFullscreenSizes();
    resolution = gSettings ? FindMode(mModes, gSettings->fullScreenRes) : 0;
    ReplaceSlider(kResolution, std::max(0, static_cast<int>(mModes.size()) - 1));
    ReplaceSlider(kShadows, kMaxShadowQuality);

    HWND combo = GetDlgItem(kCamera);
    mCameraCount = 0;
    if (gScene) {
        SceneObjectIterator it(gScene->GetObjectList());
        while (Object* camera = it.NextRealtimeCamera()) {
            const std::string& name = static_cast<RealtimeCamera*>(camera)->Name();
            SendMessage(combo, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            ++mCameraCount;
        }
    }
    cameraIndex = gSettings ? gSettings->rtCameraIndex : 0;
    // A stored index that no longer fits falls back to the first camera, or to -1 when the scene
    // has none.
    if (cameraIndex < 0 || cameraIndex >= mCameraCount) cameraIndex = mCameraCount == 0 ? -1 : 0;
    if (cameraIndex < 0) {
        // Without a camera there is only manual control.
        EnableWindow(GetDlgItem(kAutomatic), false);
        mode = 0;
    }
    // Set before the base class runs, so that an exchange made there also updates labels and
    // visibility.
    mInitialised = true;
    return SkinnedDialog::OnInitDialog();
}

void RealtimeSettings::DoDataExchange(dlg::DataExchange& dx) {
    DDX_SkinRadio(dx, kAutomatic, mode);
    dlg::DDX_CBIndex(dx, kCamera, cameraIndex);
    DDX_SkinCheck(dx, kInvert, invert);
    DDX_SkinSlider(dx, kResolution, resolution);
    DDX_SkinSlider(dx, kShadows, shadowQuality);
    if (!mInitialised) return;
    // Holds the rule that automatic control needs a camera after every exchange as well; the
    // button is set along with the member so that both agree.
    if (cameraIndex < 0 && mode != 0) {
        mode = 0;
        if (auto* manual = Control<SkinRadio>(kManual)) manual->SetState(SkinCheckbox::kChecked);
    }
    // The camera list and its label belong to automatic control and the inverted mouse to manual,
    // so one side is hidden while the other shows.
    const bool automatic = mode == 1;
    ShowWindow(GetDlgItem(kCamera), automatic ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(kCameraLabel), automatic ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(kInvert), automatic ? SW_HIDE : SW_SHOW);
    if (resolution >= 0 && resolution < static_cast<int>(mModes.size())) {
        const auto& m = mModes[static_cast<std::size_t>(resolution)];
        SetWindowText(GetDlgItem(kResolutionLabel), ResolutionText(m.first, m.second));
    }
    SetWindowText(GetDlgItem(kShadowsLabel), ShadowName(shadowQuality));
}

bool RealtimeSettings::OnCommand(int id, int code, HWND) {
    if ((id == kManual || id == kAutomatic) && code == dlg::BN_CLICKED) {
        // The exchange reads the new mode and switches the visible controls.
        UpdateData(true);
        return true;
    }
    return false;
}

void RealtimeSettings::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(wnd::IDOK);
    if (!gSettings) return;
    bool changed = false;
    auto store = [&](auto& field, auto value) {
        if (field != value) changed = true;
        field = value;
    };
    if (StoreMode(mModes, resolution, gSettings->fullScreenRes)) changed = true;
    store(gSettings->shadowQuality, shadowQuality);
    // Kept apart from the store calls: changing the inverted mouse alone does not raise the
    // changed flag.
    gSettings->SetRTViewInverted(invert);
    store(gSettings->rtCameraEnabled, mode == 1);
    // With no camera the index is -1 and is not stored, so the earlier choice is kept.
    if (cameraIndex >= 0) store(gSettings->rtCameraIndex, cameraIndex);
    // The walkthrough's settings are the scene's: a change is one to save.
    if (changed && gScene) gScene->SetModified(true);
}
