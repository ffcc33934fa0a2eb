/*
 * Converts the fixed-size fields of model and animation records to strings and matrices and back,
 * and checks file headers. The functions keep no state and work on byte buffers that the caller
 * supplies. A matrix or header that fails its check gives false, on which the caller gives up
 * reading.
 */
#include "render/ModelFormat.h"

#include <cmath>

#include "app/App.h"
#include "app/DataStream.h"
#include "app/math/Matrix.h"

namespace modelfile {

std::string LoadName(const std::uint8_t* field) {
    const char* text = reinterpret_cast<const char*>(field);
    std::size_t length = 0;
    while (length < kMaxNameLength && text[length] != '\0') ++length;
    return std::string(text, length);
}

void StoreName(std::uint8_t* field, std::string_view name) {
    const std::size_t length = name.size() < kMaxNameLength ? name.size() : kMaxNameLength;
    // Callers may pass an uninitialised record, so the whole field is cleared first. At most 255
    // of its 256 bytes are then copied, which keeps the last one zero.
    std::memset(field, 0, kNameFieldBytes);
    if (length) std::memcpy(field, name.data(), length);
}

bool LoadMatrix(const std::uint8_t* p, Matrix& out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Row 2, column 1 is float number 9, at byte 36.
            const float v = LoadF32(p + 4 * (r * 4 + c));
            // Earlier elements are already in `out` by now, so it is usable only after true.
            if (!std::isfinite(v)) return false;
            out.m[r][c] = v;
        }
    }
    return true;
}

void StoreMatrix(std::uint8_t* p, const Matrix& m) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) StoreF32(p + 4 * (r * 4 + c), m.m[r][c]);
    }
}

bool ReadFileHeader(DataStream& stream, std::uint8_t* header, std::size_t size, std::uint32_t magic,
                    std::uint32_t version, const std::string& name, const char* kind) {
    if (stream.Read(header, size) != size || LoadU32(header) != magic) {
        App::Log("%s is not a valid %s", name.c_str(), kind);
        return false;
    }
    const std::uint32_t found = LoadU32(header + 4);
    if (found != version) {
        App::Log("%s: old version number (expected=%u, actual=%u)", name.c_str(), version, found);
        return false;
    }
    return true;
}

std::uint64_t Remaining(DataStream& stream) {
    const std::uint64_t size = stream.GetSize();
    const std::uint64_t at = stream.Tell();
    // A position past the end gives 0; the unsigned difference would wrap to a huge number and let
    // any count pass.
    return at < size ? size - at : 0;
}

}  // namespace modelfile
