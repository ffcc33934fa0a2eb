// The headless start follows InitInstance's order where the two share a step (classes,
// the saver step's hooks, the text renderer, the main frame's hooks and the device, the
// settings, the default textures, the scene) and leaves out what needs a person: the instance
// lock, the log's file, the skin, the main frame's windows (unless asked for) and the saver's
// run (RunSaverScene).

#include "program/HeadlessProgram.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Control.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/PackageFile.h"
#include "app/Scene.h"
#include "app/math/Projection.h"
#include "app/math/Clock.h"
#include "app/math/Random.h"
#include "platform/dialog/Dialog.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/profile/Profile.h"
#include "platform/system/FileSystem.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/WindowEvents.h"
#include "program/AppInit.h"
#include "program/AppWin.h"
#include "program/ProgramAppHost.h"
#include "program/ProgramHooks.h"
#include "program/SaverScenes.h"
#include "render/Camera.h"
#include "render/Device.h"
#include "render/HwDevice.h"
#include "render/ModelCache.h"
#include "render/OffscreenDevice.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/SwDevice.h"
#include "render/View.h"
#include "render/Viewport.h"

bool CanStartHeadlessDevice(HeadlessDevice kind) {
    return kind != HeadlessDevice::kHardware || gpu::CheckOpenGl().supported;
}

std::unique_ptr<Device> StartHeadlessDevice(HeadlessDevice kind, wnd::HWND window, FullscreenWindow* fullscreen,
                                            bool defaultStates) {
    if (!CanStartHeadlessDevice(kind)) return nullptr;
    std::unique_ptr<Device> device;
    switch (kind) {
        case HeadlessDevice::kHardware:
            device = std::make_unique<HwDevice>();
            break;
        case HeadlessDevice::kExactSoftware:
            // The first presenter the software device tries is OpenGL's; failing it leaves the
            // reference presenter, which shows the rasteriser's picture unchanged.
            gpu::testing::FailDeviceCreations(1);
            device = std::make_unique<SwDevice>();
            break;
        case HeadlessDevice::kSoftware:
            device = std::make_unique<SwDevice>();
            break;
        case HeadlessDevice::kNone:
        case HeadlessDevice::kMaker:
        case HeadlessDevice::kOffscreen:
        case HeadlessDevice::kMainFrame:
            return nullptr;
    }
    if (!device->Init(window, fullscreen)) return nullptr;
    if (defaultStates) device->SetDefaultStates();
    return device;
}

HeadlessProgram::HeadlessProgram() = default;

HeadlessProgram::~HeadlessProgram() { End(); }

Device* HeadlessProgram::GetDevice() const {
    if (mStage) return gDevice;
    if (mOffscreen) return mOffscreen->IsReady() ? &mOffscreen->Device() : nullptr;
    return mDevice.get();
}

Scene* HeadlessProgram::GetScene() const { return gScene; }

AppSettings* HeadlessProgram::GetSettings() const { return mStage || mAppCaches ? gSettings : mSettings.get(); }

DataStore* HeadlessProgram::GetStore() const { return mDataSet ? gDataStore : nullptr; }

bool HeadlessProgram::Fail(const std::string& error) {
    mError = error;
    return false;
}

bool HeadlessProgram::StartData(HeadlessOptions& options) {
    if (options.packagePath.empty() && !options.source && !options.store) return true;
    mDataSet = true;
    mPreviousStore = gDataStore;
    if (options.store) {
        gDataStore = options.store;
        return true;
    }
    mStore = std::make_unique<DataStore>();
    if (!options.packagePath.empty()) {
        auto package = std::make_unique<PackageFile>();
        if (!package->Load(options.packagePath)) {
            return Fail("cannot read " + options.packagePath + ": " + package->LastError());
        }
        mStore->AddSource(std::move(package));
        // The stage's base folder is the package's, as the program's is: the help pages and
        // the other files beside the package are found there.
        if (options.editorStage) {
            mSavedBaseDir = gBaseDir;
            const std::filesystem::path package =
                std::filesystem::path(platform::GetWorkingDirectory()) / options.packagePath;
            gBaseDir = ToDesignedPath(package.lexically_normal().parent_path().string()) + "\\";
        }
    } else {
        mStore->AddSource(std::move(options.source));
    }
    gDataStore = mStore.get();
    return true;
}

void HeadlessProgram::StartClasses(const HeadlessOptions& options) {
    mClasses = options.classes;
    switch (options.classes) {
        case HeadlessOptions::Classes::kKeep:
            return;
        case HeadlessOptions::Classes::kProgram:
            gControlRegistry.Clear();
            RegisterControlClasses();
            if (!options.classTable.empty()) {
                // A stand-in only takes a key the build leaves empty: once the class is built,
                // the real one runs.
                std::vector<const ControlClass*> classes;
                for (int key = 1; key < kClassCount; ++key) {
                    const ControlClass* d = gControlRegistry.FindByKey(key);
                    const auto it = options.classTable.find(key);
                    classes.push_back(d || it == options.classTable.end() ? d : it->second);
                }
                gControlRegistry.Clear();
                for (const ControlClass* d : classes) gControlRegistry.Register(d);
            }
            if (!options.classKeys.empty()) {
                // Only the keys asked for keep their class; the rest of the table stays empty.
                std::map<int, const ControlClass*> kept;
                for (int key : options.classKeys) kept[key] = gControlRegistry.FindByKey(key);
                gControlRegistry.Clear();
                for (int key = 1; key < kClassCount; ++key) {
                    const auto it = kept.find(key);
                    gControlRegistry.Register(it == kept.end() ? nullptr : it->second);
                }
            }
            break;
        case HeadlessOptions::Classes::kGiven:
            gControlRegistry.Clear();
            for (int key = 1; key < kClassCount; ++key) {
                const auto it = options.classTable.find(key);
                gControlRegistry.Register(it == options.classTable.end() ? nullptr : it->second);
            }
            break;
    }
    if (options.freshClassDefaults) ClassDefaults::Clear();
    mClassesInitialised = options.initClasses;
    if (options.initClasses) gControlRegistry.InitAll();
}

bool HeadlessProgram::StartDevice(const HeadlessOptions& options) {
    if (options.deviceHost) {
        SetDeviceHost(options.deviceHost);
        mDeviceHost = true;
    }
    if (options.device == HeadlessDevice::kNone) return true;
    mMadeDevice = true;
    if (options.device == HeadlessDevice::kMainFrame) {
        // The frame installs its own hooks, as in the program; they come out at the end.
        mProgramDeviceHost = true;
        CreateMainFrame(*mApp);
        if (!gAppWin || !gDevice) return Fail("no main frame");
        return true;
    }
    if (!options.deviceHost) {
        // As the main frame does just before it makes the device.
        InstallProgramHooks(StartStep::kMainFrame);
        mProgramDeviceHost = true;
    }
    if (options.device == HeadlessDevice::kOffscreen) {
        mOffscreen = std::make_unique<OffscreenDevice>(options.width, options.height);
        if (!mOffscreen->IsReady()) return Fail("no device");
        return true;
    }
    if (options.makeWindow) {
        const unsigned style = wnd::WS_POPUP | (options.windowVisible ? wnd::WS_VISIBLE : 0u);
        mWindow = wnd::CreateWindowEx(0, "", "saver", style, 0, 0, options.width, options.height, nullptr, 0);
        if (!mWindow) return Fail("no window");
    }
    if (options.device == HeadlessDevice::kMaker) {
        if (options.makeDevice) mDevice = options.makeDevice(mWindow);
    } else {
        mDevice = StartHeadlessDevice(options.device, mWindow, nullptr, options.defaultStates);
    }
    if (!mDevice) return Fail("no device");
    return true;
}

bool HeadlessProgram::Start(HeadlessOptions options) {
    End();
    mStarted = true;
    mError.clear();
    mWidth = options.width;
    mHeight = options.height;
    mMemoryProfiles = options.memoryProfiles;
    if (options.memoryProfiles) {
        profile::SetProfilesForTesting(profile::CreateMemoryProfile(), profile::CreateMemoryProfile());
        for (const auto& [key, value] : options.userSettings) profile::UserProfile().WriteString("Settings", key, value);
    }
    if (options.windowed) {
        mWasWindowed = gWindowed;
        gWindowed = *options.windowed;
    }
    if (!StartData(options)) return false;
    StartClasses(options);

    // What the program's entry installs before its App, but the crash step: a headless run's
    // faults belong to its own runner.
    InstallProgramHooks(StartStep::kEntry);
    if (options.unseenPrompts) InstallAppHost(PromptDrawing::kUnseen);
    mUnseenPrompts = options.unseenPrompts;
    // The stage's saver-mode start installs the saver step itself.
    mSaverHooks = options.saverHooks || options.editorStage;
    if (options.saverHooks && !options.editorStage) {
        InstallProgramHooks(StartStep::kSaver);
    } else if (!options.editorStage) {
        InstallSceneServices();
    }
    mApp = std::make_unique<App>(options.commandLine);
    gApp = mApp.get();
    if (options.onApp) options.onApp(*mApp);
    if (options.editorStage) return StartStage(options);
    if (options.appCaches) {
        if (options.device != HeadlessDevice::kMainFrame) return Fail("the App's caches need the main frame's device");
        // The device's textures live in the App's caches: the App's exit ends the device first.
        mApp->MarkStarted();
        mApp->InitCaches();
        mAppCaches = true;
    }
    if (options.textRenderer) mApp->CreateTextRenderer();

    if (!StartDevice(options)) return false;
    // The device the run draws on: one made here, or the main frame's.
    const bool hasDevice = GetDevice() || (options.device == HeadlessDevice::kMainFrame && gDevice);
    if (options.sceneTextures && hasDevice) {
        InstallProgramHooks(StartStep::kCaches);
        mSceneTextures = true;
    }

    if (options.settings) {
        // Settings hold textures: with the App's caches they are the App's, and go before them.
        AppSettings& settings = options.appCaches ? mApp->CreateSettings() : *(mSettings = std::make_unique<AppSettings>());
        if (options.configureSettings) options.configureSettings(settings);
    }
    if (options.defaultTextures && hasDevice) render::LoadDefaultTextures();

    if (options.scene != HeadlessOptions::SceneStart::kNone) {
        // As the start-up: a build without the scene's class has no document (making an object
        // of a class not registered is fatal).
        if (!gControlRegistry.FindByKey(kClassScene)) return Fail("no scene class");
        auto* scene = static_cast<Scene*>(mApp->CreateObject(kClassScene));
        if (!scene) return Fail("no scene class");
        if (options.device == HeadlessDevice::kMainFrame) {
            InstallProgramHooks(StartStep::kScene);
            mApp->ActiveList().Append(scene);
        }
        switch (options.scene) {
            case HeadlessOptions::SceneStart::kNew:
                scene->New();
                break;
            case HeadlessOptions::SceneStart::kInit:
                scene->Init(true);
                break;
            case HeadlessOptions::SceneStart::kInitEmpty:
                scene->Init(false);
                break;
            case HeadlessOptions::SceneStart::kNone:
                break;
        }
    }
    return true;
}

bool HeadlessProgram::StartStage(const HeadlessOptions& options) {
    mStage = true;
    if (options.device != HeadlessDevice::kSoftware && options.device != HeadlessDevice::kExactSoftware &&
        options.device != HeadlessDevice::kHardware) {
        return Fail("the stage runs on the software or the hardware device");
    }
    if (!CanStartHeadlessDevice(options.device)) return Fail("no such device here");
    // As a stored "no hardware acceleration" or the "software" word would choose it.
    mWasSoftware = gSoftwareDevice;
    gSoftwareDevice = options.device != HeadlessDevice::kHardware;
    if (options.device == HeadlessDevice::kExactSoftware) {
        gpu::testing::FailDeviceCreations(1);
        mExactStage = true;
    }
    // The App ends as the program's does: its exit takes the device, the skin and the window
    // layer down with it.
    mApp->MarkStarted();
    StartInterface(*mApp);
    StartSaverMode(*mApp);
    // The saver-mode start ran the classes' initialisations.
    mClassesInitialised = mClasses != HeadlessOptions::Classes::kKeep;
    if (!gAppWin || !gDevice || !gScene) return Fail("the saver-mode start made no main frame, device or scene");
    if (options.device == HeadlessDevice::kHardware && gDevice->IsSoftware()) {
        return Fail("the main frame's device fell back to software");
    }
    mApp->SetFixedTimeStep(kSaverFrameTime);

    const wnd::HWND frame = gAppWin->GetHwnd();
    wnd::SetWindowPos(frame, nullptr, 0, 0, kStageWidth, kStageHeight, wnd::SWP_NOZORDER);
    wnd::ShowWindow(frame, wnd::SW_SHOW);
    wnd::events::Activate(frame);
    Pump();
    if (!options.stageScene.empty()) {
        const std::string path = "data\\" + options.stageScene + ".tks";
        if (!mApp->OpenDocumentFile(path)) return Fail("cannot open " + path);
    }
    Tick();
    return true;
}

wnd::HWND HeadlessProgram::StageFrame() const { return mStage && gAppWin ? gAppWin->GetHwnd() : nullptr; }

wnd::HWND HeadlessProgram::StageViewport() const {
    Viewport* viewport = mStage && gAppWin ? gAppWin->GetViewport() : nullptr;
    return viewport ? viewport->GetInputWindow() : nullptr;
}

wnd::RECT HeadlessProgram::StageRect(wnd::HWND child) const {
    wnd::RECT r{};
    if (!StageFrame() || !wnd::GetWindowRect(child, &r)) return r;
    wnd::POINT topLeft{r.left, r.top};
    wnd::POINT bottomRight{r.right, r.bottom};
    wnd::ScreenToClient(StageFrame(), &topLeft);
    wnd::ScreenToClient(StageFrame(), &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

wnd::POINT HeadlessProgram::StagePoint(int viewportX, int viewportY) const {
    wnd::POINT p{viewportX, viewportY};
    if (!StageViewport() || !StageFrame()) return p;
    wnd::ClientToScreen(StageViewport(), &p);
    wnd::ScreenToClient(StageFrame(), &p);
    return p;
}

void HeadlessProgram::Pump() {
    // Each timer at most once: one whose work outlasts its period (a slow build's painting) is
    // due again at once, and would keep the pump from ever returning. The cap is for anything
    // else that posts itself again.
    constexpr int kMaxMessages = 300;
    std::vector<std::pair<wnd::HWND, wnd::WPARAM>> timers;
    wnd::MSG msg;
    for (int n = 0; n < kMaxMessages && wnd::PeekMessage(&msg, nullptr, 0, 0, wnd::PM_REMOVE); ++n) {
        if (msg.message == wnd::WM_QUIT) {
            mQuit = true;
            continue;
        }
        bool timerAgain = false;
        if (msg.message == wnd::WM_TIMER) {
            const std::pair<wnd::HWND, wnd::WPARAM> timer{msg.hwnd, msg.wParam};
            timerAgain = std::find(timers.begin(), timers.end(), timer) != timers.end();
            if (!timerAgain) timers.push_back(timer);
        }
        // As the program's loop: a dialog takes its keyboard (Tab, Enter, Escape, F1) first, then
        // the menus and the frame's accelerators.
        if (mApp) {
            mApp->RouteMessage(msg);
        } else if (!dlg::PreTranslateDialogMessage(&msg)) {
            wnd::TranslateMessage(&msg);
            wnd::DispatchMessage(&msg);
        }
        if (timerAgain) break;
    }
}

void HeadlessProgram::Tick(int frames) {
    for (int i = 0; i < frames; ++i) {
        Pump();
        if (!mApp || !gAppWin || mApp->IsTerminating()) return;
        gTimeMs = GetTimeMs();
        mApp->AdvanceFrame();
    }
}

HeadlessOptions HeadlessProgram::EditorStageOptions(const std::string& packagePath, HeadlessDevice device,
                                                    const std::string& sceneName) {
    HeadlessOptions options;
    options.packagePath = packagePath;
    options.editorStage = true;
    options.device = device;
    options.stageScene = sceneName;
    options.initClasses = false;  // the saver-mode start runs them
    options.freshClassDefaults = true;
    return options;
}

void HeadlessProgram::End() { End(nullptr); }

void HeadlessProgram::End(std::unique_ptr<Device> callerDevice) {
    if (!mStarted) return;
    if (callerDevice) mMadeDevice = true;
    mStarted = false;
    if (mApp && gScene && gScene->IsRealtime()) gScene->StopRealtime();
    // The scene and every object first (they read the settings and hold models), then the
    // settings, the models (their meshes hold buffers of the device), the device, and last the
    // texture and shader caches and the effect pool the device's resources came from.
    // The caches are released only after a device this program made: a caller's own device
    // outlives the program, and its caches are the caller's to release after it.
    mApp.reset();
    gApp = nullptr;
    mSettings.reset();
    if (mSceneTextures) RemoveProgramHooks(StartStep::kCaches);
    mSceneTextures = false;
    if (mMadeDevice) render::ReleaseModelCaches();
    mDevice.reset();
    mOffscreen.reset();
    callerDevice.reset();
    if (mMadeDevice) {
        render::ReleaseResourceCaches();
        render::ReleaseEffectPool();
    }
    mMadeDevice = false;
    if (mWindow) wnd::DestroyWindow(mWindow);
    mWindow = nullptr;
    if (mProgramDeviceHost) RemoveProgramHooks(StartStep::kMainFrame);
    if (mDeviceHost) SetDeviceHost(nullptr);
    if (mSaverHooks) RemoveProgramHooks(StartStep::kSaver);
    mProgramDeviceHost = mDeviceHost = mSaverHooks = false;
    if (mUnseenPrompts) InstallAppHost();
    mUnseenPrompts = false;
    if (mDataSet) gDataStore = mPreviousStore;
    mDataSet = false;
    if (mSavedBaseDir) gBaseDir = *mSavedBaseDir;
    mSavedBaseDir.reset();
    mPreviousStore = nullptr;
    mStore.reset();
    if (mClasses != HeadlessOptions::Classes::kKeep) gControlRegistry.Clear();
    if (mClasses != HeadlessOptions::Classes::kKeep && mClassesInitialised) {
        // A scene file changes the classes' defaults, which are static: the next run starts
        // from the tables as their classes made them.
        ClassDefaults::RestoreAll();
        ClassDefaults::Clear();
    }
    mClassesInitialised = false;
    mClasses = HeadlessOptions::Classes::kKeep;
    if (mMemoryProfiles) profile::ResetProfiles();
    mMemoryProfiles = false;
    if (mWasWindowed) gWindowed = *mWasWindowed;
    mWasWindowed.reset();
    if (mWasSoftware) gSoftwareDevice = *mWasSoftware;
    mWasSoftware.reset();
    if (mExactStage) gpu::testing::ClearTestOverrides();
    mStage = mExactStage = mQuit = mAppCaches = false;
}

HeadlessOptions HeadlessProgram::AppOptions(std::vector<std::string> commandLine) {
    HeadlessOptions options;
    options.commandLine = std::move(commandLine);
    options.memoryProfiles = false;
    options.classes = HeadlessOptions::Classes::kKeep;
    options.settings = false;
    return options;
}

HeadlessOptions HeadlessProgram::SaverOptions(const std::string& packagePath, HeadlessOptions::DeviceMaker makeDevice,
                                              const std::string& sceneName) {
    HeadlessOptions options;
    options.userSettings["Scene"] = sceneName;
    options.windowed = true;
    options.packagePath = packagePath;
    options.textRenderer = true;
    options.device = HeadlessDevice::kMaker;
    options.makeDevice = std::move(makeDevice);
    options.defaultTextures = true;
    options.sceneTextures = true;
    options.scene = HeadlessOptions::SceneStart::kNew;
    return options;
}

void HeadlessProgram::EndApp() {
    mApp.reset();
    gApp = nullptr;
}

bool HeadlessProgram::RunSaverScene(const std::string& expected) {
    gTime = kSaverTime;
    gFrameTime = kSaverFrameTime;
    gFrameCount = 1;
    SetRandomSeed(0);
    std::string chosen;
    if (!StartSaverScene(&chosen)) return Fail("the saver start failed for " + chosen);
    if (chosen != expected) return Fail("the saver chose " + chosen);
    return true;
}

void HeadlessProgram::DrawFrame(const Vec3& eye, const Vec3& target) {
    Device* device = GetDevice();
    if (!gScene || !device) return;
    Camera camera;
    camera.LookAt(eye, target, Vec3(0.0f, 1.0f, 0.0f));
    Matrix projection;
    MatrixPerspectiveFovLH(projection, ViewCamera().fov, static_cast<float>(mWidth) / static_cast<float>(mHeight),
                           View::kNearPlane, View::kFarPlane);
    if (!device->BeginFrame()) return;
    RenderContext rc(camera, projection);
    gScene->RenderScene(rc);
    device->EndFrame(rc);
}

void HeadlessProgram::Present() {
    if (Device* device = GetDevice()) device->Present();
}
