#pragma once

// A whole text file of name=value lines, read through the data store and looked up by name.
// The effect definitions are written this way.
//
// Rules of the format: leading spaces are skipped; a line then starting with "//" is a
// comment; every other line must hold "=" (the name is the text before the first "=", kept
// exactly, trailing spaces included; the value is the rest of the line, unchanged). An empty
// line ends the file. A line without "=" fails the load, and so does the empty line of a
// CR LF file, which still holds its carriage return.

#include <string>
#include <string_view>
#include <vector>

struct Vec3;
class DataSource;
class DataStream;

class KeyValueFile {
public:
    struct Entry {
        std::string name;
        std::string value;
    };

    // Opens `path` through gDataStore and appends its entries. False when the file does not
    // open or a line has no "=" (the entries read before that line stay).
    bool Load(std::string_view path);
    bool Load(DataSource& source, std::string_view path);
    bool Load(DataStream& stream);

    // The first entry whose name equals `name` without case, or null.
    const Entry* Find(std::string_view name) const;
    const std::vector<Entry>& Entries() const { return mEntries; }

    // Typed lookups: true when the name is present; an absent name sets the default.
    bool GetFloat(std::string_view name, float& value, float def) const;
    // Degrees in the file, radians out.
    bool GetAngle(std::string_view name, float& value, float def) const;
    bool GetInt(std::string_view name, int& value, int def) const;
    // "x,y,z"; components that do not parse keep the variable's value.
    bool GetVec3(std::string_view name, Vec3& value, const Vec3& def) const;
    // An integer above 0.
    bool GetBool(std::string_view name, bool& value, bool def) const;
    bool GetString(std::string_view name, std::string& value, std::string_view def) const;

private:
    std::vector<Entry> mEntries;
};
