/*
 * Turns INI text into sections of typed values (integer, string or bytes) and back. Parse cuts the
 * text into lines, checks names with ValidName and lets the form of each value decide its type;
 * Serialize writes each type in a form that Parse reads back as the same type. Names are compared
 * without regard to ASCII case but keep the spelling they were first given. Lines that cannot be
 * read are skipped rather than failing the whole text, and they are not kept, nor are comments, so
 * writing a parsed document drops them.
 */
#include "platform/profile/IniFormat.h"

#include <cstdint>
#include <limits>

namespace profile {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Carriage returns are stripped too, so text with CRLF line ends reads the same as with LF. The
// result points into the caller's text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Only ASCII letters change, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

const char kHex[] = "0123456789abcdef";

}  // namespace

// Accepts the signed and the unsigned 32-bit range, so a value written either way can be read.
// `out` is left alone on failure.
bool ParseIniInt(std::string_view s, int& out) {
    s = Trim(s);
    if (s.empty()) return false;
    bool negative = false;
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Ten digits hold any 32-bit value and cannot overflow the 64-bit sum. Longer runs are refused
    // even if they are only leading zeros.
    if (s.empty() || s.size() > 10) return false;
    std::int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::uint32_t>::max()) {
        return false;
    }
    // Keeps the 32-bit pattern: 4294967295 becomes -1, and -1 stays -1.
    out = static_cast<int>(static_cast<std::uint32_t>(v));
    return true;
}

namespace {

// Reads pairs of digits, with blanks or commas allowed between pairs but not inside one: "0a,ff"
// gives 10 and 255, "0 a" fails. No digits at all is a valid empty value. `high` holds the first
// digit of a pair, or -1 between pairs.
bool ParseHex(std::string_view s, std::vector<std::uint8_t>& out) {
    out.clear();
    int high = -1;
    for (char c : s) {
        if (c == ',' || IsBlank(c)) {
            if (high >= 0) return false;  // a byte split by a separator
            continue;
        }
        int d = HexDigit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    // A digit left over means an odd number of them.
    return high < 0;
}

// The order of the tests matters: a leading quote settles on a string before numbers are tried, so
// "12" in quotes stays text. A value that begins like a quoted string or like hex but is malformed
// fails, and does not fall back to plain text.
bool ParseValue(std::string_view raw, IniValue& value) {
    if (!raw.empty() && raw.front() == '"') {
        value.type = IniValue::Type::String;
        return UnescapeIniString(raw, value.text);
    }
    if (raw.size() >= 4 && EqualNoCase(raw.substr(0, 4), "hex:")) {
        value.type = IniValue::Type::Binary;
        return ParseHex(raw.substr(4), value.bytes);
    }
    if (ParseIniInt(raw, value.intValue)) {
        value.type = IniValue::Type::Int;
        return true;
    }
    // Unquoted text is taken as it stands; backslashes in it are not escapes.
    value.type = IniValue::Type::String;
    value.text = std::string(raw);
    return true;
}

}  // namespace

// Line breaks and other control characters are escaped so that a value stays on one line, which is
// how Parse cuts its input. Byte 0x1b becomes \x1b; bytes from 0x80 up are copied, so UTF-8 stays
// readable.
std::string EscapeIniString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
    return out;
}

// The reverse of EscapeIniString, accepting only the escapes that function writes. On failure
// `out` may hold the part decoded so far.
bool UnescapeIniString(std::string_view quoted, std::string& out) {
    out.clear();
    // The length test comes first because a lone quote would pass as both the opening and the
    // closing one.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    std::string_view s = quoted.substr(1, quoted.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') return false;  // an unescaped quote inside: not ours
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash with nothing after it had escaped the closing quote, so the string never
        // ended.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Both digits must lie inside the quotes; exactly two are read, so a digit after
                // them is ordinary text.
                if (i + 2 >= s.size()) return false;
                int h = HexDigit(s[i + 1]);
                int l = HexDigit(s[i + 2]);
                if (h < 0 || l < 0) return false;
                out += static_cast<char>(h * 16 + l);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// Refuses names that would not survive being written and read again: outer blanks would be
// trimmed, a leading ; or # would make the line a comment, and =, brackets or control characters
// would break up the line.
bool IniDocument::ValidName(std::string_view name) {
    if (name.empty() || name.size() > 1024) return false;
    if (IsBlank(name.front()) || IsBlank(name.back())) return false;
    if (name.front() == ';' || name.front() == '#') return false;
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '=' || c == '[' || c == ']') return false;
    }
    return true;
}

// Replaces the current contents. `current` is the section that values go to, or null while there
// is none; it is looked up anew at each header, after the list may have grown.
void IniDocument::Parse(std::string_view text) {
    mSections.clear();
    IniSection* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // Cleared first, so that the values under a broken header are dropped instead of
            // landing in the section before it.
            current = nullptr;
            if (line.back() != ']') continue;
            std::string_view name = Trim(line.substr(1, line.size() - 2));
            if (!ValidName(name)) continue;
            // A section that appears twice is continued, not added again, which keeps section
            // names unique.
            current = FindSection(name);
            if (!current) {
                mSections.push_back(IniSection{std::string(name), {}});
                current = &mSections.back();
            }
            continue;
        }
        if (!current) continue;  // values before any section belong nowhere
        // The first = splits the line, so the value may contain more of them: a=b=c gives key a
        // and value b=c.
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = Trim(line.substr(0, eq));
        IniValue value;
        if (!ValidName(key) || !ParseValue(Trim(line.substr(eq + 1)), value)) continue;
        bool replaced = false;
        for (IniEntry& e : current->entries) {
            if (EqualNoCase(e.key, key)) {
                e.value = std::move(value);  // the later line wins, as a later write would
                replaced = true;
                break;
            }
        }
        if (!replaced) current->entries.push_back(IniEntry{std::string(key), std::move(value)});
    }
}

// Sections without entries are left out, and a blank line separates the others. Strings are always
// quoted, so text that looks like a number or like hex does not change its type when read again.
// Integers are written signed: one read from 4294967295 comes out as -1.
std::string IniDocument::Serialize() const {
    std::string out;
    for (const IniSection& section : mSections) {
        if (section.entries.empty()) continue;
        if (!out.empty()) out += '\n';
        out += '[' + section.name + "]\n";
        for (const IniEntry& e : section.entries) {
            out += e.key;
            out += '=';
            switch (e.value.type) {
                case IniValue::Type::Int: out += std::to_string(e.value.intValue); break;
                case IniValue::Type::String: out += EscapeIniString(e.value.text); break;
                case IniValue::Type::Binary:
                    out += "hex:";
                    for (std::uint8_t b : e.value.bytes) {
                        out += kHex[b >> 4];
                        out += kHex[b & 15];
                    }
                    break;
            }
            out += '\n';
        }
    }
    return out;
}

IniSection* IniDocument::FindSection(std::string_view name) {
    for (IniSection& s : mSections) {
        if (EqualNoCase(s.name, name)) return &s;
    }
    return nullptr;
}

// Returns null when the section or key is absent. The pointer leads into the document, so do not
// keep it across Set, Erase or Parse.
const IniValue* IniDocument::Find(std::string_view section, std::string_view key) const {
    for (const IniSection& s : mSections) {
        if (!EqualNoCase(s.name, section)) continue;
        for (const IniEntry& e : s.entries) {
            if (EqualNoCase(e.key, key)) return &e.value;
        }
    }
    return nullptr;
}

// Creates the section when needed. An existing entry keeps its place and the spelling of its key,
// and only its value changes, type included.
bool IniDocument::Set(std::string_view section, std::string_view key, IniValue value) {
    if (!ValidName(section) || !ValidName(key)) return false;
    IniSection* s = FindSection(section);
    if (!s) {
        mSections.push_back(IniSection{std::string(section), {}});
        s = &mSections.back();
    }
    for (IniEntry& e : s->entries) {
        if (EqualNoCase(e.key, key)) {
            e.value = std::move(value);
            return true;
        }
    }
    s->entries.push_back(IniEntry{std::string(key), std::move(value)});
    return true;
}

// Returns whether there was such an entry. A section emptied this way stays in memory, but
// Serialize leaves it out.
bool IniDocument::Erase(std::string_view section, std::string_view key) {
    IniSection* s = FindSection(section);
    if (!s) return false;
    for (auto it = s->entries.begin(); it != s->entries.end(); ++it) {
        if (EqualNoCase(it->key, key)) {
            // Erasing invalidates the iterator, so the loop must not go on after it.
            s->entries.erase(it);
            return true;
        }
    }
    return false;
}

}  // namespace profile
