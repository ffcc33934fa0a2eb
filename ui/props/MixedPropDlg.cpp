/*
 * Builds the base panel with no list, then gives it a one-entry list and makes that title's
 * widget.
 */
#include "ui/props/MixedPropDlg.h"

#include "app/FilePaths.h"

void MixedPropDlg::Create(wnd::HWND parent) {
    PropDlg::Create(parent);
    auto list = std::make_unique<PropList>();
    list->PushBack(PropEntry(0, ResourceStringFirstLine(kTitleString), kPropTitle));
    const PropEntry title = (*list)[0];
    TakeList(std::move(list));
    AddWidget(title);
}
