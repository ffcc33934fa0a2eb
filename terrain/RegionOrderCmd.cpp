/*
 * Works out a new stacking of the scene's regions once, at construction, and can then replay it in
 * either direction. The constructor only reads the scene and stores an old and a new priority for
 * each region; Apply later writes one side of those records and has the scene re-sort its render
 * list. Make turns a command without records into null.
 */
#include "terrain/RegionOrderCmd.h"

#include <algorithm>

#include "app/Scene.h"
#include "terrain/Region.h"

RegionOrderCmd::RegionOrderCmd(int commandId) : Command(commandId) {
    if (!gScene) return;
    std::vector<Region*> regions;
    int selected = 0;
    for (Object* o : gScene->GetObjectList().Objects()) {
        if (!o->IsKindOf(kClassRegion)) continue;
        regions.push_back(static_cast<Region*>(o));
        if (o->IsSelected()) ++selected;
    }
    if (selected == 0 || selected == static_cast<int>(regions.size())) return;
    // Regions with equal priorities keep their object-list order, and the unsigned comparison puts
    // a negative value after the positive ones.
    std::stable_sort(regions.begin(), regions.end(), [](const Region* a, const Region* b) {
        return static_cast<std::uint32_t>(a->GetRenderPriority()) < static_cast<std::uint32_t>(b->GetRenderPriority());
    });
    std::vector<Region*> order;
    const bool top = commandId == kBringToTop;
    for (int pass = 0; pass < 2; ++pass) {
        // Bring to Top: the others first; Send to Bottom: the selection first.
        const bool takeSelected = (pass == 0) != top;
        for (Region* r : regions) {
            if (r->IsSelected() == takeSelected) order.push_back(r);
        }
    }
    bool changed = false;
    std::uint32_t priority = Region::kFirstPriority;
    for (size_t i = 0; i < order.size(); ++i, ++priority) {
        const auto old = static_cast<std::uint32_t>(order[i]->GetRenderPriority());
        // Uneven old numbers count as a change too: offsets 0, 2, 3 become 0, 1, 2 even when the
        // order stays.
        if (order[i] != regions[i] || old != priority) changed = true;
        mRecords.push_back({ObjectHandle(order[i]), old, priority});
    }
    if (!changed) mRecords.clear();
}

void RegionOrderCmd::Apply(bool forward) {
    for (const Record& r : mRecords) {
        // A record whose handle no longer yields a region is skipped.
        Control* c = r.object.Resolve();
        if (!c || !c->IsKindOf(kClassRegion)) continue;
        static_cast<Region*>(c)->SetRenderPriority(forward ? r.newPriority : r.oldPriority);
    }
    if (gScene) gScene->SortRenderList();
}

std::unique_ptr<Command> RegionOrderCmd::Make(int commandId) {
    auto command = std::make_unique<RegionOrderCmd>(commandId);
    if (command->IsEmpty()) return nullptr;
    return command;
}
