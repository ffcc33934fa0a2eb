#pragma once

// The clipboard's text, for copy and paste in the edit controls. The SDL backend uses the
// desktop's clipboard; the null backend keeps the text in memory while the layer runs, so
// that copying and pasting can be tested without a display. Text is UTF-8; line breaks are
// kept as given ("\n" is what other Linux programs expect when they paste).

#include <string>

namespace wnd {

// Puts `utf8` on the clipboard, up to its first NUL byte (the system's clipboard carries
// C strings). False when there is no clipboard (SDL's video cannot start) or the system
// refused; the clipboard is then unchanged.
bool SetClipboardText(const std::string& utf8);

// The clipboard's text; empty when it holds no text or there is no clipboard. Another program
// put it there: it may be any length and need not be valid UTF-8.
std::string GetClipboardText();

}  // namespace wnd
