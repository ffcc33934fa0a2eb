#pragma once

// The base of every placement tool: the tools that add one scene object each by an interaction
// on the view (place a model over the ground, draw an outline, draw a path, hang an object on a
// wall, span a rectangle). It owns what all of them share:
//  - while an object is being made the selection is put aside and nothing is selected
//    (BeginCreate at activation); choosing another tool, Escape or deleting the tool puts the
//    old selection back (CancelCreate);
//  - finishing adds the new object through one undoable AddObjectCommand named by the tool's
//    string and selects it; with CTRL held the tool stays for the next object, else the scene
//    switches to the move tool at the start of the next frame (the finishing tool is still
//    running its handler then);
//  - the view scrolls while the tool holds the capture with the mouse in the view's border;
//  - the panel is the created class's Add-tool form over the class's default list, which the
//    placement reads (the editor makes the forms; this layer asks the class-key panel table).
//
// A placement tool states what its class is (its sClassKey for the registry, and a static
// PlacementInfo: its key and name, the class it makes, its command and string id, its cursor,
// its help topic) and implements the
// interaction: its left press (and release, or right release where it finishes there), its
// mouse move, the keys of its own (Backspace, Enter) before this base's Escape, its preview in
// Render, and at the end CreateObject through the application, the object's initialisation
// from the class defaults (DefaultsList) and FinishCreate. Every handler first gives the base
// of the same event its chance and does nothing more when the base consumed it: a camera
// navigation in progress, and the releases that start a both-button dolly, which add no point
// and finish nothing.
//
// The selection put aside is kept as handles: an undo while the tool is current may delete
// objects of it, and those are left out when it comes back.

#include <cstdint>
#include <vector>

#include "app/ObjectHandle.h"
#include "tools/Tool.h"

class Object;
class PropList;

// What each placement tool class states once. Lives as long as the program (a static of the
// tool's class).
struct PlacementInfo {
    int toolKey = 0;                // the tool's own class key
    const char* toolName = "";      // its registered class name
    int objectKey = 0;              // the class it makes: its Add-tool form, its defaults
    int commandId = 0;              // its command and three-line string (name, status, hint)
    int cursorEntry = 13;           // its entry of the cursor table
    int helpId = 0;                 // 0: the panel's topic is used
};

class CreateTool : public Tool {
public:
    static constexpr int sClassKey = 0;  // abstract: not registered
    static constexpr int kCursorPlace = 13;

    CreateTool(int index, std::uint32_t magic, const PlacementInfo& info);
    // A creation still in progress is cancelled: the selection put aside comes back (not
    // while the application is terminating: the scene is going away).
    ~CreateTool() override;

    // Control ------------------------------------------------------------------------------
    bool IsKindOf(int classKey) const override { return classKey == mInfo.toolKey || Tool::IsKindOf(classKey); }
    // The base's update, then the edge scrolling of a capture (the drawing follows the view).
    void Update() override;
    // Consumed (true) during a navigation and for the releases that start a dolly.
    bool OnLButtonUp(const CPoint& p) override;
    bool OnRButtonUp(const CPoint& p) override;
    // Escape leaves for the move tool at once (the selection comes back); the arrow keys are
    // the base's.
    bool OnKeyDown(int virtualKey) override;

    // Tool -----------------------------------------------------------------------------------
    int GetClassKey() const override { return mInfo.toolKey; }
    const char* GetClassName() const override { return mInfo.toolName; }
    int GetCommandId() const override { return mInfo.commandId; }
    int GetHelpId() const override { return mInfo.helpId; }
    // The cursor, out of point-editing mode, the panel, and the first creation begins.
    void Activate() override;
    void ApplyCursor() override;

    // CreateTool -----------------------------------------------------------------------------
    // Puts the selection (internal objects left out) aside and selects nothing.
    virtual void BeginCreate();
    // Ends the capture; while creating, the selection put aside comes back.
    virtual void CancelCreate();
    // Ends the capture and adds `object` (made by the tool, not yet in the scene) through one
    // AddObjectCommand with `commandId`'s description; CTRL keeps the tool for the next one,
    // else the move tool follows at the start of the next frame.
    virtual void FinishCreate(Object* object, int commandId);
    // Shows the Add-tool form of the created class over its defaults (the empty panel when
    // the class has no default list).
    virtual void ShowPanel();

    bool IsCreating() const { return mCreating; }
    const PlacementInfo& Info() const { return mInfo; }
    // The default list of the created class (what the form edits); null when it has none.
    PropList* DefaultsList() const;

protected:
    // Cancels the creation (the selection comes back, the capture ends) and makes the move
    // tool current at once. Called from inside the tool's own handler: the scene's handler
    // scope keeps this tool alive until the handler returns and it is freed at the next flush,
    // but it is no longer the scene's tool, so the handler only answers.
    void SwitchToMoveTool();

private:
    const PlacementInfo& mInfo;
    bool mCreating = false;
    std::vector<ObjectHandle> mSavedSelection;
};
