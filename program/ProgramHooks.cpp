// Every host and hook the program installs, and the device host among them. Start-up order
// is kept by the callers: main() for the entry, App::InitInstance for the saver's steps.

#include "program/ProgramHooks.h"

#include <algorithm>
#include <memory>

#include "app/App.h"
#include "app/AppSettings.h"
#include "program/AppWin.h"
#include "app/EndHandlers.h"
#include "app/ExceptionAttacher.h"
#include "app/FileDialogs.h"
#include "app/ImageFilters.h"
#include "app/Scene.h"
#include "app/math/Projection.h"
#include "objects/wildlife/FishFood.h"
#include "objects/wildlife/PondLife.h"
#include "platform/res/Resources.h"
#include "platform/window/Display.h"
#include "program/LightmapProgressDlg.h"
#include "program/ProgramAppHost.h"
#include "program/WildlifeHooks.h"
#include "program/resources/TarnwickResources.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "render/View.h"
#include "terrain/water/Pond.h"
#include "tools/RealtimeTool.h"
#include "ui/props/PropPanelHost.h"
#include "ui/skin/SkinControls.h"

namespace {

class AppDeviceHost final : public DeviceHost {
public:
    bool GammaEnabled() override { return gSettings && gSettings->gamma; }
    bool AntiAliasing() override { return gSettings && gSettings->antiAliasing; }
    int TimeOfDayPreset() override { return gSettings ? gSettings->timeOfDay : 0; }
    bool InMoveSizeLoop() override { return AppWin::IsMovingOrSizing(); }
    bool RealtimeRunning() override { return gScene && gScene->IsRealtime(); }
    bool RecordingMovie() override { return gScene && gScene->IsRecordingMovie(); }
    void OnLostDevice() override {
        if (gApp) gApp->OnLostDevice();
    }
    void OnResetDevice() override {
        if (gApp) gApp->OnResetDevice();
    }
    void RenderControls() override {
        if (gApp) gApp->RenderControls();
    }
    void DrawForBitmap(const Camera& camera, Model* model, int width, int height) override {
        // Without a view (a picture made before the main frame) the view's own defaults.
        const float fov = gView ? gView->CurrentSetting().fov : ViewCamera().fov;
        const float nearPlane = gView ? gView->GetNearPlane() : View::kNearPlane;
        const float farPlane = gView ? gView->GetFarPlane() : View::kFarPlane;
        Matrix projection;
        MatrixPerspectiveFovLH(projection, fov, static_cast<float>(width) / static_cast<float>(std::max(1, height)), nearPlane,
                               farPlane);
        RenderContext rc(camera, projection);
        if (model) {
            model->Draw(rc);
        } else if (gScene) {
            gScene->GetObjectList().Render(rc);
        }
        rc.FlushDeferred();
        if (gApp) gApp->ClearFrameCount();
    }
};

AppDeviceHost gAppDeviceHost;

// What the property panels ask of the main frame: its class icons. The art browser is not
// part of the program yet, so a thumbnail's click opens nothing (the host's default).
class FramePanelHost final : public PropPanelHost {
public:
    int ClassIconIndex(int classKey) override { return gAppWin ? gAppWin->GetClassIcon(classKey) : -1; }
    const SkinBitmap* ClassIcons() override { return gAppWin ? gAppWin->ClassIcons() : nullptr; }
    const SkinBitmap* ClassIconAlpha() override { return gAppWin ? gAppWin->ClassIconAlpha() : nullptr; }
};

FramePanelHost gFramePanelHost;

// The walkthrough's screen size when none is stored: small for the software device and
// low-end adapters and on desktops narrower than 800 pixels.
void DefaultFullScreenRes(int& width, int& height) {
    const bool small = !gDevice || gDevice->IsSoftware() || gDevice->IsLowEnd() ||
                       wnd::RectWidth(wnd::GetDesktopRect()) < 800;
    width = small ? 640 : 800;
    height = small ? 480 : 600;
}

// The picture of an ImageStatic: the whole scene from the control's camera on the white
// background; false (the control shows the skin) without a device or when the device made none.
bool RenderImageStatic(const CameraView& view, int width, int height, gdi::Bitmap& out) {
    if (!gDevice || width <= 0 || height <= 0) return false;
    Camera camera;
    camera.SetPositionAngles(Vec3(view.x, view.y, view.z), view.yaw, view.pitch);
    const std::unique_ptr<Bitmap> picture = gDevice->RenderToBitmap(camera, nullptr, width, height, 0xFFFFFFFFu);
    if (!picture || picture->width != width || picture->height != height) return false;
    out = gdi::Bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) out.At(x, y) = 0xFF000000u | picture->Pixel(x, y);
    }
    return true;
}


void InstallSoundHooks() {
    // The scene mutes and restores the sound around the walkthrough's start and stop, the
    // walkthrough starts the ambient sound, and the view moves the listener with the eye.
    SceneRealtimeHooks scene;
    scene.setMasterVolume = &SoundSystem::MasterVolumeHook;
    scene.getMasterVolume = &SoundSystem::MasterVolumeNow;
    AddWildlifeHooks(scene);
    Scene::SetRealtimeHooks(scene);
    RealtimeToolHooks tool;
    tool.setMasterVolume = &SoundSystem::MasterVolumeHook;
    tool.startAmbientSound = &StartAmbientSound;
    tool.askScreenShotName = &AskScreenShotName;
    tool.launchFishFood = &FishFood::LaunchIntoScene;
    RealtimeTool::SetHooks(tool);
    // Every pond keeps its fish and floating pellets from its realtime start to its stop.
    Pond::SetLifeHooks(PondLife::Hooks());
    View::SetListenerHook(&SoundSystem::ListenerHook);
}

}  // namespace

void InstallProgramHooks(StartStep step) {
    switch (step) {
        case StartStep::kEntry:
            // First, so that a crash anywhere after this point is reported.
            InstallCrashHandler();
            InstallEndHandlers();
            res::InstallResourceTable(&TarnwickResources());
            // Before the application object, which asks it from its first prompt to its end.
            InstallAppHost();
            break;
        case StartStep::kSaver:
            InstallSoundHooks();
            InstallSceneServices();
            SetLightmapProgressMaker(&LightmapProgressDlg::Make);
            break;
        case StartStep::kMainFrame:
            SetDeviceHost(&gAppDeviceHost);
            SetImageStaticRenderer(&RenderImageStatic);
            SetPropPanelHost(&gFramePanelHost);
            AppSettings::SetFullScreenResRule(&DefaultFullScreenRes);
            break;
    }
}

void RemoveProgramHooks(StartStep step) {
    switch (step) {
        case StartStep::kEntry:
            break;
        case StartStep::kSaver:
            Scene::SetRealtimeHooks(SceneRealtimeHooks());
            RealtimeTool::SetHooks(RealtimeToolHooks());
            Pond::SetLifeHooks(PondLifeHooks());
            View::SetListenerHook(nullptr);
            SetLightmapProgressMaker(nullptr);
            break;
        case StartStep::kMainFrame:
            SetDeviceHost(nullptr);
            SetImageStaticRenderer(nullptr);
            SetPropPanelHost(nullptr);
            AppSettings::SetFullScreenResRule(nullptr);
            break;
    }
}

DeviceHost& App::ProgramDeviceHost() { return gAppDeviceHost; }
