#pragma once

// Selecting scene objects with the mouse. A click picks the object under the cursor and
// repeated clicks on the same spot step through the objects that overlap there, one object at
// a time; SHIFT adds and removes; a drag of more than 2 pixels draws a marquee whose enclosed
// objects become the selection. Every change one mouse action makes is one undoable selection
// change. While the tool is current the property panel follows the selection and a right click
// opens the frame's context menu. The transform tools derive from it.
//
// Picking asks the scene along the ray under the cursor for every object it crosses (the
// terrain aside), keeps each object's nearest hit once and sorts them nearest first, the list
// order breaking ties, so that the click cycle is the same every time.

#include <cstdint>
#include <vector>

#include "app/math/Vec3.h"
#include "platform/window/WinTypes.h"
#include "tools/MarqueeTool.h"

class Object;

// One object under the pick ray: its nearest hit.
struct PickHit {
    Object* object = nullptr;
    float distance = 0.0f;
    Vec3 point;
};

class SelectTool : public MarqueeTool {
public:
    static constexpr int sClassKey = kClassSelectTool;
    static constexpr int kCommandId = 1300;
    // Every object kind but the terrain; ponds and streams always; the rest through the filter.
    static constexpr std::uint32_t kPickFlags = 0xFFFE0004u;
    static constexpr int kPickMode = 1;

    SelectTool(int index, std::uint32_t magic);

    // Control ------------------------------------------------------------------------------
    TW_TOOL_CLASS(MarqueeTool, "SelectTool")
    // The marquee's update, then the arrow keys' scrolling (a drag follows the view).
    void Update() override;
    bool OnMouseMove(const CPoint& p) override;

    // Tool -----------------------------------------------------------------------------------
    int GetCommandId() const override { return kCommandId; }
    bool ShowsSelectionProperties() const override { return true; }
    // Only while no left-button action is in progress.
    bool AllowsContextMenu() const override { return !mPressed && !mMoved && !mCapturing; }

    // SelectTool -----------------------------------------------------------------------------
    // Every object under the client point, nearest first, and how many of them are selected
    // and unselected (when asked).
    void Pick(const CPoint& p, std::vector<PickHit>& hits, int* selected = nullptr, int* unselected = nullptr);
    // The selection changes of a click and of a marquee (not recorded: the caller records the
    // whole action once).
    void ClickSelect(const CPoint& p, bool shift);
    void MarqueeSelect(const wnd::RECT& rect, bool shift);
    // Deselects the objects CanSelect refuses; with `record` the change is one undoable
    // selection change.
    void FilterSelection(bool record);

protected:
    // The click or the marquee, recorded as one selection change.
    void ResolvePress(const CPoint& p, bool moved, const wnd::RECT& marquee) override;
};
