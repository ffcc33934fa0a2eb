#pragma once

// Dragging the selected objects: the common part of the move, rotate and scale tools. They
// select like the selection tool, and a press on a selected object (or on an unselected one,
// which is then selected as one undoable change) followed by a movement of more than 2 pixels
// drags every selected object together. Each object's state at the start of the drag is kept in
// a record (ObjectTransform); each movement computes the tool's amount and applies the records
// from their start states, so the objects follow the whole drag, not the sum of its steps. The
// release makes one undoable TransformCommand named by the tool's string.
//
// Records address their objects by handle: the command outlives the tool in the undo history,
// and an object another path deleted meanwhile is skipped. Undoing puts each object back as the
// scene file had it: a record keeps the object's fields as they were written at the start, and
// when placing it with a zero amount does not give them back (an angle kept in degrees but
// turned in radians loses its last digit), it reads them back into the object.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/ObjectHandle.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"
#include "tools/SelectTool.h"

class Object;

// One selected object's placement at the start of a drag and the drag's amount so far.
class ObjectTransform {
public:
    explicit ObjectTransform(Object* object);
    virtual ~ObjectTransform() = default;
    ObjectTransform(const ObjectTransform&) = delete;
    ObjectTransform& operator=(const ObjectTransform&) = delete;

    // Places the object from its start state by the amount; Revert by a zero amount.
    virtual void Apply() = 0;
    virtual void Revert() = 0;
    // Revert, then the fields of the start read back where the zero amount did not restore
    // them exactly.
    void Restore();

    // Null once the object is gone.
    Object* GetObject() const;
    const Matrix& StartMatrix() const { return mStart; }
    const Vec3& StartPosition() const { return mStartPosition; }
    const Vec3& Pivot() const { return mPivot; }
    void SetPivot(const Vec3& pivot) { mPivot = pivot; }

protected:
    ObjectHandle mObject;
    Matrix mStart;
    Vec3 mStartPosition;
    Vec3 mPivot;  // the object's own position at first, then the selection's centre
    std::string mStartFields;  // what the object wrote of itself at the start
};

// One drag of the transform tools: Do applies every record, Undo reverts them.
class TransformCommand : public Command {
public:
    TransformCommand(int descriptionId, std::vector<std::unique_ptr<ObjectTransform>> records);
    void Do() override;
    void Undo() override;

    const std::vector<std::unique_ptr<ObjectTransform>>& Records() const { return mRecords; }

private:
    std::vector<std::unique_ptr<ObjectTransform>> mRecords;
};

class TransformTool : public SelectTool {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered

    TransformTool(int index, std::uint32_t magic);
    // A drag still running when the tool goes (another tool chosen mid-drag) ends its edit
    // batch and puts the objects back where it found them: no change outside the history.
    ~TransformTool() override;

    // Control ------------------------------------------------------------------------------
    TW_CONTROL_KIND(SelectTool)
    bool OnLButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;

    // SelectTool -----------------------------------------------------------------------------
    // An unselected object under the cursor would be dragged too: the same cursor.
    void SetCursorOverObject() override { SetCursorOverSelected(); }

    // TransformTool --------------------------------------------------------------------------
    virtual std::unique_ptr<ObjectTransform> CreateObjectTransform(Object* object) = 0;
    // The record's amount from the drag so far (after BeginDragStep of the same movement).
    virtual void ComputeDrag(ObjectTransform& record) = 0;
    // Once per drag movement, before the records: what the movement gives all of them (the
    // cursor wraps once per movement, however many objects follow it).
    virtual void BeginDragStep() {}

    const std::vector<std::unique_ptr<ObjectTransform>>& Records() const { return mRecords; }
    const Vec3& GrabPoint() const { return mGrabPoint; }
    const Vec3& PivotPoint() const { return mPivot; }
    bool IsDragging() const { return mDragging; }

protected:
    // No marquee while the press holds objects to drag.
    bool WantsMarquee() const override { return mRecords.empty(); }
    // Wraps a cursor that left the input window to the opposite edge and moves the drag start
    // by the same jump, so that the drag goes on without limit.
    void WrapDragCursor();

    std::vector<std::unique_ptr<ObjectTransform>> mRecords;
    Vec3 mGrabPoint;
    Vec3 mPivot;
    bool mDragging = false;
};
