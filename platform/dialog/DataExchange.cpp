// Data exchange between dialog members and the standard controls.

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dialog/Dialog.h"

namespace dlg {

namespace {

// The control of an exchange that has not failed yet; null otherwise.
HWND Prepare(DataExchange& dx, int id) { return dx.Failed() ? nullptr : dx.Control(id); }

// Accepts a decimal integer with blanks or tabs around it and writes `out` only on success. " 42 "
// gives 42; "12a" fails because parsing stops at the 'a', and an empty or blank text fails before
// parsing.
bool ParseInt(const std::string& text, int& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    if (b == e) return false;
    const std::string t = text.substr(b, e - b);
    // strtol reports overflow only through errno and never clears it, so an old error would
    // otherwise reject a good number. The INT_MIN and INT_MAX test is still needed where long is
    // wider than int.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void DDX_Text(DataExchange& dx, int id, std::string& value) {
    HWND c = Prepare(dx, id);
    if (!c) return;
    if (dx.Saving()) value = GetWindowText(c);
    else SetWindowText(c, value);
}

void DDX_Text(DataExchange& dx, int id, int& value) {
    HWND c = Prepare(dx, id);
    if (!c) return;
    if (!dx.Saving()) {
        SetWindowText(c, std::to_string(value));
        return;
    }
    // Parsed into a local first, so a bad entry leaves the member as it was. Fail then marks the
    // exchange, and Prepare turns the remaining DDX calls into no-ops.
    int v = 0;
    if (!ParseInt(GetWindowText(c), v)) {
        dx.Fail(c, "Please enter an integer.");
        return;
    }
    value = v;
}

void DDX_Check(DataExchange& dx, int id, int& state) {
    HWND c = Prepare(dx, id);
    if (!c) return;
    if (dx.Saving()) state = static_cast<int>(SendMessage(c, BM_GETCHECK, 0, 0));
    else SendMessage(c, BM_SETCHECK, static_cast<WPARAM>(state), 0);
}

// Walks the siblings from the first button up to the next WS_GROUP and numbers only the radio
// buttons. With a radio, a label and a radio, the second radio has index 1.
void DDX_Radio(DataExchange& dx, int id, int& index) {
    HWND first = Prepare(dx, id);
    if (!first) return;
    // Any negative index becomes -1 in the caller's variable too. It matches no button, so the
    // whole group is cleared.
    if (!dx.Saving()) index = index < 0 ? -1 : index;
    int i = 0;
    int found = -1;
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        if (w != first && (GetWindowLongPtr(w, GWL_STYLE) & WS_GROUP)) break;
        if (!(SendMessage(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
        if (dx.Saving()) {
            if (found < 0 && SendMessage(w, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED)) found = i;
        } else {
            SendMessage(w, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++i;
    }
    if (dx.Saving()) index = found;
}

void DDX_CBIndex(DataExchange& dx, int id, int& index) {
    HWND c = Prepare(dx, id);
    if (!c) return;
    if (dx.Saving()) index = static_cast<int>(SendMessage(c, CB_GETCURSEL, 0, 0));
    else SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(DataExchange& dx, int id, std::string& value) {
    HWND c = Prepare(dx, id);
    if (!c) return;
    if (dx.Saving()) {
        const LRESULT sel = SendMessage(c, CB_GETCURSEL, 0, 0);
        // Cleared before the query, so a combo box without a selection saves an empty string.
        value.clear();
        if (sel >= 0) SendMessage(c, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(&value));
        return;
    }
    // The search starts before the first item. A string that is not in the list gives CB_ERR (-1),
    // and passing that on clears the selection.
    const LRESULT at = SendMessage(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str()));
    SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

void DDX_Slider(DataExchange& dx, int id, int& position) {
    HWND c = Prepare(dx, id);
    if (!c) return;
    if (dx.Saving()) position = static_cast<int>(SendMessage(c, TBM_GETPOS, 0, 0));
    else SendMessage(c, TBM_SETPOS, 1, position);
}

}  // namespace dlg
