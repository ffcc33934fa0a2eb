/*
 * Forwards clipboard calls to the current backend, refusing an empty type beforehand and holding
 * typed data to one size limit in both directions.
 */
#include "platform/window/Clipboard.h"

#include <utility>

#include "platform/window/Window_local.h"

namespace wnd {

bool SetClipboardText(const std::string& utf8) {
    // Without a NUL, find gives npos and substr keeps the whole text.
    return detail::B().SetClipboardText(utf8.substr(0, utf8.find('\0')));
}

std::string GetClipboardText() { return detail::B().GetClipboardText(); }

bool SetClipboardData(const std::string& type, const std::string& bytes) {
    if (type.empty() || bytes.size() > kMaxClipboardDataBytes) return false;
    return detail::B().SetClipboardData(type, bytes);
}

bool HasClipboardData(const std::string& type) { return !type.empty() && detail::B().HasClipboardData(type); }

bool GetClipboardData(const std::string& type, std::string* bytes) {
    // A local receives the data first, so `*bytes` is untouched on every false return.
    std::string received;
    if (type.empty() || !bytes || !detail::B().GetClipboardData(type, &received)) return false;
    if (received.size() > kMaxClipboardDataBytes) return false;
    *bytes = std::move(received);
    return true;
}

}  // namespace wnd
