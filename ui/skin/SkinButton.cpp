// The shared base of the skinned controls, and the push button and toggle.

#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"
#include "ui/skin/SkinControls.h"

using namespace wnd;

// SkinControl ---------------------------------------------------------------------------------

bool SkinControl::Subclass(HWND parent, int id) {
    HWND control = GetDlgItem(parent, id);
    if (!control || !SubclassWindow(control)) return false;
    // Has to follow the attachment, because PreSubclass sends messages and edits styles through
    // GetHwnd().
    PreSubclass();
    return true;
}

bool SkinControl::CreateControl(const std::string& className, const std::string& text, std::uint32_t style,
                                const RECT& rect, HWND parent, int id) {
    // className may name a standard class, as "Button" does for the push buttons, so those are
    // registered before the window is made.
    dlg::RegisterStandardControls();
    return Window::Create(0, className, text, style, rect, parent, id);
}

// The font handle is the gAppFont pointer itself, so gAppFont must be set before a control is
// created or attached.
void SkinControl::PreSubclass() { SendMessage(GetHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(gAppFont), 0); }

// Paints into a bitmap the size of the client area and copies it over in one go, so no half-drawn
// state shows. The callback gets a DC with gAppFont selected and has to cover the whole area,
// because all of the bitmap is copied.
void SkinControl::PaintOffscreen(const std::function<void(gdi::DC&, const RECT&)>& paint) {
    PAINTSTRUCT ps;
    if (!BeginPaint(GetHwnd(), &ps)) return;
    if (ps.dc.IsValid()) {
        const RECT client = Client();
        if (!IsRectEmpty(client)) {
            gdi::Bitmap offscreen(client.right, client.bottom);
            gdi::DC mem(offscreen);
            mem.SelectFont(gAppFont);
            paint(mem, client);
            gdi::DC dc(ps.dc);
            gdi::BitBlt(dc, 0, 0, client.right, client.bottom, offscreen, 0, 0, gdi::SRCCOPY);
        }
    }
    // Needed after every successful BeginPaint, even when nothing was drawn. The DCs above are
    // local to the inner blocks and are gone by now.
    EndPaint(GetHwnd(), &ps);
}

void SkinControl::Redraw() {
    if (GetHwnd()) InvalidateRect(GetHwnd(), nullptr, false);
}

RECT SkinControl::Client() const {
    RECT r{};
    GetClientRect(GetHwnd(), &r);
    return r;
}

bool SkinControl::PointInClient(LPARAM lParam) const {
    // The coordinates are read as signed values, since under capture the pointer can be left of or
    // above the window. The right and bottom edges count as outside: a width of 20 accepts x from
    // 0 to 19.
    return PtInRect(Client(), {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

void SkinControl::EditStyle(std::uint32_t remove, std::uint32_t add) {
    const auto style = static_cast<std::uint32_t>(GetWindowLongPtr(GetHwnd(), GWL_STYLE));
    // Bits are removed before others are added, so a whole field can be replaced: style 0x13 with
    // remove 0x0F and add 0x0B becomes 0x1B.
    SetWindowLongPtr(GetHwnd(), GWL_STYLE, static_cast<LONG_PTR>((style & ~remove) | add));
}

void SkinControl::PostCommand(int code) const {
    HWND parent = GetParent(GetHwnd());
    // Posted rather than sent, so the control finishes its own message handling before the parent
    // reacts. The low word carries the control id, the high word the notification code.
    if (parent) PostMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(GetHwnd()), code), HandleToParam(GetHwnd()));
}

namespace {

// The skinned controls draw no focus look of their own; a dotted line inside the face shows
// the keyboard user where the focus is.
void DrawFocusMark(HWND hwnd, const RECT& r) {
    if (GetFocus() != hwnd) return;
    DrawContext ctx = GetDrawContext(hwnd);
    if (!ctx.IsValid()) return;
    gdi::DC dc(ctx);
    dc.SelectPen({gdi::PS_DOT, 1, gdi::RGB(60, 36, 16)});
    dc.MoveTo(r.left, r.top);
    // A rectangle's right and bottom lie just outside it, hence the -1: from 0 to 20 the lines run
    // at 0 and 19.
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    ReleaseDrawContext(ctx);
}

}  // namespace

LRESULT SkinControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased, which avoids a flash before Paint covers it.
            return 1;
        default:
            return Default(msg, wParam, lParam);
    }
}

LRESULT SkinControl::DefaultThenRedraw(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The default handling goes first so that the repaint sees the new state, such as the enabled
    // flag or the text.
    const LRESULT r = Default(msg, wParam, lParam);
    Redraw();
    return r;
}

void RegisterSkinClass(const char* name, UINT classStyle) {
    WNDCLASS existing;
    // The first registration of a name wins; a later call with another classStyle changes nothing.
    if (GetClassInfo(name, &existing)) return;
    WNDCLASS cls;
    cls.name = name;
    cls.style = classStyle;
    cls.cursor = LoadSystemCursor(IDC_ARROW);
    RegisterClass(cls);
}

// SkinButtonBase ------------------------------------------------------------------------------

bool SkinButtonBase::Create(HWND parent, const RECT& rect, int id, const std::string& caption) {
    const std::uint32_t style = WS_CHILD | WS_VISIBLE | dlg::BS_OWNERDRAW | (mTabStop ? WS_TABSTOP : 0);
    if (!CreateControl("Button", caption, style, rect, parent, id)) return false;
    // Creation does not pass through Subclass, so the font is set here. The owner-draw style was
    // already part of the creation style.
    SkinControl::PreSubclass();
    return true;
}

void SkinButtonBase::PreSubclass() {
    // Replaces the button type from the dialog template, so the standard drawing of that type
    // gives way to the skin.
    EditStyle(dlg::BS_TYPEMASK, dlg::BS_OWNERDRAW);
    SkinControl::PreSubclass();
}

void SkinButtonBase::PaintFace(Face face, gdi::COLORREF background) {
    PAINTSTRUCT ps;
    if (!BeginPaint(GetHwnd(), &ps)) return;
    if (ps.dc.IsValid() && gSkin) {
        gdi::DC dc(ps.dc);
        const RECT r = Client();
        std::string caption = GetWindowText(GetHwnd());
        const std::u32string cps = gdi::DecodeUtf8(caption);
        // The limit counts code points, not bytes, so a multi-byte UTF-8 character is never cut in
        // half.
        if (cps.size() > 99) caption = gdi::EncodeUtf8(cps.substr(0, 99));
        switch (face) {
            case Face::Disabled: gSkin->DrawButtonDisabled(dc, r, caption, background); break;
            case Face::Pressed: gSkin->DrawButtonPressed(dc, r, caption, background); break;
            case Face::Hot: gSkin->DrawButtonHot(dc, r, caption, background); break;
            case Face::On: gSkin->DrawButtonOn(dc, r, caption, background); break;
            case Face::Normal: gSkin->DrawButtonNormal(dc, r, caption, background); break;
        }
    }
    EndPaint(GetHwnd(), &ps);
    const RECT r = Client();
    // Drawn after EndPaint through a draw context of its own. On a 60 x 20 button the lines run at
    // x = 4 and 55 and at y = 4 and 15.
    DrawFocusMark(GetHwnd(), {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
}

// SkinButton ----------------------------------------------------------------------------------

void SkinButton::Paint() {
    // A button held down with the pointer dragged off it shows the normal face, which tells the
    // user that letting go there does nothing.
    Face face = Face::Normal;
    if (!IsWindowEnabled(GetHwnd())) face = Face::Disabled;
    else if (mPressed && mInside) face = Face::Pressed;
    else if (!mPressed && mInside) face = Face::Hot;
    PaintFace(face, mBackground);
}

LRESULT SkinButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            mTracking = mPressed = mInside = true;
            SetCapture(GetHwnd());
            Redraw();
            return 0;
        case WM_MOUSEMOVE: {
            if (!mTracking) {
                // Hover begins: the capture tells us when the pointer leaves.
                SetCapture(GetHwnd());
                // No position test is needed: without capture, a mouse move arrives only when the
                // pointer is over the window.
                mTracking = mInside = true;
                Redraw();
                return 0;
            }
            const bool inside = PointInClient(lParam);
            bool changed = inside != mInside;
            mInside = inside;
            // Only a hover ends here. While the button is held the capture stays, so the pointer
            // may come back and the release is still received.
            if (!mPressed && !mInside) {
                mTracking = false;
                ReleaseCapture();
                changed = true;
            }
            if (changed) Redraw();
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!mTracking) return 0;
            bool inside = false;
            if (mPressed) {
                mPressed = false;
                inside = PointInClient(lParam);
            }
            mTracking = false;
            ReleaseCapture();
            // A click needs both the press and the release on the button; releasing outside, or
            // releasing after a mere hover, posts nothing.
            if (inside) PostCommand(dlg::BN_CLICKED);
            Redraw();
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Taking the capture again while already holding it names this window in lParam and
            // must not reset the state. When another window takes it, hover and press are dropped
            // without a click.
            if (ParamToHandle(lParam) != GetHwnd() && (mTracking || mPressed || mInside)) {
                mTracking = mPressed = mInside = false;
                Redraw();
            }
            return 0;
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return DefaultThenRedraw(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}

// SkinToggle ----------------------------------------------------------------------------------

void SkinToggle::SetOn(bool on) {
    if (mOn == on) return;
    // Sets the state without notifying the parent; only a mouse press posts the command.
    mOn = on;
    Redraw();
}

void SkinToggle::Paint() {
    Face face = Face::Normal;
    if (!IsWindowEnabled(GetHwnd())) face = Face::Disabled;
    else if (mOn) face = Face::On;
    else if (mHot) face = Face::Hot;
    PaintFace(face, 0);
}

LRESULT SkinToggle::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            // The toggle acts on the press, not the release. The state changes before the command
            // is posted, so the parent's handler finds the new value.
            mOn = !mOn;
            PostCommand(dlg::BN_CLICKED);
            Redraw();
            return 0;
        case WM_MOUSEMOVE: {
            const bool inside = PointInClient(lParam);
            if (!mHot && inside) {
                SetCapture(GetHwnd());
                mHot = true;
                Redraw();
            } else if (mHot && !inside) {
                // Cleared before the release so that a WM_CAPTURECHANGED caused by it finds
                // nothing left to do.
                mHot = false;
                ReleaseCapture();
                Redraw();
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (ParamToHandle(lParam) != GetHwnd() && mHot) {
                mHot = false;
                Redraw();
            }
            return 0;
        case WM_ENABLE:
            return DefaultThenRedraw(msg, wParam, lParam);
        default:
            return SkinControl::WindowProc(msg, wParam, lParam);
    }
}
