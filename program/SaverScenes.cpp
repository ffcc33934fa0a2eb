// The scenes the screen saver can run and the saver's run of one: the settings dialog and the
// run choose the scene side by side here, the run then reads it from the package with its
// realtime data, holds the screen size to one the device offers and starts the walkthrough.

#include "program/SaverScenes.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/Scene.h"
#include "app/math/Clock.h"
#include "platform/profile/Profile.h"
#include "render/Device.h"

namespace {

constexpr int kErrorOpening = 1100;
constexpr int kErrorReading = 1102;

// The configured full-screen size when the device offers it, else the fallback of its class.
void CheckFullScreenResolution() {
    if (!gSettings || !gDevice) return;
    const std::pair<int, int> wanted{gSettings->fullScreenRes[0], gSettings->fullScreenRes[1]};
    const auto& sizes = gDevice->GetFullscreenSizes();
    if (std::find(sizes.begin(), sizes.end(), wanted) != sizes.end()) return;
    const bool small = gDevice->IsSoftware() || gDevice->IsLowEnd();
    const int width = small ? 640 : 800;
    const int height = small ? 480 : 600;
    App::Log("Resolution %dx%d not supported by device. Using %dx%d", wanted.first, wanted.second, width, height);
    gSettings->fullScreenRes[0] = width;
    gSettings->fullScreenRes[1] = height;
}

}  // namespace

void ListSaverScenes(std::vector<std::string>& out, bool withRandom) {
    out.clear();
    std::vector<std::string> files;
    if (gDataStore) gDataStore->Enumerate(kFileKindScene, "data\\", files);
    if (files.empty()) files.push_back(std::string(kDefaultSaverScene) + ".tks");
    int defaultAt = -1;
    for (const std::string& file : files) {
        const std::string name = SplitPath(file).name;
        if (defaultAt < 0 && EqualsNoCase(name, kDefaultSaverScene)) defaultAt = static_cast<int>(out.size());
        out.push_back(name);
    }
    if (defaultAt > 0) std::swap(out[0], out[static_cast<size_t>(defaultAt)]);
    if (withRandom) out.push_back(kRandomSaverScene);
}

std::string PickRandomSaverScene() {
    std::vector<std::string> scenes;
    ListSaverScenes(scenes, false);
    std::srand(GetSystemTimeMs());
    return scenes[static_cast<size_t>(std::rand()) % scenes.size()];
}

std::string GetSaverSceneName(bool resolveRandom) {
    std::string name = profile::UserProfile().GetString("Settings", "Scene", kDefaultSaverScene);
    if (!resolveRandom || !EqualsNoCase(name, kRandomSaverScene)) return name;
    return PickRandomSaverScene();
}

// The settings' scene, or one of the package's at random. A stored name that would reach
// outside the data folder is no scene of ours.
std::string ChooseSaverScene() {
    std::string name = gSettings ? gSettings->saverScene : std::string(kDefaultSaverScene);
    if (!IsSafeDataName(name)) {
        App::Log("Scene name '%s' is not a data file name; using %s", name.c_str(), kDefaultSaverScene);
        name = kDefaultSaverScene;
    }
    if (EqualsNoCase(name, kRandomSaverScene)) name = PickRandomSaverScene();
    return name;
}

bool StartSaverScene(std::string* chosen) {
    if (!gScene || !gSettings) return false;
    gSettings->ReadSaverSettings();
    const std::string name = ChooseSaverScene();
    if (chosen) *chosen = name;

    if (gApp) gApp->ShowLoadingWindow();
    gScene->New();

    const std::string dataPath = "data\\" + name + ".bin";
    App::Log("Loading %s", dataPath.c_str());
    std::unique_ptr<DataStream> data = gDataStore ? gDataStore->Open(dataPath, 1) : nullptr;
    if (!data) {
        gScene->StopRealtime();
        App::Error(kErrorReading, dataPath);
        return false;
    }
    // A scene that does not open has nothing its realtime data could belong to: the run ends
    // here (its own message was shown) instead of playing the empty document.
    if (!gScene->Open("data\\" + name + ".tks")) {
        if (gApp) gApp->CloseLoadingWindow();
        return false;
    }
    // The saver's own values win over the scene file's; the scene is the one drawn, which
    // names the files of its realtime data (the terrain's lightmap picture).
    gSettings->ReadSaverSettings();
    gSettings->saverScene = name;
    // The saver never builds lightmaps: they come with the realtime data.
    const int shadowQuality = gSettings->shadowQuality;
    gSettings->shadowQuality = 0;
    CheckFullScreenResolution();
    gScene->StartRealtime();
    gSettings->shadowQuality = shadowQuality;

    const bool loaded = gScene->LoadLightmaps(*data);
    if (!loaded) gScene->StopRealtime();
    if (gApp) gApp->CloseLoadingWindow();
    data->Close();
    return loaded;
}

void RunSaver() {
    if (gScene && gScene->IsRealtime()) return;
    std::string name;
    if (!StartSaverScene(&name)) FatalId(kErrorOpening, name);
}
