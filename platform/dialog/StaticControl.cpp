// The "Static" class: text, bitmaps, icons, rectangles and etched lines.

#include <cstdlib>

#include "platform/dialog/Controls_local.h"

namespace dlg::detail {

namespace {

// Answers window messages for a control that mostly just shows something, drawing from the style
// bits, the window text and one remembered image per window. A message goes first to the handling
// shared with the other controls, which is given a paint callback, and only what that leaves over
// reaches the switch in StaticProc. Creation may load an image named by the window text, and later
// messages may replace it. Painting then reads whichever image is current. A click needs a press
// and a release, linked by a flag in the same per-window state.
struct StaticState {
    std::unique_ptr<gdi::Bitmap> owned;  // loaded from the template's "#<id>"
    const gdi::Bitmap* image = nullptr;  // what is shown (owned or given)
    bool pressed = false;
};

// One map serves every static control, keyed by window. Being a function-local static, it is built
// on first use, so no start-up order matters.
StateMap<StaticState>& States() {
    static StateMap<StaticState> map;
    return map;
}

std::uint32_t StyleOf(HWND hwnd) { return static_cast<std::uint32_t>(GetWindowLongPtr(hwnd, GWL_STYLE)); }

// Where an image goes in the client rectangle: its natural size at the top-left, centred with
// SS_CENTERIMAGE, or stretched over the control with SS_REALSIZECONTROL.
RECT ImagePlace(std::uint32_t style, const gdi::Bitmap& image, const RECT& client) {
    // Stretching is tested first, so it wins when both style bits are set.
    if (style & SS_REALSIZECONTROL) return client;
    if (style & SS_CENTERIMAGE) {
        // client.right and client.bottom serve as width and height because a client rectangle
        // starts at 0, 0. A 32-pixel image in a 100-pixel client gets x = 34 and ends at 66; in a
        // 20-pixel client x is -6, so both sides are cut off equally.
        const int x = (client.right - image.Width()) / 2, y = (client.bottom - image.Height()) / 2;
        return {x, y, x + image.Width(), y + image.Height()};
    }
    return {0, 0, image.Width(), image.Height()};
}

// Works in three stages, each of which returns when it has drawn: owner-draw, then plain shapes,
// then images and text. Only the last stage asks for a background brush.
void PaintStatic(HWND hwnd, gdi::DC& dc, const RECT& client) {
    const std::uint32_t style = StyleOf(hwnd);
    const std::uint32_t type = style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        // The parent gets a pointer to this very DC. SendMessage returns only after the parent has
        // drawn, so both `dc` and `dis` are still alive while it uses them.
        dis.hDC = &dc;
        dis.rcItem = client;
        SendMessage(GetParent(hwnd), WM_DRAWITEM, static_cast<WPARAM>(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
        return;
    }
    switch (type) {
        case SS_BLACKRECT: return gdi::FillSolidRect(dc, client, kColorDarkShadow);
        case SS_GRAYRECT: return gdi::FillSolidRect(dc, client, kColorShadow);
        case SS_WHITERECT: return gdi::FillSolidRect(dc, client, kColorHighlight);
        case SS_BLACKFRAME: return gdi::Draw3dRect(dc, client, kColorDarkShadow, kColorDarkShadow);
        case SS_GRAYFRAME: return gdi::Draw3dRect(dc, client, kColorShadow, kColorShadow);
        case SS_WHITEFRAME: return gdi::Draw3dRect(dc, client, kColorHighlight, kColorHighlight);
        case SS_ETCHEDHORZ:
            // A dark row with a light row below it reads as a groove; the vertical form does the
            // same with columns.
            gdi::FillSolidRect(dc, {0, 0, client.right, 1}, kColorShadow);
            return gdi::FillSolidRect(dc, {0, 1, client.right, 2}, kColorHighlight);
        case SS_ETCHEDVERT:
            gdi::FillSolidRect(dc, {0, 0, 1, client.bottom}, kColorShadow);
            return gdi::FillSolidRect(dc, {1, 0, 2, client.bottom}, kColorHighlight);
        case SS_ETCHEDFRAME:
            gdi::Draw3dRect(dc, client, kColorShadow, kColorHighlight);
            // The second frame lies one pixel further in with its two colours swapped, which turns
            // the edge into a groove.
            return gdi::Draw3dRect(dc, {1, 1, client.right - 1, client.bottom - 1}, kColorHighlight, kColorShadow);
        default: break;
    }

    gdi::Brush* brush = QueryControlColours(hwnd, dc, WM_CTLCOLORSTATIC);
    gdi::FillRect(dc, client, brush);
    StaticState& st = States().Get(hwnd);
    if (type == SS_ICON || type == SS_BITMAP) {
        // The background is already filled here, so a control whose image is missing or failed to
        // load shows as an empty area.
        if (!st.image) return;
        const RECT at = ImagePlace(style, *st.image, client);
        if (type == SS_ICON) {
            // AlphaBlend takes no target size, so it serves only an icon drawn at its natural
            // size.
            if (wnd::RectWidth(at) == st.image->Width() && wnd::RectHeight(at) == st.image->Height()) {
                gdi::AlphaBlend(dc, at.left, at.top, *st.image);
            } else {
                gdi::StretchBlt(dc, at.left, at.top, wnd::RectWidth(at), wnd::RectHeight(at), *st.image, 0, 0,
                                st.image->Width(), st.image->Height(), gdi::SRCCOPY);
            }
        } else {
            // Bitmaps keep the program's transparent key: magenta shows what lies behind.
            gdi::TransparentBlt(dc, at.left, at.top, wnd::RectWidth(at), wnd::RectHeight(at), *st.image, 0, 0,
                                st.image->Width(), st.image->Height(), gdi::RGB(255, 0, 255));
        }
        return;
    }
    unsigned format = 0;
    if (type == SS_CENTER) format |= gdi::DT_CENTER;
    else if (type == SS_RIGHT) format |= gdi::DT_RIGHT;
    if (type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP) format |= gdi::DT_WORDBREAK;
    if (style & SS_NOPREFIX) format |= gdi::DT_NOPREFIX;
    // DT_VCENTER works only together with DT_SINGLELINE, so the word-break flag set above has to
    // be taken out again.
    if (style & SS_CENTERIMAGE) format = (format & ~gdi::DT_WORDBREAK) | gdi::DT_SINGLELINE | gdi::DT_VCENTER;
    if (style & SS_ENDELLIPSIS) format |= gdi::DT_END_ELLIPSIS;
    DrawControlText(dc, GetWindowText(hwnd), client, format, IsWindowEnabled(hwnd));
}

// Accepts text such as "#101", which loads resource 101. A lone "#" is too short, and "#abc"
// becomes 0 in atoi and is turned away by the check on `id`.
void LoadTemplateImage(HWND hwnd, const std::string& text) {
    const std::uint32_t type = StyleOf(hwnd) & SS_TYPEMASK;
    if ((type != SS_ICON && type != SS_BITMAP) || text.size() < 2 || text[0] != '#') return;
    const int id = std::atoi(text.c_str() + 1);
    if (id <= 0) return;
    StaticState& st = States().Get(hwnd);
    st.owned = type == SS_ICON ? gdi::LoadIconResource(id, 32) : gdi::LoadBitmapResource(id);
    // `image` points into `owned` here, so the two must change together.
    st.image = st.owned.get();
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintStatic(hwnd, dc, client); };
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_NCCREATE:
            // A sunken static is drawn with the one-pixel edge of WS_EX_STATICEDGE.
            if (StyleOf(hwnd) & SS_SUNKEN) {
                SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_STATICEDGE);
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
            // A missing create structure or name becomes empty text, which loads nothing.
            LoadTemplateImage(hwnd, cs && cs->lpszName ? cs->lpszName : "");
            return 0;
        }
        // Only the text changes: a new "#<id>" given here does not load another image.
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, true);
            return r;
        }
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, true);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case STM_SETICON:
        case STM_SETIMAGE: {
            StaticState& st = States().Get(hwnd);
            const gdi::Bitmap* old = st.image;
            // This has to be known before `owned` is reset below, since afterwards the comparison
            // could no longer tell a loaded image from a given one.
            const bool oldOwned = old && old == st.owned.get();
            // STM_SETICON carries the image in wParam, STM_SETIMAGE in lParam. The control keeps
            // only the pointer, so the sender must keep the image alive while it is shown.
            st.image = reinterpret_cast<const gdi::Bitmap*>(msg == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
            // Setting the control's own image again, for instance one fetched with STM_GETIMAGE,
            // must not free it.
            if (st.owned.get() != st.image) st.owned.reset();
            InvalidateRect(hwnd, nullptr, true);
            // An image the control loaded itself is gone now; only a given one is handed back.
            return reinterpret_cast<LRESULT>(oldOwned ? nullptr : old);
        }
        case STM_GETICON:
        case STM_GETIMAGE:
            return reinterpret_cast<LRESULT>(States().Get(hwnd).image);
        case WM_LBUTTONDOWN:
            if (StyleOf(hwnd) & SS_NOTIFY) {
                States().Get(hwnd).pressed = true;
                // With the capture, the button release arrives here even when the pointer has left
                // the control.
                SetCapture(hwnd);
            }
            return 0;
        case WM_LBUTTONUP: {
            StaticState* st = States().Find(hwnd);
            if (!st || !st->pressed) return 0;
            // Cleared before the capture is released, because that can bring WM_CAPTURECHANGED
            // back into this procedure.
            st->pressed = false;
            ReleaseCapture();
            RECT client{};
            GetClientRect(hwnd, &client);
            // Releasing outside the control cancels the click. The parent is told last, when the
            // state is no longer needed, as its handler may do anything, even destroy this window.
            if (PtInRect(client, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) NotifyParent(hwnd, STN_CLICKED);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Losing the capture to another window abandons the press, so a later release does not
            // count as a click.
            if (StaticState* st = States().Find(hwnd)) st->pressed = false;
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace dlg::detail
