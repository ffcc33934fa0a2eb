// Skinned frames (group boxes), labels, edits, the scene picture and the colour swatch.

#include "ui/skin/SkinControls.h"

#include <algorithm>
#include <vector>

using namespace wnd;

namespace {

// Paints the passive controls with the skin: frames, labels, edit borders, scene pictures and
// colour swatches. Labels, pictures and swatches draw through PaintOffscreen, while the frame runs
// its own paint cycle because it must leave its inside untouched, and the edit keeps its standard
// drawing and replaces only the border. Captions and label texts pass through Limited, which
// counts code points rather than bytes, so a cut never splits a UTF-8 character. Backgrounds are
// filled relative to the screen origin of the window, so the wood runs on across neighbouring
// controls. The pictures share one installed renderer and fall back to the wood without it.
std::string Limited(HWND hwnd, std::size_t limit) {
    std::string text = GetWindowText(hwnd);
    const std::u32string cps = gdi::DecodeUtf8(text);
    return cps.size() > limit ? gdi::EncodeUtf8(cps.substr(0, limit)) : text;
}

// WM_NCPAINT of the skinned fields: the sunken border around the window rectangle.
void PaintSunkenBorder(HWND hwnd, WPARAM wParam) {
    // Here wParam carries a pointer to a draw context, not the region handle plain Win32 passes;
    // null or an invalid context draws nothing.
    const auto* ctx = reinterpret_cast<const DrawContext*>(wParam);
    if (!ctx || !ctx->IsValid()) return;
    gdi::DC dc(*ctx);
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The context covers the whole window including its border, so the rectangle starts at 0, 0
    // and has the window's size, not the client's.
    Skin::DrawSunkenBorder(dc, {0, 0, RectWidth(r), RectHeight(r)});
}

// The wheel lies inside the mouse range but is left out, so a frame does not swallow scrolling.
bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST && msg != WM_MOUSEWHEEL; }

}  // namespace

// SkinFrame -----------------------------------------------------------------------------------

void SkinFrame::PreSubclass() {
    // Beneath every sibling, so the controls it surrounds paint over it.
    SetWindowPos(GetHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The button type is a number within the masked bits, so the old one must go first: group box
    // 7 combined with owner-draw 11 would give 15, a different value.
    EditStyle(dlg::BS_TYPEMASK, dlg::BS_OWNERDRAW);
    SkinControl::PreSubclass();
    SetRegion();
}

void SkinFrame::SetRegion() {
    // Only the band of the frame itself is the window: a click inside reaches the dialog (or
    // whatever lies there) as if the frame were not there.
    const RECT c = Client();
    // Capped at half the size so opposite strips cannot overlap. A wide frame of 100 by 60 gets
    // strips 8 thick; one only 10 high gets min(8, 50, 5) = 5, and its side strips, running from 5
    // to 5, are empty and dropped.
    const int in = std::min({Inset(), RectWidth(c) / 2, RectHeight(c) / 2});
    std::vector<RECT> band = {{c.left, c.top, c.right, c.top + in},
                              {c.left, c.bottom - in, c.right, c.bottom},
                              {c.left, c.top + in, c.left + in, c.bottom - in},
                              {c.right - in, c.top + in, c.right, c.bottom - in}};
    std::erase_if(band, [](const RECT& r) { return IsRectEmpty(r); });
    // A frame too small to have an inside is all band.
    if (band.empty()) band.push_back(c);
    SetWindowRegion(GetHwnd(), std::move(band));
}

void SkinFrame::Paint() {
    PAINTSTRUCT ps;
    if (!BeginPaint(GetHwnd(), &ps)) return;
    const RECT client = Client();
    RECT text{};  // the caption's place, empty without one
    if (ps.dc.IsValid() && gSkin && !IsRectEmpty(client)) {
        const POINT origin = ScreenOrigin(GetHwnd());
        gdi::Bitmap offscreen(client.right, client.bottom);
        gdi::DC mem(offscreen);
        mem.SelectFont(gAppFont);
        gSkin->FillBackground(mem, client, origin);
        if (mWide) {
            gSkin->DrawLargeFrame(mem, client, origin, 2);
        } else {
            RECT frame = client;
            // Lowers the groove by half a line, so it runs through the middle of the caption.
            frame.top += gLineHeight / 2;
            const std::string caption = Limited(GetHwnd(), 299);
            if (!caption.empty()) {
                const gdi::SIZE ext = gdi::GetTextExtentPoint(mem, caption);
                // With a line height of 16 and a caption 40 wide the box runs from 19 to 62, and
                // the groove is left out from 16 to 65.
                text = {client.left + gLineHeight + 3, client.top, client.left + gLineHeight + 3 + ext.cx + 3,
                        client.top + gLineHeight};
                // The clip is for the groove alone. It must be undone before the caption is drawn,
                // or the caption would be clipped away with it.
                mem.SaveDC();
                mem.ExcludeClipRect({text.left - 3, text.top - 3, text.right + 3, text.bottom + 3});
            }
            gSkin->DrawSmallFrame(mem, frame, origin, 2);
            if (!caption.empty()) {
                mem.RestoreDC();
                mem.SetTextColor(IsWindowEnabled(GetHwnd()) ? gTextColor : gDisabledTextColor);
                mem.SetBkMode(gdi::TRANSPARENT);
                gdi::DrawText(mem, caption, text, gdi::DT_VCENTER | gdi::DT_SINGLELINE);
            }
        }
        // The inside belongs to the controls the frame surrounds; the caption reaches into it
        // and is drawn all the same.
        gdi::DC dc(ps.dc);
        const int in = Inset();
        gdi::Region inside(RECT{in, in, client.right - in, client.bottom - in});
        // Takes the caption's box back out of the excluded area, with 3 pixels on either side as
        // in the gap of the groove.
        if (!IsRectEmpty(text)) inside.Subtract(RECT{text.left - 3, text.top, text.right + 3, text.bottom});
        for (const RECT& r : inside.Rects()) dc.ExcludeClipRect(r);
        gdi::BitBlt(dc, 0, 0, client.right, client.bottom, offscreen, 0, 0, gdi::SRCCOPY);
    }
    // Reached even when nothing was drawn: a successful BeginPaint needs its EndPaint, or the
    // paint request stays open.
    EndPaint(GetHwnd(), &ps);
}

LRESULT SkinFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A frame takes no clicks: it is only a picture around other controls.
    if (IsMouseMessage(msg)) return 0;
    switch (msg) {
        case WM_GETDLGCODE:
            // Tells the dialog to treat the frame as a static item, not as a button.
            return dlg::DLGC_STATIC;
        case WM_SIZE: {
            const LRESULT result = SkinControl::WindowProc(msg, wParam, lParam);
            // The region is made of fixed rectangles and does not follow the window, so it is
            // rebuilt after each size change.
            SetRegion();
            return result;
        }
        case WM_ENABLE:
        case WM_SETTEXT:
            return DefaultThenRedraw(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// SkinStatic ----------------------------------------------------------------------------------

bool SkinStatic::Create(HWND parent, const RECT& rect, int id, const std::string& text) {
    if (!CreateControl("Static", text, WS_CHILD | WS_VISIBLE | dlg::SS_SUNKEN | dlg::SS_OWNERDRAW, rect, parent, id)) {
        return false;
    }
    SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 1);
    return true;
}

void SkinStatic::PreSubclass() {
    // SS_CENTER and SS_RIGHT are types within the same mask, so a template label loses its
    // alignment here and Paint draws from the left edge. SS_SUNKEN lies outside the mask and
    // survives, which WM_NCPAINT relies on.
    EditStyle(dlg::SS_TYPEMASK, dlg::SS_OWNERDRAW);
    SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 1);
}

void SkinStatic::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (!gSkin) return;
        gSkin->FillBackground(dc, client, ScreenOrigin(GetHwnd()));
        dc.SetTextColor(IsWindowEnabled(GetHwnd()) ? gTextColor : gDisabledTextColor);
        dc.SetBkMode(gdi::TRANSPARENT);
        RECT r = client;
        // DT_VCENTER works only together with DT_SINGLELINE, so a label is one line however long
        // its text is.
        gdi::DrawText(dc, Limited(GetHwnd(), 299), r, gdi::DT_VCENTER | gdi::DT_SINGLELINE);
    });
}

LRESULT SkinStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_NCPAINT: {
            const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(GetHwnd(), GWL_STYLE));
            if (style & (WS_BORDER | dlg::SS_SUNKEN)) PaintSunkenBorder(GetHwnd(), wParam);
            // Answered without the default handling even when there is no border to draw, so the
            // standard edge does not appear.
            return 0;
        }
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// SkinEdit ------------------------------------------------------------------------------------

bool SkinEdit::Create(HWND parent, const RECT& rect, int id, const std::string& text) {
    // The border style gives the sunken border its pixel around the field.
    if (!CreateControl("Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | dlg::ES_AUTOHSCROLL, rect,
                        parent, id)) {
        return false;
    }
    // Calls the base step directly, only for the font: the style this class's own step would add
    // is already in the creation flags.
    SkinControl::PreSubclass();
    return true;
}

void SkinEdit::PreSubclass() {
    // Removes nothing, so other template styles such as read-only or password stay.
    EditStyle(0, dlg::ES_AUTOHSCROLL);
    SkinControl::PreSubclass();
}

LRESULT SkinEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCPAINT) {
        PaintSunkenBorder(GetHwnd(), wParam);
        return 0;
    }
    // Goes straight to the edit class. SkinControl::WindowProc would send WM_PAINT to Paint, which
    // is empty for this class, and the text would never be drawn.
    return Default(msg, wParam, lParam);
}

// ImageStatic ---------------------------------------------------------------------------------

namespace {

// A local static is built on first use, so a renderer can be installed even while other globals
// are still being initialised.
ImageStaticRenderer& Renderer() {
    static ImageStaticRenderer renderer;
    return renderer;
}

}  // namespace

// Pictures already on screen are not repainted; they use the new renderer at their next paint. An
// empty function switches back to the wood.
void SetImageStaticRenderer(ImageStaticRenderer renderer) { Renderer() = std::move(renderer); }

bool HasImageStaticRenderer() { return static_cast<bool>(Renderer()); }

bool ImageStatic::Create(HWND parent, const RECT& rect, int id) {
    return CreateControl("Static", "", WS_CHILD | WS_VISIBLE | dlg::SS_OWNERDRAW, rect, parent, id);
}

// Only stores the view. The scene is rendered in Paint, anew for each repaint, so the renderer's
// cost falls there.
void ImageStatic::SetCamera(float x, float y, float z, float yaw, float pitch) {
    mView = {x, y, z, yaw, pitch};
    mHasImage = true;
    Redraw();
}

void ImageStatic::Clear() {
    // The view itself stays stored; the flag alone decides whether it is used.
    mHasImage = false;
    Redraw();
}

void ImageStatic::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        // The order of the tests below matters: calling an empty std::function throws, so the
        // renderer is checked before the call, and its result only counts if the bitmap has
        // content.
        gdi::Bitmap picture;
        if (mHasImage && Renderer() && Renderer()(mView, client.right, client.bottom, picture) &&
            !picture.Empty()) {
            gdi::BitBlt(dc, 0, 0, client.right, client.bottom, picture, 0, 0, gdi::SRCCOPY);
        } else if (gSkin) {
            gSkin->FillBackground(dc, client, ScreenOrigin(GetHwnd()));
        }
        // Drawn last and inside the client area, so it covers the edge of the picture or the wood.
        Skin::DrawSunkenBorder(dc, client);
    });
}

LRESULT ImageStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// LinkStatic ----------------------------------------------------------------------------------

bool LinkStatic::Create(HWND parent, const RECT& rect, int id, std::uint32_t colour) {
    // Stored before the window is created, so the first paint already shows it.
    mColour = colour;
    return CreateControl("Static", "", WS_CHILD | WS_VISIBLE | dlg::SS_NOTIFY | dlg::SS_OWNERDRAW, rect, parent, id);
}

void LinkStatic::SetColor(std::uint32_t colour) {
    mColour = colour;
    Redraw();
}

void LinkStatic::Paint() {
    PaintOffscreen([&](gdi::DC& dc, const RECT& client) {
        if (!gSkin) return;
        // The swatch is composed at a fixed 86 by 30 and then stretched, so the 5 pixel rim around
        // the colour scales with the control.
        gdi::Bitmap well(86, 30);
        gdi::DC mem(well);
        if (const ShadeMask* mask = gSkin->FindMask(2027)) {
            gSkin->DrawMasked(mem, *mask, {0, 0}, ScreenOrigin(GetHwnd()));
        }
        // Tests the whole value, alpha included: 0xFF000000 fills black while 0 leaves the well
        // empty. Beyond that alpha is ignored, so 0xFF204080 becomes RGB 32, 64, 128.
        if (mColour != 0) {
            gdi::FillSolidRect(mem, {5, 5, 81, 25},
                               gdi::RGB(static_cast<int>((mColour >> 16) & 0xFF),
                                        static_cast<int>((mColour >> 8) & 0xFF),
                                        static_cast<int>(mColour & 0xFF)));
        }
        // This mode drops or repeats pixels instead of combining them, so the swatch keeps its
        // exact colour when resized.
        dc.SetStretchBltMode(gdi::COLORONCOLOR);
        gdi::StretchBlt(dc, 0, 0, client.right, client.bottom, well, 0, 0, 86, 30, gdi::SRCCOPY);
    });
}

LRESULT LinkStatic::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (HWND parent = GetParent(GetHwnd())) {
                // Sent, not posted: the parent's handler finishes before the press returns, and
                // may call SetColor meanwhile.
                SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(GetHwnd()), 0), HandleToParam(GetHwnd()));
            }
            return 0;
        case WM_LBUTTONUP:
            return 0;
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}
