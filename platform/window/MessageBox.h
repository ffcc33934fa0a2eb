#pragma once

// The platform's message box, for prompts and fatal errors before the skinned dialogs exist
// and wherever the program has no window of its own. Codes as the original has them; the
// program's App.h keeps its own copies with the same values.

#include <functional>
#include <string>

#include "platform/window/WinTypes.h"

namespace wnd {

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Shows a modal message box with the buttons of `style` and answers the button chosen.
// Closing the box answers Cancel (or No, or OK, whichever the box has). Without a display -
// or when TW_MESSAGE_BOX=stderr asks for no interaction (runs on a virtual display) - the
// caption and text go to stderr and the default button (MB_DEFBUTTONn) is the answer.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned style);

// The answer MessageBox gives without asking anyone.
int DefaultMessageBoxAnswer(unsigned style);

// Tests install a recorder that answers instead of any box (empty function: remove it).
using MessageBoxHook = std::function<int(const std::string& text, const std::string& caption, unsigned style)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace wnd
