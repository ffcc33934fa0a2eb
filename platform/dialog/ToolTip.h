#pragma once

// The tool tip ("tooltips_class32"): a small box of text in the info colours that a control
// shows near the pointer. It is a child window of the control's top-level window, stacked
// above that window's other children and kept inside its client area, as the combo box's
// drop-down list is. It takes no input: a pointer that reaches it hides it.
//
// A control either shows the tip itself (ToolTip_Show) or gives it tools: rectangles of its
// client area, each with its text (TTM_ADDTOOL), and relays its mouse messages to the tip
// (TTM_RELAYEVENT). The pointer resting in a tool for kToolTipInitialMs shows the tool's text
// below the pointer (a move inside the tool starts the wait again); leaving the tool, a mouse
// button or kToolTipAutoPopMs hide it again, and after a button or the time-out it stays hidden
// until the pointer enters another tool or comes back to this one.

#include <string>

#include "platform/dialog/Controls.h"

namespace dlg {

inline constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";

// Colours of the info box (the system's tool tip colours).
inline constexpr gdi::COLORREF kColorInfoBk = gdi::RGB(255, 255, 225);
inline constexpr gdi::COLORREF kColorInfoText = gdi::RGB(0, 0, 0);

// A hidden tip for `owner` (made in owner's top-level window, in owner's font); null when it
// could not be made. It goes with the top-level window, or earlier through DestroyWindow.
HWND CreateToolTip(HWND owner);
// Shows `text` (one line) with the box's top-left at the screen point, moved left and up as
// far as needed to stay inside the top-level window. Empty text hides the tip.
void ToolTip_Show(HWND tip, const std::string& text, POINT screen);
void ToolTip_Hide(HWND tip);
// Whether the tip is showing now.
bool ToolTip_IsShown(HWND tip);

inline constexpr UINT kToolTipInitialMs = 500;
inline constexpr UINT kToolTipAutoPopMs = 5000;
// Adds a tool: `rect` in `window`'s client coordinates with its one-line text. A point in
// two tools belongs to the first one added.
void ToolTip_AddTool(HWND tip, HWND window, const RECT& rect, const std::string& text);
// Gives `window` one tool over the whole of its client area, however the window is sized,
// with `text` (empty: no tip); a second call changes its text.
void ToolTip_SetTool(HWND tip, HWND window, const std::string& text);
int ToolTip_GetToolCount(HWND tip);
// The text of the tool that holds the point of `window`'s client area; empty when none does.
std::string ToolTip_ToolTextAt(HWND tip, HWND window, POINT client);
// A mouse message of `window` (WM_MOUSEMOVE, a button press or release; lParam the client
// point) as the tip's tools need to know it. Other messages are ignored.
void ToolTip_RelayEvent(HWND tip, HWND window, UINT msg, LPARAM lParam);

}  // namespace dlg
