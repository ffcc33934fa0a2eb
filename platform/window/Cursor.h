#pragma once

// Mouse cursors. A cursor is an image with a hot spot, or one of the system's shapes.
// The window under the mouse chooses the cursor in WM_SETCURSOR; DefWindowProc shows the
// cursor of the window's class.

#include <cstdint>

#include "platform/window/Window.h"

namespace wnd {

// System shapes, by the original's ids.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_SIZENWSE = 32642;
inline constexpr int IDC_SIZENESW = 32643;
inline constexpr int IDC_SIZEWE = 32644;
inline constexpr int IDC_SIZENS = 32645;
inline constexpr int IDC_SIZEALL = 32646;
inline constexpr int IDC_NO = 32648;
inline constexpr int IDC_HAND = 32649;
inline constexpr int IDC_APPSTARTING = 32650;

// A shared system cursor (never destroyed by the caller); null for an unknown id.
HCURSOR LoadSystemCursor(int idc);

// A cursor from 32-bit pixels (0xAARRGGBB, top-down, `width` per row). The caller owns it
// and frees it with DestroyCursor. Null for an empty image.
HCURSOR CreateCursorFromPixels(int width, int height, const std::uint32_t* pixels, int hotX, int hotY);

// The cursor resource `id` (its image and hot spot from the resource table). Null when the
// id is unknown or its image does not decode; the caller logs that.
HCURSOR LoadCursorResource(int id);

// Frees a cursor made by the two functions above; system cursors and null are ignored.
// A cursor being shown is replaced by the arrow first.
void DestroyCursor(HCURSOR cursor);

// Shows the cursor (null hides it) and answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The cursor's image size and hot spot (system cursors answer 0 x 0).
bool GetCursorInfo(HCURSOR cursor, int* width, int* height, int* hotX, int* hotY);

}  // namespace wnd
