// The frame's commands. Sections: guards and helpers; File; Edit; tools; View; Settings; Help;
// the recent files; the table and its look-ups.

#include "editor/commands/EditorCommands.h"

#include <algorithm>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/Control.h"
#include "app/Command.h"
#include "app/FileDialogs.h"
#include "app/FilePaths.h"
#include "app/Log.h"
#include "app/Object.h"
#include "app/SaverPackage.h"
#include "app/Scene.h"
#include "editor/dialogs/EnvironmentSettings.h"
#include "editor/dialogs/ProgramSettings.h"
#include "editor/dialogs/TerrainSettings.h"
#include "editor/MovieCommands.h"
#include "editor/ViewCommands.h"
#include "editor/wizards/Wizards.h"
#include "platform/profile/Profile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"
#include "render/View.h"
#include "ui/dialogs/AboutBox.h"
#include "ui/dialogs/IntroDlg.h"
#include "ui/dialogs/ShowHideDlg.h"
#include "ui/dialogs/SnapSettings.h"

namespace {

// Prompt ids: this one goes to PromptSaveChanges, the others to App::Prompt.
constexpr int kSaveChangesPrompt = 3501;
constexpr int kSupportPrompt = 3520;
constexpr int kNoInstallerPrompt = 3510;
constexpr int kNoWallpaperPrompt = 3511;
constexpr int kSetupSaverPrompt = 3509;
// OnRecentFile subtracts this id to get a list index, so 57618 is index 2. kTable spells the same
// range in literals, so a change here must be made there too.
constexpr int kFirstRecentFile = 57616;
constexpr int kLastRecentFile = 57631;
constexpr const char* kSaverSection = "Screensaver";
constexpr const char* kSettingsSection = "Settings";


// These two are not opposites: without a scene both are false. A handler guarded by Realtime()
// alone therefore still runs when there is no scene, while one guarded by SceneOutOfRealtime() may
// use gScene without a further check.
bool Realtime() { return gScene && gScene->IsRealtime(); }
bool SceneOutOfRealtime() { return gScene && !gScene->IsRealtime(); }

// Collected afresh at each call and empty without a scene, so callers need no null check of their
// own.
std::vector<Object*> Selection() {
    std::vector<Object*> selection;
    if (gScene) gScene->GetSelection(selection, false);
    return selection;
}

bool EditPoints() { return gScene && gScene->IsEditPoints(); }

// File ---------------------------------------------------------------------------------------

void SaveAs(MenuCommandFrame& frame) {
    if (!SceneOutOfRealtime()) return;
    std::string path;
    if (SaveSceneDialog(path, frame.FrameWindow())) gScene->Save(path, 0);
}

// The commands that replace the scene ask about unsaved changes first, and a refusal leaves the
// scene as it is. For the two that open a file the question comes before the file dialog, so
// nobody picks a file only to be stopped afterwards.
void OnFileCommand(MenuCommandFrame& frame, int id) {
    if (!SceneOutOfRealtime()) return;
    switch (id) {
        case 57600:  // New
            if (gScene->PromptSaveChanges(kSaveChangesPrompt)) gScene->New();
            return;
        case 57601: {  // Open
            if (!gScene->PromptSaveChanges(kSaveChangesPrompt)) return;
            std::string path;
            if (OpenSceneDialog(path, frame.FrameWindow())) gScene->Open(path);
            return;
        }
        case 57603:  // Save: an untitled document is saved as a file of its own first
            if (gScene->IsUntitled()) {
                SaveAs(frame);
            } else {
                gScene->Save(gScene->Path(), 0);
            }
            return;
        case 57604:
            SaveAs(frame);
            return;
        case 3158: {  // Open sample
            if (!gScene->PromptSaveChanges(kSaveChangesPrompt)) return;
            std::string path;
            if (OpenSampleSceneDialog(path, frame.FrameWindow())) gScene->Open(path);
            return;
        }
        default: return;
    }
}

// The dialog's result indexes kCommands: 0 posts Open, 1 the sample, 2 the lot wizard (3143) and 3
// New. A result of 5 closes the frame; other values, such as 4 or a negative one, do nothing.
void OnWelcome(MenuCommandFrame& frame, int) {
    IntroDlg intro(frame.FrameWindow());
    const int choice = intro.DoModal();
    static constexpr int kCommands[] = {57601, 3158, 3143, 57600};
    if (choice >= 0 && choice < 4) {
        // Posted rather than run here, so the command arrives as an ordinary WM_COMMAND and passes
        // the same enabled check as a menu choice.
        wnd::PostMessage(frame.FrameWindow(), wnd::WM_COMMAND, wnd::MAKEWPARAM(kCommands[choice], 0), 0);
    } else if (choice == 5) {
        wnd::PostMessage(frame.FrameWindow(), wnd::WM_CLOSE, 0, 0);
    }
}

// Asks the window to close instead of ending the program directly, so this command and a WM_CLOSE
// from elsewhere take the same path through the frame.
void OnExit(MenuCommandFrame& frame, int) { wnd::PostMessage(frame.FrameWindow(), wnd::WM_CLOSE, 0, 0); }

// Edit ---------------------------------------------------------------------------------------

void OnEditCommand(MenuCommandFrame&, int id) {
    if (Realtime()) return;
    // Undo and redo come before the scene check because they work on gUndoHistory alone. Through
    // RunEditorCommand a scene is needed anyway, since EditEnabled refuses every edit command
    // without one.
    if (id == 57643) {
        gUndoHistory.Undo();
        return;
    }
    if (id == 57644) {
        gUndoHistory.Redo();
        return;
    }
    if (!gScene) return;
    switch (id) {
        case 57635: gScene->Cut(); return;
        case 57634: gScene->Copy(); return;
        case 57637: gScene->Paste(); return;
        case 3000: gScene->DeleteSelection(); return;
        case 3001: gScene->SetAllSelected(true); return;
        case 3002: gScene->SetAllSelected(false); return;
        case 1229: gScene->Group(); return;
        case 1230: gScene->Ungroup(); return;
        case 3003: gScene->BringToTop(); return;
        case 3004: gScene->SendToBottom(); return;
        default: return;
    }
}

// Serves the menu states and also, through RunEditorCommand, as the gate before OnEditCommand
// runs. Ids without a case of their own, such as 3001 and 3002, need no more than a scene out of
// realtime.
bool EditEnabled(int id) {
    if (!SceneOutOfRealtime()) return false;
    const std::vector<Object*> selection = Selection();
    switch (id) {
        // A null text counts as nothing to undo; the same holds for redo.
        case 57643: return gUndoHistory.GetUndoText() != nullptr;
        case 57644: return gUndoHistory.GetRedoText() != nullptr;
        case 57634:
        case 57635: return !selection.empty() && !EditPoints();
        case 57637: return !EditPoints() && gScene->CanPaste();
        case 3000: return !selection.empty();
        case 3003:
        case 3004:
            // One region anywhere in the selection is enough, whatever else is selected with it.
            return !EditPoints() &&
                   std::any_of(selection.begin(), selection.end(), [](Object* o) { return o->IsKindOf(kClassRegion); });
        case 1229:
            // Only groupable objects count: three selected objects of which one is groupable leave
            // the command disabled.
            return !EditPoints() &&
                   std::count_if(selection.begin(), selection.end(), [](Object* o) { return o->IsGroupable(); }) >= 2;
        case 1230:
            // A group that carries a group handle of its own does not count, so a selection
            // holding only such groups cannot be ungrouped.
            return !EditPoints() && std::any_of(selection.begin(), selection.end(), [](Object* o) {
                       return o->IsKindOf(kClassGroup) && o->GroupHandle().IsEmpty();
                   });
        default: return true;
    }
}

// Tools --------------------------------------------------------------------------------------

constexpr MenuCommandEntry kToolTable[] = {
    {1200, kClassAddRegionTool, kClassRegion, 28},
    {1201, kClassAddTreeTool, kClassTree, 25},
    {1202, kClassAddPathTool, kClassPath, 24},
    {1203, kClassAddStreamTool, kClassStream, 39},
    {1204, kClassAddPondTool, kClassPond, 29},
    {1205, kClassAddEdgingTool, kClassEdging, 23},
    {1206, kClassAddRetWallTool, kClassRetWall, 26},
    {1207, kClassAddBuildingTool, kClassBuilding, 16},
    {1208, kClassAddAccessoryTool, kClassAccessory, 21},
    {1226, kClassAddPlantTool, kClassPlant, 38},
    {1209, kClassAddWindowTool, kClassWindow, 18},
    {1210, kClassAddDoorTool, kClassDoor, 17},
    {1222, kClassAddBuildingLightTool, kClassBuildingLight, 44},
    {1211, kClassAddFenceTool, kClassFence, 20},
    {1225, kClassAddLotBoundaryTool, kClassLotBoundary, 33},
    {1212, kClassAddRockTool, kClassRock, 22},
    {1213, kClassAddWaterfallTool, kClassWaterfall, 40},
    {1214, kClassAddFountainTool, kClassFountain, 41},
    {1215, kClassAddJumpingJetTool, kClassJumpingJet, 42},
    {1216, kClassAddLightTool, kClassLight, 30},
    {1217, kClassAddDeckTool, kClassDeck, 27},
    {1218, kClassAddDeckStairsTool, kClassDeckStairs, 19},
    {1219, kClassAddSlopeTool, kClassSlope, 35},
    {1220, kClassAddHeightGridTool, kClassHeightGrid, 32},
    {1221, kClassAddHeightMapTool, kClassHeightMap, 31},
    {1223, kClassAddPictureTool, kClassPicture, 14},
    {3109, kClassAddTreeEditorTool, kClassTreeEditor, -1},
    {1224, kClassAddRockBorderTool, kClassRockBorder, 37},
    {3103, kClassAddRealtimeCameraTool, kClassRealtimeCamera, 15},
    {1227, kClassAddDimensionTool, kClassDimension, 36},
    {1228, kClassAddTextTool, kClassText, 43},
    {1300, kClassMoveTool, 0, 3},
    {1302, kClassScaleTool, 0, 13},
    {1301, kClassRotateTool, 0, 4},
    {1303, kClassPanTool, 0, 12},
    {1304, kClassZoomTool, 0, 10},
    {1305, kClassOrbitTool, 0, 2},
};

// SetTool refuses every tool but the walkthrough's while it runs: no guard of its own.
void OnTool(MenuCommandFrame&, int id) {
    // The key is worked out when the command runs, because the same id can mean another tool in
    // edit-points mode. The registry test repeats ToolEnabled's, so SetTool gets a registered
    // class even if this is called directly.
    const int key = ToolClassOfCommand(id);
    if (gScene && key != 0 && gControlRegistry.FindByKey(key)) gScene->SetTool(key);
}

// A tool whose class this build does not have yet cannot be chosen.
bool ToolEnabled(int id) {
    const int key = ToolClassOfCommand(id);
    return gScene && key != 0 && gControlRegistry.FindByKey(key) != nullptr;
}

void OnCategory(MenuCommandFrame& frame, int id) { frame.ShowCategory(id); }

// View ---------------------------------------------------------------------------------------

void OnViewCommand(MenuCommandFrame&, int id) {
    // The view is the only condition, so these commands also work while the walkthrough runs.
    // Their table entries have no enabled callback: without a view they still show as enabled and
    // do nothing.
    if (!gView) return;
    switch (id) {
        case 2200: gView->OnTopDown(); return;
        case 2201: gView->OnPerspective(); return;
        case 1307: gView->OnZoomToSelection(); return;
        default: return;
    }
}

void OnRealtime(MenuCommandFrame&, int) { RealtimeSettingsCommand(); }
// Does not test for realtime, unlike most enabled callbacks here, so the command stays enabled
// during the walkthrough.
bool RealtimeEnabled(int) { return gScene && gView; }

void OnCreateMovie(MenuCommandFrame& frame, int) {
    if (SceneOutOfRealtime()) CreateMovieCommand(frame.FrameWindow());
}
bool CreateMovieEnabled(int) { return SceneOutOfRealtime(); }

void OnPrint(MenuCommandFrame& frame, int id) {
    if (!SceneOutOfRealtime()) return;
    // The table sends two ids here: 3136 prints a saved picture, and 57607 takes the other branch
    // and prints the view.
    if (id == 3136) {
        PrintScreenShotCommand(frame.FrameWindow());
    } else {
        PrintCommand();
    }
}

void OnWizard(MenuCommandFrame& frame, int id) {
    if (!SceneOutOfRealtime()) return;
    switch (id) {
        case 3141: RunPondWizard(frame.FrameWindow()); break;
        case 3142: RunHouseWizard(frame.FrameWindow()); break;
        // Within the table's range this is 3143. An id added to that range without its own case
        // would open the lot wizard too.
        default: RunLotWizard(frame.FrameWindow()); break;
    }
    // Refreshed after every wizard, finished or cancelled, since its outcome is not looked at
    // here.
    frame.UpdateTitleAndMenus();
}

// The two ids act as a radio pair: with a view exactly one of them is checked, and without a view
// neither is.
bool ViewChecked(int id) { return gView && (id == 2200 ? gView->IsTopDown() : !gView->IsTopDown()); }

void OnShowHide(MenuCommandFrame& frame, int) {
    if (!SceneOutOfRealtime()) return;
    ShowHideDlg dialog(frame.FrameWindow());
    if (dialog.DoModal() == wnd::IDOK) frame.UpdateTitleAndMenus();
    // The redraw is asked for after Cancel as well, while the title and menus are refreshed on OK
    // only.
    frame.RequestRedraw();
}

// Settings -----------------------------------------------------------------------------------

void OnSettingsCommand(MenuCommandFrame& frame, int id) {
    // Settings exist apart from the scene, so these commands need gSettings but no open scene.
    if (!gSettings || Realtime()) return;
    switch (id) {
        case 1401:
            // This toggle goes through a setter, while the two snaps below are plain fields. It is
            // also the only one of the three that asks for a redraw.
            gSettings->SetAutoDim(!gSettings->autoDim);
            frame.UpdateTitleAndMenus();
            frame.RequestRedraw();
            return;
        case 1402:
            gSettings->gridSnap = !gSettings->gridSnap;
            frame.UpdateTitleAndMenus();
            return;
        case 1403:
            gSettings->angleSnap = !gSettings->angleSnap;
            frame.UpdateTitleAndMenus();
            return;
        case 1404: {
            SnapSettings dialog(frame.FrameWindow());
            if (dialog.DoModal() == wnd::IDOK) frame.UpdateTitleAndMenus();
            frame.RequestRedraw();
            return;
        }
        case 3152: {
            EnvironmentSettings dialog(frame.FrameWindow());
            dialog.DoModal();
            return;
        }
        case 3154: {
            ProgramSettings dialog(frame.FrameWindow());
            if (dialog.DoModal() == wnd::IDOK) frame.UpdateTitleAndMenus();
            frame.RequestRedraw();
            return;
        }
        default: return;
    }
}

bool SettingsChecked(int id) {
    if (!gSettings) return false;
    // The table calls this for 1401 to 1403 only, so the last branch stands for 1403. An id added
    // to that range would wrongly show the angle snap's state unless it gets a branch here.
    return id == 1401 ? gSettings->autoDim : id == 1402 ? gSettings->gridSnap : gSettings->angleSnap;
}

// The ground texture belongs to the scene's terrain: nothing to set without a scene, nor while
// the walkthrough shows it.
void OnTerrainSettings(MenuCommandFrame& frame, int) {
    if (!SceneOutOfRealtime()) return;
    TerrainSettings dialog(frame.FrameWindow());
    dialog.DoModal();
}

// No desktop of this system takes a wallpaper from the program: the picture is chosen, then the
// user is told.
void OnWallpaper(MenuCommandFrame& frame, int) {
    if (Realtime()) return;
    std::string path;
    if (!OpenScreenShotDialog(path, frame.FrameWindow())) return;
    App::Prompt(kNoWallpaperPrompt, "", wnd::MB_ICONERROR);
}

void OnSetupScreenSaver(MenuCommandFrame& frame, int) {
    if (Realtime()) return;
    // Any answer but Yes, or a cancelled file dialog after it, ends the command before
    // InstallScreenSaver touches the profile.
    if (App::Prompt(kSetupSaverPrompt, "", wnd::MB_YESNO | wnd::MB_ICONQUESTION) != wnd::IDYES) return;
    std::string path;
    if (OpenMovieDialog(path, frame.FrameWindow())) InstallScreenSaver(path);
}

void OnSaveScreenSaver(MenuCommandFrame&, int) {
    if (!SceneOutOfRealtime()) return;
    BuildSaverPackage();
}

// Help ---------------------------------------------------------------------------------------

// Only a web address goes to the desktop's opener: a setting naming a file or a program must
// not run it.
void OpenWebAddress(MenuCommandFrame& frame) {
    // HelpSettings returns by value and `address` refers into this copy, so the copy has to live
    // as long as the reference.
    const EditorHelpSettings settings = HelpSettings();
    const std::string& address = settings.webAddress;
    if (!address.starts_with("https://") && !address.starts_with("http://")) {
        Log("Help: '%s' is not a web address", address.c_str());
        return;
    }
    // Done before the opener is called, so the frame stays minimised even when opening fails; that
    // failure goes to the log only.
    frame.MinimizeFrame();
    std::string error;
    if (!platform::OpenWithDesktop(address, &error)) Log("Help: cannot open %s: %s", address.c_str(), error.c_str());
}

void OnHelpCommand(MenuCommandFrame& frame, int id) {
    // The whole Help menu, the About box included, needs a scene out of realtime. The table's
    // NeedsScene asks the same, and case 3165 relies on it to use gScene.
    if (!SceneOutOfRealtime()) return;
    switch (id) {
        case 3165: gScene->ShowContextHelp(); return;
        case 3161: ShowHelpPage(kHelpContentsPage); return;
        case 57666: ShowHelpPage(kHelpIndexPage); return;
        case 3163: ShowHelpPage(kHelpSearchPage); return;
        case 3171: App::Prompt(kSupportPrompt, HelpSettings().supportContact, wnd::MB_ICONINFORMATION); return;
        case 3173: OpenWebAddress(frame); return;
        case 57664: {
            AboutBox about(frame.FrameWindow());
            about.DoModal();
            return;
        }
        default: return;
    }
}

// Recent files -------------------------------------------------------------------------------

// A recent file that no longer opens leaves the list, as it would leave the menu.
void OnRecentFile(MenuCommandFrame&, int id) {
    if (!gApp || !SceneOutOfRealtime()) return;
    const std::vector<std::string>& files = gApp->RecentFiles();
    // The cast lets one comparison catch both ends: an id below the first, such as 57615, gives
    // -1, which becomes a huge unsigned index and fails the size test.
    const std::size_t index = static_cast<std::size_t>(id - kFirstRecentFile);
    if (index >= files.size()) return;
    // A copy, because `files` refers to the application's own list, which may change while the
    // scene is opened and does change on removal. A reference into it could then dangle.
    const std::string path = files[index];
    // Refusing here returns before the open is tried, so the entry stays in the list.
    if (!gScene->PromptSaveChanges(kSaveChangesPrompt)) return;
    if (!gScene->Open(path)) gApp->RemoveFromRecentFileList(path);
}

bool RecentEnabled(int id) {
    // With three recent files, 57616 to 57618 are enabled and 57619 is not. The size is cast to
    // int so that the comparison is signed.
    return gApp && SceneOutOfRealtime() && id - kFirstRecentFile < static_cast<int>(gApp->RecentFiles().size());
}

// The table ----------------------------------------------------------------------------------

bool NeedsScene(int) { return SceneOutOfRealtime(); }

// Ranges must rise without overlapping, because FindEditorCommand searches them by halves. A range
// claims every id inside it, so ids with no handler are left out by splitting: 57600..57601 and
// 57603..57604 leave 57602 unknown. Where the enabled callback is null, the handler's own guards
// are the only check.
constexpr EditorCommand kTable[] = {
    {1200, 1228, &OnTool, &ToolEnabled, nullptr},
    {1229, 1230, &OnEditCommand, &EditEnabled, nullptr},
    {1300, 1305, &OnTool, &ToolEnabled, nullptr},
    {1307, 1307, &OnViewCommand, nullptr, nullptr},
    {1400, 1400, &OnShowHide, &NeedsScene, nullptr},
    {1401, 1403, &OnSettingsCommand, nullptr, &SettingsChecked},
    {1404, 1404, &OnSettingsCommand, nullptr, nullptr},
    {1405, 1405, &OnWallpaper, nullptr, nullptr},
    {1406, 1406, &OnSetupScreenSaver, nullptr, nullptr},
    {1407, 1407, &OnTerrainSettings, &NeedsScene, nullptr},
    {1900, 1904, &OnCategory, nullptr, nullptr},
    {2200, 2201, &OnViewCommand, nullptr, &ViewChecked},
    {2202, 2202, &OnRealtime, &RealtimeEnabled, nullptr},
    {3000, 3004, &OnEditCommand, &EditEnabled, nullptr},
    {3103, 3103, &OnTool, &ToolEnabled, nullptr},
    {3107, 3107, &OnCreateMovie, &CreateMovieEnabled, nullptr},
    {3109, 3109, &OnTool, &ToolEnabled, nullptr},
    {3136, 3136, &OnPrint, &NeedsScene, nullptr},
    {3141, 3143, &OnWizard, &NeedsScene, nullptr},
    {3152, 3152, &OnSettingsCommand, nullptr, nullptr},
    {3154, 3154, &OnSettingsCommand, nullptr, nullptr},
    {3157, 3157, &OnWelcome, nullptr, nullptr},
    {3158, 3158, &OnFileCommand, &NeedsScene, nullptr},
    {3161, 3161, &OnHelpCommand, &NeedsScene, nullptr},
    {3163, 3163, &OnHelpCommand, &NeedsScene, nullptr},
    {3165, 3165, &OnHelpCommand, &NeedsScene, nullptr},
    {3171, 3171, &OnHelpCommand, &NeedsScene, nullptr},
    {3173, 3173, &OnHelpCommand, &NeedsScene, nullptr},
    {3176, 3176, &OnSaveScreenSaver, &NeedsScene, nullptr},
    {57600, 57601, &OnFileCommand, &NeedsScene, nullptr},
    {57603, 57604, &OnFileCommand, &NeedsScene, nullptr},
    {57607, 57607, &OnPrint, &NeedsScene, nullptr},
    {57616, 57631, &OnRecentFile, &RecentEnabled, nullptr},
    {57634, 57635, &OnEditCommand, &EditEnabled, nullptr},
    {57637, 57637, &OnEditCommand, &EditEnabled, nullptr},
    {57643, 57644, &OnEditCommand, &EditEnabled, nullptr},
    {57664, 57664, &OnHelpCommand, &NeedsScene, nullptr},
    {57665, 57665, &OnExit, nullptr, nullptr},
    {57666, 57666, &OnHelpCommand, &NeedsScene, nullptr},
};

}  // namespace

// The spans returned here and by EditorCommands view constant arrays that last as long as the
// program, so callers may keep them.
std::span<const MenuCommandEntry> MenuCommandTable() { return kToolTable; }

std::span<const EditorCommand> EditorCommands() { return kTable; }

// Each range must start above the end of the one before: 1229 after 1200..1228 passes, 1228 would
// not. Starting from 0 also rules out ids of zero or less. A null `run` fails as well, because
// RunEditorCommand calls it unchecked.
bool EditorCommandsInOrder() {
    int last = 0;
    for (const EditorCommand& c : kTable) {
        if (c.firstId <= last || c.lastId < c.firstId || !c.run) return false;
        last = c.lastId;
    }
    return true;
}

const EditorCommand* FindEditorCommand(int commandId) {
    // Finds the first range that does not end before the id; the test on firstId then rejects ids
    // lying in a gap. For 1202 that is 1200..1228, a match. For 1306 it is 1307..1307, which
    // starts too late, so the result is null. An id above 57666 reaches the end of the table.
    const auto* it = std::lower_bound(std::begin(kTable), std::end(kTable), commandId,
                                      [](const EditorCommand& c, int id) { return c.lastId < id; });
    return it != std::end(kTable) && it->firstId <= commandId ? it : nullptr;
}

bool IsEditorCommandEnabled(int commandId) {
    const EditorCommand* c = FindEditorCommand(commandId);
    // True does not promise an effect: 1404, for example, has no callback and is enabled here, yet
    // its handler returns at once without settings or in realtime.
    return c && (!c->enabled || c->enabled(commandId));
}

bool IsEditorCommandChecked(int commandId) {
    const EditorCommand* c = FindEditorCommand(commandId);
    return c && c->checked && c->checked(commandId);
}

bool RunEditorCommand(MenuCommandFrame& frame, int commandId) {
    const EditorCommand* c = FindEditorCommand(commandId);
    // The state is asked again at the moment of running, since it may have changed after a menu
    // was drawn, and an accelerator needs no menu at all.
    if (!c || (c->enabled && !c->enabled(commandId))) return false;
    c->run(frame, commandId);
    // Means that the handler was called, not that it changed something: a cancelled dialog gives
    // true as well.
    return true;
}

int ToolClassOfCommand(int commandId) {
    // The object tools become the point tools while the scene edits points.
    if (EditPoints()) {
        if (commandId == 1300) return kClassSubMoveTool;
        if (commandId == 1301) return kClassSubRotateTool;
        if (commandId == 1302) return kClassSubScaleTool;
    }
    // Searched from the start because this table is not sorted by id: 1226 stands between 1208 and
    // 1209. The view tools 1303 to 1305 get their class here in edit-points mode too.
    for (const MenuCommandEntry& e : kToolTable) {
        if (e.commandId == commandId) return e.toolClassKey;
    }
    // OnTool and ToolEnabled test for this 0 before they ask the registry.
    return 0;
}


// Read at each call rather than kept. The struct's initial values are passed along as the
// fallbacks, so the defaults are written in one place, the header.
EditorHelpSettings HelpSettings() {
    EditorHelpSettings s;
    const profile::Profile& p = profile::UserProfile();
    s.supportContact = p.GetString(kSettingsSection, "SupportContact", s.supportContact);
    s.webAddress = p.GetString(kSettingsSection, "WebAddress", s.webAddress);
    return s;
}

void ShowHelpPage(const char* page) {
    if (!SceneOutOfRealtime()) return;
    // The folder is appended directly, so gBaseDir has to end with a separator already.
    // ToNativePath converts the joined path afterwards.
    const std::string folder = gBaseDir + "help\\";
    std::string path = platform::ToNativePath(folder + page);
    // A missing page falls back to the contents page. That one is not tested: if it is missing
    // too, the opener is still called and a failure is logged.
    if (!platform::IsRegularFile(path)) path = platform::ToNativePath(folder + kHelpContentsPage);
    std::string error;
    if (!platform::OpenWithDesktop(path, &error)) Log("Help: cannot open %s: %s", path.c_str(), error.c_str());
}

void InstallScreenSaver(const std::string& file) {
    if (Realtime()) return;
    profile::Profile& p = profile::UserProfile();
    p.WriteString(kSaverSection, "File 0", file);
    // The loop has no body: the deletion is its condition. With "File 1", "File 2" and "File 4"
    // stored, the first two go, the missing "File 3" ends the loop and "File 4" stays.
    for (int n = 1; p.DeleteValue(kSaverSection, "File " + std::to_string(n)); ++n) {
    }
    // Shown after the profile has been written, so the chosen file is recorded in spite of the
    // error icon.
    App::Prompt(kNoInstallerPrompt, "", wnd::MB_ICONERROR);
}
