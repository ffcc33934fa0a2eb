#pragma once

// The record layouts of the model (".ism") and animation (".isa") files, shared by their
// readers, writers and tests. Both formats are little-endian; every record starts with a
// 32-bit marker of one repeated byte. Fixed-size name fields are zero-filled after the name.
//
// Readers never trust a count: every count is held against the bytes the stream still has
// before anything is allocated, so a damaged file fails cleanly instead of allocating wildly.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

struct Matrix;
class DataStream;

namespace modelfile {

// Model file.
constexpr std::uint32_t kModelMagic = 0x11111111u;
constexpr std::uint32_t kModelVersion = 102;
constexpr std::uint32_t kNodeMagic = 0x22222222u;
constexpr std::size_t kModelHeaderBytes = 8;
constexpr std::size_t kNodeRecordBytes = 336;
constexpr std::size_t kBoneRecordBytes = 320;
// The smallest mesh record: header and material record, no vertices.
constexpr std::size_t kMinMeshRecordBytes = 16 + 532;
// Deeper trees than this are refused: real models nest a handful of levels, and the reader
// recurses once per level.
constexpr int kMaxNodeDepth = 64;

// Animation file.
constexpr std::uint32_t kAnimationMagic = 0xAAAAAAAAu;
constexpr std::uint32_t kAnimationVersion = 101;
constexpr std::uint32_t kTrackMagic = 0xBBBBBBBBu;
constexpr std::size_t kAnimationHeaderBytes = 20;
constexpr std::size_t kTrackHeaderBytes = 265;
constexpr std::size_t kKeyBytes = 32;

// Name fields.
constexpr std::size_t kNameFieldBytes = 256;
constexpr std::size_t kMaxNameLength = kNameFieldBytes - 1;

inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline float LoadF32(const std::uint8_t* p) {
    const std::uint32_t bits = LoadU32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void StoreF32(std::uint8_t* p, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    StoreU32(p, bits);
}

// The name in a fixed field: up to the first zero, or the whole field when a damaged file
// left out the terminator (the name is then cut to kMaxNameLength, as a writer would have).
std::string LoadName(const std::uint8_t* field);
// The name cut to kMaxNameLength, terminated and zero-filled to the field's end.
void StoreName(std::uint8_t* field, std::string_view name);

// Sixteen floats row by row; false when any of them is not finite (a damaged file).
bool LoadMatrix(const std::uint8_t* p, Matrix& out);
void StoreMatrix(std::uint8_t* p, const Matrix& m);

// Reads a file header of `size` bytes that starts with the marker and the version. A short
// read or another marker logs "%s is not a valid <kind>", another version "%s: old version
// number (expected=%u, actual=%u)"; both answer false.
bool ReadFileHeader(DataStream& stream, std::uint8_t* header, std::size_t size, std::uint32_t magic,
                    std::uint32_t version, const std::string& name, const char* kind);

// The bytes left between the stream's position and its end.
std::uint64_t Remaining(DataStream& stream);

}  // namespace modelfile
