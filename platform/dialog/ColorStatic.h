#pragma once

// A static control that draws itself in colours of its own: a text colour, a background
// colour with its brush, a bold flag, a font of its own, left and top margins (the text keeps
// that far from the left and top edges) and an optional
// icon shown instead of the text (the banners and the program icon of the crash-report
// sender). Attached to a template's static with Dialog::SubclassDlgItem.

#include <memory>

#include "platform/dialog/Controls.h"
#include "platform/gdi/Font.h"

namespace dlg {

class ColorStatic : public wnd::Window {
public:
    ColorStatic();
    ~ColorStatic() override;

    // Each setter redraws at once unless told not to.
    void SetTextColor(gdi::COLORREF colour, bool redraw = true);
    void SetBkColor(gdi::COLORREF colour, bool redraw = true);
    // Makes the control's font anew from its current font, with weight 700 or 400.
    void SetBold(bool bold, bool redraw = true);
    void SetMargins(int left, int top, bool redraw = true);
    // The icon shown centred (by the system icon size, 32 pixels) instead of the text; null
    // removes it. Borrowed: it must outlive the control or be removed first.
    void SetIcon(const gdi::Bitmap* icon, bool redraw = true);
    // Takes `font` as the control's own font.
    void SetOwnFont(std::unique_ptr<gdi::Font> font, bool redraw = true);

    gdi::COLORREF TextColor() const { return mTextColour; }
    gdi::COLORREF BkColor() const { return mBkColour; }
    bool Bold() const { return mBold; }
    const gdi::Bitmap* Icon() const { return mIcon; }

    static constexpr int kIconSize = 32;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint(gdi::DC& dc, const RECT& client);
    void Redraw(bool redraw);

    gdi::COLORREF mTextColour = kColorText;
    gdi::COLORREF mBkColour = kColorFace;
    std::unique_ptr<gdi::Brush> mBrush;
    bool mBold = false;
    std::unique_ptr<gdi::Font> mFont;
    int mLeftMargin = 0;
    int mTopMargin = 0;
    const gdi::Bitmap* mIcon = nullptr;
};

}  // namespace dlg
