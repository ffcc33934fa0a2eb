#pragma once

// Hand-made BMP headers for the tests of the decoders and of the bitmap files.

#include <cstdint>
#include <cstring>
#include <string>

// A 54-byte BMP file and info header: "BM", the bits offset, a 40-byte info header with the
// size, one plane, the bit depth and the compression; other fields 0.
inline std::string BmpHeader(std::int32_t width, std::int32_t height, int bitsPerPixel, std::uint32_t compression,
                             std::uint32_t bitsOffset = 54) {
    std::string h(54, '\0');
    const auto put32 = [&](int at, std::uint32_t v) { std::memcpy(&h[static_cast<std::size_t>(at)], &v, 4); };
    h[0] = 'B';
    h[1] = 'M';
    put32(10, bitsOffset);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    h[26] = 1;
    h[28] = static_cast<char>(bitsPerPixel);
    put32(30, compression);
    return h;
}
