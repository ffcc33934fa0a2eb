/*
 * Filters key presses ahead of an edit control: WindowProc asks PassesKey about each WM_KEYDOWN,
 * with the Ctrl state taken from GetKeyState, answers 0 for a refused key and hands other messages
 * to Default.
 */
#include "platform/dialog/ReadOnlyEdit.h"

#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

namespace dlg {

bool ReadOnlyEdit::PassesKey(int vk, bool ctrlHeld) {
    if (vk == 'C' && ctrlHeld) return true;
    return (vk >= 0 && vk <= 7) || (vk >= 9 && vk <= 31) || (vk >= 33 && vk <= 45) || vk == 47 ||
           (vk >= 91 && vk <= 95) || (vk >= 112 && vk <= 183);
}

LRESULT ReadOnlyEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && !PassesKey(static_cast<int>(wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0)) return 0;
    return Default(msg, wParam, lParam);
}

}  // namespace dlg
