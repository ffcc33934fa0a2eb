#pragma once

// "About Korvane Tarnwick Studio" (dialog 2150): the program's picture with OK and the version.

#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class AboutBox : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2150;
    static constexpr int kVersionLabel = 4270;

    explicit AboutBox(wnd::HWND parent);

    // "Version 1.3".
    static std::string VersionText();

protected:
    bool OnInitDialog() override;
};
