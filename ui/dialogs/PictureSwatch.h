#pragma once

// A picture of an art file in the skin's thumbnail frame, clickable: the settings dialogs' sky
// and terrain swatches. It stands where the thumbnail buttons will: the file's picture scaled to
// 128 x 128 inside the frame of look 0 (2080, 86 x 86) or look 2 (2014, 138 x 138), the whole
// stretched over the control; a click is passed on to the parent as a left-button press at the
// control's centre, so that the dialog handles it as a click on its picture.

#include <string>

#include "ui/skin/SkinControls.h"

class PictureSwatch : public SkinControl {
public:
    enum Look { kSmall = 0, kLarge = 2 };

    explicit PictureSwatch(Look look) : mLook(look) {}

    // A child of `parent` over `rect` (SS_NOTIFY, so that it takes clicks).
    bool Create(wnd::HWND parent, const wnd::RECT& rect, int id);
    // The picture of `path` (read from the data store); the same path (without case) does
    // nothing, an empty or unreadable one shows the empty frame.
    void SetFile(const std::string& path);
    const std::string& File() const { return mFile; }
    bool HasPicture() const { return !mPicture.Empty(); }

protected:
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;
    void Paint() override;

private:
    Look mLook;
    std::string mFile;
    gdi::Bitmap mPicture;  // 128 x 128, or empty
};
