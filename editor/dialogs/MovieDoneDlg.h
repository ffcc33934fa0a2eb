#pragma once

// "Finished Creating Movie" (dialog 2146), shown when a movie has been written: play it with the
// desktop's player, make it the screen saver, or close. It always ends with IDOK.

#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class MovieDoneDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2146;
    static constexpr int kPlay = 3;
    static constexpr int kInstall = 4;

    MovieDoneDlg(wnd::HWND parent, std::string moviePath);

    const std::string& MoviePath() const { return mMoviePath; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnCancel() override { EndDialog(wnd::IDOK); }

private:
    std::string mMoviePath;
};
