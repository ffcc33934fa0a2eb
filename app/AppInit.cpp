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
#include "app/FileDialogs.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/Scene.h"
#include "app/AppWin.h"
#include "app/PreviewWindow.h"
#include "app/SaverLoadWin.h"
#include "app/SaverScenes.h"
#include "app/Resource.h"
#include "app/SaverSettings.h"
#include "platform/profile/Profile.h"
#include "platform/res/Resources.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Display.h"
#include "program/LightmapProgressDlg.h"
#include "render/Device.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "render/TextRenderer.h"
#include "render/View.h"
#include "tools/RealtimeTool.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinControls.h"

namespace {

constexpr const char* kAppName = "Tarnwick Screen Saver";
constexpr const char* kCompanyKey = "Korvane";
constexpr const char* kMutexName = "TarnwickSaverMutex";
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 3;
constexpr const char* kBuildText = "Wed Apr 13 07:24:27 2005";
constexpr int kRecentFileCount = 4;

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

    // 3. The hourglass until the saver runs (or the settings dialog closed); application name
    //    and the settings key.
    BeginWaitCursor();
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

    // 8. and 13. The interface skin, font and text colours.
    CreateInterface();
    // 9. The profile's most-recently-used file list.
    LoadStdProfileSettings(kRecentFileCount);
    // 10. The font list text.
    BuildFontList();

    // 11. Cursors shared by the tools.
    LoadCursors();

    // 12. A stored "no hardware acceleration" forces the software device.
    if (profile::UserProfile().GetInt("Settings", "HWAccelAllowed", 1) == 0) gSoftwareDevice = true;

    // 14. Configure mode: the settings dialog, then the program ends.
    if (gConfigMode) {
        ShowSaverSettings();
        EndWaitCursor();
        return false;
    }

    // 15. Saver mode: the sound system (its device opens at step 21), class initialisation of
    //     every registered class, the text renderer and the shader effect pool.
    mSoundSystem = std::make_unique<SoundSystem>();
    InstallSoundHooks();
    SetLightmapProgressMaker(&LightmapProgressDlg::Make);
    gControlRegistry.InitAll();
    CreateTextRenderer();
    render::GetEffectPool();

    // 16. Resource caches.
    InitCaches();

    // 19. The main frame, whose creation makes the view, the viewport, the realtime window and
    //     the render device (hardware first, software as the fallback).
    CreateMainFrame();

    // 18. Shader preload. The effects compile for the device, so they follow its creation.
    render::PreloadShaders();

    // 20. The view's control part joined the active list with the frame (before the scene).
    // 21. The sound device.
    mSoundSystem->Init();

    // 22. Program and scene settings.
    mSettings = std::make_unique<AppSettings>();

    // 23. The default textures the program keeps.
    render::LoadDefaultTextures();

    // 24. The scene document, through the class registry like every Control.
    if (gControlRegistry.FindByKey(kClassScene)) {
        if (Control* scene = CreateObject(kClassScene)) {
            mScene = scene->Handle();
            gScene = static_cast<Scene*>(scene);
            gScene->SetHost(gAppWin);
            mActive.Append(scene);
        }
    }

    // 25.
    Log("Welcome to %s, version %d.%d (build %s)", kAppName, kVersionMajor, kVersionMinor,
        kBuildText);

    // 26. A new document.
    if (gScene) gScene->New();

    // 27. The saver run; its failure ends the program.
    if (gScene) {
        gScene->RunSaver();
    } else {
        FatalId(1100, kDefaultSaverScene);
    }

    // 28. The main loop follows.
    EndWaitCursor();
    return true;
}

void App::ShowSaverSettings() { ::ShowSaverSettings(); }

void App::BuildFontList() {
    std::vector<std::string> fonts;
    ListTrueTypeFonts(fonts);
    mFontList = res::ResString(1764);
    for (const std::string& family : fonts) mFontList += "," + family;
}

void App::InstallSoundHooks() {
    // The scene mutes and restores the sound around the walkthrough's start and stop, the
    // walkthrough starts the ambient sound, and the view moves the listener with the eye.
    SceneRealtimeHooks scene;
    scene.setMasterVolume = &SoundSystem::MasterVolumeHook;
    scene.getMasterVolume = &SoundSystem::MasterVolumeNow;
    Scene::SetRealtimeHooks(scene);
    RealtimeToolHooks tool;
    tool.setMasterVolume = &SoundSystem::MasterVolumeHook;
    tool.startAmbientSound = &StartAmbientSound;
    tool.askScreenShotName = &AskScreenShotName;
    RealtimeTool::SetHooks(tool);
    View::SetListenerHook(&SoundSystem::ListenerHook);
}

int App::ExitInstance() {
    Shutdown();
    return mExitCode;
}

App::~App() { Shutdown(); }

void App::Shutdown() {
    if (mShutDown) return;
    mShutDown = true;
    // 1. Nothing is logged or shown from here on.
    CloseLoadingWindow();
    mTerminating = true;

    // 2. Other instances may start again.
    mMutex.reset();

    // 3. The main frame, and with it the view (whose window deletes its Control).
    mPreview.reset();
    if (gAppWin) {
        if (gAppWin->GetHwnd()) {
            gAppWin->Destroy();
        } else {
            delete gAppWin;
        }
    }
    if (gView && gView->GetHwnd()) wnd::DestroyWindow(gView->GetHwnd());
    mFrameHost = nullptr;

    // 4. The undo history is emptied before the objects it refers to go; the text renderer
    //    lets go of its textures while the texture cache still holds them.
    gUndoHistory.Clear();
    DeleteTextRenderer();

    // 5. Every remaining Control goes through deferred deletion.
    // The view's window deleted its Control with itself; one whose window never came is ours.
    if (Control* view = ResolveHandle(mViewControl)) DeleteLater(view);
    FlushDeletes();
    for (Control* c : mTable) {
        if (c) DeleteLater(c);
    }
    mBusy.clear();
    FlushDeletes();
    gScene = nullptr;

    // 6. Settings and the effect pool (each compiled effect holds the pool for itself, so the
    //    effects in the shader cache keep their shared parameters until they go).
    mSettings.reset();
    render::ReleaseEffectPool();

    // 7. Model instances (they share their base models' meshes) before anything else of the
    //    caches goes.
    if (ModelCache()) render::DeleteModelInstances(*ModelCache());
    // 8. The sound system (its device closes, the master volume it found is put back).
    mSoundSystem.reset();
    // 9. The default textures.
    render::ReleaseDefaultTextures();
    // 10. The render device the start-up made, after every window that presented through it.
    if (mStarted) {
        delete gDevice;
        SetDeviceHost(nullptr);
        SetImageStaticRenderer(nullptr);
    }

    // 11.-12. Caches, skin, data store.
    ReleaseCaches();
    if (mStarted) DestroyInterface();
    ReleaseDataStore();

    // 13. Cursors, then the window layer itself, which nothing may use after this.
    ReleaseCursors();
    if (mStarted) wnd::Shutdown();

    // 15. The display time-outs are restored by their own destructor.
    if (gApp == this) gApp = nullptr;
}
