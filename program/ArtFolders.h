#pragma once

// The data folders the art browser opens and the kind of file it lists in each: the folder of
// every texture, model and style entry of the classes' property tables (the entry's extra
// text), and the folders the dialogs and wizards browse on their own. The build makes the
// thumbnail of every file there (assets/previews/), and the content check finds each packed.

#include <string>
#include <vector>

struct ArtFolder {
    std::string folder;  // program-relative, ending with a backslash ("data\rock\model\")
    int category = 0;    // the FileKind listed: 0 images, 3 models, 9 fence styles
};

// Each folder and kind once, in the order first met. The classes' tables must be built
// (the class initialisations have run).
std::vector<ArtFolder> BrowsedArtFolders();
