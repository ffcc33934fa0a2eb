// Move, rotate and scale: their records and the amount each drag movement gives.

#include "tools/TransformTools.h"

#include <algorithm>

#include "app/AppSettings.h"
#include "app/Ground.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/MathConstants.h"
#include "app/math/Scalar.h"
#include "render/View.h"

// ---------------------------------------------------------------------------------------------
// Records

void MoveTransform::Apply() {
    // The offset is the whole drag's, measured from the start: offsets of 5 and then 8 leave the
    // object 8 away, not 13.
    if (Object* o = GetObject()) o->Translate(mStart, mStartPosition, offset);
}

void MoveTransform::Revert() {
    if (Object* o = GetObject()) o->Translate(mStart, mStartPosition, Vec3());
}

RotateTransform::RotateTransform(Object* object) : ObjectTransform(object) {
    if (object) startAngle = object->GetAngle();
}

void RotateTransform::Apply() {
    if (Object* o = GetObject()) o->Rotate(mStart, mPivot, mStartPosition, startAngle, deltaAngle);
}

void RotateTransform::Revert() {
    // Turning by zero can still lose the last digit of the angle, which is the case Restore checks
    // for after calling this.
    if (Object* o = GetObject()) o->Rotate(mStart, mPivot, mStartPosition, startAngle, 0.0f);
}

ScaleTransform::ScaleTransform(Object* object) : ObjectTransform(object) {
    if (object) startScale = object->GetScale();
}

void ScaleTransform::Apply() {
    // delta is added to the start scale rather than multiplied with it, so the zero vector in
    // Revert means no change.
    if (Object* o = GetObject()) o->Scale(mStart, mPivot, mStartPosition, startScale, delta);
}

void ScaleTransform::Revert() {
    if (Object* o = GetObject()) o->Scale(mStart, mPivot, mStartPosition, startScale, Vec3());
}

// ---------------------------------------------------------------------------------------------
// Move

std::unique_ptr<ObjectTransform> MoveTool::CreateObjectTransform(Object* object) {
    return std::make_unique<MoveTransform>(object);
}

void MoveTool::Update() {
    SelectTool::Update();
    // While mPressed is set the press may still be a click, and the view must not scroll under it.
    // A press that selected a new object has already cleared the flag, so its scrolling need not
    // wait for a movement.
    if (!mPressed) ScrollDragAtEdge();
}

void MoveTool::BeginDragStep() {
    // The grabbed point's movement on the horizontal plane through it; nothing when the ray
    // misses the plane.
    mOffset = gView ? gView->DragOnPlane(mLastMouse, mGrabPoint, mPlaneStart, mPlane, !mDragging) : Vec3();
}

void MoveTool::ComputeDrag(ObjectTransform& record) {
    // A copy, because mOffset is shared by all records while the lot limit below differs for each
    // object.
    Vec3 offset = mOffset;
    // The offset is snapped, not the resulting position, so objects keep their distance from the
    // grid lines: an offset snapped to 16 takes an object from x = 5 to 21.
    if (gSettings && gSettings->gridSnap) SnapToGrid(offset, offset, gSettings->gridSize);
    const Vec3& start = record.StartPosition();
    Ground* ground = gScene ? gScene->GetGround() : nullptr;
    // The comparisons are strict: an object starting exactly on the border, or outside the lot,
    // moves without a limit.
    if (ground && start.x > 0.0f && start.x < kLotSize && start.z > 0.0f && start.z < kLotSize) {
        Vec3 end = start + offset;
        bool moved = false;
        // A false result keeps the object at its start. Otherwise a shortened end gives a new
        // offset, which may be off the grid. Each record is clipped alone, so one object can stop
        // at the edge while the others go on.
        if (!ground->ClipSegment(start, end, &moved)) {
            offset = Vec3();
        } else if (moved) {
            offset = end - start;
        }
    }
    // The cast holds because CreateObjectTransform of this tool makes only MoveTransform records;
    // the rotate and scale tools rely on the same pairing.
    static_cast<MoveTransform&>(record).offset = offset;
}

// ---------------------------------------------------------------------------------------------
// Rotate

std::unique_ptr<ObjectTransform> RotateTool::CreateObjectTransform(Object* object) {
    return std::make_unique<RotateTransform>(object);
}

void RotateTool::BeginDragStep() {
    // Wrapping comes first, since it shifts both points used in the next line.
    WrapDragCursor();
    // From x = 400 to 250 is 150 pixels, or pi/2. The total angle is snapped, not each step, so
    // slow movements still add up to a full step.
    mAngle = static_cast<float>(mDragStart.x - mLastMouse.x) * kRadiansPerPixel;
    if (gSettings && gSettings->angleSnap) mAngle = SnapValue(mAngle, gSettings->angleSnapSize);
}

void RotateTool::ComputeDrag(ObjectTransform& record) { static_cast<RotateTransform&>(record).deltaAngle = mAngle; }

// ---------------------------------------------------------------------------------------------
// Scale

std::unique_ptr<ObjectTransform> ScaleTool::CreateObjectTransform(Object* object) {
    return std::make_unique<ScaleTransform>(object);
}

void ScaleTool::BeginDragStep() {
    WrapDragCursor();
    // 75 pixels up give a growth of 1, taking a scale of 1 to 2 and a scale of 2 to 3.
    mGrowth = static_cast<float>(mDragStart.y - mLastMouse.y) * kScalePerPixel;
}

void ScaleTool::ComputeDrag(ObjectTransform& record) {
    auto& scale = static_cast<ScaleTransform&>(record);
    const float smallest = std::min(scale.startScale.x, std::min(scale.startScale.y, scale.startScale.z));
    float d = mGrowth;
    // The same amount goes to all three components, so the smallest sets the limit. With a start
    // of (1, 0.5, 2) and a growth of -0.8, d becomes -0.49 and the result is (0.51, 0.01, 1.51).
    if (d + smallest < kSmallestScale) d = kSmallestScale - smallest;
    scale.delta = Vec3(d, d, d);
}
