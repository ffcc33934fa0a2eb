#pragma once

// The settings file "Faultpost.ini", read the way the original platform's private profile
// calls read such files: "[section]" lines, "key=value" lines, both names compared without
// regard to case, the first matching key wins, the value trimmed of blanks and of one pair of
// enclosing quotes. Lines starting with ';' are comments. Neither program writes the file.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class ProfileFile {
public:
    // The file's text; a missing or unreadable file (or one over 1 MiB) reads as empty.
    static ProfileFile Load(const std::string& path);
    explicit ProfileFile(std::string text) : mText(std::move(text)) {}

    // The value, cut to `maxChars` characters (bytes); `def` when the section or key is
    // missing.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def = {},
                          std::size_t maxChars = kValueChars) const;

    // What the original's 1990-character value buffer holds.
    static constexpr std::size_t kValueChars = 1989;

private:
    std::string mText;
};
