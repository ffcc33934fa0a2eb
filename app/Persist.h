#pragma once

// The name=value archive through which every persisted class writes and reads its fields
// (scene files, the clipboard copy, scene templates, the settings section).
//
// A reader asks for its fields in exactly the order the writer wrote them. Each read looks at
// the next line only: a matching line is consumed; any other line stays where it is, the field
// takes its default, and the next read sees the same line. Only SeekKey skips lines.
//
// One instance works in one direction over a stream that the caller opens and closes.
// Limits: a written line fits in 4096 bytes; string and text values are cut to 3994
// characters. Values never break a line: string and text values carry their line feeds as
// character 8 and get them back when read.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "app/ObjectHandle.h"

class Control;
class DataStream;
struct Matrix;
struct Vec3;

class Persist {
public:
    static constexpr std::size_t kMaxLine = 4096;
    static constexpr std::size_t kMaxStringValue = 3994;

    explicit Persist(DataStream* stream) : mStream(stream) {}
    Persist(const Persist&) = delete;
    Persist& operator=(const Persist&) = delete;

    DataStream* Stream() const { return mStream; }

    // Handle map of a read: the object created for each handle stored in the file. A second
    // mapping of the same old handle replaces the first.
    void RecordMapping(const ObjectHandle& oldHandle, Control* created);
    Control* MapHandle(const ObjectHandle& oldHandle) const;

    // Writing. Each writer answers whether its whole line reached the stream; a failure is
    // also remembered (WriteFailed) so that a caller writing many fields asks once at the end.
    // A line longer than kMaxLine is a programming error and ends the program.
    bool WriteRaw(std::string_view name, std::string_view value);
    bool WriteFloat(std::string_view name, float value);
    bool WriteInt(std::string_view name, int value);
    bool WriteUInt(std::string_view name, std::uint32_t value);
    bool WriteBool(std::string_view name, bool value);
    bool WriteVec3(std::string_view name, const Vec3& value);
    bool WriteMatrix(std::string_view name, const Matrix& value);
    bool WriteString(std::string_view name, std::string_view value);
    bool WriteText(std::string_view name, std::string_view value);
    bool WriteFileVersion(std::uint32_t version);
    bool WriteFailed() const { return mWriteFailed; }

    // Reading. Each reader answers whether the field was present. The variable is set to the
    // default first; a present value then overwrites what parses of it, so a value that
    // parses only in part leaves the default in the rest, never a stale value.
    bool ReadRaw(std::string_view name, char* buffer, std::size_t size);
    bool ReadFloat(std::string_view name, float& value, float def);
    bool ReadInt(std::string_view name, int& value, int def);
    bool ReadUInt(std::string_view name, std::uint32_t& value, std::uint32_t def);
    // An integer above 0 is true; a negative one reads as false.
    bool ReadBool(std::string_view name, bool& value, bool def);
    bool ReadInt2(std::string_view name, int& a, int& b, int defA, int defB);
    bool ReadFloat2(std::string_view name, float& a, float& b, float defA, float defB);
    bool ReadVec3(std::string_view name, Vec3& value, const Vec3& def);
    bool ReadMatrix(std::string_view name, Matrix& value, const Matrix& def);
    bool ReadString(std::string_view name, std::string& value, std::string_view def);
    bool ReadText(std::string_view name, std::string& value, std::string_view def);

    // From the current position, finds the next line of that name and leaves the stream at
    // its start. False at an empty line or the end, the stream then after the last line read.
    bool SeekKey(std::string_view name);
    // Reads "FileVersion" from the next line (0 when absent) and compares it.
    bool CheckFileVersion(std::uint32_t expected);

private:
    bool WriteEscaped(std::string_view name, std::string_view value);
    bool ReadEscaped(std::string_view name, std::string& value, std::string_view def);

    DataStream* mStream;
    std::map<std::pair<std::int32_t, std::uint32_t>, Control*> mHandles;
    bool mWriteFailed = false;
};

// Copies at most size - 1 characters of `source` and terminates `destination` (an empty text
// when size is 1; nothing at all when size is 0).
void CopyTruncated(char* destination, const char* source, std::size_t size);
