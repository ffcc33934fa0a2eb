/*
 * Turns typed fields into single name=value lines and back. The typed writers format their value
 * and pass through WriteRaw, which guards the line rules and remembers failures; the typed readers
 * pass through ReadRaw, which takes the next line only if its name matches and otherwise rewinds.
 * Reads and writes therefore have to follow the same field order, with SeekKey as the way to move
 * to a later field. The stream position is the only reading state, apart from the handle map that
 * callers fill and query.
 */
#include "app/Persist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/Log.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

namespace {

// Line feeds of string and text values travel as this character, so a value stays one line.
constexpr char kLineFeedStandIn = 8;

std::string FormatFloat(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

}  // namespace

// A null source counts as an empty text. Copying "abcdef" with size 4 leaves "abc" and the
// terminator.
void CopyTruncated(char* destination, const char* source, std::size_t size) {
    if (!destination || size == 0) return;
    std::size_t n = 0;
    if (source) {
        while (n + 1 < size && source[n]) {
            destination[n] = source[n];
            ++n;
        }
    }
    destination[n] = 0;
}

// ---------------------------------------------------------------------------------------------
// Handles

void Persist::RecordMapping(const ObjectHandle& oldHandle, Control* created) {
    // Index and magic together form the key, so handles that share an index but differ in magic
    // stay apart.
    mHandles[{oldHandle.index, oldHandle.magic}] = created;
}

// Null when the old handle was not recorded, so callers must be ready for a reference that leads
// nowhere.
Control* Persist::MapHandle(const ObjectHandle& oldHandle) const {
    const auto it = mHandles.find({oldHandle.index, oldHandle.magic});
    return it == mHandles.end() ? nullptr : it->second;
}

void ObjectHandle::Write(Persist& persist) const {
    persist.WriteInt("Index", index);
    persist.WriteUInt("Magic", magic);
}

// The order matches Write: asking for "Magic" first would find the "Index" line and leave the
// default.
void ObjectHandle::Read(Persist& persist) {
    persist.ReadInt("Index", index, 0);
    persist.ReadUInt("Magic", magic, 0);
}

// ---------------------------------------------------------------------------------------------
// Writing

bool Persist::WriteRaw(std::string_view name, std::string_view value) {
    // Leaves room for "=", the line feed and the terminator in a reader's kMaxLine buffer. Name
    // and value may have 4092 characters together; a name of 10 with a value of 4083 is fatal.
    if (name.size() + value.size() + 4 > kMaxLine) {
        const std::string n(name);
        Fatal("Persist string exceeds max length: name='%s'", n.c_str());
    }
    // A line break inside a field would let its value pose as further fields.
    if (!mStream || name.find_first_of("\r\n") != std::string_view::npos ||
        value.find('\n') != std::string_view::npos) {
        mWriteFailed = true;
        return false;
    }
    // The whole line goes out in one Write, so comparing a single count shows whether all of it
    // arrived.
    std::string line;
    line.reserve(name.size() + value.size() + 2);
    line.append(name).append(1, '=').append(value).append(1, '\n');
    const bool ok = mStream->Write(line.data(), line.size()) == line.size();
    if (!ok) mWriteFailed = true;
    return ok;
}

bool Persist::WriteFloat(std::string_view name, float value) { return WriteRaw(name, FormatFloat(value)); }

bool Persist::WriteInt(std::string_view name, int value) { return WriteRaw(name, std::to_string(value)); }

bool Persist::WriteUInt(std::string_view name, std::uint32_t value) {
    return WriteRaw(name, std::to_string(value));
}

bool Persist::WriteBool(std::string_view name, bool value) { return WriteRaw(name, value ? "1" : "0"); }

bool Persist::WriteVec3(std::string_view name, const Vec3& value) {
    return WriteRaw(name, FormatFloat(value.x) + "," + FormatFloat(value.y) + "," + FormatFloat(value.z));
}

// Sixteen numbers, row after row, in one field. ReadMatrix fills the matrix in the same order, so
// the two must change together.
bool Persist::WriteMatrix(std::string_view name, const Matrix& value) {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (!text.empty()) text += ',';
            text += FormatFloat(value.m[row][column]);
        }
    }
    return WriteRaw(name, text);
}

bool Persist::WriteEscaped(std::string_view name, std::string_view value) {
    // The cut to 3994 characters leaves up to 98 for the name before WriteRaw's limit of 4092 is
    // reached.
    std::string text(value.substr(0, std::min(value.size(), kMaxStringValue)));
    text.resize(std::strlen(text.c_str()));  // a value ends at its first zero, as a C string does
    for (char& c : text) {
        // Has to happen before WriteRaw, which refuses a value with a line feed.
        if (c == '\n') c = kLineFeedStandIn;
    }
    return WriteRaw(name, text);
}

// Strings and texts have the same stored form, so a field written as one can be read as the other.
bool Persist::WriteString(std::string_view name, std::string_view value) { return WriteEscaped(name, value); }

bool Persist::WriteText(std::string_view name, std::string_view value) { return WriteEscaped(name, value); }

bool Persist::WriteFileVersion(std::uint32_t version) { return WriteUInt("FileVersion", version); }

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Whether a line is the field `name`: the whole name, without case, then "=".
bool IsField(const char* line, std::size_t length, std::string_view name) {
    // The length test comes first so that the "=" lookup stays inside the line. Requiring "="
    // right after the name keeps "Index" from matching "Index2=5", where that position holds '2'.
    return length > name.size() && line[name.size()] == '=' &&
           StartsWithNoCase(std::string_view(line, length), name);
}

}  // namespace

// On a miss the stream returns to where it was and `buffer` is not touched, so callers set their
// defaults beforehand.
bool Persist::ReadRaw(std::string_view name, char* buffer, std::size_t size) {
    if (!mStream) return false;
    const std::uint64_t start = mStream->Tell();
    char line[kMaxLine];
    mStream->ReadLine(line, sizeof line);
    const std::size_t length = std::strlen(line);
    if (IsField(line, length, name)) {
        // Skips the name and its "=": for "FileVersion=7" the value starts at position 12. Later
        // "=" characters belong to the value.
        CopyTruncated(buffer, line + name.size() + 1, size);
        return true;
    }
    mStream->Seek(start);
    return false;
}

bool Persist::ReadFloat(std::string_view name, float& value, float def) {
    value = def;
    char text[kMaxLine];
    if (!ReadRaw(name, text, sizeof text)) return false;
    value = static_cast<float>(std::atof(text));
    return true;
}

// The default stands for an absent field only. A present value goes through atoi, which makes 12
// of "12x" and 0 of a text without a number.
bool Persist::ReadInt(std::string_view name, int& value, int def) {
    value = def;
    char text[kMaxLine];
    if (!ReadRaw(name, text, sizeof text)) return false;
    value = std::atoi(text);
    return true;
}

// Parsed in 64 bits because the upper half of the range does not fit an int: "4294967295" gives
// 0xFFFFFFFF, and so does "-1".
bool Persist::ReadUInt(std::string_view name, std::uint32_t& value, std::uint32_t def) {
    value = def;
    char text[kMaxLine];
    if (!ReadRaw(name, text, sizeof text)) return false;
    // The same decimal parse as an int: the 32-bit pattern comes back unchanged.
    value = static_cast<std::uint32_t>(std::strtoll(text, nullptr, 10));
    return true;
}

bool Persist::ReadBool(std::string_view name, bool& value, bool def) {
    value = def;
    char text[kMaxLine];
    if (!ReadRaw(name, text, sizeof text)) return false;
    // Words are not understood: "true" parses as 0 and so reads as false.
    value = std::atoi(text) > 0;
    return true;
}

namespace {

// Reads a field of comma-separated numbers over `values`, which hold the defaults: what does
// not parse keeps its default.
template <typename T, std::size_t N>
bool ReadNumbers(Persist& persist, std::string_view name, T (&values)[N]) {
    char text[Persist::kMaxLine];
    if (!persist.ReadRaw(name, text, sizeof text)) return false;
    if constexpr (std::is_same_v<T, float>)
        ScanFloats(text, values, static_cast<int>(N));
    else
        ScanInts(text, values, static_cast<int>(N));
    return true;
}

// Both outputs are assigned even when the field is absent. The defaults arrive as copies, so a
// caller may pass the variables' own current values.
template <typename T>
bool ReadPair(Persist& persist, std::string_view name, T& a, T& b, T defA, T defB) {
    T values[2] = {defA, defB};
    const bool present = ReadNumbers(persist, name, values);
    a = values[0];
    b = values[1];
    return present;
}

}  // namespace

bool Persist::ReadInt2(std::string_view name, int& a, int& b, int defA, int defB) {
    return ReadPair(*this, name, a, b, defA, defB);
}

bool Persist::ReadFloat2(std::string_view name, float& a, float& b, float defA, float defB) {
    return ReadPair(*this, name, a, b, defA, defB);
}

bool Persist::ReadVec3(std::string_view name, Vec3& value, const Vec3& def) {
    // The default is copied before `value` is assigned, so both may be the same object.
    float values[3] = {def.x, def.y, def.z};
    const bool present = ReadNumbers(*this, name, values);
    value = Vec3(values[0], values[1], values[2]);
    return present;
}

bool Persist::ReadMatrix(std::string_view name, Matrix& value, const Matrix& def) {
    // The default goes in first because the scan writes straight into the matrix, over its 16
    // numbers from m[0][0] on.
    value = def;
    char text[kMaxLine];
    if (!ReadRaw(name, text, sizeof text)) return false;
    ScanFloats(text, &value.m[0][0], 16);
    return true;
}

bool Persist::ReadEscaped(std::string_view name, std::string& value, std::string_view def) {
    value.assign(def);
    // A value written by WriteEscaped has at most 3994 characters, so this buffer does not cut it.
    char text[kMaxLine - 1];
    if (!ReadRaw(name, text, sizeof text)) return false;
    value.assign(text);
    for (char& c : value) {
        if (c == kLineFeedStandIn) c = '\n';
    }
    return true;
}

bool Persist::ReadString(std::string_view name, std::string& value, std::string_view def) {
    return ReadEscaped(name, value, def);
}

bool Persist::ReadText(std::string_view name, std::string& value, std::string_view def) {
    return ReadEscaped(name, value, def);
}

bool Persist::SeekKey(std::string_view name) {
    if (!mStream) return false;
    char line[kMaxLine];
    for (;;) {
        // Remembered before each line so that a match can be rewound to its start, where the
        // following Read of that name consumes it. Lines before the starting position are not
        // searched.
        const std::uint64_t start = mStream->Tell();
        if (mStream->ReadLine(line, sizeof line) == 0) return false;
        if (IsField(line, std::strlen(line), name)) {
            mStream->Seek(start);
            return true;
        }
    }
}

// An absent version line counts as 0 and stays unread for the next field.
bool Persist::CheckFileVersion(std::uint32_t expected) {
    std::uint32_t version = 0;
    ReadUInt("FileVersion", version, 0);
    return version == expected;
}
