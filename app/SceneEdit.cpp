// The scene's selection and editing commands: selection with undo, point selection, delete,
// group, reorder, copy and paste through a private temporary file, help and the property panel.

#include <algorithm>

#include "app/App.h"
#include "app/Command.h"
#include "app/DataStream.h"
#include "app/GroupBase.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"
#include "app/SceneHost.h"
#include "app/SceneTool.h"
#include "app/TempFile.h"

namespace {

bool SamePoints(const std::vector<PointRef>& a, const std::vector<PointRef>& b) { return a == b; }

// The objects and what goes with each of them, every object once.
std::vector<Object*> WithDependents(const std::vector<Object*>& objects) {
    // The list starts as a copy because the loop walks `objects` while CollectDependents works on
    // the other vector. The pointers given must not be null, since each is called on; a null among
    // the collected ones is dropped below.
    std::vector<Object*> list = objects;
    for (Object* o : objects) o->CollectDependents(list, -1);
    std::vector<Object*> unique;
    for (Object* o : list) {
        // Keeps the order of first appearance: if A and B are given and B is also collected as a
        // dependent of A, the list A, B, B becomes A, B. Copy relies on this to write an object
        // once.
        if (o && std::find(unique.begin(), unique.end(), o) == unique.end()) unique.push_back(o);
    }
    return unique;
}

}  // namespace

void Scene::GetSelection(std::vector<Object*>& out, bool includeInternal) {
    // Changes still queued are applied first, so the answer reflects the scene as it stands after
    // them.
    ApplyPendingChanges(true);
    mObjects.GetSelection(out, includeInternal);
}

int Scene::CountSelected(bool includeInternal) {
    ApplyPendingChanges(true);
    return mObjects.CountSelected(includeInternal);
}

void Scene::DeselectAll() {
    ApplyPendingChanges(true);
    mObjects.DeselectAll();
    mRedraw = true;
}

// Replaces the whole selection without an undo entry. The objects must not be null.
void Scene::SetSelection(const std::vector<Object*>& objects) {
    DeselectAll();
    for (Object* o : objects) o->SetSelected(true);
    mRedraw = true;
}

// Call this after the selection has been changed, with the selection as it was before. The new
// state is read from the objects, the old one is put back, and a command holding both is executed,
// so the change goes through the undo history. The comparison includes order, so the same objects
// in another order count as a change.
void Scene::Select(const std::vector<Object*>& previous) {
    std::vector<Object*> current;
    GetSelection(current, true);
    if (current == previous) return;
    SetSelection(previous);
    gUndoHistory.Execute(new SelectCommand(previous, current));
}

void Scene::GetSelectedPoints(std::vector<PointRef>& out) {
    ApplyPendingChanges(true);
    mObjects.GetSelectedPoints(out);
}

void Scene::DeselectAllPoints() {
    ApplyPendingChanges(true);
    mObjects.DeselectAllPoints();
    mRedraw = true;
}

void Scene::SetSelectedPoints(const std::vector<PointRef>& points) {
    DeselectAllPoints();
    for (const PointRef& p : points) {
        // Entries without an object are skipped, so a list with stale points can be passed.
        if (p.object) p.object->SetPointSelected(p.index, true);
    }
    mRedraw = true;
}

// Works like Select, for points: the caller has already changed them and passes the earlier list.
void Scene::SelectPoints(const std::vector<PointRef>& previous) {
    std::vector<PointRef> current;
    GetSelectedPoints(current);
    if (SamePoints(current, previous)) return;
    SetSelectedPoints(previous);
    gUndoHistory.Execute(new SelectPointsCommand(previous, current));
}

void Scene::SetAllSelected(bool on) {
    ApplyPendingChanges(true);
    // In point mode the objects stay selected as they are, and only the points of the selected
    // ones are switched.
    if (mEditPoints) {
        std::vector<PointRef> previous;
        GetSelectedPoints(previous);
        std::vector<Object*> selection;
        mObjects.GetSelection(selection, true);
        for (Object* o : selection) {
            const int n = o->GetPointCount();
            for (int i = 0; i < n; ++i) o->SetPointSelected(i, on);
        }
        SelectPoints(previous);
        return;
    }
    std::vector<Object*> previous;
    GetSelection(previous, true);
    if (on) {
        for (Object* o : mObjects.Objects()) {
            // Objects that the visibility filter rejects are not added; one that was already
            // selected keeps its state.
            if (mObjects.FilterVisible(o)) o->SetSelected(true);
        }
    } else {
        mObjects.DeselectAll();
    }
    // The flags were changed directly above, so this call turns the difference into one undo step,
    // or none if nothing changed.
    Select(previous);
}

void Scene::FindObjectsInRect(const wnd::RECT& rect, std::vector<Object*>& out) {
    ApplyPendingChanges(true);
    mObjects.FindObjectsInRect(rect, out);
}

void Scene::FindPointsInRect(const wnd::RECT& rect, std::vector<PointRef>& out) {
    ApplyPendingChanges(true);
    mObjects.FindPointsInRect(rect, out);
}

void Scene::DeleteSelection() {
    ApplyPendingChanges(true);
    if (mEditPoints) {
        std::vector<PointRef> points;
        GetSelectedPoints(points);
        // Selected points take precedence over their objects. With none selected, point mode is
        // left and the delete applies to the object selection.
        if (!points.empty()) {
            gUndoHistory.Execute(new DeletePointsCommand(points));
            return;
        }
        SetEditPoints(false);
    }
    std::vector<Object*> selection;
    GetSelection(selection, false);
    if (selection.empty()) return;
    gUndoHistory.Execute(new DeleteCommand(selection, kStringDeleteSelection));
}

void Scene::Group() {
    std::vector<Object*> selection;
    GetSelection(selection, true);
    std::vector<Object*> members;
    for (Object* o : selection) {
        if (o->IsGroupable()) members.push_back(o);
    }
    // A group needs two groupable members. With three objects selected of which one is groupable,
    // nothing happens and no undo entry is made.
    if (members.size() < 2) return;
    auto command = std::make_unique<GroupCommand>(members);
    if (!command->IsValid()) {
        App::Log("Scene::Group: the Group class is not part of this build");
        return;
    }
    gUndoHistory.Execute(std::move(command));
}

void Scene::Ungroup() {
    std::vector<Object*> selection;
    GetSelection(selection, true);
    std::vector<Object*> groups;
    for (Object* o : selection) {
        // Only groups that are not inside another group are taken, so an inner group is not passed
        // to the command itself.
        if (AsGroup(o) && o->GroupHandle().IsEmpty()) groups.push_back(o);
    }
    if (groups.empty()) return;
    gUndoHistory.Execute(new UngroupCommand(groups));
}

// ---------------------------------------------------------------------------------------------
// Copy and paste

bool Scene::Copy() {
    if (mEditPoints) return false;
    ApplyPendingChanges(true);
    std::vector<Object*> selection;
    mObjects.GetSelection(selection, false);
    if (selection.empty()) return false;

    TempFile temp("editcopy");
    if (!temp.IsValid()) {
        App::Log("Scene::Copy: no temporary file could be made");
        return false;
    }
    bool written = false;
    {
        // The inner block ends the stream's life before the host is asked to read the file by its
        // path.
        FileStream file;
        if (file.Open(temp.Path(), "wt")) {
            Persist persist(&file);
            persist.WriteFileVersion(kFileVersion);
            ObjectList copy;
            // Dependents are written along with the selection, so the copy carries what its
            // objects need.
            for (Object* o : WithDependents(selection)) copy.Add(o);
            copy.Save(persist);
            // The flush is part of the test, so data that fails to reach the file at this point
            // also counts as a failed write.
            written = !persist.WriteFailed() && file.Flush();
            file.Close();
        }
    }
    // The clipboard is touched only after a complete write; a failed one leaves its content alone.
    const bool copied = written && mHost && mHost->CopyFileToClipboard(temp.Path());
    if (mHost) mHost->UpdateTitleAndMenus();
    return copied;
}

void Scene::Paste() {
    // Nothing may return between here and the end of the function, because the wait cursor begun
    // next is ended only there.
    if (mEditPoints || !mHost) return;
    mHost->BeginWaitCursor();
    TempFile temp("editpaste");
    std::vector<Object*> pasted;
    bool ok = false;
    if (temp.IsValid() && mHost->PasteClipboardToFile(temp.Path())) {
        FileStream file;
        if (file.Open(temp.Path(), "rt")) {
            Persist persist(&file);
            if (!persist.CheckFileVersion(kFileVersion)) {
                App::Error(3504, temp.Path());
            } else {
                ObjectList list;
                std::string badClass;
                ok = list.Load(persist, &pasted, &badClass);
                // A clipboard from another program is outside data: it fails like a file.
                if (!ok) App::Error(3504, temp.Path());
            }
            file.Close();
        }
    }
    // A load that succeeds with no objects makes no undo entry.
    if (ok && !pasted.empty()) {
        // The shift is along x and z only, so the pasted objects keep their height but do not lie
        // exactly on the originals. It is done before the command receives them.
        TranslateObjects(pasted, Vec3(kPasteOffset, 0.0f, kPasteOffset));
        std::vector<Object*> previous;
        // Read before the command runs, so that undoing the paste can bring this selection back.
        GetSelection(previous, true);
        gUndoHistory.Execute(new PasteCommand(pasted, previous));
    }
    mHost->EndWaitCursor();
}

void Scene::Cut() {
    std::vector<Object*> selection;
    GetSelection(selection, false);
    // The delete depends on a successful copy, so a clipboard failure does not cost the user the
    // objects. In point mode Copy refuses, and Cut then does nothing.
    if (!Copy() || selection.empty()) return;
    gUndoHistory.Execute(new DeleteCommand(selection, kStringCut));
}

bool Scene::CanPaste() { return mHost && mHost->ClipboardHasScene(); }

// ---------------------------------------------------------------------------------------------
// Help and the property panel

void Scene::ShowContextHelp() {
    if (mRealtime) return;
    // The topic is sought in order: the tool, the shown panel, then a general one by object count.
    // Zero means no topic at each step. With 3 objects the last step gives 118, with 4 it gives
    // 635.
    int topic = mTool ? mTool->GetHelpId() : 0;
    if (topic == 0 && mHost) topic = mHost->PanelHelpId();
    if (topic == 0) topic = mObjects.Count() >= 4 ? 635 : 118;
    if (mHost) mHost->ShowHelpTopic(topic);
}

void Scene::RefreshPropertyPanel() {
    if (!mTool || !mTool->ShowsSelectionProperties()) return;
    std::vector<Object*> selection;
    mObjects.GetSelection(selection, false);
    std::vector<Object*> free;
    for (Object* o : selection) {
        // Members of a group are left out, so a selected group is represented by itself and not by
        // its parts.
        if (o->GroupHandle().IsEmpty()) free.push_back(o);
    }
    if (free.empty()) {
        SetEditPoints(false);
        if (mHost) mHost->ShowEmptyPanel();
    } else {
        const int key = free.front()->GetClassKey();
        // One object of a different class is enough for the mixed panel.
        const bool oneClass =
            std::all_of(free.begin(), free.end(), [key](Object* o) { return o->GetClassKey() == key; });
        if (mHost) {
            if (oneClass)
                mHost->ShowObjectPanel(free);
            else
                mHost->ShowMixedPanel(free);
        }
    }
    // The tool is told of the selection only when the sync returns false. mTool is tested again
    // here instead of relying on the test at the top, as calls have been made since.
    if (!SyncToolWithEditPoints() && mTool) {
        App::HandlerScope scope(mTool);
        mTool->OnSelectionChanged();
    }
}
