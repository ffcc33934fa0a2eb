#pragma once

// The class-key panel table: for each class key, the maker of the panel that edits a
// selection of that class and the maker of its Add tool's form. Object::CreatePropDlg answers
// from it and the Add tools ask it for their forms, so that neither the scene's classes nor
// the tools include the editor that makes the panels. The program fills it at start-up beside
// the class table (RegisterControlClasses), in key order; key 0 is Object's own and holds the
// plain panel that a class without a panel of its own gets.
//
// Filled once before the first panel is asked for and only read afterwards; user-interface
// thread only.

#include <memory>
#include <vector>

#include "app/PropEntry.h"
#include "app/PropPanel.h"

class Object;

// A new panel over `objects` (all of the class the maker is registered for). The panel owns the
// vector, not the objects.
using PropPanelMaker = std::unique_ptr<PropPanel> (*)(std::vector<Object*> objects);
// A new Add-tool form that edits `defaults`, the class-default list of `classKey` (not owned:
// the list is the class's static table, which outlives every form).
using AddFormMaker = std::unique_ptr<PropPanel> (*)(PropList& defaults, int classKey);

struct ClassPanelMakers {
    PropPanelMaker panel = nullptr;
    AddFormMaker addForm = nullptr;
};

class ClassPanelTable {
public:
    // Appends the makers of the next class key (0 first) and answers that key; the filler
    // checks the answer against the key it meant, as the class table does.
    int Register(const ClassPanelMakers& makers);
    int Count() const { return static_cast<int>(mEntries.size()); }
    void Clear() { mEntries.clear(); }

    // The makers of `classKey` as registered; none for a key past the table.
    ClassPanelMakers Find(int classKey) const;
    // A new panel over `objects`, which are of class `classKey`: its own maker's, else the
    // plain panel of key 0; null when the table has neither (a build without the editor).
    std::unique_ptr<PropPanel> MakePanel(int classKey, std::vector<Object*> objects) const;
    // The Add tool's form of `classKey` over its class defaults, likewise.
    std::unique_ptr<PropPanel> MakeAddForm(int classKey, PropList& defaults) const;

private:
    std::vector<ClassPanelMakers> mEntries;
};

extern ClassPanelTable gClassPanels;
