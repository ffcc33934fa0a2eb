#pragma once

// The platform's message box drawn with the standard controls: the text, the stock icon its
// style asks for and the buttons of its type, sized to the text and centred over the owner.
// The unskinned programs (the crash report sender) use it; the saver's own questions go
// through its skinned prompt instead.

#include <string>

#include "platform/window/WinTypes.h"

namespace dlg {

// Answers the button chosen: IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES or IDNO.
// Escape and the close box answer Cancel where there is a Cancel button and OK for a box with
// only OK; boxes without either (Yes/No, Abort/Retry/Ignore) must be answered with a button.
// Where nobody can answer (see CanInteract) the window layer's message box answers instead,
// which writes to stderr and takes the default button.
int MessageBox(wnd::HWND owner, const std::string& text, const std::string& caption, unsigned style);

}  // namespace dlg
