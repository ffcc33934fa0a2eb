#pragma once

// The three object transform tools and their records:
//  - MoveTool (the scene's default tool) moves the selection over the horizontal plane through
//    the grabbed point, snapped to the grid when grid snap is on; an object that starts on the
//    lot cannot be dragged off it. The view scrolls while the drag is in its border.
//  - RotateTool turns the selection about the vertical axis through the mean of the selected
//    objects' positions: pi/300 radians per pixel, moving left turns positive, snapped to the
//    angle step when angle snap is on.
//  - ScaleTool scales the selection evenly about that centre: moving up grows it by 4/300 a
//    pixel; no object's smallest scale component goes below 0.01.
// Rotating and scaling wrap the cursor at the window's edges, so a drag goes on without limit.

#include <cstdint>
#include <memory>

#include "app/math/MathConstants.h"
#include "app/math/Plane.h"
#include "tools/TransformTool.h"

class MoveTransform final : public ObjectTransform {
public:
    explicit MoveTransform(Object* object) : ObjectTransform(object) {}
    void Apply() override;
    void Revert() override;
    Vec3 offset;
};

class RotateTransform final : public ObjectTransform {
public:
    explicit RotateTransform(Object* object);
    void Apply() override;
    void Revert() override;
    float startAngle = 0.0f;
    float deltaAngle = 0.0f;  // radians
};

class ScaleTransform final : public ObjectTransform {
public:
    explicit ScaleTransform(Object* object);
    void Apply() override;
    void Revert() override;
    Vec3 startScale{1.0f, 1.0f, 1.0f};
    Vec3 delta;
};

class MoveTool final : public TransformTool {
public:
    static constexpr int sClassKey = kClassMoveTool;
    static constexpr int kCommandId = 1300;
    static constexpr int kCursorMove = 2;
    // Objects that start inside this open square (the lot) are kept on it.
    static constexpr float kLotSize = 2688.0f;

    using TransformTool::TransformTool;
    TW_TOOL_CLASS(TransformTool, "MoveTool")
    // The selection's update, then the edge scrolling of a drag (the objects follow the view).
    void Update() override;
    int GetCommandId() const override { return kCommandId; }
    void SetCursorOverSelected() override { ShowCursor(kCursorMove); }
    std::unique_ptr<ObjectTransform> CreateObjectTransform(Object* object) override;
    void BeginDragStep() override;
    void ComputeDrag(ObjectTransform& record) override;

private:
    // The plane through the grabbed point and where the drag met it first.
    Vec3 mPlaneStart;
    Plane mPlane;
    Vec3 mOffset;  // this movement's, before grid and lot
};

class RotateTool final : public TransformTool {
public:
    static constexpr int sClassKey = kClassRotateTool;
    static constexpr int kCommandId = 1301;
    static constexpr int kHelpId = 543;
    static constexpr int kCursorRotate = 3;
    static constexpr float kRadiansPerPixel = 0.0033333334f * kPi;

    using TransformTool::TransformTool;
    TW_TOOL_CLASS(TransformTool, "RotateTool")
    int GetCommandId() const override { return kCommandId; }
    int GetHelpId() const override { return kHelpId; }
    void SetCursorOverSelected() override { ShowCursor(kCursorRotate); }
    std::unique_ptr<ObjectTransform> CreateObjectTransform(Object* object) override;
    void BeginDragStep() override;
    void ComputeDrag(ObjectTransform& record) override;

private:
    float mAngle = 0.0f;
};

class ScaleTool final : public TransformTool {
public:
    static constexpr int sClassKey = kClassScaleTool;
    static constexpr int kCommandId = 1302;
    static constexpr int kHelpId = 544;
    static constexpr int kCursorScale = 4;
    static constexpr float kScalePerPixel = 0.0033333334f * 400.0f * 0.01f;
    static constexpr float kSmallestScale = 0.01f;

    using TransformTool::TransformTool;
    TW_TOOL_CLASS(TransformTool, "ScaleTool")
    int GetCommandId() const override { return kCommandId; }
    int GetHelpId() const override { return kHelpId; }
    void SetCursorOverSelected() override { ShowCursor(kCursorScale); }
    std::unique_ptr<ObjectTransform> CreateObjectTransform(Object* object) override;
    void BeginDragStep() override;
    void ComputeDrag(ObjectTransform& record) override;

private:
    float mGrowth = 0.0f;
};
