// Writes the saver's scene files ("<scene>.tks" directly in the data folder), built through
// the program's own scene classes and scene writer.
//
//   scenes <data folder>

#include <cstdio>
#include <string>

#include "app/DataStore.h"
#include "assets/scenes/GardenScenes.h"
#include "platform/system/Files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scenes <data folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The shaping reads its height images while the scenes are built (the ground under the
    // tours): they come from the data folder, where their generator wrote them.
    std::string missing;
    std::unique_ptr<MemorySource> images = gardenscenes::ReadShapingImages(folder, &missing);
    if (!images) {
        std::fprintf(stderr, "scenes: cannot read %s\n", missing.c_str());
        return 1;
    }
    gardenscenes::BuildingSession session(std::move(images));
    for (const gardenscenes::SceneSpec& spec : gardenscenes::SaverScenes()) {
        const std::string text = gardenscenes::SceneTextOf(session.GetScene(), spec);
        const std::string path = folder + "/" + spec.name + ".tks";
        std::string error;
        if (!platform::WriteFileAtomically(path, text, &error)) {
            std::fprintf(stderr, "scenes: cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
