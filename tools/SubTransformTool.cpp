// The point tools' drag: the selected points recorded at the press, placed from their starts on
// every movement, one undoable command at the release.

#include "tools/SubTransformTool.h"

#include <algorithm>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Scene.h"
#include "app/math/BoundingBox.h"
#include "app/math/Scalar.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "render/View.h"
#include "tools/TransformTools.h"

namespace {

// The matrix that applies `turn` about the vertical through `pivot`.
Matrix AboutPivot(const Vec3& pivot, const Matrix& turn) {
    // Matrices apply left to right here, so the pivot goes to the origin, the turn is made there
    // and the pivot goes back. With the pivot at x = 10 and a scale of 2, a point at x = 12
    // becomes 2, then 4, then 14.
    Matrix m = Matrix::Translation(-pivot);
    m = m * turn;
    m.Translate(pivot);
    return m;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The command

PointTransformCommand::PointTransformCommand(int descriptionId, std::vector<PointMove> points)
    : Command(descriptionId), mPoints(std::move(points)) {}

// Objects are looked up from their handles on each run, and points whose object no longer resolves
// are skipped. Notifications wait until all points are placed, so no object updates from a
// half-moved shape.
void PointTransformCommand::Place(bool atEnd) {
    std::vector<Object*> changed;
    for (const PointMove& m : mPoints) {
        Object* o = ResolveObject(m.point.object);
        if (!o) continue;
        o->SetPoint(m.point.index, atEnd ? m.end : m.start, false);
        if (m.start != m.end && std::find(changed.begin(), changed.end(), o) == changed.end()) changed.push_back(o);
    }
    for (Object* o : changed) o->OnShapeChanged();
    if (gScene) gScene->RequestViewRedraw();
}

// ---------------------------------------------------------------------------------------------
// The tool

SubTransformTool::SubTransformTool(int index, std::uint32_t magic)
    : SubSelectTool(index, magic), mAllEditable(ComputeAllEditable()) {}

// Once mDragging is set, BeginEdit is open on each recorded object, so abandoning the drag has to
// restore the starts and close those edits.
SubTransformTool::~SubTransformTool() {
    if (!mDragging || !gApp || gApp->IsTerminating()) return;
    for (const Record& r : mRecords) r.point.object->SetPoint(r.point.index, r.start, false);
    for (Object* o : RecordObjects()) {
        o->EndEdit();
        o->OnShapeChanged();
    }
}

// With no scene or an empty selection the answer is true, so the tool keeps its own command.
bool SubTransformTool::ComputeAllEditable() {
    if (!gScene) return true;
    std::vector<Object*> selection;
    gScene->GetSelection(selection, true);
    return std::all_of(selection.begin(), selection.end(), [](Object* o) { return o->CanTransformPoints(); });
}

void SubTransformTool::OnSelectionChanged() { mAllEditable = ComputeAllEditable(); }

std::vector<Object*> SubTransformTool::RecordObjects() const {
    std::vector<Object*> objects;
    for (const Record& r : mRecords) {
        if (std::find(objects.begin(), objects.end(), r.point.object) == objects.end()) objects.push_back(r.point.object);
    }
    return objects;
}

// A press with SHIFT leaves mRecords empty, which keeps WantsMarquee true and leaves the press to
// the point selection.
bool SubTransformTool::OnLButtonDown(const CPoint& p) {
    if (mCapturing) return true;
    SubSelectTool::OnLButtonDown(p);
    mRecords.clear();
    if (!mPressed || !gScene || wnd::GetKeyState(wnd::VK_SHIFT) < 0) return true;

    std::vector<PointHit> hits;
    int selected = 0;
    int unselected = 0;
    bool edge = false;
    // Edges are left out while CTRL is down, because CTRL on an outline inserts a point.
    PickPoints(p, hits, &selected, &unselected, &edge, wnd::GetKeyState(wnd::VK_CONTROL) >= 0);
    // An edge hit reselects unless both its ends are already selected. A point hit reselects only
    // if none of the points under the cursor is selected, so pressing a stack with one selected
    // point keeps the larger selection for dragging.
    if (mAllEditable && unselected > 0 && ((edge && selected < 2) || (!edge && selected == 0))) {
        // The points under the cursor become the selection now, as a change of their own; the
        // release selects nothing more.
        std::vector<PointRef> previous;
        gScene->GetSelectedPoints(previous);
        gScene->DeselectAllPoints();
        for (const PointHit& h : hits) h.object->SetPointSelected(h.index, true);
        gScene->SelectPoints(previous);
        mPressed = false;
        selected = static_cast<int>(hits.size());
    }
    if (selected == 0 || !mAllEditable) return true;

    // Of the selected points under the cursor the nearest is grabbed. The test reads the live
    // selection, so it also sees points selected just above.
    const PointHit* grab = nullptr;
    for (const PointHit& h : hits) {
        if (h.object->IsPointSelected(h.index) && (!grab || h.distance < grab->distance)) grab = &h;
    }
    if (!grab) return true;
    mGrabPoint = grab->point;

    std::vector<PointRef> points;
    gScene->GetSelectedPoints(points);
    BoundingBox box;
    for (const PointRef& point : points) {
        const Vec3 at = point.GetPosition();
        box.Extend(at);
        mRecords.push_back(Record{point, at, at});
    }
    // This is the middle of the extents, not the average: points at x = 0, 0 and 10 give 5.
    mPivot = box.Center();
    return true;
}

// The base runs first because mRecords may change under it: with both buttons down
// Tool::OnMouseMove calls OnLButtonUp, which commits the drag and empties the records.
bool SubTransformTool::OnMouseMove(const CPoint& p) {
    const bool handled = SubSelectTool::OnMouseMove(p);
    if (!mMoved || mRecords.empty()) return handled;
    SetCursorOverSelected();
    // The press is now a drag, and SubMoveTool::Update scrolls at the edge only once this is
    // clear.
    mPressed = false;
    BeginDragStep();
    std::vector<Object*> touched;
    Matrix drag;
    for (Record& r : mRecords) {
        Object* o = r.point.object;
        // An object's first record opens its edit, on the first movement only, and fetches the
        // matrix, which then carries over to the records after it. The three tools below give
        // every object the same matrix.
        if (std::find(touched.begin(), touched.end(), o) == touched.end()) {
            touched.push_back(o);
            if (!mDragging) o->BeginEdit(1);
            ApplyDrag(o, drag);
        }
        // Each step starts from the recorded start, not the last position, so neither rounding nor
        // grid snapping builds up over a long drag.
        r.end = r.start.Transform(drag);
        if (gSettings && gSettings->gridSnap) SnapToGrid(r.end, r.end, gSettings->gridSize);
        r.point.SetPosition(r.end, false);
    }
    // Set after the loop, because BeginEdit and BeginDragStep both take a false mDragging as the
    // first step.
    mDragging = true;
    for (Object* o : touched) o->OnShapeChanged();
    return true;
}

bool SubTransformTool::OnLButtonUp(const CPoint& p) {
    if (mCapturing && !mRecords.empty() && mDragging) {
        for (Object* o : RecordObjects()) o->EndEdit();
        mDragging = false;
        std::vector<PointMove> moves;
        moves.reserve(mRecords.size());
        // The command outlives the drag, so it keeps object handles instead of the records' plain
        // pointers.
        for (const Record& r : mRecords) moves.push_back(PointMove{PointHandle{ObjectHandle(r.point.object), r.point.index}, r.start, r.end});
        gUndoHistory.Execute(new PointTransformCommand(GetCommandId(), std::move(moves)));
    }
    mRecords.clear();
    return SubSelectTool::OnLButtonUp(p);
}

// ---------------------------------------------------------------------------------------------
// Move, rotate, scale

void SubMoveTool::Update() {
    SubSelectTool::Update();
    if (!mPressed) ScrollDragAtEdge();
}

void SubMoveTool::BeginDragStep() {
    // The last argument is true only on a drag's first step; mPlaneStart and mPlane are members so
    // that they last from step to step.
    mOffset = gView ? gView->DragOnPlane(mLastMouse, mGrabPoint, mPlaneStart, mPlane, !mDragging) : Vec3();
}

void SubMoveTool::ApplyDrag(Object*, Matrix& out) { out = Matrix::Translation(mOffset); }

void SubRotateTool::BeginDragStep() {
    // Leftward movement is positive: 150 pixels left at pi/300 a pixel is a quarter turn. Snapping
    // applies to the whole angle since the press.
    mAngle = static_cast<float>(mDragStart.x - mLastMouse.x) * RotateTool::kRadiansPerPixel;
    if (gSettings && gSettings->angleSnap) mAngle = SnapValue(mAngle, gSettings->angleSnapSize);
}

void SubRotateTool::ApplyDrag(Object*, Matrix& out) { out = AboutPivot(mPivot, Matrix::RotationY(mAngle)); }

void SubScaleTool::BeginDragStep() {
    // Upward movement enlarges: 75 pixels up at 4/300 a pixel gives 2. The same distance down
    // would give 0 and flatten the shape, and more would mirror it, so the floor applies.
    mScale = std::max(static_cast<float>(mDragStart.y - mLastMouse.y) * ScaleTool::kScalePerPixel + 1.0f, kSmallestScale);
}

void SubScaleTool::ApplyDrag(Object*, Matrix& out) { out = AboutPivot(mPivot, Matrix::Scaling(mScale, mScale, mScale)); }
