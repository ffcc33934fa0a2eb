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
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    return text;
}

std::string RealtimeSettings::ShadowName(int quality) {
    return quality >= 0 && quality <= kMaxShadowQuality ? res::ResString(1114 + quality) : std::string();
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
    resolution = 0;
    for (std::size_t i = 0; i < mModes.size(); ++i) {
        if (gSettings && mModes[i].first == gSettings->fullScreenRes[0] && mModes[i].second == gSettings->fullScreenRes[1]) {
            resolution = static_cast<int>(i);
        }
    }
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
    if (cameraIndex < 0 || cameraIndex >= mCameraCount) cameraIndex = mCameraCount == 0 ? -1 : 0;
    if (cameraIndex < 0) {
        // Without a camera there is only manual control.
        EnableWindow(GetDlgItem(kAutomatic), false);
        mode = 0;
    }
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
    if (cameraIndex < 0 && mode != 0) {
        mode = 0;
        if (auto* manual = Control<SkinRadio>(kManual)) manual->SetState(SkinCheckbox::kChecked);
    }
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
    if (resolution >= 0 && resolution < static_cast<int>(mModes.size())) {
        store(gSettings->fullScreenRes[0], mModes[static_cast<std::size_t>(resolution)].first);
        store(gSettings->fullScreenRes[1], mModes[static_cast<std::size_t>(resolution)].second);
    }
    store(gSettings->shadowQuality, shadowQuality);
    gSettings->SetRTViewInverted(invert);
    store(gSettings->rtCameraEnabled, mode == 1);
    if (cameraIndex >= 0) store(gSettings->rtCameraIndex, cameraIndex);
    // The walkthrough's settings are the scene's: a change is one to save.
    if (changed && gScene) gScene->SetModified(true);
}
