#pragma once

// The bake's progress window as the program shows it: the skinned progress dialog.

#include <memory>
#include <string>

#include "render/LightmapProgress.h"
#include "ui/dialogs/ProgressDlg.h"

class LightmapProgressDlg final : public LightmapProgress {
public:
    bool Open(const std::string& caption, bool* cancel) override { return mDialog.Open(caption, cancel); }
    void SetRange(int total) override { mDialog.Bar().SetRange(total); }
    void SetPos(int done) override { mDialog.Bar().SetPos(done); }
    bool IsOpen() const override { return mDialog.IsOpen(); }
    wnd::HWND Window() const override { return mDialog.GetHwnd(); }

    ProgressDlg& Dialog() { return mDialog; }

    // The maker the program installs.
    static std::unique_ptr<LightmapProgress> Make() { return std::make_unique<LightmapProgressDlg>(); }

private:
    ProgressDlg mDialog;
};
