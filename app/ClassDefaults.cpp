/*
 * Copies each row's value text by position and later writes it back by the same position, so a
 * table's rows must keep their order between Register and RestoreAll.
 */
#include "app/ClassDefaults.h"

std::vector<ClassDefaults> gClassDefaults;

void ClassDefaults::Register(int classKey, PropList& table) {
    if (classKey == 0) return;
    ClassDefaults entry;
    entry.classKey = classKey;
    entry.table = &table;
    entry.values.reserve(static_cast<size_t>(table.Size()));
    for (const PropEntry& row : table.Entries()) entry.values.push_back(row.value);
    // A repeated key overwrites its entry in place: with keys 3 and 5 held, registering 3 again
    // leaves two entries in the same order.
    for (ClassDefaults& existing : gClassDefaults) {
        if (existing.classKey == classKey) {
            existing = std::move(entry);
            return;
        }
    }
    gClassDefaults.push_back(std::move(entry));
}

void ClassDefaults::RestoreAll() {
    for (ClassDefaults& entry : gClassDefaults) {
        if (!entry.table) continue;
        const int n = entry.table->Size();
        // Both bounds matter if the table's size changed since Register: with five rows and four
        // recorded texts, row 4 keeps its present value.
        for (int i = 0; i < n && i < static_cast<int>(entry.values.size()); ++i) {
            (*entry.table)[i].value = entry.values[static_cast<size_t>(i)];
        }
    }
}

void ClassDefaults::Clear() { gClassDefaults.clear(); }

PropList* ClassDefaults::Find(int classKey) {
    for (ClassDefaults& entry : gClassDefaults) {
        if (entry.classKey == classKey) return entry.table;
    }
    return nullptr;
}
