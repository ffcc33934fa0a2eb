#pragma once

// Files dragged from the desktop and dropped on a window: a window that accepts them gets
// WM_DROPFILES with a drop handle in wParam, reads the files and the point from it and releases
// it. The files are native paths, as the desktop named them.

#include <string>

#include "platform/window/Messages.h"
#include "platform/window/WinTypes.h"

namespace wnd {

// Whether `hwnd` takes dropped files (WS_EX_ACCEPTFILES).
void DragAcceptFiles(HWND hwnd, bool accept);

// The number of files of the drop (0 for a drop already released or never made).
UINT DragQueryFileCount(WPARAM drop);
// File `index` of the drop; empty when there is none.
std::string DragQueryFile(WPARAM drop, UINT index);
// Where the files were dropped, in the client coordinates of the window that took them.
bool DragQueryPoint(WPARAM drop, POINT* point);
// Releases the drop; its handle means nothing afterwards.
void DragFinish(WPARAM drop);

}  // namespace wnd
