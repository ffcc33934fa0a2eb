#pragma once

// The tool tip ("tooltips_class32"): a small box of text in the info colours that a control
// shows near the pointer. It is a child window of the control's top-level window, stacked
// above that window's other children and kept inside its client area, as the combo box's
// drop-down list is. It takes no input: a pointer that reaches it hides it.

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

// A tip that belongs to one tool: the whole of the window `tool`, with `text` (empty: no tip).
// The tool hands the tip its mouse messages (ToolTip_RelayEvent); the tip shows below the
// pointer once the pointer has rested on the tool for kToolTipDelayMs, and hides when the
// pointer leaves the tool or a button is pressed.
inline constexpr int kToolTipDelayMs = 500;
void ToolTip_SetTool(HWND tip, HWND tool, const std::string& text);
void ToolTip_RelayEvent(HWND tip, UINT msg);

}  // namespace dlg
