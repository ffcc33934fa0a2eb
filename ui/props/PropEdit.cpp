/*
 * Turns keys and focus changes of a one-line edit into Commit calls. Enter and Tab commit and are
 * swallowed, and FocusNext may then move the focus; a lost focus commits too. One edit can
 * therefore reach Commit twice with the same text, so an override must bear repeated calls.
 */
#include "ui/props/PropEdit.h"

#include "platform/window/Input.h"

using namespace wnd;

bool PropEdit::CreateField(HWND parentWindow, const RECT& rect) {
    if (!SkinEdit::Create(parentWindow, rect, kControlId, "")) return false;
    Register(this);
    return true;
}

void PropEdit::TakeFocus() {
    if (GetHwnd()) SetFocus(GetHwnd());
}

LRESULT PropEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_GETDLGCODE:
            // Enter and Tab must reach the field, not a dialog manager.
            return dlg::DLGC_WANTALLKEYS | dlg::DLGC_WANTCHARS | dlg::DLGC_WANTTAB | dlg::DLGC_HASSETSEL |
                   dlg::DLGC_WANTARROWS;
        case WM_KILLFOCUS: {
            // The base handles the focus loss before Commit runs the subclass's reporting.
            const LRESULT result = SkinEdit::WindowProc(msg, wParam, lParam);
            Commit();
            return result;
        }
        case WM_CHAR:
            if (wParam == '\r' || wParam == '\t') {
                Commit();
                if (wParam == '\t' || mEnterMovesFocus) FocusNext(this);
                return 0;
            }
            break;
        default:
            break;
    }
    return SkinEdit::WindowProc(msg, wParam, lParam);
}
