/*
 * Draws a static control from colours, margins, font and icon that the object keeps itself. The
 * setters store a value and, unless told otherwise, invalidate the window; WM_PAINT then reaches
 * Paint through WindowProc, which reads all of it afresh. Colours, margins and icon can therefore
 * be set before a window is attached, while SetBold needs the window's current font to derive a
 * new one.
 */
#include "platform/dialog/ColorStatic.h"

#include "platform/dialog/Controls_local.h"

namespace dlg {

ColorStatic::ColorStatic() : mBrush(gdi::Brush::CreateSolid(mBkColour)) {}

ColorStatic::~ColorStatic() {
    // The window (if it outlives this object) must not keep a font that dies here.
    if (GetHwnd() && mFont) SendMessage(GetHwnd(), WM_SETFONT, 0, 0);
}

void ColorStatic::Redraw(bool redraw) {
    if (redraw && GetHwnd()) InvalidateRect(GetHwnd(), nullptr, true);
}

void ColorStatic::SetTextColor(gdi::COLORREF colour, bool redraw) {
    mTextColour = colour;
    Redraw(redraw);
}

void ColorStatic::SetBkColor(gdi::COLORREF colour, bool redraw) {
    mBkColour = colour;
    // The brush fills the area and mBkColour fills the text cells, so both must change together or
    // the text would stand in a box of the old colour.
    mBrush = gdi::Brush::CreateSolid(colour);
    Redraw(redraw);
}

void ColorStatic::SetBold(bool bold, bool redraw) {
    mBold = bold;
    // Without a window there is no font to start from, so only the flag changes.
    if (!GetHwnd()) return;
    gdi::LogFont spec = ControlFont(GetHwnd())->Spec();
    spec.weight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
    if (auto font = gdi::Font::Create(spec)) SetOwnFont(std::move(font), redraw);
}

void ColorStatic::SetMargins(int left, int top, bool redraw) {
    mLeftMargin = left;
    mTopMargin = top;
    Redraw(redraw);
}

void ColorStatic::SetIcon(const gdi::Bitmap* icon, bool redraw) {
    mIcon = icon;
    Redraw(redraw);
}

void ColorStatic::SetOwnFont(std::unique_ptr<gdi::Font> font, bool redraw) {
    // A null font leaves the present one in use.
    if (!font) return;
    // The window forgets the old font before it goes.
    std::unique_ptr<gdi::Font> old = std::move(mFont);
    mFont = std::move(font);
    if (GetHwnd()) SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(mFont.get()), 0);
    Redraw(redraw);
}

void ColorStatic::Paint(gdi::DC& dc, const RECT& client) {
    gdi::FillRect(dc, client, mBrush.get());
    if (mIcon && !mIcon->Empty()) {
        // Centred in the client area, with the margins ignored: a 100 by 50 client puts the icon
        // at 34, 9.
        const int x = (client.right - kIconSize) / 2, y = (client.bottom - kIconSize) / 2;
        if (mIcon->Width() == kIconSize && mIcon->Height() == kIconSize) {
            gdi::AlphaBlend(dc, x, y, *mIcon);
        } else {
            gdi::StretchBlt(dc, x, y, kIconSize, kIconSize, *mIcon, 0, 0, mIcon->Width(), mIcon->Height(), gdi::SRCCOPY);
        }
        return;
    }
    const std::uint32_t style = static_cast<std::uint32_t>(GetWindowLongPtr(GetHwnd(), GWL_STYLE));
    const std::uint32_t type = style & SS_TYPEMASK;
    unsigned format = gdi::DT_NOPREFIX;
    if (type == SS_CENTER) format |= gdi::DT_CENTER;
    else if (type == SS_RIGHT) format |= gdi::DT_RIGHT;
    // SS_CENTERIMAGE means one vertically centred line; otherwise the text wraps at the right
    // edge.
    if (style & SS_CENTERIMAGE) format |= gdi::DT_SINGLELINE | gdi::DT_VCENTER;
    else format |= gdi::DT_WORDBREAK;
    RECT text{client.left + mLeftMargin, client.top + mTopMargin, client.right, client.bottom};
    dc.SetTextColor(mTextColour);
    dc.SetBkColor(mBkColour);
    dc.SetBkMode(gdi::OPAQUE);
    gdi::DrawText(dc, GetWindowText(GetHwnd()), text, format);
}

LRESULT ColorStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            detail::PaintControl(GetHwnd(), [this](gdi::DC& dc, const RECT& client) { Paint(dc, client); });
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole client area, so erasing first would just add flicker.
            return 1;
        default:
            return Default(msg, wParam, lParam);
    }
}

}  // namespace dlg
