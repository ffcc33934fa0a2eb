/*
 * Gathers what a movie export needs and keeps it in members that the getters hand on. Startup
 * settles the compressor, the cameras and the file in that order, and each of these steps can end
 * the dialog before the sliders are built. From then on the data exchange keeps members and
 * controls in step, and OnOK writes the result to gSettings and to the cameras. The combo box,
 * mCameras and the loop in OnOK all follow the scene iterator's order, so cameraIndex means the
 * same camera in all three.
 */
#include "editor/dialogs/CreateMovieDlg.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/FileDialogs.h"
#include "app/ObjectList.h"
#include "app/Scene.h"
#include "editor/dialogs/CodecOptionsDlg.h"
#include "editor/dialogs/RealtimeSettings.h"
#include "objects/RealtimeCamera.h"
#include "platform/window/MessageBox.h"
#include "render/Device.h"

using namespace wnd;

namespace {

constexpr int kMaxShadowQuality = RealtimeSettings::kMaxShadowQuality;
// Yes and No with the warning icon.
constexpr unsigned kAskForCamera = wnd::MB_YESNO | wnd::MB_ICONWARNING;

}  // namespace

// The root window is looked up because the camera commands are sent to it, not to the direct
// parent. Without a parent mFrame is null and those commands are not sent.
CreateMovieDlg::CreateMovieDlg(HWND parent)
    : SkinnedDialog(kTemplate, parent), mFrame(parent ? GetAncestor(parent, GA_ROOT) : nullptr) {}

ObjectHandle CreateMovieDlg::Camera() const {
    if (cameraIndex < 0 || cameraIndex >= CameraCount()) return ObjectHandle();
    return mCameras[static_cast<std::size_t>(cameraIndex)];
}

void CreateMovieDlg::SetCodec(std::uint32_t handler) {
    // Zero flags mean the options were never filled in. Options returned by the setup dialog with
    // flags set keep their own quality, and only the handler and the label are renewed.
    const bool firstTime = mOptions.flags == 0;
    mOptions.handler = handler;
    if (firstTime) {
        mOptions.streamType = movie::kStreamTypeVideo;
        mOptions.flags = movie::kCompressValid;
        mOptions.quality = movie::kQualityMax;
    }
    if (mOptions.handler == 0) {
        const std::vector<movie::Codec> codecs = movie::ListCodecs();
        if (codecs.empty()) {
            App::Log("No codecs found");
            EndDialog(0);
            return;
        }
        mOptions.handler = codecs.front().handler;
    }
    // A stored compressor this machine no longer offers stays chosen; another can be set up.
    const std::optional<movie::Codec> codec = movie::FindCodec(mOptions.handler);
    SetWindowText(GetDlgItem(kCodecLabel), codec ? codec->description : std::string("No compression"));
}

bool CreateMovieDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kFileLabel, kCodecLabel, kResolutionLabel, kShadowsLabel});
    SetCodec(gSettings ? gSettings->movieCodec : 0);
    // SetCodec may have ended the dialog; going on would still ask for a camera and a file.
    if (Ended()) return false;

    HWND combo = GetDlgItem(kCamera);
    mCameras.clear();
    if (gScene) {
        SceneObjectIterator it(gScene->GetObjectList());
        while (Object* camera = it.NextRealtimeCamera()) {
            const std::string& name = static_cast<RealtimeCamera*>(camera)->Name();
            SendMessage(combo, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            mCameras.push_back(camera->Handle());
        }
    }
    cameraIndex = gSettings ? gSettings->rtCameraIndex : 0;
    // The stored index may not fit this scene: a stored 4 with two cameras becomes 0, and with no
    // cameras it becomes -1, which leads to the offer below.
    if (cameraIndex < 0 || cameraIndex >= CameraCount()) cameraIndex = mCameras.empty() ? -1 : 0;

    const HWND frame = mFrame;
    if (cameraIndex < 0) {
        // A movie follows a camera's path: offer to start drawing one.
        if (App::Prompt(3500, "", kAskForCamera) == wnd::IDYES && frame) {
            // The order matters: the bar is opened before its tool is started. The dialog ends
            // with 0 after either answer.
            SendMessage(frame, WM_COMMAND, MAKEWPARAM(kUtilitiesCommand, 0), 0);
            SendMessage(frame, WM_COMMAND, MAKEWPARAM(kCameraToolCommand, 0), 0);
        }
        EndDialog(0);
        return false;
    }
    if (!SaveMovieDialog(mFilePath, frame)) {
        EndDialog(0);
        return false;
    }
    ShowFile();

    // Clamped so that the slider stays within 0 to 3 and ShadowName has a text for it.
    shadowQuality = gSettings ? std::clamp(gSettings->shadowQuality, 0, kMaxShadowQuality) : 0;
    if (gDevice) mModes = gDevice->GetFullscreenSizes();
    resolution = gSettings ? RealtimeSettings::FindMode(mModes, gSettings->movieRes) : 0;
    // The slider's maximum is the last index: five modes give 0 to 4. The size is cast before the
    // subtraction because an unsigned zero minus one would wrap.
    ReplaceSlider(kResolution, std::max(0, static_cast<int>(mModes.size()) - 1));
    ReplaceSlider(kShadows, kMaxShadowQuality);
    // Set before the base class runs, so that an exchange made there also fills in the labels.
    mInitialised = true;
    return SkinnedDialog::OnInitDialog();
}

void CreateMovieDlg::ShowFile() { SetWindowText(GetDlgItem(kFileLabel), mFilePath); }

void CreateMovieDlg::DoDataExchange(dlg::DataExchange& dx) {
    dlg::DDX_CBIndex(dx, kCamera, cameraIndex);
    DDX_SkinSlider(dx, kResolution, resolution);
    DDX_SkinSlider(dx, kShadows, shadowQuality);
    if (!mInitialised) return;
    // With an empty mode list even index 0 is out of range, and the label is left as it is.
    if (resolution >= 0 && resolution < static_cast<int>(mModes.size())) {
        const auto& m = mModes[static_cast<std::size_t>(resolution)];
        SetWindowText(GetDlgItem(kResolutionLabel), RealtimeSettings::ResolutionText(m.first, m.second));
    }
    SetWindowText(GetDlgItem(kShadowsLabel), RealtimeSettings::ShadowName(shadowQuality));
}

bool CreateMovieDlg::OnCommand(int id, int code, HWND) {
    if (code != dlg::BN_CLICKED) return false;
    if (id == kChooseFile) {
        // A separate string, so that cancelling keeps the file chosen earlier.
        std::string path;
        if (SaveMovieDialog(path, GetHwnd())) {
            mFilePath = path;
            ShowFile();
        }
        return true;
    }
    if (id == kSetup) {
        CodecOptionsDlg options(mOptions, GetHwnd());
        if (options.DoModal() == wnd::IDOK) {
            mOptions = options.Options();
            SetCodec(mOptions.handler);
        }
        return true;
    }
    return false;
}

void CreateMovieDlg::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(wnd::IDOK);
    if (!gSettings) return;
    bool changed = false;
    // Compares before it overwrites, so one flag collects the changes of several fields.
    auto store = [&](auto& field, auto value) {
        if (field != value) changed = true;
        field = value;
    };
    if (RealtimeSettings::StoreMode(mModes, resolution, gSettings->movieRes)) changed = true;
    store(gSettings->shadowQuality, shadowQuality);
    store(gSettings->movieCodec, static_cast<unsigned>(mOptions.handler));
    if (gScene) {
        int index = 0;
        SceneObjectIterator it(gScene->GetObjectList());
        while (Object* camera = it.NextRealtimeCamera()) {
            auto* path = static_cast<RealtimeCamera*>(camera);
            // With cameraIndex 1 and three cameras the flags become false, true, false. The old
            // flag must be read before it is set.
            if (path->IsActivePath() != (index == cameraIndex)) changed = true;
            path->SetActivePath(index == cameraIndex);
            ++index;
        }
    }
    store(gSettings->rtCameraIndex, cameraIndex);
    // The movie's settings and the cameras' flags are the scene's: a change is one to save.
    if (changed && gScene) gScene->SetModified(true);
}
