#include "platform/window/Clipboard.h"

#include "platform/window/Window_local.h"

namespace wnd {

bool SetClipboardText(const std::string& utf8) {
    return detail::B().SetClipboardText(utf8.substr(0, utf8.find('\0')));
}

std::string GetClipboardText() { return detail::B().GetClipboardText(); }

}  // namespace wnd
