/*
 * Turns the text of a resource script into a Script holding strings, images, dialogs, menus and
 * accelerator tables. ParseScript() goes line by line: Tokenize() splits the line, then it goes to
 * the parser of the open block or, outside blocks, is handled as a top-level statement. At most
 * one block is open at a time, tracked by a pointer to the last element of its vector. The first
 * error stops the parse with a message that names a line, and the output may then be partly
 * filled.
 */
#include "platform/res/ResScript.h"

#include <map>
#include <set>
#include <utility>

#include "platform/dialog/ControlStyles.h"

namespace res {
namespace {

// The menu and accelerator flags are separate sets that reuse the same bits: 0x10 is a popup in a
// menu item but Alt in an accelerator.
constexpr std::uint32_t kMenuGrayedFlag = 0x1;
constexpr std::uint32_t kMenuCheckedFlag = 0x8;
constexpr std::uint32_t kMenuPopupFlag = 0x10;
constexpr std::uint32_t kMenuSeparatorFlag = 0x800;
constexpr std::uint32_t kAccelVirtKeyFlag = 0x01;
constexpr std::uint32_t kAccelShiftFlag = 0x04;
constexpr std::uint32_t kAccelControlFlag = 0x08;
constexpr std::uint32_t kAccelAltFlag = 0x10;

// `quoted` keeps text apart from syntax: a quoted "}" does not close a block, and a quoted "12" is
// not accepted as a number.
struct Token {
    std::string text;
    bool quoted = false;
};

// Returns -1 for anything that is not a hex digit, which callers test with a comparison to zero.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits one line into tokens; false with a reason for a malformed quote or escape.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& why) {
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Outside quotes a '#' starts a comment, even directly after a word: `item#note` gives
        // just `item`. Inside quotes it is ordinary text.
        if (c == '#') break;
        Token t;
        if (c != '"') {
            // A quote also ends a word, so `abc"def"` becomes two tokens with no blank needed. The
            // character that led here is none of the stop characters, so at least one is consumed
            // and the outer loop moves on.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '"' && line[i] != '#') {
                t.text += line[i++];
            }
            tokens.push_back(std::move(t));
            continue;
        }
        // The quoted flag is set before the text is read, so an empty pair of quotes still yields
        // a token with empty text.
        t.quoted = true;
        ++i;
        for (;;) {
            if (i >= line.size()) {
                why = "unterminated quoted text";
                return false;
            }
            char q = line[i++];
            if (q == '"') break;
            if (q != '\\') {
                t.text += q;
                continue;
            }
            if (i >= line.size()) {
                why = "unterminated escape";
                return false;
            }
            char e = line[i++];
            switch (e) {
                case '\\': t.text += '\\'; break;
                case '"': t.text += '"'; break;
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                // Exactly two digits are taken: \x41 is 4 * 16 + 1 = 65, 'A', and in \x412 the 2
                // is plain text. Missing digits count as -1, which keeps the look-ahead inside the
                // line.
                case 'x': {
                    int h = i < line.size() ? HexValue(line[i]) : -1;
                    int l = i + 1 < line.size() ? HexValue(line[i + 1]) : -1;
                    if (h < 0 || l < 0 || (h == 0 && l == 0)) {
                        why = "bad \\x escape (two hex digits, not 00)";
                        return false;
                    }
                    t.text += static_cast<char>(h * 16 + l);
                    i += 2;
                    break;
                }
                default: why = std::string("unknown escape \\") + e; return false;
            }
        }
        tokens.push_back(std::move(t));
    }
    return true;
}

// An unsigned decimal number within [low, high]. The limit of six characters keeps `v` at 999999
// or less, so the int cannot overflow; leading zeros count towards it, so 0000012 is refused.
// `out` is written only on success.
bool ParseNumber(const Token& t, int low, int high, int& out) {
    if (t.quoted || t.text.empty() || t.text.size() > 6) return false;
    int v = 0;
    for (char c : t.text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// A signed decimal number within [low, high].
bool ParseSigned(const Token& t, int low, int high, int& out) {
    if (t.quoted || t.text.empty()) return false;
    const bool negative = t.text[0] == '-';
    // The digits go through ParseNumber() without their sign, so a lone "-" fails as empty text
    // and "--5" fails on its second sign. A leading '+' is not accepted.
    Token digits{negative ? t.text.substr(1) : t.text, false};
    int v = 0;
    if (!ParseNumber(digits, 0, 999999, v)) return false;
    if (negative) v = -v;
    if (v < low || v > high) return false;
    out = v;
    return true;
}

// A style: a known name, or a number (decimal or 0x hexadecimal).
bool ParseStyle(const std::string& text, std::uint32_t& out) {
    // Names are tried first; text that is not a known name has to be a number.
    if (StyleValue(text, out)) return true;
    if (text.empty()) return false;
    std::uint64_t v = 0;
    std::size_t i = 0;
    int base = 10;
    // A bare "0x" is too short to be taken as hexadecimal, so it is read as decimal and fails at
    // the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    for (; i < text.size(); ++i) {
        const int d = base == 16 ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) return false;
        v = v * base + static_cast<unsigned>(d);
        // Checking after each digit keeps `v` within 32 bits before the next multiplication, so
        // the 64-bit value cannot wrap however long the text is. For example, 0x1F goes 1, then 1
        // * 16 + 15 = 31.
        if (v > 0xFFFFFFFFu) return false;
    }
    out = static_cast<std::uint32_t>(v);
    return true;
}

// One dialog statement: the window class it creates and the style it starts from, which the style
// words at the end of a line may then change.
struct ControlKind {
    const char* keyword;
    const char* className;
    std::uint32_t style;
};

constexpr std::uint32_t kChild = wnd::WS_CHILD | wnd::WS_VISIBLE;

// Keywords are matched with their case. A class without an entry here can still be used through
// the `control` statement, which names its class in the script.
const ControlKind kControlKinds[] = {
    {"pushbutton", "Button", kChild | dlg::BS_PUSHBUTTON | wnd::WS_TABSTOP},
    {"defpushbutton", "Button", kChild | dlg::BS_DEFPUSHBUTTON | wnd::WS_TABSTOP},
    {"checkbox", "Button", kChild | dlg::BS_CHECKBOX | wnd::WS_TABSTOP},
    {"autocheckbox", "Button", kChild | dlg::BS_AUTOCHECKBOX | wnd::WS_TABSTOP},
    {"radiobutton", "Button", kChild | dlg::BS_RADIOBUTTON},
    {"autoradiobutton", "Button", kChild | dlg::BS_AUTORADIOBUTTON},
    {"groupbox", "Button", kChild | dlg::BS_GROUPBOX},
    {"ltext", "Static", kChild | dlg::SS_LEFT | wnd::WS_GROUP},
    {"ctext", "Static", kChild | dlg::SS_CENTER | wnd::WS_GROUP},
    {"rtext", "Static", kChild | dlg::SS_RIGHT | wnd::WS_GROUP},
    {"icon", "Static", kChild | dlg::SS_ICON},
    {"bitmap", "Static", kChild | dlg::SS_BITMAP},
    {"edittext", "Edit", kChild | dlg::ES_LEFT | wnd::WS_BORDER | wnd::WS_TABSTOP},
    {"combobox", "ComboBox", kChild | dlg::CBS_DROPDOWNLIST | wnd::WS_VSCROLL | wnd::WS_TABSTOP},
    {"trackbar", "msctls_trackbar32", kChild | dlg::TBS_HORZ | wnd::WS_TABSTOP},
    {"progress", "msctls_progress32", kChild | wnd::WS_BORDER},
};

// One line inside a dialog block; false with a reason.
bool ParseDialogLine(const std::vector<Token>& tokens, ScriptDialog& dialog, int lineNo, std::string& why) {
    const std::string& word = tokens[0].text;
    // Applies the style words from token `from` onwards, left to right, to a value that may
    // already hold defaults. A plain or '+' word sets its bits and a '-' word clears them. Thus
    // `-WS_TABSTOP` after a pushbutton takes away the tab stop its table entry gave, and `WS_GROUP
    // -WS_GROUP` ends with the bit clear.
    auto styles = [&](std::size_t from, std::uint32_t& value) {
        for (std::size_t i = from; i < tokens.size(); ++i) {
            std::string name = tokens[i].text;
            bool remove = false;
            if (!name.empty() && (name[0] == '-' || name[0] == '+')) {
                remove = name[0] == '-';
                name.erase(0, 1);
            }
            std::uint32_t bits = 0;
            if (tokens[i].quoted || !ParseStyle(name, bits)) {
                why = "unknown style '" + tokens[i].text + "'";
                return false;
            }
            value = remove ? (value & ~bits) : (value | bits);
        }
        return true;
    };
    // `style` and `exstyle` change what the dialog already has, so repeated lines add up instead
    // of replacing one another.
    if (word == "style") return styles(1, dialog.style);
    if (word == "exstyle") return styles(1, dialog.exStyle);
    if (word == "caption") {
        if (tokens.size() != 2 || !tokens[1].quoted) {
            why = "caption needs one quoted text";
            return false;
        }
        dialog.caption = tokens[1].text;
        return true;
    }
    if (word == "font") {
        if (tokens.size() != 3 || !ParseNumber(tokens[1], 1, 72, dialog.pointSize) || !tokens[2].quoted ||
            tokens[2].text.empty()) {
            why = "font needs: font <points> \"<face>\"";
            return false;
        }
        dialog.face = tokens[2].text;
        return true;
    }
    if (word == "helpid") {
        if (tokens.size() != 2 || !ParseNumber(tokens[1], 0, 65535, dialog.helpId)) {
            why = "helpid needs a number";
            return false;
        }
        return true;
    }

    // A word that is none of the dialog's own settings must create a control. `at` marks where its
    // id stands: token 1 after a keyword, token 2 after `control` and its class.
    ScriptDialogItem item;
    item.line = lineNo;
    std::size_t at = 1;
    if (word == "control") {
        if (tokens.size() < 2 || !tokens[1].quoted || tokens[1].text.empty()) {
            why = "control needs a quoted window class";
            return false;
        }
        item.className = tokens[1].text;
        // A `control` line has no table entry to take defaults from, so it begins with just the
        // child and visible bits; a tab stop, for instance, has to be written out.
        item.style = kChild;
        at = 2;
    } else {
        const ControlKind* kind = nullptr;
        for (const ControlKind& k : kControlKinds) {
            if (word == k.keyword) kind = &k;
        }
        if (!kind) {
            why = "unknown dialog statement '" + word + "'";
            return false;
        }
        item.className = kind->className;
        item.style = kind->style;
    }
    // Six tokens are required from `at` on: id, text, x, y, cx and cy. That makes 7 tokens for a
    // keyword line and 8 for a `control` line, and testing the count first keeps the indexing in
    // range. The position may be negative but the size may not.
    if (tokens.size() < at + 6 || !ParseSigned(tokens[at], -1, 65535, item.id) || !tokens[at + 1].quoted ||
        !ParseSigned(tokens[at + 2], -32768, 32767, item.x) || !ParseSigned(tokens[at + 3], -32768, 32767, item.y) ||
        !ParseSigned(tokens[at + 4], 0, 32767, item.cx) || !ParseSigned(tokens[at + 5], 0, 32767, item.cy)) {
        why = word + " needs: <id> \"<text>\" <x> <y> <cx> <cy> [styles]";
        return false;
    }
    item.text = tokens[at + 1].text;
    // Whatever follows the six required tokens is a style, so the list starts at token 7 of a
    // keyword line or token 8 of a `control` line.
    if (!styles(at + 6, item.style)) return false;
    for (const ScriptDialogItem& other : dialog.items) {
        // The id -1 may be shared by many controls; any other id has to be unique within its
        // dialog.
        if (item.id != -1 && other.id == item.id) {
            why = "control id " + std::to_string(item.id) + " used twice in dialog " + std::to_string(dialog.id);
            return false;
        }
    }
    dialog.items.push_back(std::move(item));
    return true;
}

// One line inside a menu block; `depth` is how many popups are open. False with a reason.
bool ParseMenuLine(const std::vector<Token>& tokens, ScriptMenu& menu, int& depth, int lineNo, std::string& why) {
    const std::string& word = tokens[0].text;
    ScriptMenuItem item;
    // The depth is taken before a popup raises it, so a popup carries the depth of the level it
    // sits in and its entries one more. The tree is stored as a flat list: popup "File" at 0, its
    // items at 1, and the next popup after the closing brace at 0 again.
    item.depth = depth;
    item.line = lineNo;
    if (word == "popup") {
        if (tokens.size() != 3 || !tokens[1].quoted || tokens[2].quoted || tokens[2].text != "{") {
            why = "popup needs: popup \"<text>\" {";
            return false;
        }
        item.text = tokens[1].text;
        item.flags = kMenuPopupFlag;
        menu.items.push_back(std::move(item));
        // The matching decrement is in ParseScript(), which handles every closing brace itself.
        ++depth;
        return true;
    }
    if (word == "separator") {
        if (tokens.size() != 1) {
            why = "separator takes nothing more";
            return false;
        }
        // A separator has no text and takes no id from the script; the flag alone marks it.
        item.flags = kMenuSeparatorFlag;
        menu.items.push_back(std::move(item));
        return true;
    }
    if (word != "item") {
        why = "unknown menu statement '" + word + "'";
        return false;
    }
    // The count is tested first because the later tests read tokens 1 and 2. Id 0 is refused, as
    // ids here run from 1 to 65535.
    if (tokens.size() < 3 || !ParseNumber(tokens[1], 1, 65535, item.id) || !tokens[2].quoted || tokens[2].text.empty()) {
        why = "item needs: item <id> \"<text>\" [grayed] [checked]";
        return false;
    }
    item.text = tokens[2].text;
    // Options can come in any order, and repeating one changes nothing since the flags are
    // combined with OR.
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        if (!tokens[i].quoted && tokens[i].text == "grayed") {
            item.flags |= kMenuGrayedFlag;
        } else if (!tokens[i].quoted && tokens[i].text == "checked") {
            item.flags |= kMenuCheckedFlag;
        } else {
            why = "unknown item option '" + tokens[i].text + "'";
            return false;
        }
    }
    menu.items.push_back(std::move(item));
    return true;
}

// The virtual keys an accelerator may name besides letters and digits.
bool NamedKey(const std::string& name, int& key) {
    // The table is built on the first call and reused. Names need their exact spelling and case;
    // letters and digits are absent because a script writes those as quoted characters.
    static const std::map<std::string, int> kKeys = {
        {"VK_BACK", 0x08},   {"VK_TAB", 0x09},    {"VK_RETURN", 0x0D}, {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
        {"VK_PRIOR", 0x21},  {"VK_NEXT", 0x22},   {"VK_END", 0x23},    {"VK_HOME", 0x24},   {"VK_LEFT", 0x25},
        {"VK_UP", 0x26},     {"VK_RIGHT", 0x27},  {"VK_DOWN", 0x28},   {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
        {"VK_F1", 0x70},     {"VK_F2", 0x71},     {"VK_F3", 0x72},     {"VK_F4", 0x73},     {"VK_F5", 0x74},
        {"VK_F6", 0x75},     {"VK_F7", 0x76},     {"VK_F8", 0x77},     {"VK_F9", 0x78},     {"VK_F10", 0x79},
        {"VK_F11", 0x7A},    {"VK_F12", 0x7B},
    };
    auto it = kKeys.find(name);
    if (it == kKeys.end()) return false;
    key = it->second;
    return true;
}

bool ParseAcceleratorLine(const std::vector<Token>& tokens, ScriptAccelerators& table, std::string& why) {
    ScriptAccelerator entry;
    // Every entry holds a virtual key rather than a character, including those written as a quoted
    // letter.
    entry.flags = kAccelVirtKeyFlag;
    bool keyOk = false;
    if (tokens.size() >= 3 && tokens[0].text == "key" && !tokens[0].quoted) {
        const Token& k = tokens[1];
        if (k.quoted && k.text.size() == 1) {
            const char c = k.text[0];
            // Virtual keys for letters are the capital letters' codes, so "q" becomes 16 + 65 =
            // 81, the same key as "Q". Shift is therefore given by the `shift` word and not by the
            // letter's case.
            if (c >= 'a' && c <= 'z') entry.key = c - 'a' + 'A';
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) entry.key = c;
            // Relies on a new entry's key being 0: a character that is neither letter nor digit
            // leaves it so and the line is refused.
            keyOk = entry.key != 0;
        } else if (!k.quoted) {
            keyOk = NamedKey(k.text, entry.key);
        }
    }
    // `keyOk` can be true only with three or more tokens, so testing it first guards the access to
    // tokens[2].
    if (!keyOk || !ParseNumber(tokens[2], 1, 65535, entry.id)) {
        why = "key needs: key <\"letter\" | VK_name> <id> [ctrl] [shift] [alt]";
        return false;
    }
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        const std::string& m = tokens[i].text;
        if (tokens[i].quoted) m.size();
        if (!tokens[i].quoted && m == "ctrl") {
            entry.flags |= kAccelControlFlag;
        } else if (!tokens[i].quoted && m == "shift") {
            entry.flags |= kAccelShiftFlag;
        } else if (!tokens[i].quoted && m == "alt") {
            entry.flags |= kAccelAltFlag;
        } else {
            why = "unknown key modifier '" + m + "'";
            return false;
        }
    }
    table.entries.push_back(entry);
    return true;
}

}  // namespace

// Looks up a style by its exact name; `value` is left alone when the name is unknown. Scripts can
// use just the names in this table, so a new style has to be added here or written as a number.
bool StyleValue(const std::string& name, std::uint32_t& value) {
    using namespace wnd;
    using namespace dlg;
    // The macro makes both the text and the value from one identifier, so a name cannot be paired
    // with another style's bits.
    static const std::map<std::string, std::uint32_t> kNames = {
#define TW_STYLE(n) {#n, n}
        TW_STYLE(WS_OVERLAPPED), TW_STYLE(WS_POPUP), TW_STYLE(WS_CHILD), TW_STYLE(WS_VISIBLE),
        TW_STYLE(WS_DISABLED), TW_STYLE(WS_CLIPSIBLINGS), TW_STYLE(WS_CLIPCHILDREN), TW_STYLE(WS_CAPTION),
        TW_STYLE(WS_BORDER), TW_STYLE(WS_DLGFRAME), TW_STYLE(WS_VSCROLL), TW_STYLE(WS_HSCROLL),
        TW_STYLE(WS_SYSMENU), TW_STYLE(WS_THICKFRAME), TW_STYLE(WS_GROUP), TW_STYLE(WS_TABSTOP),
        TW_STYLE(WS_MINIMIZEBOX), TW_STYLE(WS_MAXIMIZEBOX),
        TW_STYLE(WS_EX_DLGMODALFRAME), TW_STYLE(WS_EX_NOPARENTNOTIFY), TW_STYLE(WS_EX_TOPMOST),
        TW_STYLE(WS_EX_TRANSPARENT), TW_STYLE(WS_EX_TOOLWINDOW), TW_STYLE(WS_EX_WINDOWEDGE),
        TW_STYLE(WS_EX_CLIENTEDGE), TW_STYLE(WS_EX_CONTEXTHELP), TW_STYLE(WS_EX_CONTROLPARENT),
        TW_STYLE(WS_EX_STATICEDGE), TW_STYLE(WS_EX_APPWINDOW),
        TW_STYLE(DS_SETFONT), TW_STYLE(DS_MODALFRAME), TW_STYLE(DS_SETFOREGROUND), TW_STYLE(DS_3DLOOK),
        TW_STYLE(DS_CONTROL), TW_STYLE(DS_CENTER), TW_STYLE(DS_SHELLFONT),
        TW_STYLE(BS_PUSHBUTTON), TW_STYLE(BS_DEFPUSHBUTTON), TW_STYLE(BS_CHECKBOX), TW_STYLE(BS_AUTOCHECKBOX),
        TW_STYLE(BS_RADIOBUTTON), TW_STYLE(BS_3STATE), TW_STYLE(BS_AUTO3STATE), TW_STYLE(BS_GROUPBOX),
        TW_STYLE(BS_AUTORADIOBUTTON), TW_STYLE(BS_OWNERDRAW), TW_STYLE(BS_LEFTTEXT), TW_STYLE(BS_ICON),
        TW_STYLE(BS_BITMAP), TW_STYLE(BS_PUSHLIKE), TW_STYLE(BS_MULTILINE), TW_STYLE(BS_NOTIFY), TW_STYLE(BS_FLAT),
        TW_STYLE(SS_LEFT), TW_STYLE(SS_CENTER), TW_STYLE(SS_RIGHT), TW_STYLE(SS_ICON), TW_STYLE(SS_BLACKRECT),
        TW_STYLE(SS_GRAYRECT), TW_STYLE(SS_WHITERECT), TW_STYLE(SS_BLACKFRAME), TW_STYLE(SS_GRAYFRAME),
        TW_STYLE(SS_WHITEFRAME), TW_STYLE(SS_SIMPLE), TW_STYLE(SS_LEFTNOWORDWRAP), TW_STYLE(SS_OWNERDRAW),
        TW_STYLE(SS_BITMAP), TW_STYLE(SS_ETCHEDHORZ), TW_STYLE(SS_ETCHEDVERT), TW_STYLE(SS_ETCHEDFRAME),
        TW_STYLE(SS_REALSIZECONTROL), TW_STYLE(SS_NOPREFIX), TW_STYLE(SS_NOTIFY), TW_STYLE(SS_CENTERIMAGE),
        TW_STYLE(SS_RIGHTJUST), TW_STYLE(SS_REALSIZEIMAGE), TW_STYLE(SS_SUNKEN), TW_STYLE(SS_ENDELLIPSIS),
        TW_STYLE(ES_LEFT), TW_STYLE(ES_CENTER), TW_STYLE(ES_RIGHT), TW_STYLE(ES_MULTILINE), TW_STYLE(ES_UPPERCASE),
        TW_STYLE(ES_LOWERCASE), TW_STYLE(ES_PASSWORD), TW_STYLE(ES_AUTOVSCROLL), TW_STYLE(ES_AUTOHSCROLL),
        TW_STYLE(ES_NOHIDESEL), TW_STYLE(ES_READONLY), TW_STYLE(ES_WANTRETURN), TW_STYLE(ES_NUMBER),
        TW_STYLE(CBS_SIMPLE), TW_STYLE(CBS_DROPDOWN), TW_STYLE(CBS_DROPDOWNLIST), TW_STYLE(CBS_AUTOHSCROLL),
        TW_STYLE(CBS_SORT), TW_STYLE(CBS_HASSTRINGS), TW_STYLE(CBS_NOINTEGRALHEIGHT),
        TW_STYLE(TBS_AUTOTICKS), TW_STYLE(TBS_VERT), TW_STYLE(TBS_HORZ), TW_STYLE(TBS_BOTH), TW_STYLE(TBS_NOTICKS),
        TW_STYLE(PBS_SMOOTH), TW_STYLE(LVS_REPORT), TW_STYLE(LVS_SINGLESEL), TW_STYLE(LVS_SHOWSELALWAYS),
        TW_STYLE(LVS_NOCOLUMNHEADER), TW_STYLE(LVS_NOSORTHEADER),
#undef TW_STYLE
    };
    auto it = kNames.find(name);
    if (it == kNames.end()) return false;
    value = it->second;
    return true;
}

bool ParseScript(const std::string& text, Script& out, std::string& error) {
    out = Script{};
    // The type is part of the key, so string 100 and dialog 100 can exist side by side while a
    // second string 100 is an error. Dialogs, menus and accelerators use 4, 5 and 6 and strings 0;
    // the values of ScriptImage::Kind must stay clear of these.
    std::set<std::pair<int, int>> seen;  // (type, id)
    std::vector<Token> tokens;
    int lineNo = 0;
    bool lastWasString = false;
    // These pointers refer to elements of the vectors in `out`. They remain valid because no
    // statement that could grow the vector is accepted until the block is closed.
    ScriptDialog* openDialog = nullptr;  // the dialog whose block is open
    ScriptMenu* openMenu = nullptr;      // the menu whose block is open
    int menuDepth = 0;                   // popups open inside it
    ScriptAccelerators* openAccelerators = nullptr;
    std::size_t pos = 0;
    // The `<=` gives a last line without a newline its turn. For "a\nb" pos goes 0, 2, 4 and the
    // loop ends, as 4 is past the length of 3. Text that ends in a newline yields one more empty
    // line, which is skipped.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;

        // Returns false itself so that callers can report and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        std::string why;
        if (!Tokenize(line, tokens, why)) return fail(why);
        // Blank and comment lines are passed over before any state changes, so they may stand
        // between a string statement and its continuation lines.
        if (tokens.empty()) continue;
        const bool closes = tokens.size() == 1 && !tokens[0].quoted && tokens[0].text == "}";
        // Open blocks are handled before the top-level keywords. That order matters because words
        // such as `icon` and `bitmap` mean a control inside a dialog but an image resource outside
        // one.
        if (openMenu) {
            if (closes) {
                // At depth 0 the brace closes the menu itself, which must hold at least one entry
                // by then; deeper down it closes the innermost popup.
                if (menuDepth == 0) {
                    if (openMenu->items.empty()) return fail("menu " + std::to_string(openMenu->id) + " is empty");
                    openMenu = nullptr;
                } else {
                    --menuDepth;
                }
                continue;
            }
            if (tokens[0].quoted) return fail("a menu statement cannot start with quoted text");
            if (!ParseMenuLine(tokens, *openMenu, menuDepth, lineNo, why)) return fail(why);
            continue;
        }
        if (openAccelerators) {
            if (closes) {
                openAccelerators = nullptr;
                continue;
            }
            if (!ParseAcceleratorLine(tokens, *openAccelerators, why)) return fail(why);
            continue;
        }
        if (openDialog) {
            if (tokens.size() == 1 && !tokens[0].quoted && tokens[0].text == "}") {
                openDialog = nullptr;
                continue;
            }
            if (tokens[0].quoted) return fail("a dialog statement cannot start with quoted text");
            if (!ParseDialogLine(tokens, *openDialog, lineNo, why)) return fail(why);
            continue;
        }
        if (tokens[0].quoted) {
            // Quoted text at the start of a line continues the string statement above it.
            if (!lastWasString) return fail("quoted text outside a string statement");
            for (const Token& t : tokens) {
                if (!t.quoted) return fail("string text must be quoted");
                // Appended with nothing in between, so a line break or space wanted in the text
                // must be written inside the quotes.
                out.strings.back().text += t.text;
            }
            continue;
        }
        // Any other statement ends the string above it, so quoted text after that has nothing to
        // continue.
        lastWasString = false;
        const std::string& keyword = tokens[0].text;

        if (keyword == "dialog") {
            ScriptDialog d;
            d.line = lineNo;
            // The seven tokens are the keyword, five numbers and the brace, which has to stand on
            // the same line. Unlike a control, a dialog needs a width and height of at least 1.
            if (tokens.size() != 7 || !ParseNumber(tokens[1], 1, 65535, d.id) ||
                !ParseSigned(tokens[2], -32768, 32767, d.x) || !ParseSigned(tokens[3], -32768, 32767, d.y) ||
                !ParseSigned(tokens[4], 1, 32767, d.cx) || !ParseSigned(tokens[5], 1, 32767, d.cy) ||
                tokens[6].quoted || tokens[6].text != "{") {
                return fail("dialog needs: dialog <id> <x> <y> <cx> <cy> {");
            }
            if (!seen.insert({4, d.id}).second) return fail("dialog " + std::to_string(d.id) + " defined twice");
            out.dialogs.push_back(std::move(d));
            // The pointer is taken after the push, because the push may move the vector's
            // elements.
            openDialog = &out.dialogs.back();
            continue;
        }

        if (keyword == "menu" || keyword == "accelerators") {
            int id = 0;
            if (tokens.size() != 3 || !ParseNumber(tokens[1], 1, 65535, id) || tokens[2].quoted || tokens[2].text != "{") {
                return fail(keyword + " needs: " + keyword + " <id> {");
            }
            const int type = keyword == "menu" ? 5 : 6;
            if (!seen.insert({type, id}).second) return fail(keyword + " " + std::to_string(id) + " defined twice");
            if (type == 5) {
                out.menus.push_back(ScriptMenu{id, {}, lineNo});
                openMenu = &out.menus.back();
                menuDepth = 0;
            } else {
                out.accelerators.push_back(ScriptAccelerators{id, {}, lineNo});
                openAccelerators = &out.accelerators.back();
            }
            continue;
        }

        // Strings and images share the id check below, so each keyword is first turned into the
        // type number used in `seen`.
        int type = 0;
        if (keyword == "string") type = 0;
        else if (keyword == "bitmap") type = int(ScriptImage::Kind::Bitmap);
        else if (keyword == "cursor") type = int(ScriptImage::Kind::Cursor);
        else if (keyword == "icon") type = int(ScriptImage::Kind::Icon);
        else return fail("unknown statement '" + tokens[0].text + "'");

        int id = 0;
        if (tokens.size() < 3 || !ParseNumber(tokens[1], 1, 65535, id)) {
            return fail(keyword + " needs an id (1..65535) and a value");
        }
        if (!seen.insert({type, id}).second) return fail(keyword + " " + std::to_string(id) + " defined twice");

        if (keyword == "string") {
            ScriptString s{id, {}, lineNo};
            // Several quoted pieces on one line are joined just like continuation lines.
            for (std::size_t i = 2; i < tokens.size(); ++i) {
                if (!tokens[i].quoted) return fail("string text must be quoted");
                s.text += tokens[i].text;
            }
            out.strings.push_back(std::move(s));
            lastWasString = true;
            continue;
        }

        ScriptImage img;
        img.kind = static_cast<ScriptImage::Kind>(type);
        img.id = id;
        img.line = lineNo;
        // An icon may list several files: `icon 1 a.png b.png` has 4 tokens and so 2 files. The
        // check for at least three tokens above ensures there is one.
        std::size_t fileCount = tokens.size() - 2;
        if (img.kind == ScriptImage::Kind::Cursor) {
            if (tokens.size() != 5 || !ParseNumber(tokens[3], 0, 255, img.hotX) ||
                !ParseNumber(tokens[4], 0, 255, img.hotY)) {
                return fail("cursor needs: cursor <id> <file> <hotX> <hotY>");
            }
            // A cursor's last two tokens are its hot spot, so the count is set back to the single
            // file name.
            fileCount = 1;
        } else if (img.kind == ScriptImage::Kind::Bitmap && tokens.size() != 3) {
            return fail("bitmap needs: bitmap <id> <file>");
        }
        for (std::size_t i = 0; i < fileCount; ++i) {
            const std::string& f = tokens[2 + i].text;
            if (f.empty()) return fail("empty file name");
            img.files.push_back(f);
        }
        out.images.push_back(std::move(img));
    }
    // Reaching the end with a block still open is an error. It is reported at the line that opened
    // the block, since the last line of the script would say little about where the brace is
    // missing.
    if (openMenu) {
        error = "line " + std::to_string(openMenu->line) + ": menu " + std::to_string(openMenu->id) +
                " is not closed with '}'";
        return false;
    }
    if (openAccelerators) {
        error = "line " + std::to_string(openAccelerators->line) + ": accelerators " +
                std::to_string(openAccelerators->id) + " is not closed with '}'";
        return false;
    }
    if (openDialog) {
        error = "line " + std::to_string(openDialog->line) + ": dialog " + std::to_string(openDialog->id) +
                " is not closed with '}'";
        return false;
    }
    return true;
}

}  // namespace res
