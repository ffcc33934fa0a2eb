#pragma once

// The class-default property lists: one entry per class that has a property table, in the
// order the classes were initialised (registration order). The Add tools' panels edit the
// tables themselves; the entry remembers the texts each table had after its class
// initialisation, so that a new or cleared document starts from them again.

#include <string>
#include <vector>

#include "app/PropEntry.h"

struct ClassDefaults {
    int classKey = 0;
    PropList* table = nullptr;            // the class's static table
    std::vector<std::string> values;      // its value texts after class initialisation

    // Records the table's current texts as the class's defaults and appends the entry; a
    // class registered again replaces its entry (so running the class initialisations twice
    // does not change the count the "[DefaultProps]" section is checked against). Nothing
    // for class key 0.
    static void Register(int classKey, PropList& table);
    // Writes every entry's recorded texts back into its table.
    static void RestoreAll();
    // Forgets every entry (the end of the main loop).
    static void Clear();
    // The class's table (what its Add tool's form edits and its placement reads); null for a
    // class without one.
    static PropList* Find(int classKey);
};

extern std::vector<ClassDefaults> gClassDefaults;
