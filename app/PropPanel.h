#pragma once

// The property panel as the layers below the editor see it: the child window at the main
// frame's right that edits either a selection of objects of one class or the class defaults of
// an Add tool. The scene document and the class-key panel table (app/ClassPanels.h) make and
// hand panels on through this base; the plain panel and its widgets (ui/props/) and the class
// panels and Add-tool forms (editor/) derive from it. objects/ and structures/ never name a
// panel: their classes' panels come from the table by class key.
//
// Lifetime: made by a maker of the table (or by the frame for the empty panel), owned by the
// main frame from AppWin::SetPropDlg on, which calls Create once and deletes the panel when it
// installs another or the editing layout goes. Deleting it destroys its window. The panel keeps
// its own vector of the objects, not the objects: the scene replaces the panel (or its objects)
// whenever the selection changes, before an object it shows is deleted. User-interface thread
// only.

#include <vector>

#include "platform/window/Window.h"

class Object;

class PropPanel : public wnd::Window {
public:
    PropPanel() = default;
    ~PropPanel() override = default;

    using wnd::Window::Create;
    // Builds the panel's window, a hidden child of `frame`, and its widgets from the values as
    // they are now. Called once, by the frame that installs the panel; a window that cannot be
    // made ends the program.
    virtual void Create(wnd::HWND frame) = 0;

    // The objects the panel edits, all of one class, in selection order; empty for an Add
    // tool's form (and for the empty panel).
    virtual const std::vector<Object*>& GetObjects() const = 0;
    // Takes another selection of the same class in place of the shown one: its values are
    // merged again and shown (Refresh); the widgets stay.
    virtual void SetObjects(std::vector<Object*> objects) = 0;
    // Shows the current values again (of the objects, or of the class defaults) and asks the
    // view for a redraw.
    virtual void Refresh() = 0;
};
