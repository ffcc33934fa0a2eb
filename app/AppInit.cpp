// Start-up and shutdown of the application object, in their fixed orders. Steps whose
// subsystem is not part of this build yet are named in place and do nothing, so that each
// later subsystem fills its own step without moving the others.

#include <string>

#include "app/App.h"
#include "app/LogFile.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Command.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/Scene.h"
#include "app/PreviewWindow.h"
#include "app/Resource.h"
#include "app/SaverSettings.h"
#include "platform/profile/Profile.h"
#include "platform/res/Resources.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Display.h"

namespace {

constexpr const char* kAppName = "Tarnwick Screen Saver";
constexpr const char* kCompanyKey = "Korvane";
constexpr const char* kMutexName = "TarnwickSaverMutex";
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 3;
constexpr const char* kBuildText = "Wed Apr 13 07:24:27 2005";
constexpr const char* kDefaultSaverScene = "Tranquil Garden Sunrise";

}  // namespace

std::string gHelpFilePath;

bool App::InitInstance() {
    mStarted = true;
    // 1. Preview mode with a host window: only the picture, nothing else.
    if (gPreviewMode && gPreviewParent != 0) {
        mPreview = PreviewWindow::Create(gPreviewParent);
        // A host window that is already gone (or never was) leaves nothing to draw into.
        return mPreview != nullptr;
    }

    // 2. One configure or saver instance at a time; a second one leaves without a word.
    mMutex = platform::InstanceLock::Acquire(kMutexName, 1000);
    if (!mMutex) return false;

    // 3. Application name and the settings key.
    profile::SetRegistryKey(kCompanyKey, kAppName);

    // 4. The application is reachable from now on.
    gApp = this;

    // 5. The help file: the base folder is chosen only in the next step, so this is the bare
    //    name, resolved against the folder the data store makes current.
    gHelpFilePath = "help.chm";

    // 6. The data store finds the base folder, makes it current and opens the package.
    InitDataStore();

    // 7. The log, emptied at every start.
    gLog.Open(nullptr);
    Log("Command line: '%s'", mCommandLine.c_str());
    LogDataStore();

    // 8. and 13. The interface skin, font and text colours are made by the first dialog that
    //     needs them.
    // 9. The profile's most-recently-used list has no use in the saver.
    // 10. The font list text comes with the font layer.

    // 11. Cursors shared by the tools.
    LoadCursors();

    // 12. A stored "no hardware acceleration" forces the software device.
    if (profile::UserProfile().GetInt("Settings", "HWAccelAllowed", 1) == 0) gSoftwareDevice = true;

    // 14. Configure mode: the settings dialog, then the program ends.
    if (gConfigMode) {
        ShowSaverSettings();
        return false;
    }

    // 15. Saver mode: sound system (with its own issue), class initialisation of every
    //     registered class, text renderer and shader effect pool (with the render devices).
    gControlRegistry.InitAll();

    // 16. Resource caches.
    InitCaches();

    // 18.-21. Shader preload, main frame with view, viewport and render device, and the sound
    //     device arrive with the rendering and sound subsystems.

    // 22. Program and scene settings.
    mSettings = std::make_unique<AppSettings>();

    // 23. Default textures arrive with the texture subsystem.

    // 24. The scene document, through the class registry like every Control.
    if (gControlRegistry.FindByKey(kClassScene)) {
        if (Control* scene = CreateObject(kClassScene)) {
            mScene = scene->Handle();
            gScene = static_cast<Scene*>(scene);
            mActive.Append(scene);
        }
    }

    // 25.
    Log("Welcome to %s, version %d.%d (build %s)", kAppName, kVersionMajor, kVersionMinor,
        kBuildText);

    // 26. A new document.
    if (gScene) gScene->New();

    // 27. The saver run.
    RunSaver();
    return true;
}

void App::RunSaver() {
    std::string sceneName =
        profile::UserProfile().GetString("Settings", "Scene", kDefaultSaverScene);
    if (!IsSafeDataName(sceneName)) {
        // A stored name that would reach outside the data folder is not a scene of ours.
        Log("Scene name '%s' is not a data file name; using %s", sceneName.c_str(),
            kDefaultSaverScene);
        sceneName = kDefaultSaverScene;
    }
    if (!gScene || !ResolveHandle(mScene)) {
        Log("No scene could be started: this build has no scene document");
        FatalId(1100, sceneName);
        return;
    }
    // The scene's realtime data comes first; without it no walkthrough can start.
    const std::string realtimeData = "data\\" + sceneName + ".bin";
    Log("Loading %s", realtimeData.c_str());
    std::unique_ptr<DataStream> stream =
        gDataStore ? gDataStore->Open(realtimeData, 1) : std::unique_ptr<DataStream>();
    if (!stream) {
        Error(1102, realtimeData);
        FatalId(1100, sceneName);
        return;
    }
    // The walkthrough itself (view, render device, realtime window) is not part of this build.
    Log("No scene could be started: this build has no realtime walkthrough");
    FatalId(1100, sceneName);
}

void App::ShowSaverSettings() { ::ShowSaverSettings(); }

int App::ExitInstance() { return mExitCode; }

App::~App() {
    // 1. Nothing is logged or shown from here on.
    CloseLoadingWindow();
    mTerminating = true;

    // 2. Other instances may start again.
    mMutex.reset();

    // 3.-4. Windows and the text renderer come with their subsystems; the undo history is
    //     emptied before the objects it refers to go.
    mPreview.reset();
    gUndoHistory.Clear();

    // 5. Every remaining Control goes through deferred deletion.
    if (!mViewControl.IsEmpty()) {
        const auto index = static_cast<size_t>(mViewControl.index);
        if (index < mTable.size()) mTable[index] = nullptr;
    }
    FlushDeletes();
    for (Control* c : mTable) {
        if (c) DeleteLater(c);
    }
    mBusy.clear();
    FlushDeletes();
    gScene = nullptr;

    // 6. Settings (the effect pool comes with the render devices).
    mSettings.reset();

    // 7.-12. Models, sound, textures, device, caches, skin, data store.
    ReleaseCaches();
    ReleaseDataStore();

    // 13. Cursors, then the window layer itself, which nothing may use after this.
    ReleaseCursors();
    if (mStarted) wnd::Shutdown();

    // 15. The display time-outs are restored by their own destructor.
    if (gApp == this) gApp = nullptr;
}
