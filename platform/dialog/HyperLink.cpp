/*
 * Paints a static control as underlined, coloured text and turns a press and release inside it
 * into a message to the parent. WindowProc hands painting to Paint, which keeps an underlined copy
 * of the control's font between paints. A click is tracked through mPressed and the mouse capture:
 * the press sets both, and the release or a lost capture ends them. The message number comes from
 * a table that lives as long as the program, so sender and receiver agree by using the same name.
 */
#include "platform/dialog/HyperLink.h"

#include <map>

#include "platform/dialog/Controls_local.h"
#include "platform/window/Cursor.h"

namespace dlg {

UINT RegisterWindowMessage(const std::string& name) {
    static std::map<std::string, UINT> registered;
    if (name.empty()) return 0;
    // emplace leaves the entry of a known name alone. The size is read before the insertion, so
    // the first name gets 0xC000 and the second 0xC001.
    auto [it, added] = registered.emplace(name, static_cast<UINT>(0xC000 + registered.size()));
    return it->second;
}

HyperLink::HyperLink() = default;
HyperLink::~HyperLink() = default;

UINT HyperLink::ClickedMessage() {
    static const UINT message = RegisterWindowMessage("Tarnwick.HyperLink.Clicked");
    return message;
}

void HyperLink::SetLinkColor(gdi::COLORREF colour) {
    mColour = colour;
    if (GetHwnd()) InvalidateRect(GetHwnd(), nullptr, true);
}

void HyperLink::Paint(gdi::DC& dc, const RECT& client) {
    HWND hwnd = GetHwnd();
    gdi::FillRect(dc, client, QueryControlColours(hwnd, dc, WM_CTLCOLORSTATIC));
    // The control's font, underlined; made again when the control's font changes.
    const gdi::Font* base = ControlFont(hwnd);
    if (base != mUnderlinedFrom) {
        gdi::LogFont spec = base->Spec();
        spec.underline = true;
        mUnderlined = gdi::Font::Create(spec);
        mUnderlinedFrom = base;
    }
    if (mUnderlined) dc.SelectFont(mUnderlined.get());
    dc.SetTextColor(mColour);
    dc.SetBkMode(gdi::TRANSPARENT);
    RECT r = client;
    gdi::DrawText(dc, GetWindowText(hwnd), r, gdi::DT_WORDBREAK | gdi::DT_NOPREFIX);
}

LRESULT HyperLink::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = GetHwnd();
    switch (msg) {
        case WM_PAINT:
            detail::PaintControl(hwnd, [this](gdi::DC& dc, const RECT& client) { Paint(dc, client); });
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as handled, because Paint fills the whole client area itself.
            return 1;
        case WM_SETCURSOR:
            SetCursor(LoadSystemCursor(IDC_HAND));
            return 1;
        case WM_LBUTTONDOWN:
            mPressed = true;
            SetCapture(hwnd);
            return 0;
        case WM_LBUTTONUP: {
            if (!mPressed) return 0;
            mPressed = false;
            ReleaseCapture();
            RECT client{};
            GetClientRect(hwnd, &client);
            // A release outside the control sends nothing, so a press can be cancelled by dragging
            // off it.
            if (mNotify && PtInRect(client, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                SendMessage(GetParent(hwnd), ClickedMessage(), static_cast<WPARAM>(GetDlgCtrlID(hwnd)), HandleToParam(hwnd));
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            mPressed = false;
            return 0;
        default:
            return Default(msg, wParam, lParam);
    }
}

}  // namespace dlg
