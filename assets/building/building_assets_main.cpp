// Writes the house materials of data\building\: the roof shingles roof\roof46.jpg, the lap
// siding wall\wall1.tga (opaque: alpha 255 everywhere, or the walls would count as
// transparent) and the grey detail textures of the walls and the trim in wall\detail\.
//
//   building_assets <data folder>
//
// A roof tile covers 50 inches of roof (0.02 repeats an inch) from the eaves up the slope;
// a wall tile covers 48 inches along the wall and up. Both tile seamlessly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0xB01D1u;
constexpr int kSize = 256;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

std::uint32_t Rgb(float r, float g, float b) {
    return Argb(255, static_cast<int>(std::lround(r)), static_cast<int>(std::lround(g)), static_cast<int>(std::lround(b)));
}

// Ten courses of weathered slate-grey shingles, each course shifted by half a shingle and
// every shingle a shade of its own, with dark gaps between them and a shadow under each
// course's lower edge.
Image RoofShingles() {
    const TileNoise grain(kSeed + 1);
    const TileNoise stain(kSeed + 2);
    constexpr int kCourses = 10;
    constexpr int kShinglesPerCourse = 5;
    const float courseHeight = static_cast<float>(kSize) / kCourses;
    const float shingleWidth = static_cast<float>(kSize) / kShinglesPerCourse;
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        const int course = static_cast<int>(y / courseHeight);
        const float inCourse = (y - course * courseHeight) / courseHeight;  // 0 top .. 1 lower edge
        const float shift = (course % 2) * 0.5f * shingleWidth;
        for (int x = 0; x < kSize; ++x) {
            const float sx = std::fmod(x + shift, static_cast<float>(kSize));
            const int shingle = static_cast<int>(sx / shingleWidth);
            const float inShingle = (sx - shingle * shingleWidth) / shingleWidth;
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            const float own = Hash01(static_cast<std::uint32_t>(shingle), static_cast<std::uint32_t>(course), kSeed);
            float shade = 0.78f + 0.28f * own;
            shade *= 0.85f + 0.3f * grain.Fbm(u, v, 32, 3);
            shade *= 1.0f - 0.35f * inCourse * inCourse;  // the course above shades the top
            if (inCourse > 0.9f) shade *= 0.55f;           // lower edge shadow line
            const float gap = std::min(inShingle, 1.0f - inShingle) * shingleWidth;
            if (gap < 1.2f) shade *= 0.45f;
            const float moss = Clamp01((stain.Fbm(u, v, 4, 4) - 0.6f) * 3.0f);
            const float r = (96.0f - 20.0f * moss) * shade;
            const float g = (92.0f + 6.0f * moss) * shade;
            const float b = (98.0f - 26.0f * moss) * shade;
            image.At(x, y) = Rgb(r, g, b);
        }
    }
    return image;
}

// Eight boards of painted lap siding, each with a shadow under its lap and a faint brush
// grain along the board.
Image LapSiding() {
    const TileNoise grain(kSeed + 3);
    const TileNoise tone(kSeed + 4);
    constexpr int kBoards = 8;
    const float boardHeight = static_cast<float>(kSize) / kBoards;
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        const float inBoard = std::fmod(static_cast<float>(y), boardHeight) / boardHeight;  // 0 top .. 1 bottom
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            float shade = 0.92f + 0.1f * inBoard;  // the board leans out towards its lower edge
            // The shadow under the lap above: soft and not too deep, so that boards far off,
            // finer than a pixel, average out instead of beating against the pixel grid.
            if (inBoard < 0.16f) shade *= 0.76f + 1.5f * inBoard;
            shade *= 0.95f + 0.06f * grain.Fbm(u * 0.25f, v, 64, 2);
            shade *= 0.97f + 0.05f * tone.Fbm(u, v, 4, 3);
            // A pale sage paint, well below white: full sun (and a lantern beside it) doubles
            // the baked light's half and must leave the boards and their shadows visible.
            image.At(x, y) = Rgb(184.0f * shade, 190.0f * shade, 172.0f * shade);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: building_assets <data folder>");
    const std::string data = argv[1];
    WriteJpeg(data + "/building/roof/roof46.jpg", RoofShingles(), 90);
    WriteTga(data + "/building/wall/wall1.tga", LapSiding());
    WriteJpeg(data + "/building/wall/detail/wall_detail.jpg", GreyDetail(kSize, TileNoise(kSeed + 5), 32, 4, 20), 90);
    WriteJpeg(data + "/building/wall/detail/trim_detail.jpg", GreyDetail(kSize, TileNoise(kSeed + 6), 16, 3, 24), 90);
    return 0;
}
