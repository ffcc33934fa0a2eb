// Selection by click (cycling through overlapping objects), SHIFT and marquee, one undoable
// change per mouse action.

#include "tools/SelectTool.h"

#include <algorithm>

#include "app/App.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "render/View.h"

namespace {

// What the pick's filter and callback reach through the query, for its duration only.
struct PickContext {
    // Asked by PickFilter whether an object may be selected.
    SelectTool* tool;
    std::vector<PickHit>* hits;
};

// A plain function, because the query takes function pointers; the tool is reached through the
// query's untyped context, which Pick sets before the test.
bool PickFilter(const HitQuery& query, Object* object) {
    return static_cast<const PickContext*>(query.context)->tool->CanSelect(object);
}

// Keeps each object's nearest hit once, then opens the query again so that it goes on to
// the objects behind.
void CollectHit(HitQuery& query) {
    auto* context = static_cast<PickContext*>(query.context);
    if (Object* o = query.hitObject) {
        std::vector<PickHit>& hits = *context->hits;
        // An object can be reported more than once along the ray. A second entry would make the
        // click cycle stop at it twice, so a nearer hit only updates the entry.
        auto it = std::find_if(hits.begin(), hits.end(), [o](const PickHit& h) { return h.object == o; });
        if (it == hits.end()) {
            hits.push_back(PickHit{o, query.hitDistance, query.hitPoint});
        } else if (query.hitDistance < it->distance) {
            it->distance = query.hitDistance;
            it->point = query.hitPoint;
        }
    }
    // With the distance left at this hit, objects farther away would no longer count.
    query.hitDistance = kFarValue;
}

// The sign bit of the key state is set while the key is down.
bool ShiftHeld() { return wnd::GetKeyState(wnd::VK_SHIFT) < 0; }

}  // namespace

// Objects selected under the previous tool that this one refuses are dropped at once, as a
// recorded change.
SelectTool::SelectTool(int index, std::uint32_t magic) : MarqueeTool(index, magic) {
    if (!gScene) return;
    gScene->SetEditPoints(false);
    FilterSelection(true);
}

// ---------------------------------------------------------------------------------------------
// Picking and selecting

void SelectTool::Pick(const CPoint& p, std::vector<PickHit>& hits, int* selected, int* unselected) {
    // Results are reset before the early return, so without a view or scene the caller gets an
    // empty list and zero counts.
    hits.clear();
    if (selected) *selected = 0;
    if (unselected) *unselected = 0;
    if (!gView || !gScene) return;
    Vec3 nearPoint, farPoint;
    gView->GetPickRay(p, nearPoint, farPoint);
    PickContext context{this, &hits};
    HitQuery query(nearPoint, farPoint, kPickFlags, &PickFilter, &CollectHit, nullptr, kPickMode);
    query.context = &context;
    gScene->HitTest(query);
    // Stable, so objects at equal distance keep the order in which the scene reported them.
    std::stable_sort(hits.begin(), hits.end(), [](const PickHit& a, const PickHit& b) { return a.distance < b.distance; });
    if (!selected && !unselected) return;
    for (const PickHit& h : hits) {
        // Either counter may be null on its own; its objects are then not counted.
        int* count = h.object->IsSelected() ? selected : unselected;
        if (count) ++*count;
    }
}

// Four cases by what lies under the cursor: nothing, one object, several with none selected, and
// several with one already selected. Recording is left to ResolvePress.
void SelectTool::ClickSelect(const CPoint& p, bool shift) {
    if (!gScene) return;
    std::vector<PickHit> hits;
    Pick(p, hits);
    if (hits.empty()) {
        // SHIFT on empty ground keeps the selection, so a missed click while adding loses nothing.
        if (!shift) gScene->DeselectAll();
    } else if (hits.size() == 1) {
        Object* o = hits.front().object;
        if (shift) {
            o->SetSelected(!o->IsSelected());
        } else {
            gScene->DeselectAll();
            o->SetSelected(true);
        }
    } else {
        // The hits are sorted, so this is the nearest selected one.
        const auto found = std::find_if(hits.begin(), hits.end(), [](const PickHit& h) { return h.object->IsSelected(); });
        if (found == hits.end()) {
            if (!shift) gScene->DeselectAll();
            hits.front().object->SetSelected(true);
        } else if (shift) {
            found->object->SetSelected(false);
        } else {
            // The next object behind the selected one (after the farthest, the nearest again):
            // clicks on one spot step through what overlaps there.
            std::vector<Object*> selection;
            gScene->GetSelection(selection, true);
            // Selected objects away from the cursor are dropped, while others in the stack keep
            // their state.
            for (Object* o : selection) {
                const bool hit = std::any_of(hits.begin(), hits.end(), [o](const PickHit& h) { return h.object == o; });
                if (!hit) o->SetSelected(false);
            }
            // With three hits and the last selected, (2 + 1) % 3 gives 0, the nearest. There are
            // at least two hits here, so the next object is never the one being deselected.
            const size_t next = (static_cast<size_t>(found - hits.begin()) + 1) % hits.size();
            found->object->SetSelected(false);
            hits[next].object->SetSelected(true);
        }
    }
    FilterSelection(false);
}

void SelectTool::MarqueeSelect(const wnd::RECT& rect, bool shift) {
    if (!gScene) return;
    std::vector<Object*> inside;
    gScene->FindObjectsInRect(rect, inside);
    if (shift) {
        for (Object* o : inside) o->SetSelected(true);
    } else {
        // Without SHIFT the enclosed objects replace the selection, so an empty marquee clears it.
        gScene->SetSelection(inside);
    }
    FilterSelection(false);
}

void SelectTool::FilterSelection(bool record) {
    if (!gScene) return;
    std::vector<Object*> selection;
    gScene->GetSelection(selection, true);
    for (Object* o : selection) {
        if (!CanSelect(o)) o->SetSelected(false);
    }
    // The list was taken before the loop and still holds the refused objects: it is the earlier
    // state, passed just as ResolvePress passes its own.
    if (record) gScene->Select(selection);
}

// ---------------------------------------------------------------------------------------------
// Mouse and frame

bool SelectTool::OnMouseMove(const CPoint& p) {
    if (Tool::OnMouseMove(p)) return true;
    if (mCapturing) {
        TrackPress(p);
        return true;
    }
    // With SHIFT down the pick is skipped and the cursor stays neutral.
    if (ShiftHeld()) {
        SetCursorOverNothing();
        return false;
    }
    std::vector<PickHit> hits;
    int selected = 0;
    // The unselected count is not needed: hits with none selected already mean an unselected
    // object.
    Pick(p, hits, &selected, nullptr);
    if (selected > 0) {
        SetCursorOverSelected();
    } else if (!hits.empty()) {
        SetCursorOverObject();
    } else {
        SetCursorOverNothing();
    }
    return false;
}

void SelectTool::ResolvePress(const CPoint& p, bool moved, const wnd::RECT& marquee) {
    if (!gScene) return;
    std::vector<Object*> previous;
    // Taken before any change, because the recording at the end needs the state to go back to.
    gScene->GetSelection(previous, true);
    const bool shift = ShiftHeld();
    if (moved) {
        MarqueeSelect(marquee, shift);
    } else {
        ClickSelect(p, shift);
    }
    gScene->Select(previous);
}

void SelectTool::Update() {
    MarqueeTool::Update();
    // Scrolling moves the scene under a resting mouse, so the last position is played again to
    // bring the marquee or the cursor's shape up to date.
    if (ArrowKeyScroll()) OnMouseMove(mLastMouse);
}
