#pragma once

// The progress window of long computations (dialog 2017): a skinned progress bar and a Cancel
// button, kept on screen while the computation pumps window messages itself.
//
// Calling pattern: construct; Open (caption, &cancel); Bar().SetRange (total); in the loop,
// when the work done has grown by more than a few units, Bar().SetPos (done) and
// PumpMessages, stopping when `cancel` became true or PumpMessages answered false; the window
// closes when the dialog object is destroyed.

#include <cstdint>
#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class ProgressBar : public SkinControl {
public:
    ProgressBar();
    void SetRange(int n);  // 0..n
    void SetPos(int pos);
    int Pos() const;
    // How often the bar was drawn (tests of the repaint limits).
    int PaintCount() const { return mPaintCount; }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Paint() override;
    SkinBitmap mFill;
    std::uint64_t mLastPaintMs = 0;
    int mLastPaintPos = 0;
    bool mPainted = false;
    bool mValueChanged = false;
    int mPaintCount = 0;
};

class ProgressDlg : public SkinnedDialog {
public:
    // `mainWindow` is disabled while the progress window is open (null: the active window).
    explicit ProgressDlg(wnd::HWND mainWindow = nullptr);
    ~ProgressDlg() override;

    // Clears `*cancel`, disables the main window and shows the progress window with the caption.
    bool Open(const std::string& caption, bool* cancel);
    ProgressBar& Bar() { return mBar; }
    // Dispatches every waiting message; false when the application is quitting (the quit is
    // then queued again for the main loop).
    bool PumpMessages();
    bool IsOpen() const;

protected:
    // Cancel or Escape: sets the caller's flag and closes the window at once.
    void OnCancel() override;

private:
    void Close();
    bool* mCancel = nullptr;
    wnd::HWND mMain = nullptr;
    ProgressBar mBar;
    SkinButton mCancelButton;
};
