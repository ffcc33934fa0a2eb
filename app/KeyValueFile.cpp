/*
 * Reads lines of the form name=value into a list and converts the text only when a getter asks for
 * it. The Load overloads narrow from a path to a source to a stream, where the parsing is done.
 * Each getter searches through Find, returns whether the name was there and falls back to the
 * given default when it was not.
 */
#include "app/KeyValueFile.h"

#include <cstdlib>
#include <cstring>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/math/Vec3.h"

namespace {

constexpr std::size_t kLineBuffer = 4096;
constexpr float kRadiansPerDegree = 0.017453292f;

}  // namespace

bool KeyValueFile::Load(std::string_view path) { return gDataStore && Load(*gDataStore, path); }

bool KeyValueFile::Load(DataSource& source, std::string_view path) {
    const std::unique_ptr<DataStream> stream = source.Open(path);
    return stream && Load(*stream);
}

// Entries are added to those already held, so a second load extends the list.
bool KeyValueFile::Load(DataStream& stream) {
    char line[kLineBuffer];
    while (stream.ReadLine(line, sizeof line) != 0) {
        const char* text = SkipSpaces(line);
        if (std::strncmp(text, "//", 2) == 0) continue;
        const char* equals = std::strchr(text, '=');
        // Ends the load, but entries from earlier lines stay.
        if (!equals) return false;
        // Splits at the first equals sign: "a=b=c" gives the name "a" and the value "b=c".
        mEntries.push_back({std::string(text, equals), std::string(equals + 1)});
    }
    return true;
}

const KeyValueFile::Entry* KeyValueFile::Find(std::string_view name) const {
    for (const Entry& entry : mEntries) {
        // The first of several equal names wins, ignoring case.
        if (EqualsNoCase(entry.name, name)) return &entry;
    }
    return nullptr;
}

bool KeyValueFile::GetFloat(std::string_view name, float& value, float def) const {
    const Entry* entry = Find(name);
    // Text that is no number reads as 0, not as the default, and still counts as found.
    value = entry ? static_cast<float>(std::atof(entry->value.c_str())) : def;
    return entry != nullptr;
}

bool KeyValueFile::GetAngle(std::string_view name, float& value, float def) const {
    const Entry* entry = Find(name);
    // Degrees in the file become radians, 90 giving about 1.5708; the default is not converted.
    value = entry ? static_cast<float>(std::atof(entry->value.c_str())) * kRadiansPerDegree : def;
    return entry != nullptr;
}

bool KeyValueFile::GetInt(std::string_view name, int& value, int def) const {
    const Entry* entry = Find(name);
    value = entry ? std::atoi(entry->value.c_str()) : def;
    return entry != nullptr;
}

bool KeyValueFile::GetVec3(std::string_view name, Vec3& value, const Vec3& def) const {
    const Entry* entry = Find(name);
    if (!entry) {
        value = def;
        return false;
    }
    // Starts from the caller's numbers, so a component the scan does not write keeps its value.
    float xyz[3] = {value.x, value.y, value.z};
    ScanFloats(entry->value.c_str(), xyz, 3);
    value = Vec3(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool KeyValueFile::GetBool(std::string_view name, bool& value, bool def) const {
    const Entry* entry = Find(name);
    // Only a number above zero is true; "true" reads as 0 and gives false.
    value = entry ? std::atoi(entry->value.c_str()) > 0 : def;
    return entry != nullptr;
}

bool KeyValueFile::GetString(std::string_view name, std::string& value, std::string_view def) const {
    const Entry* entry = Find(name);
    value = entry ? entry->value : std::string(def);
    return entry != nullptr;
}
