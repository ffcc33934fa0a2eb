#pragma once

// Colour arithmetic and per-texel grain shared by the generators of ground materials (the
// terrain's grounds and the regions' materials): float colours in 0..255 mixed and scaled,
// then rounded into an opaque texel.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

inline float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The colours of one ground: two greens of grass, a dry grass, two soils.
struct Palette {
    Colour grassDark, grassLight, grassDry, soil, soilDark;
    float soilCover;  // 0..1: how much soil shows between the blades
};

// Grass at blade scale over a `size` tile: a ground of fine noise between the two greens with
// specks of soil, then blades as short slanted strokes lighter at the tip, wrapping at the
// edges so that the tile repeats seamlessly. Tones that span the tile (the patches of drier or
// darker grass) stay within a few per cent: the software device repeats the tile every six feet.
inline assetkit::Image GrassTile(int size, const Palette& p, std::uint32_t seed, float bladeTexels) {
    const assetkit::TileNoise fine(seed + 101);
    const assetkit::TileNoise patches(seed + 113);
    const assetkit::TileNoise dry(seed + 127);
    std::vector<Colour> texels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const auto ux = static_cast<std::uint32_t>(x), vy = static_cast<std::uint32_t>(y);
            Colour c = Mix(p.grassDark, p.grassLight, SmoothStep(0.2f, 0.8f, fine.Fbm(u, v, 32, 3)));
            c = Mix(c, p.grassDry, 0.22f * SmoothStep(0.5f, 0.75f, dry.Fbm(u, v, 6, 3)));
            c = Scale(c, 0.96f + 0.08f * patches.Fbm(u, v, 2, 3));
            if (Hash01(ux, vy, seed + 7) < 0.12f * p.soilCover) {
                c = Mix(c, Mix(p.soilDark, p.soil, Hash01(ux, vy, seed + 9)), 0.55f);
            }
            texels[static_cast<std::size_t>(y) * size + x] = c;
        }
    }
    std::uint32_t state = seed * 2654435761u + 1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    const int blades = size * size / 5;
    for (int i = 0; i < blades; ++i) {
        const float x0 = next() * size, y0 = next() * size;
        const float length = bladeTexels * (0.6f + 0.8f * next());
        const float lean = (next() - 0.5f) * 0.9f;
        const float shade = 0.86f + 0.24f * next();
        const Colour tip = Scale(Mix(p.grassLight, p.grassDry, next() * 0.35f), shade);
        const Colour root = Scale(p.grassDark, shade);
        const int steps = std::max(2, static_cast<int>(length * 2.0f));
        for (int s = 0; s <= steps; ++s) {
            const float k = static_cast<float>(s) / static_cast<float>(steps);
            const int px = ((static_cast<int>(std::floor(x0 + std::sin(lean) * length * k)) % size) + size) % size;
            const int py = ((static_cast<int>(std::floor(y0 - std::cos(lean) * length * k)) % size) + size) % size;
            Colour& c = texels[static_cast<std::size_t>(py) * size + px];
            c = Mix(c, Mix(root, tip, k), 0.6f);
        }
    }
    assetkit::Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float grain = 0.95f + 0.1f * Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed);
            image.At(x, y) = ToArgb(Scale(texels[static_cast<std::size_t>(y) * size + x], grain));
        }
    }
    return image;
}

}  // namespace groundpaint
