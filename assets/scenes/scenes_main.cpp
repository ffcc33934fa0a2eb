// Writes the saver's scene files ("<scene>.tks" directly in the data folder), built through
// the program's own scene classes and scene writer.
//
//   scenes <data folder>

#include <cstdio>
#include <string>

#include "assets/scenes/GardenScenes.h"
#include "platform/system/Files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scenes <data folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    gardenscenes::BuildingSession session;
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
