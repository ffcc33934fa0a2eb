#pragma once

// The panel of a selection that mixes classes: only the title "Multiple Types Selected",
// without an icon and without values.

#include "ui/props/PropDlg.h"

class MixedPropDlg : public PropDlg {
public:
    static constexpr int kTitleString = 1643;

    MixedPropDlg() : PropDlg(nullptr, 0) {}
    void Create(wnd::HWND parent) override;
};
