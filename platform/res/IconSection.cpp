/*
 * Picks one icon image out of a program's icon section and decodes it. The section is read from
 * the ELF file into memory, walked record by record into a map from icon id to its images, and the
 * best match in width goes to DecodeImage(). Damage inside the section ends the walk, but the
 * images found before it still count.
 */
#include "platform/res/IconSection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/version/ElfSection.h"

namespace res {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

struct Found {
    std::uint32_t width;
    std::size_t offset;
    std::size_t size;
};

}  // namespace

ResData FindIconInSection(const std::vector<std::uint8_t>& section, int index, int preferredSize) {
    if (index < 0) return {};
    // Every image of every icon, by id; the walk stops at the first thing that is no record
    // (the zeros a linker may put after the last one).
    std::map<std::uint32_t, std::vector<Found>> icons;
    std::size_t at = 0;
    const std::size_t n = section.size();
    while (n - at >= sizeof(IconRecordHeader)) {
        const std::uint8_t* p = section.data() + at;
        if (std::memcmp(p, kIconRecordMagic, 4) != 0) {
            // Padding between the records of two tables is whole zero words.
            if (Le32(p) == 0 && Le32(p + 4) == 0) {
                at += 8;
                continue;
            }
            break;
        }
        const std::uint32_t size = Le32(p + 16);
        const std::size_t body = at + sizeof(IconRecordHeader);
        // The size is compared with the bytes left rather than added to an offset, so a huge value
        // cannot wrap round.
        if (size == 0 || size > n - body) break;
        icons[Le32(p + 4)].push_back({Le32(p + 8), body, size});
        // Rounds up to a multiple of 8: 13 gives 20 / 8 * 8 = 16. An image whose padding is cut
        // off is already recorded and remains usable.
        const std::size_t padded = (static_cast<std::size_t>(size) + 7) / 8 * 8;
        if (padded > n - body) break;
        at = body + padded;
    }
    if (static_cast<std::size_t>(index) >= icons.size()) return {};
    auto it = icons.begin();
    std::advance(it, index);
    const std::vector<Found>& images = it->second;
    const Found* best = &images.front();
    for (const Found& f : images) {
        if (preferredSize <= 0) {
            if (f.width > best->width) best = &f;
            continue;
        }
        const long d = std::labs(static_cast<long>(f.width) - preferredSize);
        const long bestD = std::labs(static_cast<long>(best->width) - preferredSize);
        // With widths 16, 32 and 48 and 40 wanted, 32 replaces 16 (8 against 24), then 48 wins the
        // tie at 8 by being wider.
        if (d < bestD || (d == bestD && f.width > best->width)) best = &f;
    }
    return ResData{section.data() + best->offset, best->size};
}

bool ExtractIconImage(const std::string& path, int index, int preferredSize, Image& out) {
    out = Image{};
    platform::FileByteSource file(path);
    if (!file.IsOpen()) return false;
    std::vector<std::uint8_t> section;
    if (!platform::ReadElfSection(file, kIconSectionName, section, kMaxIconSectionBytes)) return false;
    // The found data points into `section`, which therefore has to live until DecodeImage() has
    // filled `out`.
    return DecodeImage(FindIconInSection(section, index, preferredSize), out);
}

}  // namespace res
