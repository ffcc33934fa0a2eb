// The "tooltips_class32" class: one line of text in a bordered box of the info colours.

#include "platform/dialog/ToolTip.h"

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/window/Paint.h"

namespace dlg {

namespace {

constexpr int kPadX = 4;
constexpr int kPadY = 2;

void PaintTip(HWND tip, gdi::DC& dc, const RECT& client) {
    gdi::FillSolidRect(dc, client, kColorInfoText);  // the border
    gdi::FillSolidRect(dc, {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1}, kColorInfoBk);
    dc.SetTextColor(kColorInfoText);
    dc.SetBkMode(gdi::TRANSPARENT);
    RECT text{client.left + kPadX, client.top, client.right - kPadX, client.bottom};
    gdi::DrawText(dc, GetWindowText(tip), text, gdi::DT_SINGLELINE | gdi::DT_VCENTER | gdi::DT_NOPREFIX);
}

struct TipState {};

detail::StateMap<TipState>& States() {
    static detail::StateMap<TipState> map;
    return map;
}

}  // namespace

namespace detail {

LRESULT ToolTipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT common = 0;
    auto paint = [&](gdi::DC& dc, const RECT& client) { PaintTip(hwnd, dc, client); };
    if (CommonControlMessage(States(), hwnd, msg, wParam, lParam, paint, common)) return common;
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            // The pointer reached the tip: it is in the way of what lies below.
            ShowWindow(hwnd, SW_HIDE);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace detail

HWND CreateToolTip(HWND owner) {
    HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (!root) return nullptr;
    HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, "", WS_CHILD, 0, 0, 1, 1, root, 0);
    if (tip) SendMessage(tip, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(owner)), 0);
    return tip;
}

void ToolTip_Show(HWND tip, const std::string& text, POINT screen) {
    if (!IsWindow(tip)) return;
    if (text.empty()) {
        ToolTip_Hide(tip);
        return;
    }
    SetWindowText(tip, text);
    const gdi::Font* font = ControlFont(tip);
    if (!font) return;
    const int width = font->TextWidth(gdi::DecodeUtf8(text)) + 2 * kPadX + 2;
    const int height = font->Metrics().height + 2 * kPadY + 2;
    HWND root = GetParent(tip);
    RECT area{};
    GetClientRect(root, &area);
    POINT at = screen;
    ScreenToClient(root, &at);
    at.x = std::max(area.left, std::min(at.x, area.right - width));
    at.y = std::max(area.top, std::min(at.y, area.bottom - height));
    SetWindowPos(tip, HWND_TOP, at.x, at.y, width, height, SWP_NOACTIVATE);
    ShowWindow(tip, SW_SHOWNA);
    InvalidateRect(tip, nullptr, false);
}

void ToolTip_Hide(HWND tip) {
    if (IsWindow(tip) && IsWindowVisible(tip)) ShowWindow(tip, SW_HIDE);
}

bool ToolTip_IsShown(HWND tip) { return IsWindow(tip) && IsWindowVisible(tip); }

}  // namespace dlg
