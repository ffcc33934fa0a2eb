#pragma once

// The icons a program carries where readers of its file find them (the shell's ExtractIcon on
// the original platform): the resource compiler places every icon image of the program's
// script in the ELF section ".tw_icons", and ExtractIconImage reads them back from any file.
// The section is a run of records, each aligned to 8 bytes (little-endian numbers):
//
//   offset  size  field
//   0       4     magic "TWIC"
//   4       4     icon resource id
//   8       4     width, 12: height (pixels)
//   16      4     byte count of the image (a PNG file)
//   20      4     0
//   24      ..    the image, then zeros up to the next multiple of 8
//
// Records of several resource tables linked into one file simply follow one another. The
// input is outside data (whatever file a user or a crash names): every size is checked.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/res/ResImage.h"
#include "platform/res/Resources.h"

namespace res {

inline constexpr char kIconSectionName[] = ".tw_icons";
inline constexpr char kIconRecordMagic[4] = {'T', 'W', 'I', 'C'};
inline constexpr std::size_t kMaxIconSectionBytes = 4 * 1024 * 1024;

struct IconRecordHeader {
    char magic[4];
    std::uint32_t id;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t size;
    std::uint32_t reserved;
};
static_assert(sizeof(IconRecordHeader) == 24);

// The record layout as generated code defines it; N is the image size rounded up to 8.
template <std::size_t N>
struct IconRecord {
    IconRecordHeader header;
    unsigned char bytes[N];
};

// The image of icon number `index` (0: the icon with the lowest id; icons count by id, not by
// image) in the size nearest `preferredSize` (the larger of two equally near), found in the
// bytes of a ".tw_icons" section. An empty answer when the section holds no such icon; the
// answer points into `section`.
ResData FindIconInSection(const std::vector<std::uint8_t>& section, int index, int preferredSize);

// The same read from the file at `path`, decoded. False when the file has no such icon or
// its image does not decode.
bool ExtractIconImage(const std::string& path, int index, int preferredSize, Image& out);

}  // namespace res
