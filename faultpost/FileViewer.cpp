/*
 * Tells text from binary by counting odd bytes at the start of a buffer, and lays bytes out as a
 * hex dump. The two functions share no state.
 */
#include "faultpost/FileViewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

bool IsMostlyText(const unsigned char* bytes, std::size_t length, int allowance, int low, int high) {
    if (!bytes || length == 0 || allowance == 0 || low >= high) return false;
    const std::size_t n = std::min<std::size_t>(length, 10000);
    for (std::size_t i = 0; i < n; ++i) {
        const int c = static_cast<signed char>(bytes[i]);
        if ((c >= low && c <= high) || (c >= 9 && c <= 13)) continue;
        // With an allowance of 5, four odd bytes pass and the fifth gives false.
        if (--allowance == 0) return false;
    }
    return true;
}

std::string FormatHexDump(const unsigned char* bytes, std::size_t count) {
    // Reads past the end, or from a null pointer, give 0, which lets the loops below work in whole
    // lines.
    auto at = [&](std::size_t i) -> unsigned char { return i < count && bytes ? bytes[i] : 0; };
    const std::size_t lines = (count - count % 16 + 16) / 16;
    std::string out;
    // A line takes 12 + 36 + 16 + 2 = 66 characters, so 80 a line avoids regrowth.
    out.reserve(lines * 80 + 2);
    char text[64];
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t base = line * 16;
        std::snprintf(text, sizeof text, "0x%08x: ", static_cast<unsigned>(base));
        out += text;
        for (std::size_t w = 0; w < 4; ++w) {
            const std::size_t b = base + w * 4;
            // Bytes 01 02 03 04 print as 04030201.
            const std::uint32_t word = std::uint32_t(at(b)) | std::uint32_t(at(b + 1)) << 8 |
                                       std::uint32_t(at(b + 2)) << 16 | std::uint32_t(at(b + 3)) << 24;
            std::snprintf(text, sizeof text, "%08x ", static_cast<unsigned>(word));
            out += text;
        }
        for (std::size_t i = 0; i < 16; ++i) {
            const unsigned char c = at(base + i);
            out += (c < 32 || c >= 127) ? '.' : static_cast<char>(c);
        }
        out += "\r\n";
    }
    out += "\r\n";
    return out;
}
