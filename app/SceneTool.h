#pragma once

// What the scene asks of its current tool. The Tool base class of the tools derives from it;
// the scene receives input first and hands it to the tool, updates it and draws it, and asks
// it whether the property panel shows the selection.

#include "app/Control.h"

class SceneTool : public Control {
public:
    using Control::Control;

    // Called by the scene's update after the tool update, the object updates and the effects.
    virtual void PostUpdate() {}
    // Called once right after the scene made the tool current.
    virtual void Activate() { ApplyCursor(); }
    // While true the property panel shows the selection's properties.
    virtual bool ShowsSelectionProperties() const { return false; }
    virtual void OnSelectionChanged() {}
    virtual void ApplyCursor() {}
    virtual int GetHelpId() const { return 0; }
    // The tool's menu command, which is also the id of its three-line string (name, menu
    // status text, status-bar hint); 0 for none.
    virtual int GetCommandId() const { return 0; }
};

// Whether a class key names a tool class (every tool derives from SceneTool).
constexpr bool IsToolClass(int classKey) {
    return classKey >= kClassAddAccessoryTool && classKey <= kClassZoomTool;
}
