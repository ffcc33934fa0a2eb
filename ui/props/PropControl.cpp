/*
 * Gives tree nodes their default behaviour: reports and requests climb through mParent until an
 * override answers or the root is reached. SetValue starts a report with the node's own id, and
 * OnControl forwards the id it was given.
 */
#include "ui/props/PropControl.h"

#include "platform/window/Paint.h"
#include "platform/window/Window.h"

PropControl::~PropControl() { DeleteChildren(); }

void PropControl::DeleteChildren() {
    std::vector<PropControl*> children;
    // The list is emptied before anything is deleted, so a second call, such as the base
    // destructor's after PropDlg's, finds nothing to delete.
    children.swap(mChildren);
    if (!mOwnsChildren) return;
    // Last first: value widgets go before the group windows that hold them.
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
}

void PropControl::OnButton(int id) {}

void PropControl::GetValue(std::string& out) { out = wnd::GetWindowText(GetWindow()); }

void PropControl::SetValue(const std::string& text, bool final, bool notify) {
    if (const wnd::HWND window = GetWindow()) {
        wnd::SetWindowText(window, text);
        wnd::UpdateWindow(window);
    }
    if (mParent && notify && !text.empty()) mParent->OnControl(mId, text, final);
}

void PropControl::OnControl(int id, const std::string& text, bool final) {
    if (mParent) mParent->OnControl(id, text, final);
}

wnd::HWND PropControl::GetPanelWindow() { return mParent ? mParent->GetPanelWindow() : nullptr; }

void PropControl::AddChild(PropControl* node) { mChildren.push_back(node); }

void PropControl::FocusNext(PropControl* from) {
    if (mParent) mParent->FocusNext(from);
}

int PropControl::Register(PropControl* node) { return mParent ? mParent->Register(node) : -1; }
