/*
 * Lists the scenes a saver can play and turns the stored choice into a name, drawing one from the
 * list when the choice is the random entry.
 */
#include "app/SaverScenes.h"

#include <cstdlib>
#include <utility>

#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/math/Clock.h"
#include "platform/profile/Profile.h"

void ListSaverScenes(std::vector<std::string>& out, bool withRandom) {
    out.clear();
    std::vector<std::string> files;
    if (gDataStore) gDataStore->Enumerate(kFileKindScene, "data\\", files);
    // Keeps the list from being empty, which the modulo in PickRandomSaverScene relies on.
    if (files.empty()) files.push_back(std::string(kDefaultSaverScene) + ".tks");
    int defaultAt = -1;
    for (const std::string& file : files) {
        const std::string name = SplitPath(file).name;
        if (defaultAt < 0 && EqualsNoCase(name, kDefaultSaverScene)) defaultAt = static_cast<int>(out.size());
        out.push_back(name);
    }
    // Only two names trade places: a default found at index 3 goes to 0, and the former first goes
    // to 3.
    if (defaultAt > 0) std::swap(out[0], out[static_cast<size_t>(defaultAt)]);
    if (withRandom) out.push_back(kRandomSaverScene);
}

std::string PickRandomSaverScene() {
    std::vector<std::string> scenes;
    // Without the random entry, so the draw cannot return it.
    ListSaverScenes(scenes, false);
    std::srand(GetSystemTimeMs());
    return scenes[static_cast<size_t>(std::rand()) % scenes.size()];
}

std::string GetSaverSceneName(bool resolveRandom) {
    std::string name = profile::UserProfile().GetString("Settings", "Scene", kDefaultSaverScene);
    if (!resolveRandom || !EqualsNoCase(name, kRandomSaverScene)) return name;
    return PickRandomSaverScene();
}
