#pragma once

// The property panel: the column at the right of the main frame that shows one PropList as a
// stack of widgets (a title, then groups of value widgets) and turns the widgets' reports into
// property changes.
//
// Two uses. An Add tool's panel edits its class's default list in place: no objects, no undo.
// A selection's panel edits the merged lists of objects of one class: a change goes to every
// object by property id as one undoable PropChangeCmd; a drag previews inside one
// BeginEdit(0)/EndEdit bracket and only its final value enters the history.
//
// A class panel (editor/) derives from this one and is made by the class-key panel table
// (app/ClassPanels.h), whose key 0 holds this plain panel: it finds the widgets its rules touch
// with FindControl after Create, applies its enabling rules in Refresh (after the base's),
// answers its help topic from GetHelpId and acts on its buttons in OnButton.
//
// Lifetime: the main frame owns the installed panel; deleting the panel deletes its widgets,
// its own list and any preview still pending (which is undone first, so no previewed value
// stays behind without an undo step). Objects are held by handle and resolved at each use.
// Single-threaded.

#include <memory>
#include <string>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/PropEntry.h"
#include "app/PropPanel.h"
#include "ui/props/PropControl.h"

class Object;
class PropChangeCmd;

class PropDlg : public PropPanel, public PropControl {
public:
    static constexpr int kWindowId = 9999;
    static constexpr int kPanelId = 1;  // the panel's own node id
    static constexpr int kWidth = 227;
    static constexpr int kHelpId = 635;
    // The layout rectangle's left, top and right: widgets start at (3, 5) and are 221 wide.
    static constexpr int kLayoutLeft = 3;
    static constexpr int kLayoutTop = 5;
    static constexpr int kLayoutRight = 224;
    static constexpr int kGroupGap = 6;

    // An Add tool's panel over its class-default list (not owned); a null list makes the
    // empty panel.
    PropDlg(PropList* defaults, int classKey);
    // A selection's panel over objects of one class; the list is merged by Create.
    explicit PropDlg(const std::vector<Object*>& objects);
    ~PropDlg() override;

    // The makers of the panel table's key 0: the plain panel over a selection, and the plain
    // Add-tool form over a class's defaults.
    static std::unique_ptr<PropPanel> MakePanel(std::vector<Object*> objects);
    static std::unique_ptr<PropPanel> MakeAddForm(PropList& defaults, int classKey);

    // Makes the window (a hidden child of `parent`, id 9999, 227 pixels wide) and one widget
    // per list entry. A failure to make the window or an entry of an unknown type ends the
    // program. It neither refreshes nor lays out: the frame's resize lays it out, and class
    // panels refresh after it when their rules need applying.
    void Create(wnd::HWND parent) override;
    // The selected objects that still exist, in selection order.
    const std::vector<Object*>& GetObjects() const override;
    // A new selection of the same class: merged again into the same widgets, then refreshed.
    void SetObjects(std::vector<Object*> objects) override;
    int GetHelpId() override { return kHelpId; }
    // Every widget shows its entry's value (List entries also get their items again); then the
    // view is redrawn.
    void Refresh() override;

    // PropControl: the root of the tree.
    void OnControl(int id, const std::string& text, bool final) override;
    wnd::HWND GetWindow() override { return GetHwnd(); }
    wnd::HWND GetPanelWindow() override { return GetHwnd(); }
    void Enable(bool enable) override {}
    bool IsEnabled() override { return true; }
    void Layout() override;
    void FocusNext(PropControl* from) override;
    int Register(PropControl* node) override;

    // No list, or a list without entries.
    bool IsEmpty() const override;
    // The first widget with the id and its index; null (and the widget count) when none.
    PropControl* FindControl(int id, int* index = nullptr) const;

    bool IsDefaultsPanel() const override { return mIsDefaultsPanel; }
    int ClassKey() const override { return mClassKey; }
    bool IsEditing() const { return mEditing; }
    bool IsBuilding() const { return mBuilding; }
    const PropList* List() const { return mList; }
    PropList* List() { return mList; }
    const PropChangeCmd* PendingCommand() const { return mPending.get(); }
    const std::vector<PropControl*>& TabOrder() const { return mTabOrder; }

protected:
    // One widget per PropType; each makes the widget of `entry` under the node the table gives
    // (the panel for titles and groups, the current group for the rest).
    PropControl* AddTitle(const PropEntry& entry);
    PropControl* AddGroup(const PropEntry& entry);
    PropControl* AddStatic(const PropEntry& entry);
    PropControl* AddString(const PropEntry& entry);
    PropControl* AddNumber(const PropEntry& entry);
    PropControl* AddTexture(const PropEntry& entry);
    PropControl* AddModel(const PropEntry& entry);
    PropControl* AddStyle(const PropEntry& entry);
    PropControl* AddButton(const PropEntry& entry);
    PropControl* AddToggle(const PropEntry& entry);
    PropControl* AddCheckbox(const PropEntry& entry);
    PropControl* AddList(const PropEntry& entry);
    PropControl* AddColor(const PropEntry& entry);
    PropControl* AddCamera(const PropEntry& entry);
    PropControl* AddText(const PropEntry& entry);
    PropControl* AddRadio(const PropEntry& entry);
    // Makes the widget of one entry by its type and appends it to the children.
    void AddWidget(const PropEntry& entry);
    // A list the panel owns from now on (the mixed panel's single title).
    void TakeList(std::unique_ptr<PropList> list);

    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    // The list becomes the objects' merged GetProps lists.
    void MergeSelection();
    // Closes an open BeginEdit bracket on the objects it was opened on.
    void EndEditing();
    // The node value widgets are made under: the current group, or the panel before any.
    PropControl* ValueParent();

    wnd::RECT mLayoutRect{kLayoutLeft, kLayoutTop, kLayoutRight, 0};
    PropControl* mCurrentGroup = nullptr;
    PropList* mList = nullptr;
    std::unique_ptr<PropList> mOwnedList;
    bool mIsDefaultsPanel = false;
    std::vector<ObjectHandle> mObjects;
    mutable std::vector<Object*> mResolved;  // GetObjects' answer, resolved at each call
    std::unique_ptr<PropChangeCmd> mPending;
    bool mBuilding = true;
    bool mClosing = false;
    int mClassKey = 0;
    bool mEditing = false;
    std::vector<ObjectHandle> mEditingObjects;
    std::vector<PropControl*> mTabOrder;
};
