// Writes the masonry of data\retwall\: brick19.jpg (red wall bricks in running bond),
// brick7.jpg (the grey stone coping of wall caps) and brick83.jpg (buff edging bricks laid on
// end, stack bond).
//
//   retwall_assets <data folder>
//
// A tile covers 48 inches of wall along and up (walls map 1/48 of a repeat an inch), so a
// wall brick of 8 x 2.25 inches with 3/8-inch joints gives 6 bricks a course and 18 courses.
// Every tile repeats seamlessly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0x8E7A11u;
constexpr int kSize = 256;

struct Masonry {
    int courses;          // rows of units across the tile
    int unitsPerCourse;   // units in one row
    float bondShift;      // fraction of a unit each course moves along
    float jointPixels;    // mortar joint width
    float colour[3];      // a unit's mean colour
    float spread;         // how much units differ in shade
    float mortar[3];
    std::uint32_t seed;
};

// One shade per unit, the same wherever the tile repeats: the noise lattice read exactly at
// one of its points.
float UnitShade(const TileNoise& noise, int unit, int course) {
    constexpr int kCells = 64;
    const int x = (unit * 37 + course * 11) % kCells;
    const int y = (course * 53 + unit * 17) % kCells;
    return noise.Value(static_cast<float>(x) / kCells, static_cast<float>(y) / kCells, kCells);
}

Image Bricks(const Masonry& m) {
    const TileNoise units(m.seed);
    const TileNoise grain(m.seed + 1);
    const TileNoise grime(m.seed + 2);
    const float courseHeight = static_cast<float>(kSize) / static_cast<float>(m.courses);
    const float unitWidth = static_cast<float>(kSize) / static_cast<float>(m.unitsPerCourse);
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        const int course = static_cast<int>(static_cast<float>(y) / courseHeight);
        const float inCourse = static_cast<float>(y) - static_cast<float>(course) * courseHeight;
        const float shift = std::fmod(static_cast<float>(course) * m.bondShift, 1.0f) * unitWidth;
        for (int x = 0; x < kSize; ++x) {
            const float sx = std::fmod(static_cast<float>(x) + shift, static_cast<float>(kSize));
            const int unit = static_cast<int>(sx / unitWidth) % m.unitsPerCourse;
            const float inUnit = sx - static_cast<float>(unit) * unitWidth;
            const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            // Distance into the unit from its nearest joint, in pixels.
            const float edge = std::min({inUnit, unitWidth - inUnit, inCourse, courseHeight - inCourse});
            const float dirt = 0.9f + 0.1f * grime.Fbm(u, v, 4, 3);
            float r, g, b;
            if (edge < m.jointPixels * 0.5f) {
                const float s = (0.85f + 0.2f * grain.Fbm(u, v, 64, 2)) * dirt;
                r = m.mortar[0] * s;
                g = m.mortar[1] * s;
                b = m.mortar[2] * s;
            } else {
                float s = 1.0f + m.spread * (UnitShade(units, unit, course) - 0.5f);
                s *= 0.88f + 0.24f * grain.Fbm(u, v, 48, 3);
                // The arrises catch light above and fall into shadow below.
                if (inCourse - m.jointPixels * 0.5f < 1.5f) s *= 1.08f;
                if (courseHeight - inCourse - m.jointPixels * 0.5f < 1.5f) s *= 0.8f;
                s *= dirt;
                r = m.colour[0] * s;
                g = m.colour[1] * s;
                b = m.colour[2] * s;
            }
            image.At(x, y) = Argb(255, static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)),
                                  static_cast<int>(std::lround(b)));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: retwall_assets <data folder>");
    const std::string data = argv[1];
    const Masonry wall{18, 6, 0.5f, 2.0f, {150, 62, 44}, 0.35f, {178, 170, 156}, kSeed};
    const Masonry coping{4, 2, 0.5f, 2.0f, {142, 140, 134}, 0.18f, {112, 108, 100}, kSeed + 10};
    const Masonry edging{3, 12, 0.0f, 2.0f, {196, 160, 108}, 0.3f, {150, 142, 128}, kSeed + 20};
    WriteJpeg(data + "/retwall/brick19.jpg", Bricks(wall), 90);
    WriteJpeg(data + "/retwall/brick7.jpg", Bricks(coping), 90);
    WriteJpeg(data + "/retwall/brick83.jpg", Bricks(edging), 90);
    return 0;
}
