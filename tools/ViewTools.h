#pragma once

// One camera navigation on the left button, for users without a middle button or who prefer a
// tool: a left drag pans (PanTool), dollies (ZoomTool) or orbits (OrbitTool, not in the top-down
// view) the current view. The middle and right buttons and the wheel keep the navigation of
// every tool; the wheel does nothing while a left drag runs. No context menu.

#include <cstdint>

#include "tools/Tool.h"

// The left drag of the view tools; `Drag` is the view's drag of the concrete tool.
class ViewTool : public Tool {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered

    using Tool::Tool;
    TW_CONTROL_KIND(Tool)
    bool OnLButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint& p) override;
    bool OnMouseMove(const CPoint& p) override;
    bool OnMouseWheel(int lines) override;

protected:
    // Whether a left press starts a drag now (it answers true either way).
    virtual bool CanDrag() const { return true; }
    // Moves the camera by the drag from the drag start to `p`, from the camera saved at the press.
    virtual void Drag(const CPoint& p) = 0;
};

class PanTool final : public ViewTool {
public:
    static constexpr int sClassKey = kClassPanTool;
    using ViewTool::ViewTool;
    TW_TOOL_CLASS(ViewTool, "PanTool")
    int GetCommandId() const override { return 1303; }
    void ApplyCursor() override { ShowCursor(kCursorPan); }

protected:
    void Drag(const CPoint& p) override;
};

class ZoomTool final : public ViewTool {
public:
    static constexpr int sClassKey = kClassZoomTool;
    using ViewTool::ViewTool;
    TW_TOOL_CLASS(ViewTool, "ZoomTool")
    int GetCommandId() const override { return 1304; }
    void ApplyCursor() override { ShowCursor(kCursorDolly); }

protected:
    void Drag(const CPoint& p) override;
};

class OrbitTool final : public ViewTool {
public:
    static constexpr int sClassKey = kClassOrbitTool;
    using ViewTool::ViewTool;
    TW_TOOL_CLASS(ViewTool, "OrbitTool")
    int GetCommandId() const override { return 1305; }
    void ApplyCursor() override { ShowCursor(kCursorOrbit); }

protected:
    // The orbit has nothing to turn in the top-down view: the press takes no capture there.
    bool CanDrag() const override;
    void Drag(const CPoint& p) override;
};
