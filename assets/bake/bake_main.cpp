// The build's realtime-data baker: for each scene of the staged data folder, opens the scene and
// writes its realtime data with the saver package writer's own step: every object's data in
// render-list order to "<scene>.bin" beside "<scene>.tks", with the lightmap pictures.
//
//   tw_bake <data folder> [scene name...]     (no names: every ".tks" directly in the folder)
//
// Exit code 0 when every scene was baked, 1 when one could not be, 2 for a wrong command line.
// The program runs without a screen: the objects' meshes live on a software device over an
// in-memory window that is never shown; settings are kept in memory only.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/LogFile.h"
#include "app/SaverPackage.h"
#include "app/Scene.h"
#include "assets/bake/BuildTool.h"
#include "program/HeadlessProgram.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"

namespace fs = std::filesystem;

namespace {

bool Bake(Scene& scene, const std::string& name) {
    const std::string scenePath = "data\\" + name + ".tks";
    if (!IsSafeDataName(name) || !scene.Open(scenePath)) {
        std::fprintf(stderr, "tw_bake: cannot open %s\n", scenePath.c_str());
        return false;
    }
    // The package writer's own step: realtime in the window (which builds the lightmaps at the
    // scene's shadow quality), the objects' data, the terrain's lightmap picture and the
    // lightmap sheets, all beside the scene. The files take the scene's name.
    gSettings->saverScene = name;
    const std::string dataPath = "data\\" + name + ".bin";
    std::string failed;
    switch (WriteRealtimeData(scene, dataPath, "data\\", nullptr, failed)) {
        case RealtimeDataResult::kWritten:
            std::printf("tw_bake: %s\n", dataPath.c_str());
            return true;
        case RealtimeDataResult::kCancelled:
            std::fprintf(stderr, "tw_bake: realtime did not start for %s\n", scenePath.c_str());
            return false;
        case RealtimeDataResult::kCannotCreate:
        case RealtimeDataResult::kWriteFailed:
            break;
    }
    std::fprintf(stderr, "tw_bake: cannot write %s\n", failed.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tw_bake <data folder> [scene name...]\n");
        return 2;
    }
    const fs::path dataFolder = fs::absolute(argv[1]);
    if (!fs::is_directory(dataFolder)) {
        std::fprintf(stderr, "tw_bake: %s is no folder\n", argv[1]);
        return 2;
    }
    // The base folder holds "data\"; every name the scene reads is relative to it.
    if (!buildtool::EnterBaseFolder(dataFolder)) {
        std::fprintf(stderr, "tw_bake: cannot enter %s\n", dataFolder.parent_path().string().c_str());
        return 2;
    }
    std::vector<std::string> names(argv + 2, argv + argc);
    if (names.empty()) {
        for (const fs::directory_entry& e : fs::directory_iterator(dataFolder)) {
            if (e.is_regular_file() && GetFileKind(e.path().filename().string()) == kFileKindScene) {
                names.push_back(e.path().stem().string());
            }
        }
        std::sort(names.begin(), names.end());
    }

    gLog.Open((dataFolder.parent_path() / "bake-log.txt").string().c_str());
    // Meshes and textures need a device; nothing is drawn, so the software device over a window
    // that never opens serves. The user's settings play no part in what the build makes.
    HeadlessOptions options = buildtool::ToolOptions();
    // The bake runs as the saver's does, progress window included (on a display nobody sees).
    options.saverHooks = true;
    options.scene = HeadlessOptions::SceneStart::kNew;
    HeadlessProgram program;
    int failures = 0;
    if (!program.Start(std::move(options))) {
        std::fprintf(stderr, "tw_bake: %s\n",
                     program.Error() == "no scene class" ? "this build has no scene document" : "no render device");
        failures = 1;
    } else {
        for (const std::string& name : names) {
            if (!Bake(*program.GetScene(), name)) ++failures;
        }
    }
    // The scene and its objects go before the settings they read, as at the program's end.
    program.End();
    wnd::Shutdown();
    gLog.Close();
    return failures == 0 ? 0 : 1;
}
