// Key-value files (effect definitions) against arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DataStream.h"
#include "app/KeyValueFile.h"
#include "app/math/Vec3.h"

// Loads the bytes as a key-value file, then reads each entry back by name through six typed
// getters, whatever its text holds. Load's result is ignored, so entries kept from a refused input
// are converted too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryStream stream;
    stream.SetData(data, size);
    KeyValueFile file;
    file.Load(stream);
    float f;
    int i;
    bool b;
    Vec3 v;
    std::string s;
    for (const auto& entry : file.Entries()) {
        file.GetFloat(entry.name, f, 0);
        file.GetAngle(entry.name, f, 0);
        file.GetInt(entry.name, i, 0);
        file.GetVec3(entry.name, v, Vec3());
        file.GetBool(entry.name, b, false);
        file.GetString(entry.name, s, "");
    }
    return 0;
}
