/*
 * Looks settings up in a text held in memory. Load reads the file once, and each GetString scans
 * that text from the top, line by line, until the first match, so nothing is parsed ahead or
 * cached.
 */
#include "faultpost/ProfileFile.h"

#include "platform/system/Files.h"

namespace {

constexpr std::size_t kMaxFileBytes = 1024 * 1024;

std::string_view Trim(std::string_view s) {
    // Lines are split at '\n', so the '\r' of a CRLF ending counts as a blank here.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; other bytes must match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

ProfileFile ProfileFile::Load(const std::string& path) {
    std::string text;
    if (!platform::ReadSmallFile(path, text, kMaxFileBytes)) text.clear();
    return ProfileFile(std::move(text));
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t maxChars) const {
    bool inSection = false;
    std::string_view rest = mText;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        // On a last line without '\n', end is npos: substr takes all that remains and rest becomes
        // empty, which ends the loop.
        std::string_view line = Trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A '[' line without ']' leaves the current section too.
            inSection = close != std::string_view::npos && SameName(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !SameName(Trim(line.substr(0, eq)), key)) continue;
        std::string_view value = Trim(line.substr(eq + 1));
        // The size test keeps a lone quote from serving as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::string(value.substr(0, maxChars));
    }
    return std::string(def.substr(0, maxChars));
}
