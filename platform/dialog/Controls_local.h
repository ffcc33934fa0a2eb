#pragma once

// Shared inside platform/dialog only: per-window state of the standard controls, the font
// table and the classic drawing helpers.

#include <memory>
#include <unordered_map>

#include "platform/dialog/Controls.h"
#include "platform/gdi/Font.h"

namespace dlg::detail {

// The state of each window of one control class, made on first use and dropped on
// WM_NCDESTROY (the class procedure calls Erase).
template <typename T>
class StateMap {
public:
    T& Get(HWND hwnd) {
        std::unique_ptr<T>& p = mMap[hwnd];
        if (!p) p = std::make_unique<T>();
        return *p;
    }
    T* Find(HWND hwnd) {
        auto it = mMap.find(hwnd);
        return it == mMap.end() ? nullptr : it->second.get();
    }
    void Erase(HWND hwnd) { mMap.erase(hwnd); }

private:
    std::unordered_map<HWND, std::unique_ptr<T>> mMap;
};

// WM_SETFONT / WM_GETFONT storage shared by the standard controls and the dialogs.
void SetWindowFont(HWND hwnd, const gdi::Font* font);
void ForgetWindowFont(HWND hwnd);
// Handles WM_SETFONT and WM_GETFONT; false for any other message.
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

// The classic look.
void DrawRaisedEdge(gdi::DC& dc, const RECT& r);  // two-pixel raised border (buttons)
void DrawSunkenEdge(gdi::DC& dc, const RECT& r);  // two-pixel sunken border (fields)
void DrawFocusRect(gdi::DC& dc, const RECT& r);   // dotted rectangle
// The 13-pixel check box of check buttons and check-box lists at (x, y); `check` is BST_*.
inline constexpr int kCheckBoxSize = 13;
void DrawCheckBox(gdi::DC& dc, int x, int y, int check, bool enabled, bool pushed);
// Text in the DC's font, grey and embossed when disabled.
void DrawControlText(gdi::DC& dc, const std::string& text, RECT r, unsigned format, bool enabled);

// Whether the window is enabled and its top-level window has the keyboard focus on it.
bool HasFocus(HWND hwnd);

// Paints through BeginPaint/EndPaint with a DC whose font is the control's.
template <typename F>
void PaintControl(HWND hwnd, F&& paint) {
    PAINTSTRUCT ps;
    if (!BeginPaint(hwnd, &ps)) return;
    if (ps.dc.IsValid()) {
        gdi::DC dc(ps.dc);
        dc.SelectFont(ControlFont(hwnd));
        RECT client{};
        GetClientRect(hwnd, &client);
        paint(dc, client);
    }
    EndPaint(hwnd, &ps);
}

// The messages every standard control answers alike: WM_SETFONT and WM_GETFONT, WM_PAINT
// through `paint` (dc, client rectangle), WM_ERASEBKGND (the paint covers the background) and
// WM_NCDESTROY, which drops the window's state. True when `msg` was one of them.
template <typename State, typename Paint>
bool CommonControlMessage(StateMap<State>& states, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Paint&& paint,
                          LRESULT& result) {
    if (HandleFontMessage(hwnd, msg, wParam, lParam, result)) return true;
    switch (msg) {
        case WM_NCDESTROY:
            states.Erase(hwnd);
            ForgetWindowFont(hwnd);
            result = DefWindowProc(hwnd, msg, wParam, lParam);
            return true;
        case WM_PAINT:
            PaintControl(hwnd, paint);
            result = 0;
            return true;
        case WM_ERASEBKGND:
            result = 1;
            return true;
        default:
            return false;
    }
}

// The class procedures.
LRESULT StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT MultiLineEditProc(HWND, UINT, WPARAM, LPARAM);  // EditProc hands ES_MULTILINE windows on
LRESULT ComboProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ComboListProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ToolTipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ScrollBarProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace dlg::detail
