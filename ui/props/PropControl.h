#pragma once

// The node interface shared by the property panel and its widgets. Values travel up the tree
// (widget -> group -> panel) through OnControl; layout, focus and button presses are passed
// along it. The panel is the root (id 1, no parent); groups and titles hang under the panel,
// value widgets under their group.
//
// Ownership: a node deletes its children with itself only when `ownsChildren` is set (the
// panel); a group lists its widgets without owning them. Single-threaded, like every window.

#include <string>
#include <vector>

#include "platform/window/WinTypes.h"

class PropControl {
public:
    explicit PropControl(int id = 0, PropControl* parent = nullptr, bool ownsChildren = false)
        : mId(id), mParent(parent), mOwnsChildren(ownsChildren) {}
    // Deletes the children (last first) when it owns them.
    virtual ~PropControl();
    PropControl(const PropControl&) = delete;
    PropControl& operator=(const PropControl&) = delete;

    // A button or toggle with this id was pressed (check boxes and radio buttons also call it
    // after reporting their value). Groups pass it on; panels act on it.
    virtual void OnButton(int id);
    // The text of the node's window.
    virtual void GetValue(std::string& out);
    // Shows the text; with `notify` and a non-empty text the parent hears of it through
    // OnControl (own id, text, final).
    virtual void SetValue(const std::string& text, bool final, bool notify);
    // A value change below; passed to the parent (the panel ends the chain).
    virtual void OnControl(int id, const std::string& text, bool final);
    virtual wnd::HWND GetWindow() = 0;
    // The panel's window, asked up the tree.
    virtual wnd::HWND GetPanelWindow();
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() = 0;
    virtual void AddChild(PropControl* node);
    // Groups answer true: the panel stacks them.
    virtual bool IsStacked() { return false; }
    // Positions the children (the panel and groups).
    virtual void Layout() {}
    // Extra space a group leaves above this node (a button beside the one above answers -27).
    virtual int GetTopMargin() { return 0; }
    // Edit fields that take part in Tab cycling answer true.
    virtual bool AcceptsFocus() { return false; }
    // Moves the focus on from `from` (asked up the tree; the panel does it).
    virtual void FocusNext(PropControl* from);
    // Adds `node` to the Tab order (asked up the tree); answers its place, -1 without a panel.
    virtual int Register(PropControl* node);
    // Edit fields put the keyboard focus into themselves.
    virtual void TakeFocus() {}

    int Id() const { return mId; }
    PropControl* Parent() const { return mParent; }
    const std::vector<PropControl*>& Children() const { return mChildren; }
    bool OwnsChildren() const { return mOwnsChildren; }

protected:
    // Deletes the owned children now (last first) and forgets every child.
    void DeleteChildren();

    int mId;
    PropControl* mParent;
    std::vector<PropControl*> mChildren;
    bool mOwnsChildren;
};
