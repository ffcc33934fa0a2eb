/*
 * Carries out the undoable edits of the scene: selection, adding, deleting, pasting, grouping and
 * control points. Commands keep handles instead of pointers and resolve them again on each Do or
 * Undo, so an object that has gone meanwhile is skipped. The object commands share Enter and
 * Leave, which move the held objects into or out of gScene and record the side in mInScene; the
 * destructor reads it to decide whether the objects go with the command. Point deletion adds its
 * own point records on top of the object deletion.
 */
#include "app/SceneCommands.h"

#include <algorithm>

#include "app/App.h"
#include "app/GroupBase.h"
#include "app/Scene.h"
#include "app/Shape.h"

// A handle resolves to a Control, so the IsObject test must come before the downcast; a control of
// another kind gives null, like a dead handle.
Object* ResolveObject(const ObjectHandle& handle) {
    Control* c = handle.Resolve();
    return c && c->IsObject() ? static_cast<Object*>(c) : nullptr;
}

namespace {

std::vector<PointHandle> PointHandlesOf(const std::vector<PointRef>& points) {
    std::vector<PointHandle> out;
    out.reserve(points.size());
    for (const PointRef& p : points) out.push_back(PointHandle{ObjectHandle(p.object), p.index});
    return out;
}

// Points of vanished objects are dropped, so the result can be shorter than the input. The index
// is passed on without a check against the object's present point count.
std::vector<PointRef> ResolvePoints(const std::vector<PointHandle>& points) {
    std::vector<PointRef> out;
    for (const PointHandle& p : points) {
        if (Object* o = ResolveObject(p.object)) out.emplace_back(o, p.index);
    }
    return out;
}

void DeleteLaterAll(const std::vector<ObjectHandle>& handles) {
    if (!gApp || gApp->IsTerminating()) return;  // the object table goes as a whole then
    for (Object* o : ResolveObjects(handles)) gApp->DeleteLater(o);
}

// Takes the object's class off the hidden list, so that what is added or pasted can be seen. With
// hidden keys {5, 9} and an object of class 5, the scene gets {9}. Undo does not hide the class
// again.
void ShowClass(const Object* object) {
    if (!gScene || !object) return;
    std::vector<int> hidden = gScene->HiddenClasses();
    const auto end = std::remove(hidden.begin(), hidden.end(), object->GetClassKey());
    if (end == hidden.end()) return;
    hidden.erase(end, hidden.end());
    gScene->SetHiddenClasses(hidden);
}

// Links or unlinks the members of every group of the list.
void LinkGroups(const std::vector<ObjectHandle>& groups, bool link) {
    for (Object* o : ResolveObjects(groups)) {
        GroupBase* group = AsGroup(o);
        if (!group) continue;
        if (link)
            group->LinkMembers();
        else
            group->UnlinkMembers();
    }
}

}  // namespace

std::vector<ObjectHandle> HandlesOf(const std::vector<Object*>& objects) {
    std::vector<ObjectHandle> out;
    out.reserve(objects.size());
    for (Object* o : objects) out.emplace_back(o);
    return out;
}

std::vector<Object*> ResolveObjects(const std::vector<ObjectHandle>& handles) {
    std::vector<Object*> out;
    out.reserve(handles.size());
    for (const ObjectHandle& h : handles) {
        if (Object* o = ResolveObject(h)) out.push_back(o);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Selection

SelectCommand::SelectCommand(const std::vector<Object*>& previous, const std::vector<Object*>& current)
    : Command(kStringSelect), mPrevious(HandlesOf(previous)), mCurrent(HandlesOf(current)) {}

void SelectCommand::Do() {
    if (gScene) gScene->SetSelection(ResolveObjects(mCurrent));
}

void SelectCommand::Undo() {
    if (!gScene) return;
    gScene->SetSelection(ResolveObjects(mPrevious));
    gScene->SetTool(kClassMoveTool);
}

SelectPointsCommand::SelectPointsCommand(const std::vector<PointRef>& previous,
                                         const std::vector<PointRef>& current)
    : Command(kStringSelectPoints), mPrevious(PointHandlesOf(previous)), mCurrent(PointHandlesOf(current)) {}

void SelectPointsCommand::Do() {
    if (gScene) gScene->SetSelectedPoints(ResolvePoints(mCurrent));
}

void SelectPointsCommand::Undo() {
    if (gScene) gScene->SetSelectedPoints(ResolvePoints(mPrevious));
}

// ---------------------------------------------------------------------------------------------
// Adding, deleting, pasting, grouping

SceneObjectsCommand::~SceneObjectsCommand() {
    // Objects outside the scene are held by this command alone and go with it; those inside belong
    // to the scene and stay.
    if (!mInScene) DeleteLaterAll(mObjects);
}

void SceneObjectsCommand::Enter() {
    if (!gScene) return;
    for (Object* o : ResolveObjects(mObjects)) gScene->AddObject(o, false);
    // Additions are queued without applying and take effect together here, in one pass.
    gScene->ApplyPendingChanges(true);
    mInScene = true;
}

void SceneObjectsCommand::Leave() {
    if (!gScene) return;
    // RemoveObject, not DeleteObject: the objects must outlive their time outside the scene, so
    // that Enter can bring the same ones back.
    for (Object* o : ResolveObjects(mObjects)) gScene->RemoveObject(o, false);
    gScene->ApplyPendingChanges(true);
    mInScene = false;
}

// Keeps each object once and ignores null. Dependents are often in the selection already, and a
// second entry would queue the same object twice.
void SceneObjectsCommand::Hold(Object* object) {
    if (!object) return;
    const ObjectHandle h(object);
    if (std::find(mObjects.begin(), mObjects.end(), h) == mObjects.end()) mObjects.push_back(h);
}

AddObjectCommand::AddObjectCommand(const std::vector<Object*>& previousSelection, Object* object, int stringId)
    : SceneObjectsCommand(stringId, {}, false), mPrevious(HandlesOf(previousSelection)) {
    Hold(object);
    ShowClass(object);
    if (object) object->SetSelected(true);
}

void AddObjectCommand::Do() {
    if (!gScene) return;
    // Deselecting has to come before Enter; afterwards it would also clear the selected state the
    // constructor gave the new object.
    gScene->DeselectAll();
    Enter();
}

void AddObjectCommand::Undo() {
    if (!gScene) return;
    Leave();
    gScene->SetTool(kClassMoveTool);
    gScene->SetSelection(ResolveObjects(mPrevious));
}

DeleteCommand::DeleteCommand(const std::vector<Object*>& objects, int stringId)
    : SceneObjectsCommand(stringId, {}, true) {
    for (Object* o : objects) Hold(o);
    // Dependents of the objects given, not of the ones appended for them.
    for (Object* o : objects) {
        if (!o) continue;
        std::vector<Object*> dependents;
        // The index -1 asks for the dependents of the whole object; point deletion passes a
        // point's index instead.
        o->CollectDependents(dependents, -1);
        for (Object* d : dependents) Hold(d);
    }
}

PasteCommand::PasteCommand(const std::vector<Object*>& objects, const std::vector<Object*>& previousSelection)
    : SceneObjectsCommand(kStringPaste, HandlesOf(objects), false), mPrevious(HandlesOf(previousSelection)) {
    for (Object* o : objects) {
        ShowClass(o);
        if (o) o->SetSelected(true);
    }
}

void PasteCommand::Do() {
    if (!gScene) return;
    gScene->SetTool(kClassMoveTool);
    gScene->DeselectAll();
    Enter();
}

void PasteCommand::Undo() {
    if (!gScene) return;
    Leave();
    gScene->SetTool(kClassMoveTool);
    gScene->SetSelection(ResolveObjects(mPrevious));
}

// The group is made once here, so redo brings back the same object. If no group can be made,
// nothing is held and Do and Undo have no objects to work on.
GroupCommand::GroupCommand(const std::vector<Object*>& objects) : SceneObjectsCommand(kStringGroup, {}, false) {
    if (!gApp || !gControlRegistry.FindByKey(kClassGroup)) return;
    GroupBase* group = AsGroup(gApp->CreateObject(kClassGroup));
    if (!group) return;
    Hold(group);
    group->SetMembers(objects);
    group->SetSelected(true);
}

void GroupCommand::Do() {
    LinkGroups(mObjects, true);
    Enter();
}

void GroupCommand::Undo() {
    LinkGroups(mObjects, false);
    Leave();
}

UngroupCommand::UngroupCommand(const std::vector<Object*>& groups) : SceneObjectsCommand(kStringUngroup, {}, true) {
    for (Object* o : groups) {
        if (AsGroup(o)) Hold(o);
    }
}

// The group leaves the scene but stays held, so Undo can return the same object and link its
// members again.
void UngroupCommand::Do() {
    LinkGroups(mObjects, false);
    Leave();
}

void UngroupCommand::Undo() {
    Enter();
    LinkGroups(mObjects, true);
}

// ---------------------------------------------------------------------------------------------
// Control points

InsertPointCommand::InsertPointCommand(Object* object, const Vec3& position, int value)
    : Command(kStringInsertPoint), mObject(object), mPosition(position), mValue(value) {
    // The point selection is taken now because Do clears it before inserting.
    if (gScene) {
        std::vector<PointRef> selected;
        gScene->GetSelectedPoints(selected);
        mSavedSelection = PointHandlesOf(selected);
    }
}

void InsertPointCommand::Do() {
    if (gScene) gScene->DeselectAllPoints();
    Object* o = ResolveObject(mObject);
    // Kept for Undo, which skips the deletion when this is -1.
    mIndex = o ? o->InsertPoint(mPosition, mValue) : -1;
}

void InsertPointCommand::Undo() {
    Object* o = ResolveObject(mObject);
    // The new point goes before the selection is restored, since the saved indexes count the
    // points as they were without it.
    if (o && mIndex != -1) o->DeletePoint(mIndex, true);
    if (gScene) gScene->SetSelectedPoints(ResolvePoints(mSavedSelection));
}

DeletePointsCommand::DeletePointsCommand(const std::vector<PointRef>& points) : DeleteCommand(kStringDelete) {
    std::vector<PointRef> sorted;
    for (const PointRef& p : points) {
        if (p.object) sorted.push_back(p);
    }
    // The duplicate removal and the per-object runs below both need equal points, and points of
    // one object, to be adjacent.
    std::sort(sorted.begin(), sorted.end());
    // The same point listed twice would delete its neighbour the second time.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    std::vector<Entry> entries;
    for (const PointRef& p : sorted) {
        // The records are copied while the points still exist; Undo rebuilds the points from them.
        entries.push_back(Entry{PointHandle{ObjectHandle(p.object), p.index}, p.object->CopyPointRecord(p.index)});
    }

    // An object left with fewer points than its outline needs goes as a whole.
    for (size_t i = 0; i < sorted.size();) {
        Object* o = sorted[i].object;
        size_t end = i;
        while (end < sorted.size() && sorted[end].object == o) ++end;
        const int removed = static_cast<int>(end - i);
        // GetShapeKind serves as the least number of points. With 5 points and a kind of 3,
        // deleting 2 leaves 3 and the object stays; deleting 3 leaves 2 and the whole object is
        // held for deletion.
        if (o->GetPointCount() - removed < o->GetShapeKind()) {
            Hold(o);
            std::vector<Object*> dependents;
            o->CollectDependents(dependents, -1);
            for (Object* d : dependents) Hold(d);
            sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                         sorted.begin() + static_cast<std::ptrdiff_t>(end));
            // Both lists are cut alike to stay parallel. The next object's run now starts at i, so
            // i does not advance.
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i),
                          entries.begin() + static_cast<std::ptrdiff_t>(end));
            continue;
        }
        i = end;
    }

    // Only points of surviving objects remain here; what depends on one of them is deleted along
    // with it.
    for (const PointRef& p : sorted) {
        std::vector<Object*> dependents;
        p.object->CollectDependents(dependents, p.index);
        for (Object* d : dependents) Hold(d);
    }
    mPoints = std::move(entries);
}

DeletePointsCommand::~DeletePointsCommand() = default;

void DeletePointsCommand::NotifyShapes() {
    // Gathers each object once, so it hears of its new shape a single time however many of its
    // points changed.
    std::vector<ObjectHandle> touched;
    for (const Entry& e : mPoints) {
        if (std::find(touched.begin(), touched.end(), e.point.object) == touched.end()) touched.push_back(e.point.object);
    }
    for (Object* o : ResolveObjects(touched)) o->OnShapeChanged();
    if (gScene) gScene->SetRedraw();
}

void DeletePointsCommand::Do() {
    // Last to first, so that the stored indexes of each object stay valid.
    for (size_t i = mPoints.size(); i-- > 0;) {
        Object* o = ResolveObject(mPoints[i].point.object);
        if (!o || !mPoints[i].record || !o->DeletePoint(mPoints[i].point.index, false)) {
            // A point that was not deleted must not be inserted by Undo, which also dereferences
            // the record unchecked. Erasing here shifts only entries already visited, as the loop
            // runs downwards.
            mPoints.erase(mPoints.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    NotifyShapes();
    DeleteCommand::Do();
}

void DeletePointsCommand::Undo() {
    // First to last, the reverse of Do: if points 1 and 3 went as 3, then 1, they return as 1,
    // then 3, each at its original index.
    for (const Entry& e : mPoints) {
        if (Object* o = ResolveObject(e.point.object)) o->InsertPointRecord(e.point.index, *e.record, false);
    }
    NotifyShapes();
    DeleteCommand::Undo();
}
