// Writes the height images of data\heightmap\: sample1.tga, a soft hill.
//
//   heightmap_assets <data folder>
//
// A height map raises the ground by the brightness of its image (white the full height, black
// nothing), so the hill is a grey dome that falls smoothly to black well inside the border: the
// raised ground then meets the lot without a step, whatever size the map is given. A little
// seeded noise keeps the slopes from looking turned on a lathe.

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0x41115EEDu;
constexpr float kPi = 3.14159265358979f;

Image SoftHill(int size) {
    const TileNoise noise(kSeed);
    Image image(size, size);
    const float centre = 0.5f * static_cast<float>(size);
    const float radius = 0.47f * static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // The outline wobbles a little, so the foot of the hill is not a circle.
            const float wobble = 0.88f + 0.24f * noise.Fbm(u, v, 3, 2);
            const float dx = static_cast<float>(x) + 0.5f - centre;
            const float dy = static_cast<float>(y) + 0.5f - centre;
            const float r = std::sqrt(dx * dx + dy * dy) / (radius * wobble);
            const float dome = r >= 1.0f ? 0.0f : 0.5f * (1.0f + std::cos(kPi * r));
            const float ripple = 0.92f + 0.08f * noise.Fbm(u, v, 8, 3);
            const int grey = static_cast<int>(std::lround(255.0f * std::clamp(dome * ripple, 0.0f, 1.0f)));
            image.At(x, y) = Grey(grey);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: heightmap_assets <data folder>");
    const std::string data = argv[1];
    WriteTga(data + "/heightmap/sample1.tga", SoftHill(256));
    return 0;
}
