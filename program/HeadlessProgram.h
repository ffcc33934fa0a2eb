#pragma once

// The program started and ended without a screen for the tests, the benchmarks, the fuzz
// targets and the build's own tools (the scene bake, the scene generator). It wires what the
// program's start-up (InitInstance) wires, through the same functions (InstallProgramHooks and
// the program's class table), in the same order, and takes it apart in the order the program's
// end keeps: nothing here is a second copy of a host.
//
// One HeadlessProgram at a time: it sets the program's globals (gApp, gDataStore, gSettings,
// gDevice, gScene through the objects it makes) and the profiles, and puts back what it found
// when it ends. Not thread-safe, like the program's start-up.
//
// The editor stage
// ----------------
// No mode of the screen saver opens the editing layer; the editor stage shows it to the tests
// and to the test-built program tests/stage/ (tarnwick_stage), through the real windows:
//
//     HeadlessProgram stage;
//     ASSERT_TRUE(stage.Start(HeadlessProgram::EditorStageOptions(package, HeadlessDevice::kSoftware)))
//         << stage.Error();
//
// starts the program as saver mode starts it (InitInstance's steps through StartInterface and
// StartSaverMode: the skin, the classes, the App's caches, the main frame with its device, the
// settings, the scene document), stops before the saver run, shows the main frame at
// kStageWidth x kStageHeight with the editing layout start-up builds, opens the package scene
// ("data\<name>.tks", the default scene unless another is named) and draws its first frame.
// The package's folder is the base folder (gBaseDir), as the program's is: the help pages and
// the other files beside the package are found there.
// The device is kSoftware, kExactSoftware (presenting without OpenGL: exact pictures) or
// kHardware (Start fails when the frame's device fell back to software: skip the test then).
//
// Drive it as a user would, through the window layer's input (platform/window/WindowEvents.h)
// on the frame's top-level window, with the frame's client coordinates (StagePoint turns a
// viewport point into one), then let the messages run and the frames come:
//
//     const wnd::POINT p = stage.StagePoint(400, 300);
//     wnd::events::MouseButtonEvent(stage.StageFrame(), p.x, p.y, wnd::events::MouseButton::Middle, true);
//     stage.Tick();  // the waiting messages, then one frame (App::AdvanceFrame)
//
// Input that the scene hands to its tool needs a current tool (Scene::SetTool); a test may
// stand in for a tool class the build lacks through `classTable` (Classes::kProgram), which
// gives way to the real class once it is built. The saver-mode start opens the sound system:
// a test without a sound card sets ALSOFT_DRIVERS ("null", or "wave" to record what plays).
//
// Under a test program the window layer runs on SDL's offscreen driver; under an X display
// (the xshot tool running tarnwick_stage) the frame is a real window for screen shots. The
// stage's App ends as the program's does (App::Shutdown: the device, the skin and the window
// layer go with it) when the HeadlessProgram ends.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "platform/window/Window.h"
#include "program/SaverScenes.h"

class App;
class AppSettings;
class ControlClass;
class Device;
class DeviceHost;
class FullscreenWindow;
class OffscreenDevice;
class Scene;
struct Vec3;

// The render devices the headless program makes.
enum class HeadlessDevice {
    kSoftware,       // the software device as the program makes it
    kExactSoftware,  // the software device presenting without OpenGL: exact pictures
    kHardware,       // the OpenGL device
    kNone,           // no device, no window
    kMaker,          // the caller's maker (HeadlessOptions::makeDevice)
    kOffscreen,      // the software device on hidden windows of its own (OffscreenDevice)
    kMainFrame,      // the program's main frame (CreateMainFrame) makes its windows and device;
                     // the device is the App's to end, and a scene joins the frame as at start-up
};

// Whether a device of this kind can be made on this machine (the hardware device needs an
// OpenGL 3.3 context).
bool CanStartHeadlessDevice(HeadlessDevice kind);

// A device of `kind` (kSoftware, kExactSoftware or kHardware) on `window`; null when it cannot start. With
// `defaultStates` the device's default render states are set as the viewport sets them.
// kExactSoftware leaves a graphics test override behind (gpu::testing::ClearTestOverrides).
std::unique_ptr<Device> StartHeadlessDevice(HeadlessDevice kind, wnd::HWND window, FullscreenWindow* fullscreen,
                                            bool defaultStates);

struct HeadlessOptions {
    using DeviceMaker = std::function<std::unique_ptr<Device>(wnd::HWND window)>;
    enum class Classes {
        kProgram,  // the program's class table (only `classKeys` of it when that is not empty),
                   // `classTable` standing in for classes this build has not yet
        kGiven,    // `classTable`, every other key empty
        kKeep,     // whatever the caller registered and initialised
    };
    enum class SceneStart {
        kNone,       // no scene document
        kNew,        // a new document, as the saver's start-up makes it
        kInit,       // Scene::Init(true): the terrain and the sky made
        kInitEmpty,  // Scene::Init(false)
    };

    // The App's command line words.
    std::vector<std::string> commandLine = {"/s"};

    // Fresh profiles in memory (reset at the end), with these "Settings" strings written first;
    // false leaves the profiles as the caller set them.
    bool memoryProfiles = true;
    std::map<std::string, std::string> userSettings;
    // gWindowed for the run, put back at the end; unset leaves it alone.
    std::optional<bool> windowed;

    // The data, first that is given: a package file, a source of the caller's (the store is the
    // program's), or the caller's store. None leaves gDataStore as it is.
    std::string packagePath;
    std::unique_ptr<DataSource> source;
    DataStore* store = nullptr;

    Classes classes = Classes::kProgram;
    std::vector<int> classKeys;
    std::map<int, const ControlClass*> classTable;
    // The classes' initialisations (their property tables and defaults), as the saver step
    // runs them; without, the classes are only registered.
    bool initClasses = true;
    // Forget the class defaults recorded before (a fresh document's defaults are this run's).
    bool freshClassDefaults = false;

    // The saver step's hooks (sound, scene services, the lightmap's progress window); without,
    // only the scene's services, which every scene needs.
    bool saverHooks = false;

    // Run right after the App is made and reachable (gApp), before the text renderer and the
    // device: what the caller's run needs at that step (a log file, say).
    std::function<void(App&)> onApp;

    // The App's resource caches (models, thumbnails, textures and the rest), made right after
    // the App as the saver's start-up makes them, so that what the program reaches through the
    // App (its thumbnails) works. Only with kMainFrame: the App then ends as the program's does,
    // its exit taking the device down between its objects and its caches (and the window layer
    // after them), and the settings are the App's.
    bool appCaches = false;

    // Prompts answered without drawing them (see InstallAppHost); the dialog again at the end.
    bool unseenPrompts = false;

    // The text renderer, as the saver's start-up makes it before the device.
    bool textRenderer = false;

    HeadlessDevice device = HeadlessDevice::kNone;
    DeviceMaker makeDevice;  // kMaker: given the program's window (null when makeWindow is false)
    bool defaultStates = true;
    // The device host: the program's own (installed as the main frame installs it) unless the
    // caller brings a stand-in; installed only when a device is made or a stand-in is given.
    DeviceHost* deviceHost = nullptr;
    // The window a device draws into: a popup of width x height (the offscreen device makes
    // its own of that size).
    bool makeWindow = true;
    bool windowVisible = true;
    int width = 800;
    int height = 600;

    bool settings = true;
    std::function<void(AppSettings&)> configureSettings;  // right after the settings are made
    bool defaultTextures = false;                         // the program's default textures (needs a device)
    // The scene model's textures (the settings' environment pictures, which water and glass
    // reflect) reached through the renderer's caches, as the program's start reaches them;
    // without, they stay unloaded. Needs a device.
    bool sceneTextures = false;
    SceneStart scene = SceneStart::kNone;

    // The editor stage (see the top of this file; EditorStageOptions fills the rest): the
    // saver-mode start up to the saver run on `device` (kSoftware, kExactSoftware or
    // kHardware), then the frame shown with the package scene `stageScene` ("data\<name>.tks";
    // none when empty) open. The options above from the text renderer on are the stage's own
    // then.
    bool editorStage = false;
    std::string stageScene;
};

class HeadlessProgram {
public:
    HeadlessProgram();
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;
    ~HeadlessProgram();

    // Starts the program as `options` say. False with Error() set when a step failed; End (or
    // the destructor) tidies up either way.
    bool Start(HeadlessOptions options);
    // The scene (when running), the App, the settings, the models, the device and the caches
    // (these two only for a device it made), the window, the hooks, the data, the classes and
    // the profiles, in that order. Safe to call twice. `callerDevice`, a device the caller
    // made for this run, ends at the device's place in that order, with the caches after it.
    void End();
    void End(std::unique_ptr<Device> callerDevice);

    // Ends the App alone (and with it the scene and every object), the rest running on: for
    // the checks of what the App's own end does. End then skips it.
    void EndApp();

    const std::string& Error() const { return mError; }
    App& GetApp() const { return *mApp; }
    AppSettings* GetSettings() const;
    Device* GetDevice() const;
    Scene* GetScene() const;
    wnd::HWND GetWindow() const { return mWindow; }
    DataStore* GetStore() const;

    // The App alone with `commandLine`: the profiles, the data and the classes as the caller
    // left them, no settings, no device.
    static HeadlessOptions AppOptions(std::vector<std::string> commandLine = {"/s"});

    // The saver's start on a scene of `packagePath` (the user's settings choosing
    // `sceneName`, in an 800 x 600 window rather than full screen), the text renderer made, the
    // program's default textures loaded, the scene's textures reached through the renderer's
    // caches and a new document, on the device `makeDevice` makes.
    // RunSaverScene then runs the saver.
    static HeadlessOptions SaverOptions(const std::string& packagePath, HeadlessOptions::DeviceMaker makeDevice,
                                        const std::string& sceneName);

    // The saver run from a fixed start (the frame clock at 100 s, 1/32 s a frame, the random
    // sequence seeded 0), the scene chosen by the user's settings. False with Error() set when
    // the start failed or chose another scene than `expected`.
    static constexpr float kSaverTime = 100.0f;
    static constexpr float kSaverFrameTime = 1.0f / 32.0f;
    bool RunSaverScene(const std::string& expected);

    // One frame from `eye` towards `target` with the walkthrough's view (its field of view and
    // clip planes), left in the back buffer unpresented.
    void DrawFrame(const Vec3& eye, const Vec3& target);
    void Present();

    // The editor stage ---------------------------------------------------------------------
    static constexpr int kStageWidth = 1024;
    static constexpr int kStageHeight = 768;
    // The stage on the package `packagePath` with the scene `sceneName` (the saver's default
    // scene unless named; empty: the new document only), on `device`. The frame clock runs at
    // a fixed kSaverFrameTime per frame.
    static HeadlessOptions EditorStageOptions(const std::string& packagePath, HeadlessDevice device,
                                              const std::string& sceneName = kDefaultSaverScene);
    bool IsStage() const { return mStage; }
    // The main frame's window (null once it is gone) and the viewport's, the view's input window.
    wnd::HWND StageFrame() const;
    wnd::HWND StageViewport() const;
    // A point of the viewport's client area in the frame's client area, where the window
    // layer's input events take their coordinates.
    wnd::POINT StagePoint(int viewportX, int viewportY) const;
    // Where a window of the frame (a bar, the panel, the view) lies in the frame's client area.
    wnd::RECT StageRect(wnd::HWND child) const;
    // Dispatches the window messages that wait (each timer once at most), a dialog's keyboard
    // first as the program's loop does (a WM_QUIT is remembered: QuitPosted).
    void Pump();
    // `frames` times: Pump, then one frame of the application (App::AdvanceFrame) while the
    // frame still exists.
    void Tick(int frames = 1);
    bool QuitPosted() const { return mQuit; }

private:
    bool Fail(const std::string& error);
    bool StartData(HeadlessOptions& options);
    void StartClasses(const HeadlessOptions& options);
    bool StartDevice(const HeadlessOptions& options);
    bool StartStage(const HeadlessOptions& options);

    std::string mError;
    int mWidth = 0;
    int mHeight = 0;
    bool mStarted = false;
    HeadlessOptions::Classes mClasses = HeadlessOptions::Classes::kKeep;
    bool mClassesInitialised = false;
    bool mMemoryProfiles = false;
    bool mSaverHooks = false;
    bool mUnseenPrompts = false;
    bool mMadeDevice = false;
    bool mDeviceHost = false;
    bool mProgramDeviceHost = false;
    std::optional<bool> mWasWindowed;
    bool mDataSet = false;
    bool mSceneTextures = false;
    bool mStage = false;
    bool mAppCaches = false;
    bool mExactStage = false;
    bool mQuit = false;
    std::optional<bool> mWasSoftware;
    std::optional<std::string> mSavedBaseDir;
    DataStore* mPreviousStore = nullptr;
    std::unique_ptr<DataStore> mStore;
    std::unique_ptr<App> mApp;
    wnd::HWND mWindow = nullptr;
    std::unique_ptr<Device> mDevice;
    std::unique_ptr<OffscreenDevice> mOffscreen;
    std::unique_ptr<AppSettings> mSettings;
};
