// Writes the ground materials of data\region\: a lawn, patio slabs, stepping stones, bark
// mulch and gravel, each 256 x 256 and tileable.
//
//   region_assets <data folder>
//
// A region tiles its material every 36 units, so a texel is about 0.14 units: blades of grass,
// single chips of bark and pebbles are a few texels across, slabs and stones about a foot.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/kit/GroundPaint.h"

using namespace assetkit;
using namespace groundpaint;

namespace {

constexpr int kSize = 256;
constexpr std::uint32_t kSeed = 0x2E610Bu;

// Tileable cells: one jittered point per cell of a `cells` x `cells` lattice over the period.
// Answers the nearest and second-nearest distances (in cells) and the nearest point's cell id.
struct CellHit {
    float d1 = 9.0f;
    float d2 = 9.0f;
    std::uint32_t id = 0;
};

CellHit Cells(float u, float v, int cells, std::uint32_t seed, float jitter) {
    const float x = u * static_cast<float>(cells), y = v * static_cast<float>(cells);
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    CellHit hit;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const int gx = cx + i, gy = cy + j;
            const auto wx = static_cast<std::uint32_t>((gx % cells + cells) % cells);
            const auto wy = static_cast<std::uint32_t>((gy % cells + cells) % cells);
            const float px = static_cast<float>(gx) + 0.5f + jitter * (Hash01(wx, wy, seed) - 0.5f);
            const float py = static_cast<float>(gy) + 0.5f + jitter * (Hash01(wx, wy, seed + 7) - 0.5f);
            const float d = std::hypot(x - px, y - py);
            if (d < hit.d1) {
                hit.d2 = hit.d1;
                hit.d1 = d;
                hit.id = wy * static_cast<std::uint32_t>(cells) + wx;
            } else if (d < hit.d2) {
                hit.d2 = d;
            }
        }
    }
    return hit;
}

template <typename F>
Image Paint(F colourAt) {
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
            image.At(x, y) = ToArgb(colourAt(u, v, x, y));
        }
    }
    return image;
}

// A mown lawn: the terrain's grass (its blades at the same size: a region tiles every 36
// units at half the terrain ground's texels), a touch richer in green.
Image Lawn(std::uint32_t seed) {
    const Palette lawn{{48, 90, 28}, {90, 142, 50}, {112, 138, 60}, {92, 80, 62}, {62, 56, 44}, 0.15f};
    return GrassTile(kSize, lawn, seed, 18.0f);
}

// Square concrete slabs, four across the tile, with sunken grout and a mottled face.
Image PatioSlabs(std::uint32_t seed) {
    const TileNoise mottle(seed), grain(seed + 1);
    constexpr int kSlabs = 4;
    return Paint([&](float u, float v, int x, int y) {
        const float su = u * kSlabs, sv = v * kSlabs;
        const int slab = static_cast<int>(su) + kSlabs * static_cast<int>(sv);
        const float fu = su - std::floor(su), fv = sv - std::floor(sv);
        const float edge = std::min(std::min(fu, 1.0f - fu), std::min(fv, 1.0f - fv)) * kSize / kSlabs;
        const float tone = 0.9f + 0.2f * Hash01(static_cast<std::uint32_t>(slab), 3, seed);
        Colour c = Scale(Mix({168, 160, 148}, {200, 192, 178}, mottle.Fbm(u, v, 8, 4)), tone);
        c = Scale(c, 0.9f + 0.2f * grain.Value(u, v, 128));
        if (edge < 2.0f) return Colour{92, 86, 78};                 // grout
        if (edge < 4.0f) c = Scale(c, 0.8f + 0.05f * edge);         // bevelled rim
        return Scale(c, 0.97f + 0.06f * Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed));
    });
}

// Irregular flat stones set in dark soil.
Image SteppingStones(std::uint32_t seed) {
    const TileNoise face(seed), soil(seed + 1);
    return Paint([&](float u, float v, int x, int y) {
        const CellHit h = Cells(u, v, 5, seed, 0.7f);
        const float gap = h.d2 - h.d1;
        const float tone = 0.85f + 0.3f * Hash01(h.id, 11, seed);
        Colour stone = Scale(Mix({122, 118, 110}, {170, 164, 150}, face.Fbm(u, v, 8, 4)), tone);
        const Colour ground = Mix({58, 46, 34}, {84, 68, 48}, soil.Fbm(u, v, 16, 3));
        if (gap < 0.08f) return ground;
        if (gap < 0.14f) stone = Mix(ground, stone, (gap - 0.08f) / 0.06f);
        return Scale(stone, 0.96f + 0.08f * Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed));
    });
}

// Shredded bark: elongated chips in browns with dark gaps.
Image BarkMulch(std::uint32_t seed) {
    const TileNoise tone(seed);
    return Paint([&](float u, float v, int x, int y) {
        // Chips: cells stretched by sampling a squashed lattice at two orientations.
        const CellHit a = Cells(u, v * 0.5f, 24, seed, 0.9f);
        const CellHit b = Cells(u * 0.5f, v, 24, seed + 5, 0.9f);
        const CellHit& h = a.d2 - a.d1 > b.d2 - b.d1 ? a : b;
        const float gap = h.d2 - h.d1;
        Colour chip = Mix({92, 56, 32}, {150, 98, 58}, Hash01(h.id, 1, seed));
        chip = Scale(chip, 0.85f + 0.3f * tone.Fbm(u, v, 8, 3));
        if (gap < 0.1f) chip = Mix({34, 22, 14}, chip, gap / 0.1f);
        return Scale(chip, 0.95f + 0.1f * Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed));
    });
}

// Rounded grey and buff pebbles with shaded edges.
Image Gravel(std::uint32_t seed) {
    return Paint([&](float u, float v, int x, int y) {
        const CellHit h = Cells(u, v, 32, seed, 0.8f);
        const float shade = std::clamp(1.0f - h.d1 * 1.1f, 0.0f, 1.0f);
        const Colour base = Mix({128, 124, 118}, {186, 170, 144}, Hash01(h.id, 2, seed));
        Colour c = Scale(base, 0.55f + 0.55f * shade);
        if (h.d2 - h.d1 < 0.06f) c = Scale(c, 0.6f);
        return Scale(c, 0.95f + 0.1f * Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed));
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: region_assets <data folder>");
    const std::string region = std::string(argv[1]) + "/region/";
    WriteJpeg(region + "grass13.jpg", Lawn(kSeed), 92);
    WriteJpeg(region + "patio3.jpg", PatioSlabs(kSeed + 100), 92);
    WriteJpeg(region + "stone14.jpg", SteppingStones(kSeed + 200), 92);
    WriteJpeg(region + "mulch1.jpg", BarkMulch(kSeed + 300), 92);
    WriteJpeg(region + "gravel1.jpg", Gravel(kSeed + 400), 92);
    return 0;
}
