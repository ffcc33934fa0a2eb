// Registration of the standard controls, their fonts and colours, and the classic drawing
// helpers they share.

#include "platform/dialog/Controls.h"

#include "platform/dialog/Controls_local.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"

namespace dlg {

// Walks the table and registers each class whose name is still free. A name that is already
// registered keeps its existing class, which is what makes repeated calls harmless:
// CreateDialogWindow calls this for every dialog.
void RegisterStandardControls() {
    struct Entry {
        const char* name;
        LRESULT (*proc)(HWND, UINT, WPARAM, LPARAM);
        int cursor;
        // Stays 0 for entries that leave it out. The list view and the scroll bar pass CS_DBLCLKS,
        // since a class without that style gets no double-click messages.
        UINT style = 0;
    };
    static const Entry kClasses[] = {
        {"Static", detail::StaticProc, IDC_ARROW},
        {"Button", detail::ButtonProc, IDC_ARROW},
        {"Edit", detail::EditProc, IDC_IBEAM},
        {"ComboBox", detail::ComboProc, IDC_ARROW},
        {"ComboLBox", detail::ComboListProc, IDC_ARROW},
        {"msctls_trackbar32", detail::TrackbarProc, IDC_ARROW},
        {"msctls_progress32", detail::ProgressProc, IDC_ARROW},
        {"SysListView32", detail::ListViewProc, IDC_ARROW, CS_DBLCLKS},
        {"tooltips_class32", detail::ToolTipProc, IDC_ARROW},
        {"ScrollBar", detail::ScrollBarProc, IDC_ARROW, CS_DBLCLKS},
    };
    for (const Entry& e : kClasses) {
        WNDCLASS existing;
        if (GetClassInfo(e.name, &existing)) continue;
        WNDCLASS cls;
        cls.name = e.name;
        cls.proc = e.proc;
        cls.cursor = LoadSystemCursor(e.cursor);
        cls.style = e.style;
        RegisterClass(cls);
    }
}

// Made on the first call and kept in a static, so callers borrow the pointer and must not delete
// it.
gdi::Brush* FaceBrush() {
    static std::unique_ptr<gdi::Brush> brush = gdi::Brush::CreateSolid(kColorFace);
    return brush.get();
}

namespace {

// One table serves controls and dialogs alike. It holds borrowed font pointers, so a font must
// outlive the windows that use it, and ForgetWindowFont has to run when a window goes.
std::unordered_map<HWND, const gdi::Font*>& Fonts() {
    static std::unordered_map<HWND, const gdi::Font*> fonts;
    return fonts;
}

}  // namespace

const gdi::Font* ControlFont(HWND control) {
    auto& fonts = Fonts();
    auto it = fonts.find(control);
    // A stored null counts as no font: after WM_SETFONT with 0 the control draws with the default
    // GUI font, while WM_GETFONT still answers 0.
    if (it != fonts.end() && it->second) return it->second;
    return gdi::GetDefaultGuiFont();
}

gdi::Brush* QueryControlColours(HWND control, gdi::DC& dc, UINT message) {
    HWND parent = GetParent(control);
    if (parent && (GetWindowLongPtr(control, GWL_STYLE) & WS_CHILD)) {
        // The parent gets the address of the live DC, so it can set text and background colours on
        // it before it answers with a brush. Those settings stay; the defaults below apply only
        // after a 0 answer.
        const LRESULT answer = SendMessage(parent, message, reinterpret_cast<WPARAM>(&dc), HandleToParam(control));
        if (answer) return reinterpret_cast<gdi::Brush*>(answer);
    }
    const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    dc.SetTextColor(kColorText);
    dc.SetBkColor(field ? kColorWindow : kColorFace);
    return field ? gdi::GetStockBrush(gdi::WHITE_BRUSH) : FaceBrush();
}

void NotifyParent(HWND control, int code) {
    HWND parent = GetParent(control);
    // Only a child window reports to its parent; for a window without WS_CHILD the notification is
    // dropped.
    if (!parent || !(GetWindowLongPtr(control, GWL_STYLE) & WS_CHILD)) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), HandleToParam(control));
}

namespace detail {

void SetWindowFont(HWND hwnd, const gdi::Font* font) { Fonts()[hwnd] = font; }
void ForgetWindowFont(HWND hwnd) { Fonts().erase(hwnd); }

bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg == WM_SETFONT) {
        SetWindowFont(hwnd, reinterpret_cast<const gdi::Font*>(wParam));
        if (lParam) InvalidateRect(hwnd, nullptr, true);
        result = 0;
        return true;
    }
    if (msg == WM_GETFONT) {
        auto it = Fonts().find(hwnd);
        result = it == Fonts().end() ? 0 : reinterpret_cast<LRESULT>(it->second);
        return true;
    }
    return false;
}

// Two nested one-pixel frames, light at the top left and dark at the bottom right. The inner one
// is drawn one pixel further in on each side.
void DrawRaisedEdge(gdi::DC& dc, const RECT& r) {
    gdi::Draw3dRect(dc, r, kColorHighlight, kColorDarkShadow);
    gdi::Draw3dRect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kColorFace, kColorShadow);
}

void DrawSunkenEdge(gdi::DC& dc, const RECT& r) {
    gdi::Draw3dRect(dc, r, kColorShadow, kColorHighlight);
    gdi::Draw3dRect(dc, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kColorDarkShadow, kColorFace);
}

void DrawFocusRect(gdi::DC& dc, const RECT& r) {
    const gdi::Pen old = dc.SelectPen({gdi::PS_DOT, 1, kColorText});
    // Right and bottom lie outside a RECT, hence the -1: for a rectangle from 0 to 10 the far
    // lines run along pixel 9.
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
    dc.SelectPen(old);
}

void DrawControlText(gdi::DC& dc, const std::string& text, RECT r, unsigned format, bool enabled) {
    dc.SetBkMode(gdi::TRANSPARENT);
    if (enabled) {
        gdi::DrawText(dc, text, r, format);
        return;
    }
    // The light copy goes first, one pixel down and right, and the grey copy over it. In the other
    // order the highlight would cover the grey text. The caller's text colour is put back at the
    // end.
    const gdi::COLORREF old = dc.SetTextColor(kColorHighlight);
    RECT shifted = wnd::OffsetRect(r, 1, 1);
    gdi::DrawText(dc, text, shifted, format);
    dc.SetTextColor(kColorShadow);
    gdi::DrawText(dc, text, r, format);
    dc.SetTextColor(old);
}

bool HasFocus(HWND hwnd) { return GetFocus() == hwnd; }

}  // namespace detail
}  // namespace dlg
