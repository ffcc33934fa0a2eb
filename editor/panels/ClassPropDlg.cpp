/*
 * Turns a class's PanelTraits into the behaviour of its property panel. Create looks up the toggle
 * and the ruled widgets once, and Refresh then sets their state from the current values, mode and
 * selection. OnButton sends the toggle's id to the mode switch and other ids to ButtonAction. Mode
 * and selection are asked of gScene each time, and having no scene counts as mode off with nothing
 * selected.
 */
#include "editor/panels/ClassPropDlg.h"

#include <cstdlib>

#include "app/Object.h"
#include "app/Scene.h"
#include "app/Shape.h"
#include "ui/props/ChoiceWidgets.h"

ClassPropDlg::ClassPropDlg(const PanelTraits& traits, PropList* defaults, int classKey)
    : PropDlg(defaults, classKey), mTraits(traits) {}

ClassPropDlg::ClassPropDlg(const PanelTraits& traits, const std::vector<Object*>& objects)
    : PropDlg(objects), mTraits(traits) {}

void ClassPropDlg::Create(wnd::HWND parent) {
    PropDlg::Create(parent);
    // The toggle is optional: an id of 0, a missing entry or a widget of another type leaves it
    // null, and later code tests for that.
    mToggle = mTraits.toggleId ? dynamic_cast<ToggleGroup*>(FindControl(mTraits.toggleId)) : nullptr;
    // Drops pointers from an earlier Create, whose widgets may be gone.
    mRuled.clear();
    for (const PanelRule& rule : mTraits.rules) {
        if (PropControl* widget = FindControl(rule.id)) mRuled.push_back({widget, rule});
    }
    Refresh();
}

int ClassPropDlg::GetHelpId() { return IsDefaultsPanel() ? mTraits.addHelpId : mTraits.editHelpId; }

void ClassPropDlg::Refresh() {
    // Values come first because the rules read check boxes from the list.
    PropDlg::Refresh();
    if (mToggle) {
        // The form of an Add tool has no points to edit.
        mToggle->SetState(IsDefaultsPanel() ? -1 : (InEditPoints() ? 1 : 0));
    }
    for (const Ruled& r : mRuled) {
        bool apply = true;
        const bool enable = RuleEnables(r.rule, apply);
        if (apply) r.widget->Enable(enable);
    }
}

// When `apply` comes back false the returned value means nothing, and Refresh must not use it.
bool ClassPropDlg::RuleEnables(const PanelRule& rule, bool& apply) const {
    const bool defaults = IsDefaultsPanel();
    const bool editPoints = InEditPoints();
    switch (rule.rule) {
        case EntryRule::kDisabledOnDefaults:
            apply = defaults;
            return false;
        case EntryRule::kSelectedPoint:
            return !editPoints || HasSelectedPoint();
        case EntryRule::kSelectedPointOnObjects:
            return !defaults && (!editPoints || HasSelectedPoint());
        case EntryRule::kSegmentInEditPoints:
            return !defaults && editPoints && HasSelectedSegment();
        case EntryRule::kSegmentOnObjects:
            apply = !defaults;
            return !editPoints || HasSelectedSegment();
        case EntryRule::kSelectedPointUnlessChecked:
            if (!editPoints) return true;
            return !IsChecked(rule.other) && HasSelectedPoint();
        case EntryRule::kEnabledUnlessChecked:
            return !IsChecked(rule.other);
        case EntryRule::kEnabledWhileUnchecked:
            // A class whose table has no such box (a rock's tilts are its own) is left alone.
            apply = List() && List()->Find(rule.other) >= 0;
            return IsUnchecked(rule.other);
        case EntryRule::kEditPointsWithPoint:
            return editPoints && HasSelectedPoint();
    }
    return true;
}

void ClassPropDlg::OnButton(int id) {
    // The test against 0 keeps a button with id 0 from acting as the toggle in classes that have
    // none.
    if (mTraits.toggleId && id == mTraits.toggleId) {
        ToggleEditPoints();
        return;
    }
    ButtonAction(id);
    Refresh();
}

void ClassPropDlg::ToggleEditPoints() {
    if (mToggle && gScene) {
        const int state = mToggle->GetState();
        // Any other state, such as the -1 set on an Add tool's form, is a disabled toggle and
        // changes nothing.
        if (state == 0 || state == 1) {
            mToggle->SetState(state == 0 ? 1 : 0);
            gScene->SetEditPoints(state == 0);
            // The object tools give way to their point tools (and back) with the mode, as the
            // tool commands choose them; the new tool does not touch the panel.
            gScene->SyncToolWithEditPoints();
        }
    }
    // Sets the toggle again from the scene's actual mode, even when the press was ignored.
    Refresh();
}

bool ClassPropDlg::InEditPoints() { return gScene && gScene->IsEditPoints(); }

bool ClassPropDlg::HasSelectedPoint() {
    if (!gScene) return false;
    std::vector<PointRef> points;
    gScene->GetSelectedPoints(points);
    return !points.empty();
}

bool ClassPropDlg::HasSelectedSegment() const {
    if (!gScene) return false;
    std::vector<Object*> selection;
    gScene->GetSelection(selection, false);
    for (Object* o : selection) {
        // Segments of selected objects of other classes do not count.
        if (!o->IsKindOf(ClassKey())) continue;
        if (const Shape* shape = o->GetShape(); shape && shape->CountSelectedSegments() > 0) return true;
    }
    return false;
}

namespace {

// The check box's value as its widget shows it: -1 mixed (or no such entry), else 0 or 1.
int CheckState(const PropList* list, int id) {
    if (!list) return -1;
    const int at = list->Find(id);
    if (at < 0 || (*list)[at].value.empty()) return -1;
    // A value of "2" counts as checked; text without a leading number reads as 0, so unchecked.
    return std::atoi((*list)[at].value.c_str()) >= 1 ? 1 : 0;
}

}  // namespace

bool ClassPropDlg::IsChecked(int id) const { return CheckState(List(), id) == 1; }

// Not the opposite of IsChecked: a mixed or missing box is neither.
bool ClassPropDlg::IsUnchecked(int id) const { return CheckState(List(), id) == 0; }
