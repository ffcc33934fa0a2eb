#pragma once

// The clipboard: text for copy and paste in the edit controls, and bytes under a type of the
// program's own (a MIME type such as the scene document's) for copying objects. The SDL backend uses the
// desktop's clipboard; the null backend keeps the text in memory while the layer runs, so
// that copying and pasting can be tested without a display. Text is UTF-8; line breaks are
// kept as given ("\n" is what other Linux programs expect when they paste).

#include <cstddef>
#include <string>

namespace wnd {

// Puts `utf8` on the clipboard, up to its first NUL byte (the system's clipboard carries
// C strings). False when there is no clipboard (SDL's video cannot start) or the system
// refused; the clipboard is then unchanged.
bool SetClipboardText(const std::string& utf8);

// The clipboard's text; empty when it holds no text or there is no clipboard. Another program
// put it there: it may be any length and need not be valid UTF-8.
std::string GetClipboardText();

// The most bytes the clipboard takes or hands out under a type of our own.
constexpr std::size_t kMaxClipboardDataBytes = 16u * 1024u * 1024u;

// Puts `bytes` on the clipboard under the MIME type `type`, replacing whatever it held (text
// included). Under X11 other programs can ask for it while this program runs; elsewhere it
// stays within the program. False when there is no clipboard, the type is empty or the bytes
// are too many; the clipboard may then have lost its old contents.
bool SetClipboardData(const std::string& type, const std::string& bytes);
// Whether the clipboard holds data of that type. Another program may be asked (briefly).
bool HasClipboardData(const std::string& type);
// The clipboard's bytes under `type`; false when it holds none, or more than the limit.
// They may come from another program: they are outside data, to be checked as such.
bool GetClipboardData(const std::string& type, std::string* bytes);

}  // namespace wnd
