#pragma once

// The CLIPBOARD selection for data under a type of the program's own, which SDL's text-only
// clipboard cannot carry. It runs over an X connection of its own with an unmapped window
// that owns the selection: other clients' requests reach that connection, so they are answered
// whenever the backend pumps (ServeClipboard). What another client answers is outside data:
// callers check it like a file.

#include <cstddef>
#include <string>

namespace wnd::x11 {

// Takes the selection and keeps `bytes` to hand out under `type`. False when there is no X
// connection, the server would not give us the selection, or the bytes exceed `maxBytes` or
// what one property can carry.
bool SetClipboardData(const std::string& type, const std::string& bytes, std::size_t maxBytes);
// True while we own the selection (the text clipboard then holds nothing).
bool OwnsClipboard();
// Whether the selection's owner offers `type` (asks it for its TARGETS; waits at most about
// `timeoutMs`).
bool ClipboardOffers(const std::string& type, int timeoutMs);
// The owner's bytes under `type`; false when it has none, answers late or sends more than
// `maxBytes` (or sends them in pieces, which only over-large transfers do).
bool GetClipboardData(const std::string& type, std::string* bytes, std::size_t maxBytes, int timeoutMs);
// Answers the requests that are waiting and notices the loss of the selection.
void ServeClipboard();
// Closes the connection (the selection goes with it).
void CloseClipboard();

}  // namespace wnd::x11
