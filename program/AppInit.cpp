// Start-up of the program, in its fixed order, over the application object's steps (its end
// is App::Shutdown). Steps whose subsystem is not part of this build yet are named in place and
// do nothing, so that each later subsystem fills its own step without moving the others.

#include "program/AppInit.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
#include "program/AppWin.h"
#include "program/HelpTopics.h"
#include "app/PreviewWindow.h"
#include "app/SaverLoadWin.h"
#include "app/Resource.h"
#include "platform/profile/Profile.h"
#include "platform/res/Resources.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Display.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/View.h"
#include "program/ProgramAppHost.h"
#include "program/ProgramHooks.h"
#include "program/SaverScenes.h"
#include "program/SaverSettings.h"

namespace {

constexpr const char* kAppName = "Tarnwick Screen Saver";
constexpr const char* kCompanyKey = "Korvane";
constexpr const char* kMutexName = "TarnwickSaverMutex";
constexpr const char* kBuildText = "Wed Apr 13 07:24:27 2005";
constexpr int kRecentFileCount = 4;

// Step 10: the font list text of the font properties.
void BuildFontList(App& app) {
    std::vector<std::string> fonts;
    ListTrueTypeFonts(fonts);
    std::string text = res::ResString(1764);
    for (const std::string& family : fonts) text += "," + family;
    app.SetFontList(std::move(text));
}

}  // namespace

bool InitInstance(App& app) {
    app.MarkStarted();
    // 1. Preview mode with a host window: only the picture, nothing else. A host window that
    //    is already gone (or never was) leaves nothing to draw into.
    if (gPreviewMode && gPreviewParent != 0) return app.StartPreview(gPreviewParent);

    // 2. One configure or saver instance at a time; a second one leaves without a word.
    if (!app.AcquireInstanceLock(kMutexName, 1000)) return false;

    // 3. The hourglass until the saver runs (or the settings dialog closed); application name
    //    and the settings key.
    app.BeginWaitCursor();
    profile::SetRegistryKey(kCompanyKey, kAppName);

    // 4. The application is reachable from now on.
    gApp = &app;

    // 5. The help pages: the base folder is chosen only in the next step, so this is the
    //    folder's name, resolved against the base folder when a page is shown.
    gHelpFilePath = "help\\";

    // 6. The data store finds the base folder, makes it current and opens the package.
    app.InitDataStore();

    // 7. The log, emptied at every start.
    gLog.Open(nullptr);
    Log("Command line: '%s'", app.CommandLine().c_str());
    app.LogDataStore();

    // 8. to 11. and 13.
    StartInterface(app);

    // 12. A stored "no hardware acceleration" forces the software device.
    if (profile::UserProfile().GetInt("Settings", "HWAccelAllowed", 1) == 0) gSoftwareDevice = true;

    // 14. Configure mode: the settings dialog, then the program ends.
    if (gConfigMode) {
        ShowSaverSettings();
        app.EndWaitCursor();
        return false;
    }

    // 15. to 26.
    StartSaverMode(app);

    // 27. The saver run; its failure ends the program.
    if (gScene) {
        RunSaver();
    } else {
        FatalId(1100, kDefaultSaverScene);
    }

    // 28. The main loop follows.
    app.EndWaitCursor();
    return true;
}

void StartInterface(App& app) {
    // 8. and 13. The interface skin, font and text colours.
    CreateInterface();
    // 9. The profile's most-recently-used file list.
    app.LoadStdProfileSettings(kRecentFileCount);
    // 10. The font list text.
    BuildFontList(app);
    // 11. Cursors shared by the tools.
    app.LoadCursors();
}

void StartSaverMode(App& app) {
    // 15. Saver mode: the sound system (its device opens at step 21), class initialisation of
    //     every registered class, the text renderer and the shader effect pool.
    MakeSoundSystem();
    InstallProgramHooks(StartStep::kSaver);
    gControlRegistry.InitAll();
    app.CreateTextRenderer();
    render::GetEffectPool();

    // 16. Resource caches.
    app.InitCaches();

    // 19. The main frame, whose creation makes the view, the viewport, the realtime window and
    //     the render device (hardware first, software as the fallback).
    CreateMainFrame(app);

    // 18. Shader preload. The effects compile for the device, so they follow its creation.
    render::PreloadShaders();

    // 20. The view's control part joined the active list with the frame (before the scene).
    // 21. The sound device.
    OpenSoundSystem();

    // 22. Program and scene settings.
    app.CreateSettings();

    // 23. The default textures the program keeps.
    render::LoadDefaultTextures();

    // 24. The scene document, through the class registry like every Control.
    if (gControlRegistry.FindByKey(kClassScene)) {
        if (Control* scene = app.CreateObject(kClassScene)) {
            app.SetSceneDocument(scene);
            gScene = static_cast<Scene*>(scene);
            InstallProgramHooks(StartStep::kScene);
            app.ActiveList().Append(scene);
        }
    }

    // 25.
    Log("Welcome to %s, version %d.%d (build %s)", kAppName, gVersionMajor, gVersionMinor,
        kBuildText);

    // 26. A new document.
    if (gScene) gScene->New();
}

void CreateMainFrame(App& app) {
    InstallProgramHooks(StartStep::kMainFrame);
    auto* frame = new AppWin();
    if (!frame->LoadFrame()) {
        // A window that was made deleted its frame with it; one that never was leaves it here.
        if (gAppWin == frame) delete frame;
        return;
    }
    InstallProgramHooks(StartStep::kFrame);
    if (gView) {
        app.ActiveList().Append(gView);
        app.SetViewControl(gView);
    }
}
