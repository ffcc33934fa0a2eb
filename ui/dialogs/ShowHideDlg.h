#pragma once

// "Show/hide objects" (dialog 2022): one check box per kind of object; the unchecked kinds are
// hidden from the views. OK hands the list to the scene, rebuilds the whole terrain (hidden
// shaping objects no longer shape it) and turns the automatic dimension display off when
// dimensions are hidden.

#include <vector>

#include "ui/dialogs/SkinnedDialog.h"

struct ShowHideRow {
    int classKey;
    int checkBoxId;
};

class ShowHideDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2022;
    static constexpr int kShowAll = 4100;
    static constexpr int kHideAll = 4101;

    explicit ShowHideDlg(wnd::HWND parent);

    // The kinds in the dialog's order.
    static const std::vector<ShowHideRow>& Rows();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;

private:
    void CheckAll(bool on);
};
