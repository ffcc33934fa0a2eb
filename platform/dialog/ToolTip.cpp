// The "tooltips_class32" class: one line of text in a bordered box of the info colours.

#include "platform/dialog/ToolTip.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

struct Tool {
    HWND window = nullptr;
    RECT rect{};
    std::string text;
    bool wholeWindow = false;  // the rect is the window's client area, as it is now
};

// The tools and where the pointer is among them.
struct TipState {
    std::vector<Tool> tools;
    int current = -1;         // the tool the pointer is in, -1 none
    POINT last{};             // where the pointer was last seen in it, client
    bool suppressed = false;  // a button or the time-out hid the current tool's tip
    bool pending = false;     // the show timer runs
    std::uint64_t shownAtMs = 0;
};

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPollTimer = 2;
constexpr UINT kPollMs = 100;
// How far below the pointer the box goes: under the arrow cursor, not on it.
constexpr int kBelowPointer = 20;

detail::StateMap<TipState>& States() {
    static detail::StateMap<TipState> map;
    return map;
}

RECT ToolRect(const Tool& tool) {
    if (!tool.wholeWindow) return tool.rect;
    RECT client{};
    GetClientRect(tool.window, &client);
    return client;
}

int ToolAt(const TipState& st, HWND window, POINT p) {
    for (std::size_t i = 0; i < st.tools.size(); ++i) {
        if (st.tools[i].window == window && PtInRect(ToolRect(st.tools[i]), p)) return static_cast<int>(i);
    }
    return -1;
}

// Whether the pointer is in the tool now, its window still shown.
bool PointerInTool(const Tool& tool) {
    if (!IsWindow(tool.window) || !IsWindowVisible(tool.window)) return false;
    POINT p{};
    if (!GetCursorPos(&p)) return false;
    ScreenToClient(tool.window, &p);
    return PtInRect(ToolRect(tool), p);
}

void StartShowTimer(HWND tip, TipState& st) {
    st.pending = SetTimer(tip, kShowTimer, kToolTipInitialMs) != 0;
}

void StopTimers(HWND tip, TipState& st) {
    if (st.pending) KillTimer(tip, kShowTimer);
    st.pending = false;
    KillTimer(tip, kPollTimer);
}

void OnTipTimer(HWND tip, UINT_PTR id) {
    TipState* st = States().Find(tip);
    if (!st) return;
    const bool valid = st->current >= 0 && st->current < static_cast<int>(st->tools.size());
    if (id == kShowTimer) {
        KillTimer(tip, kShowTimer);
        st->pending = false;
        if (!valid || st->suppressed || !PointerInTool(st->tools[st->current])) return;
        POINT at{};
        GetCursorPos(&at);
        ToolTip_Show(tip, st->tools[st->current].text, {at.x, at.y + kBelowPointer});
        st->shownAtMs = GetMessageClockMs();
    } else if (id == kPollTimer) {
        // The poll runs while the pointer is in a tool, shown or not: a window hears nothing
        // of a pointer that leaves it, and the tool it left must count as left for the tip to
        // come back when the pointer does.
        if (!valid || !PointerInTool(st->tools[st->current])) {
            st->current = -1;
            StopTimers(tip, *st);
            ToolTip_Hide(tip);
        } else if (ToolTip_IsShown(tip) && GetMessageClockMs() - st->shownAtMs >= kToolTipAutoPopMs) {
            st->suppressed = true;
            ToolTip_Hide(tip);
        }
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
            OnTipTimer(hwnd, static_cast<UINT_PTR>(wParam));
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

namespace dlg {

void ToolTip_AddTool(HWND tip, HWND window, const RECT& rect, const std::string& text) {
    if (!IsWindow(tip)) return;
    States().Get(tip).tools.push_back({window, rect, text, false});
}

void ToolTip_SetTool(HWND tip, HWND window, const std::string& text) {
    if (!IsWindow(tip)) return;
    TipState& st = States().Get(tip);
    for (std::size_t i = 0; i < st.tools.size(); ++i) {
        Tool& tool = st.tools[i];
        if (tool.window != window || !tool.wholeWindow) continue;
        if (tool.text != text && st.current == static_cast<int>(i)) ToolTip_Hide(tip);
        tool.text = text;
        return;
    }
    st.tools.push_back({window, {}, text, true});
}

int ToolTip_GetToolCount(HWND tip) {
    const TipState* st = IsWindow(tip) ? States().Find(tip) : nullptr;
    return st ? static_cast<int>(st->tools.size()) : 0;
}

std::string ToolTip_ToolTextAt(HWND tip, HWND window, POINT client) {
    const TipState* st = IsWindow(tip) ? States().Find(tip) : nullptr;
    if (!st) return {};
    const int i = ToolAt(*st, window, client);
    return i < 0 ? std::string() : st->tools[i].text;
}

void ToolTip_RelayEvent(HWND tip, HWND window, UINT msg, LPARAM lParam) {
    TipState* st = IsWindow(tip) ? States().Find(tip) : nullptr;
    if (!st) return;
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (msg == WM_MOUSEMOVE) {
        const int tool = ToolAt(*st, window, p);
        if (tool == st->current) {
            // Still in the tool: a pointer that moves before its tip shows has not rested yet.
            const bool moved = p.x != st->last.x || p.y != st->last.y;
            st->last = p;
            if (tool >= 0 && moved && st->pending) StartShowTimer(tip, *st);
            return;
        }
        StopTimers(tip, *st);
        ToolTip_Hide(tip);
        st->current = tool;
        st->last = p;
        st->suppressed = false;
        if (tool >= 0) {
            StartShowTimer(tip, *st);
            SetTimer(tip, kPollTimer, kPollMs);
        }
    } else if (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) {
        if (st->pending) KillTimer(tip, kShowTimer);
        st->pending = false;
        ToolTip_Hide(tip);
        if (st->current >= 0) st->suppressed = true;
    }
}

}  // namespace dlg
