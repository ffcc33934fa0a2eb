#pragma once

// The frames of the water particles: soft droplets with alpha, pale blue-white. A spray frame
// is a loose cluster of droplets around a misty core that turns and breathes from frame to
// frame; a splash frame is a crown of droplets on a ring that widens over the sequence. The
// painting is seeded and uses no library, so the data generator and the tests paint the same
// pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace droplets {

constexpr int kFrameSize = 64;
constexpr int kSprayFrames = 6;
constexpr int kSplashFrames = 6;
constexpr std::uint32_t kSeed = 0xD20F5u;

// One soft droplet: centre and radius in units of the picture (0..1), opacity 0..1.
struct Drop {
    float x;
    float y;
    float radius;
    float opacity;
};

// A small private generator (the package must not depend on anyone's shared sequence).
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : mState(seed) {}
    // 0..1
    float Next() {
        mState = mState * 1664525u + 1013904223u;
        return static_cast<float>(mState >> 8) * (1.0f / 16777216.0f);
    }

private:
    std::uint32_t mState;
};

inline constexpr float kTwoPi = 6.2831853f;

// Paints the drops as soft discs (opacity falling off with the square of the distance) over a
// transparent picture, the alpha of overlapping drops combined as layers; the colour stays
// the water's tint, so the sprite's look comes from its alpha.
inline std::vector<std::uint32_t> PaintDrops(const std::vector<Drop>& drops, int size) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            float clear = 1.0f;   // how much of the background still shows
            float sparkle = 0.0f; // the bright cores of the drops
            for (const Drop& d : drops) {
                const float dx = (u - d.x) / d.radius;
                const float dy = (v - d.y) / d.radius;
                const float r2 = dx * dx + dy * dy;
                if (r2 >= 1.0f) continue;
                const float a = d.opacity * (1.0f - r2) * (1.0f - r2);
                clear *= 1.0f - a;
                sparkle = std::max(sparkle, a * (1.0f - r2));
            }
            // Nothing reaches the border: the square of the sprite never shows.
            const float cu = u - 0.5f, cv = v - 0.5f;
            const float edge = std::clamp((0.5f - std::sqrt(cu * cu + cv * cv)) * 8.0f, 0.0f, 1.0f);
            const float alpha = (1.0f - clear) * edge;
            const int a = static_cast<int>(alpha * 255.0f + 0.5f);
            const int r = static_cast<int>(std::min(255.0f, 214.0f + 41.0f * sparkle));
            const int g = static_cast<int>(std::min(255.0f, 232.0f + 23.0f * sparkle));
            const int b = 255;
            pixels[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r) << 16 |
                static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b);
        }
    }
    return pixels;
}

// Spray: a misty core and a dozen droplets around it; the cluster turns by a sixth of a turn
// per frame and its droplets swell and shrink, so the sequence loops.
inline std::vector<std::uint32_t> PaintSpray(int frame, int size) {
    Lcg random(kSeed);
    std::vector<Drop> drops;
    drops.push_back({0.5f, 0.5f, 0.3f, 0.35f});
    const float phase = static_cast<float>(frame) / static_cast<float>(kSprayFrames);
    for (int i = 0; i < 12; ++i) {
        const float angle = (random.Next() + phase) * kTwoPi;
        const float distance = 0.08f + 0.24f * random.Next();
        const float radius = 0.05f + 0.06f * random.Next();
        const float pulse = 0.75f + 0.25f * std::sin((phase + random.Next()) * kTwoPi);
        drops.push_back({0.5f + std::cos(angle) * distance, 0.5f + std::sin(angle) * distance, radius * pulse,
                         0.55f + 0.4f * random.Next()});
    }
    return PaintDrops(drops, size);
}

// Splash: droplets on a ring that widens over the frames while they thin out, with a fading
// mist in the middle.
inline std::vector<std::uint32_t> PaintSplash(int frame, int size) {
    Lcg random(kSeed + 1);
    std::vector<Drop> drops;
    const float t = (static_cast<float>(frame) + 0.5f) / static_cast<float>(kSplashFrames);
    drops.push_back({0.5f, 0.5f, 0.18f + 0.1f * t, 0.5f * (1.0f - t)});
    const float ring = 0.1f + 0.28f * t;
    for (int i = 0; i < 14; ++i) {
        const float angle = (static_cast<float>(i) + 0.6f * random.Next()) * kTwoPi / 14.0f;
        const float distance = ring * (0.85f + 0.3f * random.Next());
        const float radius = (0.04f + 0.04f * random.Next()) * (1.1f - 0.5f * t);
        drops.push_back({0.5f + std::cos(angle) * distance, 0.5f + std::sin(angle) * distance * 0.8f, radius,
                         (0.6f + 0.35f * random.Next()) * (1.0f - 0.6f * t)});
    }
    return PaintDrops(drops, size);
}

}  // namespace droplets
