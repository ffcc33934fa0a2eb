// Writes the wood of decks and fences in data\deck_fence\: the lumber textures wood11.jpg
// (weathered cedar, the fences' default) and wood12.jpg (stained redwood, the decks' default),
// their deck-board twins board\wood11_boards.jpg and board\wood12_boards.jpg, and the grey near
// detail board\board_detail.jpg.
//
//   deck_textures <data folder>
//
// Lumber tiles cover 12.5 inches (posts, rails and rims map 0.08 repeats an inch) with the grain
// running along v; a board tile covers 33.3 inches of deck (0.03 an inch): six boards 5.5 inches
// wide with a dark gap between them, each board cut once at a joint of its own. All tile
// seamlessly.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0xDEC4u;
constexpr int kSize = 256;

struct WoodTone {
    float r, g, b;
};
constexpr WoodTone kCedar{168.0f, 132.0f, 96.0f};
constexpr WoodTone kRedwood{150.0f, 84.0f, 56.0f};

float Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

std::uint32_t Rgb(const WoodTone& tone, float shade) {
    auto channel = [shade](float c) { return std::clamp(static_cast<int>(std::lround(c * shade)), 0, 255); };
    return Argb(255, channel(tone.r), channel(tone.g), channel(tone.b));
}

// Grain along v: fine streaks bent by a slow wobble, with darker late-wood lines.
float Grain(const TileNoise& streaks, const TileNoise& wobble, float u, float v, float lines) {
    const float bend = 0.08f * (wobble.Fbm(u, v, 4, 2) - 0.5f);
    const float ring = 0.5f + 0.5f * std::sin((u + bend) * lines * 6.2831853f);
    const float fine = streaks.Fbm(u * 4.0f, v * 0.25f, 32, 3);
    return 0.86f + 0.1f * fine - 0.12f * ring * ring * ring;
}

Image Lumber(const WoodTone& tone, std::uint32_t seed) {
    const TileNoise streaks(seed + 1);
    const TileNoise wobble(seed + 2);
    const TileNoise weather(seed + 3);
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            float shade = Grain(streaks, wobble, u, v, 9.0f);
            shade *= 0.92f + 0.12f * weather.Fbm(u, v, 4, 3);
            image.At(x, y) = Rgb(tone, shade);
        }
    }
    return image;
}

// Six boards across v, running along u; a shaded gap between boards and at each board's joint.
Image DeckBoards(const WoodTone& tone, std::uint32_t seed) {
    const TileNoise streaks(seed + 4);
    const TileNoise wobble(seed + 5);
    const TileNoise weather(seed + 6);
    constexpr int kBoards = 6;
    const float boardWidth = static_cast<float>(kSize) / kBoards;
    constexpr float kGapPixels = 1.6f;
    Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        const int board = static_cast<int>(y / boardWidth);
        const float across = (y - board * boardWidth) / boardWidth;  // 0..1 over the board's width
        const float own = Hash01(static_cast<std::uint32_t>(board), 7u, seed);
        const float joint = Hash01(static_cast<std::uint32_t>(board), 11u, seed) * kSize;
        for (int x = 0; x < kSize; ++x) {
            const float u = (x + 0.5f) / kSize, v = (y + 0.5f) / kSize;
            // The grain runs along the board (u), so the noise is turned by a quarter.
            float shade = Grain(streaks, wobble, v, u, 5.0f);
            shade *= 0.88f + 0.2f * own;
            shade *= 0.93f + 0.1f * weather.Fbm(u, v, 4, 3);
            // Rounded board edges darken towards the gap.
            const float edge = std::min(across, 1.0f - across) * boardWidth;
            if (edge < kGapPixels) {
                shade *= 0.22f;
            } else if (edge < kGapPixels + 3.0f) {
                shade *= 0.75f + 0.08f * (edge - kGapPixels);
            }
            const float toJoint = std::fabs(std::fmod(x - joint + kSize * 1.5f, static_cast<float>(kSize)) - kSize * 0.5f);
            if (toJoint < 1.0f) shade *= 0.35f;
            image.At(x, y) = Rgb(tone, shade);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: deck_textures <data folder>");
    const std::string data = argv[1] + std::string("/deck_fence/");
    WriteJpeg(data + "wood11.jpg", Lumber(kCedar, kSeed), 90);
    WriteJpeg(data + "wood12.jpg", Lumber(kRedwood, kSeed + 10), 90);
    WriteJpeg(data + "board/wood11_boards.jpg", DeckBoards(kCedar, kSeed + 20), 90);
    WriteJpeg(data + "board/wood12_boards.jpg", DeckBoards(kRedwood, kSeed + 30), 90);
    WriteJpeg(data + "board/board_detail.jpg", GreyDetail(kSize, TileNoise(kSeed + 40), 32, 3, 32), 90);
    return 0;
}
