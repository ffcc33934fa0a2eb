#include "program/ArtFolders.h"

#include <algorithm>

#include "app/ClassDefaults.h"
#include "app/FileHelpers.h"
#include "app/PropEntry.h"
#include "objects/TreeEditor.h"

namespace {

// Browsed by the dialogs rather than by a property entry: the terrain settings' ground
// picture, and the wizards' pond, house and fence style pages.
const ArtFolder kDialogFolders[] = {
    {"data\\terrain\\", kFileKindImage},
    {"data\\pond\\", kFileKindStyle},
    {"data\\building\\style\\", kFileKindStyle},
    {"data\\deck_fence\\fence_style\\", kFileKindStyle},
};

int CategoryOf(int propType) {
    switch (propType) {
        case kPropTexture: return kFileKindImage;
        case kPropModel: return kFileKindModel;
        case kPropStyle: return kFileKindStyle;
        default: return -1;
    }
}

void AddOnce(std::vector<ArtFolder>& out, std::string folder, int category);

void AddTable(std::vector<ArtFolder>& out, const PropList& table) {
    for (int i = 0; i < table.Size(); ++i) {
        const int category = CategoryOf(table[i].type);
        if (category >= 0 && !table[i].extra.empty()) AddOnce(out, table[i].extra, category);
    }
}

void AddOnce(std::vector<ArtFolder>& out, std::string folder, int category) {
    AppendBackslash(folder);
    const bool known = std::any_of(out.begin(), out.end(), [&](const ArtFolder& f) {
        return f.category == category && EqualsNoCase(f.folder, folder);
    });
    if (!known) out.push_back({std::move(folder), category});
}

}  // namespace

std::vector<ArtFolder> BrowsedArtFolders() {
    std::vector<ArtFolder> out;
    for (const ClassDefaults& defaults : gClassDefaults) {
        if (defaults.table) AddTable(out, *defaults.table);
    }
    // The tree designer keeps its table out of the class defaults (a new designer starts from
    // its construction values), but its panel browses bark, branches and foliage all the same.
    AddTable(out, TreeEditor::PropertyTable());
    for (const ArtFolder& f : kDialogFolders) AddOnce(out, f.folder, f.category);
    return out;
}
