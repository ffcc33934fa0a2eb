// Every host and hook the program installs, in one list in start-up order, and the device host
// among them. The callers keep the steps' order: main() for the crash step and the entry,
// InitInstance (and HeadlessProgram) for the rest.

#include "program/ProgramHooks.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/EndHandlers.h"
#include "app/ExceptionAttacher.h"
#include "app/FileDialogs.h"
#include "app/ImageFilters.h"
#include "app/Log.h"
#include "app/Scene.h"
#include "app/TextureHook.h"
#include "app/math/Projection.h"
#include "objects/wildlife/FishFood.h"
#include "objects/wildlife/PondLife.h"
#include "platform/dialog/Dialog.h"
#include "platform/res/Resources.h"
#include "platform/window/Display.h"
#include "program/AppWin.h"
#include "program/HelpTopics.h"
#include "program/LightmapProgressDlg.h"
#include "program/ProgramAppHost.h"
#include "program/SceneHosts.h"
#include "program/WildlifeHooks.h"
#include "program/resources/TarnwickResources.h"
#include "render/Device.h"
#include "render/LightmapProgress.h"
#include "render/Model.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Skybox.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "editor/ViewCommands.h"
#include "render/View.h"
#include "terrain/RegionOrderCmd.h"
#include "terrain/water/Pond.h"
#include "tools/RealtimeTool.h"
#include "tools/Tool.h"
#include "ui/props/PropPanelHost.h"
#include "ui/skin/Skin.h"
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
    out = ToInterfaceBitmap(*picture);
    return true;
}


gdi::Brush* SkinControlColour(gdi::DC& dc, wnd::HWND control, int type) {
    return gSkin ? gSkin->CtlColor(dc, control, type) : nullptr;
}

// The walkthrough's hooks: the scene mutes and restores the sound around the walkthrough's
// start and stop and reaches the wildlife; the walkthrough starts the ambient sound.
SceneRealtimeHooks ProgramRealtimeHooks() {
    SceneRealtimeHooks scene;
    scene.setMasterVolume = &SoundSystem::MasterVolumeHook;
    scene.getMasterVolume = &SoundSystem::MasterVolumeNow;
    AddWildlifeHooks(scene);
    return scene;
}

RealtimeToolHooks ProgramRealtimeToolHooks() {
    RealtimeToolHooks tool;
    tool.setMasterVolume = &SoundSystem::MasterVolumeHook;
    tool.startAmbientSound = &StartAmbientSound;
    tool.askScreenShotName = &AskScreenShotName;
    tool.launchFishFood = &FishFood::LaunchIntoScene;
    return tool;
}

// One seam: what it installs at its step and takes out again (none: it stays), and whether the
// layer below has it now.
struct Seam {
    StartStep step;
    const char* name;
    void (*install)();  // null: no user yet
    void (*remove)();
    bool (*isSet)();
    bool sceneService;  // one of the scene's services (InstallSceneServices)
};

// The list, in start-up order.
const Seam kSeams[] = {
    // First, so that a crash anywhere after this point is reported.
    {StartStep::kCrash, "crash handler", &InstallCrashHandler, nullptr, nullptr, false},
    {StartStep::kCrash, "end handlers", &InstallEndHandlers, nullptr, nullptr, false},

    {StartStep::kEntry, "resource table", [] { res::InstallResourceTable(&TarnwickResources()); }, nullptr,
     [] { return res::InstalledResourceTable() == &TarnwickResources(); }, false},
    // Before the application object, which asks it from its first prompt to its end.
    {StartStep::kEntry, "app host", [] { InstallAppHost(); }, nullptr, &ProgramAppHostInstalled, false},

    {StartStep::kSaver, "scene realtime hooks", [] { Scene::SetRealtimeHooks(ProgramRealtimeHooks()); },
     [] { Scene::SetRealtimeHooks(SceneRealtimeHooks()); },
     [] { return Scene::RealtimeHooks().setMasterVolume != nullptr && Scene::RealtimeHooks().spawnBirds != nullptr; },
     false},
    {StartStep::kSaver, "realtime tool hooks", [] { RealtimeTool::SetHooks(ProgramRealtimeToolHooks()); },
     [] { RealtimeTool::SetHooks(RealtimeToolHooks()); },
     [] { return RealtimeTool::Hooks().startAmbientSound != nullptr; }, false},
    // Every pond keeps its fish and floating pellets from its realtime start to its stop.
    {StartStep::kSaver, "pond life hooks", [] { Pond::SetLifeHooks(PondLife::Hooks()); },
     [] { Pond::SetLifeHooks(PondLifeHooks()); }, [] { return Pond::LifeHooks().create != nullptr; }, false},
    // The view moves the sound listener with the eye.
    {StartStep::kSaver, "view listener hook", [] { View::SetListenerHook(&SoundSystem::ListenerHook); },
     [] { View::SetListenerHook(nullptr); }, [] { return View::GetListenerHook() != nullptr; }, false},
    {StartStep::kSaver, "scene services", [] { Scene::SetServices(ProgramSceneServices()); }, nullptr,
     [] { return Scene::Services().render != nullptr && Scene::Services().realtime != nullptr; }, true},
    {StartStep::kSaver, "region order", [] { Scene::SetRegionOrderFactory(&RegionOrderCmd::Make); }, nullptr,
     [] { return Scene::GetRegionOrderFactory() != nullptr; }, true},
    {StartStep::kSaver, "sky time hook", [] { AppSettings::SetSkyTimeHook(&Skybox::ReceiveTimeOfDay); }, nullptr,
     [] { return AppSettings::GetSkyTimeHook() != nullptr; }, true},
    {StartStep::kSaver, "lightmap progress", [] { SetLightmapProgressMaker(&LightmapProgressDlg::Make); },
     [] { SetLightmapProgressMaker(nullptr); }, [] { return GetLightmapProgressMaker() != nullptr; }, false},

    // The scene model (the settings' environment maps, the terrain's textures) reaches the
    // application's texture caches.
    {StartStep::kCaches, "texture getter", [] { SetTextureGetter(&render::GetSceneTexture); },
     [] { SetTextureGetter(nullptr); }, [] { return GetTextureGetter() != nullptr; }, false},

    {StartStep::kMainFrame, "device host", [] { SetDeviceHost(&gAppDeviceHost); }, [] { SetDeviceHost(nullptr); },
     [] { return &GetDeviceHost() == &gAppDeviceHost; }, false},
    {StartStep::kMainFrame, "image static renderer", [] { SetImageStaticRenderer(&RenderImageStatic); },
     [] { SetImageStaticRenderer(nullptr); }, &HasImageStaticRenderer, false},
    {StartStep::kMainFrame, "full-screen size rule", [] { AppSettings::SetFullScreenResRule(&DefaultFullScreenRes); },
     [] { AppSettings::SetFullScreenResRule(nullptr); }, [] { return AppSettings::GetFullScreenResRule() != nullptr; },
     false},
    {StartStep::kMainFrame, "property panel host", [] { SetPropPanelHost(&gFramePanelHost); },
     [] { SetPropPanelHost(nullptr); }, [] { return GetPropPanelHost() == &gFramePanelHost; }, false},
    // The view's walkthrough settings are the editor's dialog; its child controls take the
    // skin's colours.
    {StartStep::kMainFrame, "view settings dialog", [] { View::SetRealtimeSettingsDialog(&RunRealtimeSettingsDialog); },
     [] { View::SetRealtimeSettingsDialog(nullptr); }, [] { return View::GetRealtimeSettingsDialog() != nullptr; }, false},
    {StartStep::kMainFrame, "view control colours", [] { View::SetControlColourHook(&SkinControlColour); },
     [] { View::SetControlColourHook(nullptr); }, [] { return View::GetControlColourHook() != nullptr; }, false},
    {StartStep::kMainFrame, "device error describer", [] { SetDeviceErrorDescriber(&DescribeDeviceError); },
     [] { SetDeviceErrorDescriber(nullptr); }, [] { return GetDeviceErrorDescriber() != nullptr; }, false},

    {StartStep::kFrame, "frame host",
     [] {
         if (gApp && gAppWin) gApp->SetFrameHost(gAppWin);
     },
     [] {
         if (gApp) gApp->SetFrameHost(nullptr);
     },
     [] { return gApp && gAppWin && gApp->HasMainFrameWindow(); }, false},
    // The frame's context menu on a tool's right click, and the help pages of the dialogs' Help
    // buttons and F1.
    {StartStep::kFrame, "tool context menu",
     [] {
         Tool::SetContextMenuHook([](const wnd::POINT& screen) {
             if (gAppWin) gAppWin->ShowContextMenu(screen);
         });
     },
     [] { Tool::SetContextMenuHook(nullptr); },
     [] { return Tool::GetContextMenuHook() != nullptr; }, false},
    {StartStep::kFrame, "dialog help handler", [] { dlg::SetHelpHandler(&ShowHelpTopic); },
     [] { dlg::SetHelpHandler(nullptr); }, &dlg::HasHelpHandler, false},

    {StartStep::kScene, "scene host",
     [] {
         if (gScene && gAppWin) gScene->SetHost(gAppWin);
     },
     [] {
         if (gScene && gScene->Host() == gAppWin) gScene->SetHost(nullptr);
     },
     [] { return gScene && gAppWin && gScene->Host() == static_cast<SceneHost*>(gAppWin); }, false},
};

}  // namespace

void InstallProgramHooks(StartStep step) {
    for (const Seam& seam : kSeams) {
        if (seam.step == step && seam.install) seam.install();
    }
}

void RemoveProgramHooks(StartStep step) {
    for (auto it = std::rbegin(kSeams); it != std::rend(kSeams); ++it) {
        if (it->step == step && it->install && it->remove) it->remove();
    }
}

void InstallSceneServices() {
    for (const Seam& seam : kSeams) {
        if (seam.sceneService) seam.install();
    }
}

const std::vector<ProgramSeam>& ProgramSeams() {
    static const std::vector<ProgramSeam> seams = [] {
        std::vector<ProgramSeam> out;
        for (const Seam& seam : kSeams) out.push_back({seam.step, seam.name, seam.install == nullptr, seam.isSet});
        return out;
    }();
    return seams;
}

DeviceHost& ProgramDeviceHost() { return gAppDeviceHost; }
