#pragma once

// The panel of one scene class, as its Add tool's form (over the class defaults) and as the
// panel of selected objects: the plain panel plus the class's help topics, the "Edit points"
// toggle that mirrors the scene's edit-points mode, and enabling rules for widgets that only
// make sense in some states. Nearly every class's panel is this one pattern with other numbers,
// so a class describes its panel as data (PanelTraits) and the named panels of
// editor/panels/ClassPanels.h are this class over their traits; the few with an action of their
// own (the camera path's view, the tree designer's save) derive from it.
//
// Rules are applied in Refresh, that is after every value change, every button press and every
// new selection; the scene refreshes the panel when its selection or its mode changes. A rule
// whose entry the list lacks is skipped. User-interface thread only.

#include <span>
#include <vector>

#include "ui/props/PropDlg.h"

class ToggleGroup;

// When an entry's widget is enabled.
enum class EntryRule {
    // Disabled on an Add tool's form; left alone on an object panel.
    kDisabledOnDefaults,
    // Enabled outside edit-points mode; in it only while a control point is selected.
    kSelectedPoint,
    // Disabled on an Add tool's form, else as kSelectedPoint.
    kSelectedPointOnObjects,
    // Disabled on an Add tool's form and outside edit-points mode; in it only while a selected
    // object of the panel's class has a segment with both ends selected.
    kSegmentInEditPoints,
    // Left alone on an Add tool's form; enabled outside edit-points mode, in it as
    // kSegmentInEditPoints.
    kSegmentOnObjects,
    // Enabled outside edit-points mode; in it disabled while `other` is checked, else as
    // kSelectedPoint.
    kSelectedPointUnlessChecked,
    // Disabled while the check box `other` is checked (a mixed box is not checked).
    kEnabledUnlessChecked,
    // Enabled only while the check box `other` is unchecked (a mixed box disables too); left
    // alone when the list has no such box.
    kEnabledWhileUnchecked,
    // Enabled only in edit-points mode with a control point selected.
    kEditPointsWithPoint,
};

struct PanelRule {
    int id;
    EntryRule rule;
    int other = 0;  // the check box the rule reads
};

struct PanelTraits {
    int addHelpId;   // the topic of the Add tool's form
    int editHelpId;  // the topic of the panel of objects
    int toggleId = 0;  // the "Edit points" toggle's entry; 0: the class has none
    std::span<const PanelRule> rules = {};
};

class ClassPropDlg : public PropDlg {
public:
    // The Add tool's form over the class-default list (not owned).
    ClassPropDlg(const PanelTraits& traits, PropList* defaults, int classKey);
    // The panel of objects of one class.
    ClassPropDlg(const PanelTraits& traits, const std::vector<Object*>& objects);

    // The base's widgets, then the widgets the rules touch are looked up and the rules applied.
    void Create(wnd::HWND parent) override;
    // The values, then the toggle's state and the enabling rules.
    void Refresh() override;
    int GetHelpId() override;
    // The toggle's id switches the edit-points mode; any other press goes to the class's
    // action. The panel is refreshed after either.
    void OnButton(int id) override;

    const PanelTraits& Traits() const { return mTraits; }
    ToggleGroup* EditPointsToggle() const { return mToggle; }

protected:
    // The class's own button action; nothing by default.
    virtual void ButtonAction(int id) {}

    // The scene's state the rules read.
    static bool InEditPoints();
    static bool HasSelectedPoint();
    // A selected object of this panel's class has a segment with both end points selected.
    bool HasSelectedSegment() const;
    // The entry's value read as a check box: checked ("1" or more), unchecked ("0") or mixed.
    bool IsChecked(int id) const;
    bool IsUnchecked(int id) const;

private:
    // The edit-points toggle action: off -> on, on -> off (the scene's mode with it); a
    // disabled toggle does nothing.
    void ToggleEditPoints();
    // Whether the rule enables its widget now; false in `apply` leaves the widget as it is.
    bool RuleEnables(const PanelRule& rule, bool& apply) const;

    const PanelTraits& mTraits;
    ToggleGroup* mToggle = nullptr;
    struct Ruled {
        PropControl* widget;
        PanelRule rule;
    };
    std::vector<Ruled> mRuled;
};
