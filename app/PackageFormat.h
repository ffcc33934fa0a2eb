#pragma once

// The data package ("tksaver.dat"): one file that carries the whole data tree. The reader
// (app/PackageFile) and the writer (app/PackageWriter, which crateforge runs) both take the
// layout from here, so the two can never disagree about it. All integers are little-endian.
//
//   header (12 bytes)  magic, version, entry count
//   per entry          16-byte entry header, then the name (no terminator)
//   contents           each entry's bytes at its offset
//
// Entry header:
//   0  u32 marker                     plain
//   4  u8  flag                       plain
//   5  u32 size; its low byte is the entry's key byte
//   9  u32 offset from the file start scrambled
//  13  u8  extra byte (unused)        scrambled
//  14  u16 name length                scrambled
//
// Names and contents are scrambled too. Scrambling XORs every byte with the entry's key byte;
// an entry whose key byte is 0 (any size that is a multiple of 256) uses kSubstituteKey for
// every scrambled byte instead, so that no entry is ever stored in the clear.

#include <cstddef>
#include <cstdint>

namespace package {

inline constexpr std::uint32_t kMagic = 0x21212121u;
inline constexpr std::uint32_t kVersion = 100;
inline constexpr std::uint32_t kEntryMarker = 0x24242424u;
inline constexpr std::size_t kHeaderSize = 12;
inline constexpr std::size_t kEntryHeaderSize = 16;
inline constexpr std::size_t kMaxNameLength = 0xFFFF;

// Chosen once; changing it makes every existing package unreadable.
inline constexpr std::uint8_t kSubstituteKey = 0xA7;

// The key byte that scrambles an entry of `size` bytes.
constexpr std::uint8_t KeyForSize(std::uint32_t size) {
    const auto low = static_cast<std::uint8_t>(size & 0xFFu);
    return low != 0 ? low : kSubstituteKey;
}

// Scrambling and unscrambling are the same operation.
inline void Scramble(std::uint8_t* bytes, std::size_t count, std::uint8_t key) {
    for (std::size_t i = 0; i < count; ++i) bytes[i] ^= key;
}

inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void PutU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline std::uint32_t GetU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint16_t GetU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// One entry header in its stored (scrambled) form.
struct EntryHeader {
    std::uint8_t flag = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    std::uint8_t extra = 0;
    std::uint16_t nameLength = 0;
};

inline void EncodeEntryHeader(const EntryHeader& h, std::uint8_t out[kEntryHeaderSize]) {
    PutU32(out, kEntryMarker);
    out[4] = h.flag;
    PutU32(out + 5, h.size);
    PutU32(out + 9, h.offset);
    out[13] = h.extra;
    PutU16(out + 14, h.nameLength);
    Scramble(out + 9, 7, KeyForSize(h.size));
}

// False when the marker is wrong. `in` is unscrambled in place.
inline bool DecodeEntryHeader(std::uint8_t in[kEntryHeaderSize], EntryHeader& h) {
    h.flag = in[4];
    h.size = GetU32(in + 5);
    Scramble(in + 9, 7, KeyForSize(h.size));
    h.offset = GetU32(in + 9);
    h.extra = in[13];
    h.nameLength = GetU16(in + 14);
    return GetU32(in) == kEntryMarker;
}

}  // namespace package
