// The "tooltips_class32" class: one line of text in a bordered box of the info colours.

#include "platform/dialog/ToolTip.h"

#include <algorithm>

#include "platform/dialog/Controls_local.h"
#include "platform/window/Input.h"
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

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 100;

// The tool of a tip that follows one (ToolTip_SetTool).
struct TipState {
    HWND tool = nullptr;
    std::string text;
    POINT rest{-100000, -100000};  // where the pointer came to rest, screen
    std::uint64_t restMs = 0;
    bool polling = false;
};

detail::StateMap<TipState>& States() {
    static detail::StateMap<TipState> map;
    return map;
}

bool PointerOnTool(const TipState& st, POINT screen) {
    if (!IsWindow(st.tool) || !IsWindowVisible(st.tool)) return false;
    RECT r{};
    GetWindowRect(st.tool, &r);
    return PtInRect(r, screen);
}

void StopPolling(HWND tip, TipState& st) {
    if (st.polling) KillTimer(tip, kPollTimer);
    st.polling = false;
}

// Every poll and every relayed move: hide off the tool, show after the pointer rested.
void Follow(HWND tip, TipState& st) {
    POINT p{};
    GetCursorPos(&p);
    if (!PointerOnTool(st, p)) {
        ToolTip_Hide(tip);
        StopPolling(tip, st);
        return;
    }
    const std::uint64_t now = GetMessageClockMs();
    if (p.x != st.rest.x || p.y != st.rest.y) {
        st.rest = p;
        if (!ToolTip_IsShown(tip)) st.restMs = now;
    }
    if (!st.polling) st.polling = SetTimer(tip, kPollTimer, kPollMs) != 0;
    if (!ToolTip_IsShown(tip) && !st.text.empty() && now - st.restMs >= static_cast<std::uint64_t>(kToolTipDelayMs)) {
        // Below the pointer's arrow, so the tip does not sit under the pointer.
        ToolTip_Show(tip, st.text, {p.x + 2, p.y + 20});
    }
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
        case WM_TIMER:
            if (wParam != kPollTimer) return DefWindowProc(hwnd, msg, wParam, lParam);
            if (TipState* st = States().Find(hwnd)) Follow(hwnd, *st);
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

void ToolTip_SetTool(HWND tip, HWND tool, const std::string& text) {
    if (!IsWindow(tip)) return;
    TipState& st = States().Get(tip);
    if (st.tool != tool || st.text != text) ToolTip_Hide(tip);
    st.tool = tool;
    st.text = text;
}

void ToolTip_RelayEvent(HWND tip, UINT msg) {
    if (!IsWindow(tip)) return;
    TipState& st = States().Get(tip);
    switch (msg) {
        case WM_MOUSEMOVE:
            Follow(tip, st);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            // A press is the user acting on the tool: the tip goes and waits for a new rest.
            ToolTip_Hide(tip);
            st.restMs = GetMessageClockMs();
            break;
        default:
            break;
    }
}

}  // namespace dlg
