#pragma once

// The layout of our version block: the file version information every one of our programs
// carries in its ELF section ".tw_version", written at compile time by the generated source
// of tw_add_version_block and read back by FileVersionInfo. All numbers are little-endian.
//
//   offset  size  field
//   0       8     magic "TWVERBLK"
//   8       4     total size of the block in bytes (the section may be padded beyond it)
//   12      4     layout version (1)
//   16      52    fixed information: signature 0xFEEF04BD, structure version 0x00010000,
//                 file version MS, file version LS, product version MS, product version LS,
//                 file flags mask, file flags, file OS, file type, file subtype,
//                 file date MS, file date LS (thirteen 32-bit words)
//   68      4     translation count T, then T x {u16 language, u16 code page}
//   ..      4     string table count S, then per table: u16 language, u16 code page,
//                 u32 string count, then per string: u16 key length, u16 value length,
//                 key bytes, value bytes (no terminators)
//
// A version's MS word holds major << 16 | minor, its LS word build << 16 | revision.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr char kVersionSectionName[] = ".tw_version";
inline constexpr char kVersionBlockMagic[8] = {'T', 'W', 'V', 'E', 'R', 'B', 'L', 'K'};
inline constexpr std::uint32_t kVersionLayout = 1;
inline constexpr std::size_t kVersionHeaderSize = 16;
inline constexpr std::size_t kFixedInfoSize = 52;
inline constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
inline constexpr std::uint32_t kFixedInfoStrucVersion = 0x00010000u;
inline constexpr std::uint32_t kFileFlagsMask = 0x3Fu;
inline constexpr std::uint32_t kFileOsLinux = 0x00080000u;  // ours; no Windows value clashes
inline constexpr std::uint32_t kFileTypeApp = 1;
inline constexpr std::uint16_t kLanguageUsEnglish = 0x0409;
inline constexpr std::uint16_t kCodePageUnicode = 0x04B0;

struct VersionInput {
    std::uint16_t fileVersion[4] = {};     // major, minor, build, revision
    std::uint16_t productVersion[4] = {};
    std::uint32_t fileType = kFileTypeApp;
    std::uint16_t language = kLanguageUsEnglish;
    std::uint16_t codePage = kCodePageUnicode;
    // Key/value pairs of the one string table; an empty value leaves its key out.
    static constexpr std::size_t kMaxStrings = 8;
    std::array<std::string_view, kMaxStrings> keys{};
    std::array<std::string_view, kMaxStrings> values{};
};

constexpr std::size_t VersionBlockSize(const VersionInput& in) {
    std::size_t size = kVersionHeaderSize + kFixedInfoSize + 4 + 4 + 4 + 8;
    for (std::size_t i = 0; i < VersionInput::kMaxStrings; ++i) {
        if (!in.keys[i].empty() && !in.values[i].empty()) {
            size += 4 + in.keys[i].size() + in.values[i].size();
        }
    }
    return size;
}

namespace version_detail {
constexpr std::size_t Put16(std::uint8_t* out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return at + 2;
}
constexpr std::size_t Put32(std::uint8_t* out, std::size_t at, std::uint32_t v) {
    return Put16(out, Put16(out, at, v & 0xFFFFu), v >> 16);
}
constexpr std::size_t PutText(std::uint8_t* out, std::size_t at, std::string_view s) {
    for (char c : s) out[at++] = static_cast<std::uint8_t>(c);
    return at;
}
}  // namespace version_detail

// Writes the block into `out`, which holds VersionBlockSize(in) bytes. Keys and values longer
// than 65535 bytes are not supported (the caller's strings are a program's own names).
constexpr void WriteVersionBlock(const VersionInput& in, std::uint8_t* out) {
    using namespace version_detail;
    std::size_t at = PutText(out, 0, std::string_view(kVersionBlockMagic, 8));
    at = Put32(out, at, static_cast<std::uint32_t>(VersionBlockSize(in)));
    at = Put32(out, at, kVersionLayout);
    const std::uint32_t fixed[13] = {
        kFixedInfoSignature, kFixedInfoStrucVersion,
        std::uint32_t(in.fileVersion[0]) << 16 | in.fileVersion[1],
        std::uint32_t(in.fileVersion[2]) << 16 | in.fileVersion[3],
        std::uint32_t(in.productVersion[0]) << 16 | in.productVersion[1],
        std::uint32_t(in.productVersion[2]) << 16 | in.productVersion[3],
        kFileFlagsMask, 0, kFileOsLinux, in.fileType, 0, 0, 0};
    for (std::uint32_t word : fixed) at = Put32(out, at, word);
    at = Put32(out, at, 1);
    at = Put16(out, at, in.language);
    at = Put16(out, at, in.codePage);
    at = Put32(out, at, 1);
    at = Put16(out, at, in.language);
    at = Put16(out, at, in.codePage);
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < VersionInput::kMaxStrings; ++i) {
        if (!in.keys[i].empty() && !in.values[i].empty()) ++count;
    }
    at = Put32(out, at, count);
    for (std::size_t i = 0; i < VersionInput::kMaxStrings; ++i) {
        if (in.keys[i].empty() || in.values[i].empty()) continue;
        at = Put16(out, at, static_cast<std::uint32_t>(in.keys[i].size()));
        at = Put16(out, at, static_cast<std::uint32_t>(in.values[i].size()));
        at = PutText(out, at, in.keys[i]);
        at = PutText(out, at, in.values[i]);
    }
}

template <std::size_t N>
constexpr std::array<std::uint8_t, N> MakeVersionBlock(const VersionInput& in) {
    std::array<std::uint8_t, N> block{};
    WriteVersionBlock(in, block.data());
    return block;
}

}  // namespace platform
