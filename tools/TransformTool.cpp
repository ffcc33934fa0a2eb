// The transform tools' drag: records made at the press, applied from their start states on
// every movement, one undoable command at the release.

#include "tools/TransformTool.h"

#include "app/App.h"
#include "app/DataStream.h"
#include "app/Object.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneCommands.h"
#include "app/TextSink.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "render/View.h"

namespace {

// The object's own fields as the scene file writes them.
std::string WrittenFields(Object& object) {
    // Save writes into text, so two states of an object can be compared as strings, and Restore
    // can feed the same text back through Load.
    TextSink sink;
    Persist persist(&sink);
    object.Save(persist);
    return sink.text;
}

void RequestSceneRedraw() {
    if (gScene) gScene->RequestViewRedraw();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records and the command

ObjectTransform::ObjectTransform(Object* object) : mObject(object) {
    if (!object) return;
    // An object without a matrix keeps the default mStart; its position and fields are still
    // recorded.
    if (const Matrix* m = object->GetMatrix()) mStart = *m;
    mStartPosition = object->GetPosition();
    mPivot = mStartPosition;
    mStartFields = WrittenFields(*object);
}

Object* ObjectTransform::GetObject() const { return ResolveObject(mObject); }

void ObjectTransform::Restore() {
    // Revert comes first because it is often enough. The fields are loaded back only if the
    // object's text still differs from the text taken at the start, and an object that is gone is
    // skipped.
    Revert();
    Object* o = GetObject();
    if (!o || WrittenFields(*o) == mStartFields) return;
    MemoryStream stream;
    stream.SetData(mStartFields.data(), mStartFields.size());
    Persist persist(&stream);
    o->Load(persist);
}

TransformCommand::TransformCommand(int descriptionId, std::vector<std::unique_ptr<ObjectTransform>> records)
    : Command(descriptionId), mRecords(std::move(records)) {}

void TransformCommand::Do() {
    // Apply places each object from its start state, so running this on objects the drag has
    // already moved leaves them where they are instead of moving them twice.
    for (const auto& r : mRecords) r->Apply();
    RequestSceneRedraw();
}

void TransformCommand::Undo() {
    for (const auto& r : mRecords) r->Restore();
    RequestSceneRedraw();
}

// ---------------------------------------------------------------------------------------------
// The tool

TransformTool::TransformTool(int index, std::uint32_t magic) : SelectTool(index, magic) {}

TransformTool::~TransformTool() {
    // mDragging is set only between the first drag movement and the release, so a press that never
    // moved has nothing to put back here. The EndEdit below pairs with the BeginEdit of that first
    // movement.
    if (!mDragging || !gApp || gApp->IsTerminating()) return;
    for (const auto& r : mRecords) {
        if (Object* o = r->GetObject()) o->EndEdit();
        r->Restore();
    }
}

void TransformTool::WrapDragCursor() {
    ViewportLink* link = Link();
    if (!link) return;
    wnd::POINT p{mLastMouse.x, mLastMouse.y};
    // WrapCursor changes p in place and returns the jump. If x wraps from 800 to 0 the jump is
    // -800, and a drag start at 300 becomes -500: the distance dragged stays 500.
    const wnd::POINT jump = link->WrapCursor(p);
    mLastMouse = CPoint{p.x, p.y};
    mDragStart.x += jump.x;
    mDragStart.y += jump.y;
}

bool TransformTool::OnLButtonDown(const CPoint& p) {
    // A second press during a capture must not reach the clear below, which would drop the records
    // of the running drag.
    if (mCapturing) return true;
    SelectTool::OnLButtonDown(p);
    mRecords.clear();
    // Swallowed by a navigation, or SHIFT: a plain selection press (click or marquee).
    if (!mPressed || !gScene || wnd::GetKeyState(wnd::VK_SHIFT) < 0) return true;

    std::vector<PickHit> hits;
    int selected = 0;
    Pick(p, hits, &selected, nullptr);
    if (hits.empty()) return true;  // a drag becomes a marquee
    if (selected > 0) {
        // The grab point is on the first selected hit, even when an unselected object comes before
        // it in the list, because the existing selection is what will be dragged. mPressed stays
        // set, so a release without movement is still a click.
        for (const PickHit& h : hits) {
            if (h.object->IsSelected()) {
                mGrabPoint = h.point;
                break;
            }
        }
    } else {
        // CTRL keeps it a selection press; otherwise the object under the cursor is selected
        // now, as a change of its own, and the release selects nothing more.
        if (wnd::GetKeyState(wnd::VK_CONTROL) < 0) return true;
        std::vector<Object*> previous;
        // The old selection has to be read before DeselectAll empties it; Select receives it once
        // the new object is marked.
        gScene->GetSelection(previous, true);
        gScene->DeselectAll();
        hits.front().object->SetSelected(true);
        mGrabPoint = hits.front().point;
        gScene->Select(previous);
        mPressed = false;
    }

    // Read again here, because the press may just have replaced the selection.
    std::vector<Object*> selection;
    gScene->GetSelection(selection, true);
    Vec3 sum;
    for (Object* o : selection) {
        // Every selected object counts towards the centre, even one that gets no record, which is
        // why the sum is divided by the selection's size. Positions 0, 10 and 20 give 10 whether
        // or not all three can be dragged.
        sum += o->GetPosition();
        if (std::unique_ptr<ObjectTransform> record = CreateObjectTransform(o)) mRecords.push_back(std::move(record));
    }
    if (!mRecords.empty()) {
        mPivot = sum / static_cast<float>(selection.size());
        for (const auto& r : mRecords) r->SetPivot(mPivot);
    }
    return true;
}

bool TransformTool::OnMouseMove(const CPoint& p) {
    const bool handled = SelectTool::OnMouseMove(p);
    if (!mMoved || mRecords.empty()) return handled;
    // From here the press is a drag and no longer a click. MoveTool::Update also waits for this
    // flag to clear before it scrolls at the edge.
    mPressed = false;
    // Must run while mDragging still tells the first movement from later ones: MoveTool passes
    // that on to set up its plane.
    BeginDragStep();
    for (const auto& r : mRecords) {
        Object* o = r->GetObject();
        if (!o) continue;
        if (!mDragging) o->BeginEdit(1);
        ComputeDrag(*r);
        r->Apply();
    }
    // Set after the loop, so that on the first movement every record's object gets its BeginEdit,
    // not just the first one.
    mDragging = true;
    return true;
}

bool TransformTool::OnLButtonUp(const CPoint& p) {
    // A press that never became a drag skips this block and leaves no command in the history.
    if (mCapturing && !mRecords.empty() && mDragging) {
        for (const auto& r : mRecords) {
            if (Object* o = r->GetObject()) o->EndEdit();
        }
        mDragging = false;
        gUndoHistory.Execute(new TransformCommand(GetCommandId(), std::move(mRecords)));
    }
    // Drops the records of a press without a drag as well. It precedes the base call because
    // WantsMarquee answers from this list.
    mRecords.clear();
    return SelectTool::OnLButtonUp(p);
}
