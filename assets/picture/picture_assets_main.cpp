// Writes the standing pictures of data\picture\: tree43.tga, a cut-out deciduous tree.
//
//   picture_assets <data folder>
//
// A picture stands upright on the ground with its foot at the bottom edge of the image, so the
// trunk reaches the bottom row and everything that is not tree is fully transparent. The
// crown is a cluster of overlapping leafy lobes: each lobe's edge is broken by noise, its
// leaves are lit from the upper left and darker towards the inside, so the flat card reads as
// a rounded tree from any side.

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0x7EE43u;
constexpr int kWidth = 256;
constexpr int kHeight = 512;

struct Lobe {
    float x, y, r;  // centre and radius in pixels
};

// The crown's lobes, biggest first; y grows downwards.
constexpr Lobe kLobes[] = {
    {128, 170, 96}, {78, 215, 62}, {180, 210, 66}, {100, 110, 58}, {160, 105, 56},
    {128, 62, 46},  {60, 160, 44}, {200, 150, 46}, {92, 268, 48},  {166, 266, 50},
};

// How deep inside the crown the pixel lies: 0 outside, towards 1 at a lobe's heart.
float CrownDepth(float x, float y, const TileNoise& noise) {
    const float u = x / kWidth, v = y / kHeight;
    const float ragged = 0.82f + 0.3f * noise.Fbm(u, v, 16, 3);
    float depth = 0.0f;
    for (const Lobe& l : kLobes) {
        const float d = std::hypot(x - l.x, y - l.y) / (l.r * ragged);
        depth = std::max(depth, 1.0f - d);
    }
    return depth;
}

// The trunk and two limbs: half width in pixels at the row, or 0 where there is none.
float TrunkHalfWidth(float x, float y) {
    if (y > 250.0f) {
        // Flares towards the foot.
        const float t = (y - 250.0f) / (kHeight - 250.0f);
        const float half = 9.0f + 5.0f * t * t * t;
        return std::fabs(x - 128.0f) < half ? half : 0.0f;
    }
    for (const float side : {-1.0f, 1.0f}) {
        // A limb from the trunk up and out into the crown.
        const float t = (250.0f - y) / 100.0f;
        if (t < 0.0f || t > 1.0f) continue;
        const float cx = 128.0f + side * 40.0f * t;
        if (std::fabs(x - cx) < 6.0f - 3.0f * t) return 6.0f;
    }
    return 0.0f;
}

Image Tree() {
    const TileNoise noise(kSeed);
    Image image(kWidth, kHeight, Argb(0, 0, 0, 0));
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            const float x = px + 0.5f, y = py + 0.5f;
            const float u = x / kWidth, v = y / kHeight;
            const float depth = CrownDepth(x, y, noise);
            const float leaves = noise.Fbm(u, v, 48, 2);
            // Holes in the foliage near the edge let the background through.
            if (depth > 0.0f && (depth > 0.12f || leaves > 0.35f)) {
                const float light = std::clamp(0.55f + 0.35f * (1.0f - y / 320.0f) + 0.25f * (128.0f - x) / 128.0f *
                                                   0.5f - 0.35f * depth,
                                               0.2f, 1.0f);
                const float speckle = 0.7f + 0.6f * leaves;
                image.At(px, py) = Argb(255, static_cast<int>(48 * light * speckle),
                                        static_cast<int>(118 * light * speckle), static_cast<int>(36 * light * speckle));
                continue;
            }
            const float half = TrunkHalfWidth(x, y);
            if (half > 0.0f) {
                // Bark: darker at the sides, with vertical grain.
                const float across = std::fabs(x - 128.0f) / std::max(half, 1.0f);
                const float grain = 0.8f + 0.3f * noise.Fbm(u * 4.0f, v * 0.5f, 32, 2);
                const float shade = std::clamp((1.0f - 0.5f * across * across) * grain, 0.2f, 1.0f);
                image.At(px, py) = Argb(255, static_cast<int>(96 * shade), static_cast<int>(70 * shade),
                                        static_cast<int>(46 * shade));
            }
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: picture_assets <data folder>");
    WriteCutOutTga(std::string(argv[1]) + "/picture/tree43.tga", Tree());
    return 0;
}
