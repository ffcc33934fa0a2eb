#pragma once

// Colour arithmetic and per-texel grain shared by the generators of ground materials (the
// terrain's grounds and the regions' materials): float colours in 0..255 mixed and scaled,
// then rounded into an opaque texel.

#include <cmath>
#include <cstdint>

#include "assets/kit/AssetKit.h"

namespace groundpaint {

struct Colour {
    float r, g, b;
};

inline Colour Mix(const Colour& a, const Colour& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Colour Scale(const Colour& c, float k) { return {c.r * k, c.g * k, c.b * k}; }

inline std::uint32_t ToArgb(const Colour& c) {
    return assetkit::Argb(255, static_cast<int>(std::lround(c.r)), static_cast<int>(std::lround(c.g)),
                          static_cast<int>(std::lround(c.b)));
}

// A cheap deterministic hash of integer coordinates in 0..1, for per-texel grain.
inline float Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

}  // namespace groundpaint
