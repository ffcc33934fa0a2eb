#pragma once

// Dragging the selected control points (point-editing mode): the point move, rotate and scale
// tools. They select points like the point-selection tool; a press on a selected point (or on
// an unselected point or edge, which is selected first as one undoable change) followed by a
// movement of more than 2 pixels drags every selected point: moved over the horizontal plane
// through the grabbed point, turned about the vertical through the centre of the points' box
// (pi/300 radians a pixel, angle snap), or scaled about that centre (4/300 a pixel, never below
// 0.01). With grid snap on every new position is snapped. The release makes one undoable
// PointTransformCommand named by the tool's string.
//
// While the selection holds an object whose points may not move (a height grid), the tools
// only select and their string is 1311 "Select"; this is taken again whenever the selection
// changes.

#include <cstdint>
#include <vector>

#include "app/Command.h"
#include "app/Object.h"
#include "app/SceneCommands.h"
#include "app/math/Matrix.h"
#include "app/math/Plane.h"
#include "tools/SubSelectTool.h"

// One point of a drag: where it started and where the drag put it.
struct PointMove {
    PointHandle point;
    Vec3 start;
    Vec3 end;
};

// One drag of the point tools: Do sets every point to its end, Undo to its start, without
// notifying per point; then every object whose point actually changed hears of it once.
class PointTransformCommand : public Command {
public:
    PointTransformCommand(int descriptionId, std::vector<PointMove> points);
    void Do() override { Place(true); }
    void Undo() override { Place(false); }

    const std::vector<PointMove>& Points() const { return mPoints; }

private:
    void Place(bool atEnd);
    std::vector<PointMove> mPoints;
};

class SubTransformTool : public SubSelectTool {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered
    static constexpr int kCommandSelectOnly = 1311;

    SubTransformTool(int index, std::uint32_t magic);
    // A drag still running when the tool goes puts its points back and ends the edit batch.
    ~SubTransformTool() override;

    // Control ------------------------------------------------------------------------------
    TW_CONTROL_KIND(SubSelectTool)
    bool OnLButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;

    // Tool -----------------------------------------------------------------------------------
    int GetCommandId() const override { return mAllEditable ? EditCommandId() : kCommandSelectOnly; }
    void OnSelectionChanged() override;

    // SubTransformTool -----------------------------------------------------------------------
    // The tool's command while every selected object's points may move.
    virtual int EditCommandId() const = 0;
    // Once per drag movement, before the points: what the movement gives all of them.
    virtual void BeginDragStep() {}
    // The transform of the drag so far for the points of `object`.
    virtual void ApplyDrag(Object* object, Matrix& out) = 0;

    bool AllEditable() const { return mAllEditable; }
    bool IsDragging() const { return mDragging; }
    const Vec3& PivotPoint() const { return mPivot; }

protected:
    bool WantsMarquee() const override { return mRecords.empty(); }

    struct Record {
        PointRef point;
        Vec3 start;
        Vec3 end;
    };
    std::vector<Record> mRecords;
    Vec3 mPivot;
    Vec3 mGrabPoint;
    bool mDragging = false;
    bool mAllEditable = true;

private:
    static bool ComputeAllEditable();
    // Once per object of the records, in record order.
    std::vector<Object*> RecordObjects() const;
};

class SubMoveTool final : public SubTransformTool {
public:
    static constexpr int sClassKey = kClassSubMoveTool;
    static constexpr int kCursorMove = 2;

    using SubTransformTool::SubTransformTool;
    TW_TOOL_CLASS(SubTransformTool, "SubMoveTool")
    int EditCommandId() const override { return 1306; }
    void SetCursorOverSelected() override { ShowCursor(kCursorMove); }
    void SetCursorOverObject() override { ShowCursor(kCursorMove); }
    // The point selection's update, then the edge scrolling of a drag.
    void Update() override;
    void BeginDragStep() override;
    void ApplyDrag(Object* object, Matrix& out) override;

private:
    Vec3 mPlaneStart;
    Plane mPlane;
    Vec3 mOffset;
};

class SubRotateTool final : public SubTransformTool {
public:
    static constexpr int sClassKey = kClassSubRotateTool;
    static constexpr int kCursorRotate = 3;

    using SubTransformTool::SubTransformTool;
    TW_TOOL_CLASS(SubTransformTool, "SubRotateTool")
    int EditCommandId() const override { return 1308; }
    int GetHelpId() const override { return 559; }
    void SetCursorOverSelected() override { ShowCursor(kCursorRotate); }
    void SetCursorOverObject() override { ShowCursor(kCursorRotate); }
    void BeginDragStep() override;
    void ApplyDrag(Object* object, Matrix& out) override;

private:
    float mAngle = 0.0f;
};

class SubScaleTool final : public SubTransformTool {
public:
    static constexpr int sClassKey = kClassSubScaleTool;
    static constexpr int kCursorScale = 4;
    static constexpr float kSmallestScale = 0.01f;

    using SubTransformTool::SubTransformTool;
    TW_TOOL_CLASS(SubTransformTool, "SubScaleTool")
    int EditCommandId() const override { return 1309; }
    int GetHelpId() const override { return 560; }
    void SetCursorOverSelected() override { ShowCursor(kCursorScale); }
    void SetCursorOverObject() override { ShowCursor(kCursorScale); }
    void BeginDragStep() override;
    void ApplyDrag(Object* object, Matrix& out) override;

private:
    float mScale = 1.0f;
};
