#pragma once

// The text form of a profile file, kept apart from the file handling so that tests and the
// fuzzer can feed it bytes.
//
//   ; comment (also '#')
//   [Settings]
//   Volume=100                  integer (decimal, -2147483648 .. 4294967295; above INT_MAX
//                               it is the 32-bit value read as signed, as a DWORD would be)
//   Scene="Tranquil Garden"     string, C-style escapes: \\ \" \n \r \t \xHH
//   Placement=hex:2c000000ff    binary, two hex digits per byte (commas and spaces allowed)
//   Directory=/usr/share/x      a bare text is a string too, so the machine-wide file can be
//                               written by hand or by an install script
//
// Section and value names compare without case, like registry keys. A line that cannot be
// read is skipped; it never stops the rest of the file from loading.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

struct IniValue {
    enum class Type { Int, String, Binary };
    Type type = Type::String;
    int intValue = 0;
    std::string text;                // String
    std::vector<std::uint8_t> bytes;  // Binary
};

struct IniEntry {
    std::string key;
    IniValue value;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;
};

class IniDocument {
public:
    // Replaces the contents with what `text` holds. Never fails: unreadable lines are dropped.
    void Parse(std::string_view text);
    std::string Serialize() const;

    const IniValue* Find(std::string_view section, std::string_view key) const;
    // False when the name cannot be stored so that it reads back the same (see ValidName).
    bool Set(std::string_view section, std::string_view key, IniValue value);
    bool Erase(std::string_view section, std::string_view key);

    const std::vector<IniSection>& Sections() const { return mSections; }

    // Section and value names must be non-empty, without control characters, '=', '[' or ']',
    // and without leading or trailing blanks or a leading ';' or '#'.
    static bool ValidName(std::string_view name);

private:
    IniSection* FindSection(std::string_view name);
    std::vector<IniSection> mSections;
};

// A decimal integer with an optional sign and surrounding blanks. Values up to 4294967295 are
// accepted and read as the 32-bit pattern, the way a DWORD written by another program reads.
bool ParseIniInt(std::string_view text, int& out);

// String escapes used by the format (exposed for tests).
std::string EscapeIniString(std::string_view text);
// False when `quoted` (including its quotes) is not a well-formed quoted string.
bool UnescapeIniString(std::string_view quoted, std::string& out);

}  // namespace profile
