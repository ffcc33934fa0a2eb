#pragma once

// A saver scene from the build's data package, started as the saver starts it (the realtime
// data and the terrain's lightmap read from the package, the walkthrough running) on a render
// device of the caller's choice in an 800 x 600 window, and drawn from a fixed eye.
//
// Nothing moves between frames: the frame clock and the random sequence are fixed before the
// start, and the walkthrough's updates never run, so the camera path stays where the start
// left it and every frame drawn from the same eye is the same. Shared by the frame tests and
// the frame-rate benchmark, so it reports failures as text instead of to a test framework.

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Control.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "program/HeadlessApp.h"
#include "app/PackageFile.h"
#include "program/ProgramHooks.h"
#include "program/SaverScenes.h"
#include "app/Scene.h"
#include "app/math/Projection.h"
#include "app/math/Random.h"
#include "platform/profile/Profile.h"
#include "platform/window/Window.h"
#include "render/Camera.h"
#include "render/Device.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/View.h"

namespace testsupport {

class SaverStage {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    // The frame clock the scene is started and drawn at.
    static constexpr float kTime = 100.0f;
    static constexpr float kFrameTime = 1.0f / 32.0f;

    // Makes the device on the stage's window; null when it cannot be made.
    using DeviceMaker = std::function<std::unique_ptr<Device>(wnd::HWND window)>;

    SaverStage() = default;
    SaverStage(const SaverStage&) = delete;
    SaverStage& operator=(const SaverStage&) = delete;
    ~SaverStage() { Stop(); }

    // Opens `packagePath`, makes the device and starts `sceneName` as the saver does. False
    // with Error() set when something failed; Stop (or the destructor) tidies up either way.
    bool Start(const std::string& packagePath, const DeviceMaker& makeDevice,
               const std::string& sceneName = "Tranquil Garden Sunrise") {
        Stop();
        mStarted = true;
        profile::SetProfilesForTesting(profile::CreateMemoryProfile(), profile::CreateMemoryProfile());
        // The saver's own settings choose the scene, in a window rather than full screen.
        profile::UserProfile().WriteString("Settings", "Scene", sceneName);
        mWasWindowed = gWindowed;
        gWindowed = true;
        auto package = std::make_unique<PackageFile>();
        if (!package->Load(packagePath)) return Fail("cannot read " + packagePath + ": " + package->LastError());
        mStore = std::make_unique<DataStore>();
        mStore->AddSource(std::move(package));
        gDataStore = mStore.get();
        gControlRegistry.Clear();
        RegisterControlClasses();
        gControlRegistry.InitAll();

        SetDeviceHost(&mHost);
        mApp = std::make_unique<App>(std::vector<std::string>{"/s"});
        gApp = mApp.get();
        // Text and labels draw as in the program (its start-up makes the text renderer early).
        mApp->CreateTextRenderer();
        mWindow = wnd::CreateWindowEx(0, "", "saver", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, 0);
        if (!mWindow) return Fail("no window");
        mDevice = makeDevice(mWindow);
        if (!mDevice) return Fail("no device");
        // As at the program's start: the settings, then the default textures, then the scene.
        mSettings = std::make_unique<AppSettings>();
        render::LoadDefaultTextures();
        InstallSceneServices();
        auto* scene = static_cast<Scene*>(mApp->CreateObject(kClassScene));
        if (!scene) return Fail("no scene class");
        scene->New();

        gTime = kTime;
        gFrameTime = kFrameTime;
        gFrameCount = 1;
        SetRandomSeed(0);
        std::string chosen;
        if (!StartSaverScene(&chosen)) return Fail("the saver start failed for " + chosen);
        if (chosen != sceneName) return Fail("the saver chose " + chosen);
        return true;
    }

    const std::string& Error() const { return mError; }
    Scene* GetScene() const { return gScene; }
    Device* GetDevice() const { return mDevice.get(); }

    // One frame from `eye` towards `target` with the walkthrough's view (70 degrees, the view's
    // clip planes), left in the back buffer unpresented.
    void DrawFrame(const Vec3& eye, const Vec3& target) {
        Camera camera;
        camera.LookAt(eye, target, Vec3(0.0f, 1.0f, 0.0f));
        Matrix projection;
        MatrixPerspectiveFovLH(projection, ViewCamera().fov, static_cast<float>(kWidth) / static_cast<float>(kHeight),
                               View::kNearPlane, View::kFarPlane);
        if (!gScene || !mDevice || !mDevice->BeginFrame()) return;
        RenderContext rc(camera, projection);
        gScene->RenderScene(rc);
        mDevice->EndFrame(rc);
    }
    void Present() {
        if (mDevice) mDevice->Present();
    }

    void Stop() {
        if (!mStarted) return;
        mStarted = false;
        if (gScene && gScene->IsRealtime()) gScene->StopRealtime();
        EndHeadlessApp(std::move(mApp), std::move(mSettings), std::move(mDevice));
        if (mWindow) wnd::DestroyWindow(mWindow);
        mWindow = nullptr;
        SetDeviceHost(nullptr);
        gDataStore = nullptr;
        mStore.reset();
        gControlRegistry.Clear();
        // The scene file changed the classes' defaults, which are static.
        ClassDefaults::RestoreAll();
        ClassDefaults::Clear();
        profile::ResetProfiles();
        gWindowed = mWasWindowed;
    }

private:
    // What the program's own host answers the device, from the settings and the scene.
    class Host final : public DeviceHost {
    public:
        bool GammaEnabled() override { return gSettings && gSettings->gamma; }
        bool AntiAliasing() override { return gSettings && gSettings->antiAliasing; }
        int TimeOfDayPreset() override { return gSettings ? gSettings->timeOfDay : 0; }
        bool RealtimeRunning() override { return gScene && gScene->IsRealtime(); }
    };

    bool Fail(const std::string& error) {
        mError = error;
        return false;
    }

    std::string mError;
    bool mStarted = false;
    bool mWasWindowed = false;
    Host mHost;
    std::unique_ptr<DataStore> mStore;
    std::unique_ptr<App> mApp;
    wnd::HWND mWindow = nullptr;
    std::unique_ptr<Device> mDevice;
    std::unique_ptr<AppSettings> mSettings;
};

}  // namespace testsupport
