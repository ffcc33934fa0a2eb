/*
 * Uses the class key directly as an index into the vector, so the order of the Register calls
 * decides which makers a key finds.
 */
#include "app/ClassPanels.h"

#include <utility>

ClassPanelTable gClassPanels;

int ClassPanelTable::Register(const ClassPanelMakers& makers) {
    mEntries.push_back(makers);
    return Count() - 1;
}

ClassPanelMakers ClassPanelTable::Find(int classKey) const {
    if (classKey < 0 || classKey >= Count()) return {};
    return mEntries[static_cast<size_t>(classKey)];
}

std::unique_ptr<PropPanel> ClassPanelTable::MakePanel(int classKey, std::vector<Object*> objects) const {
    // The fallback works per maker: a class registered with only an addForm takes key 0's panel
    // here but keeps its own form in MakeAddForm.
    PropPanelMaker maker = Find(classKey).panel;
    if (!maker) maker = Find(0).panel;
    return maker ? maker(std::move(objects)) : nullptr;
}

std::unique_ptr<PropPanel> ClassPanelTable::MakeAddForm(int classKey, PropList& defaults) const {
    AddFormMaker maker = Find(classKey).addForm;
    if (!maker) maker = Find(0).addForm;
    return maker ? maker(defaults, classKey) : nullptr;
}
