#pragma once

// An edit control the user can look through but not change: it lets pass only the keys that
// move, scroll or copy (Ctrl+C), and swallows every other key press before the edit sees it.
// Attached to a template's edit with Dialog::SubclassDlgItem; the template makes it read-only.

#include "platform/dialog/Controls.h"

namespace dlg {

class ReadOnlyEdit : public wnd::Window {
public:
    // Whether a key press with virtual key `vk` reaches the edit: 0-7, 9-31, 33-45, 47, 91-95
    // and 112-183 do, and "C" (67) while Ctrl is held; Backspace, Space, Delete, letters,
    // digits, the number pad and the rest do not.
    static bool PassesKey(int vk, bool ctrlHeld);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace dlg
