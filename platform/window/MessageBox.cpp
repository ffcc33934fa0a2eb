// The platform message box and its non-interactive fallback.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/MessageBox.h"
#include "platform/window/Window_local.h"

namespace wnd {

using namespace detail;

namespace {

// Whoever runs us on a virtual display (CI, `make run` without a screen) has nobody to click.
bool NonInteractive() {
    const char* mode = std::getenv("TW_MESSAGE_BOX");
    // Only the exact value "stderr" turns boxes off; an unset variable or another value leaves
    // them on.
    return mode && std::strcmp(mode, "stderr") == 0;
}

}  // namespace

// Lists each style's buttons in order and picks by the default-button bits. MB_YESNO with
// MB_DEFBUTTON2 is 0x104: type 4 gives Yes and No, 0x100 >> 8 gives index 1, so the answer is
// IDNO. An unknown type counts as a lone OK.
int DefaultMessageBoxAnswer(unsigned style) {
    static const int kOk[] = {IDOK};
    static const int kOkCancel[] = {IDOK, IDCANCEL};
    static const int kAbortRetryIgnore[] = {IDABORT, IDRETRY, IDIGNORE};
    static const int kYesNoCancel[] = {IDYES, IDNO, IDCANCEL};
    static const int kYesNo[] = {IDYES, IDNO};
    static const int kRetryCancel[] = {IDRETRY, IDCANCEL};
    const int* buttons = kOk;
    int count = 1;
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = kOkCancel; count = 2; break;
        case MB_ABORTRETRYIGNORE: buttons = kAbortRetryIgnore; count = 3; break;
        case MB_YESNOCANCEL: buttons = kYesNoCancel; count = 3; break;
        case MB_YESNO: buttons = kYesNo; count = 2; break;
        case MB_RETRYCANCEL: buttons = kRetryCancel; count = 2; break;
        default: break;
    }
    const int index = static_cast<int>((style & MB_DEFMASK) >> 8);
    // A default beyond the last button falls back to the first: MB_OK with MB_DEFBUTTON3 gives
    // index 2 of 1, so IDOK.
    return buttons[index < count ? index : 0];
}

int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned style) {
    State& s = S();
    // Asked before everything else, so with a hook nothing is shown or printed.
    if (s.messageBoxHook) return s.messageBoxHook(text, caption, style);
    int answer = 0;
    if (!NonInteractive() && B().ShowMessageBox(text, caption, style, &answer)) return answer;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return DefaultMessageBoxAnswer(style);
}

void SetMessageBoxHook(MessageBoxHook hook) { S().messageBoxHook = std::move(hook); }

}  // namespace wnd
