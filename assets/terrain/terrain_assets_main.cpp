// Writes the ground textures of data\terrain\ with their detail twins in data\terrain\detail\,
// and the compass rose data\ui\compass2.tga of the top-down view.
//
//   terrain_assets <data folder>
//
// A ground texture covers a 1200-unit tile of the lot on the hardware device, but the software
// device lays it at the 72-unit tiling of the detail texture: a tile is then only six feet
// across and any tone that spans the tile repeats as a pattern. So every ground is grass at
// blade scale with its coarse tones held within a few per cent, and its soil only in specks
// between the blades. Its twin "<name>~d.jpg" covers a 72-unit tile with the same grass at half
// the resolution; the hardware terrain shows it close to the eye and fades it out with distance.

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

constexpr std::uint32_t kSeed = 0x5E17A5u;
constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------------------------------------
// The compass rose

struct Point {
    float x, y;
};

bool InTriangle(const Point& p, const Point& a, const Point& b, const Point& c) {
    const auto side = [](const Point& o, const Point& e1, const Point& q) {
        return (e1.x - o.x) * (q.y - o.y) - (e1.y - o.y) * (q.x - o.x);
    };
    const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
    const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

float DistanceToSegment(const Point& p, const Point& a, const Point& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

// The colour (with alpha) of one sample of the rose, in pixel coordinates of a 256 picture.
std::uint32_t RoseSample(const Point& p) {
    const Point centre{128.0f, 128.0f};
    const Colour light{236, 230, 212}, dark{60, 56, 52}, north{196, 48, 40}, northDark{120, 28, 24};
    const float dx = p.x - centre.x, dy = p.y - centre.y;
    const float r = std::sqrt(dx * dx + dy * dy);

    // The letter N above the rose, three strokes.
    const Point n0{118, 22}, n1{118, 4}, n2{138, 22}, n3{138, 4};
    if (DistanceToSegment(p, n0, n1) < 2.6f || DistanceToSegment(p, n1, n2) < 2.6f || DistanceToSegment(p, n2, n3) < 2.6f) {
        return ToArgb(north);
    }
    // Points: four long ones (N, E, S, W) and four short diagonals, each split along its axis
    // into a light and a dark half.
    for (int k = 0; k < 8; ++k) {
        const bool cardinal = k % 2 == 0;
        const float angle = static_cast<float>(k) * kPi / 4.0f;
        const float length = cardinal ? 96.0f : 58.0f;
        const float width = cardinal ? 16.0f : 11.0f;
        const Point dir{std::sin(angle), -std::cos(angle)};
        const Point perp{-dir.y, dir.x};
        const Point tip{centre.x + dir.x * length, centre.y + dir.y * length};
        const Point left{centre.x + perp.x * width, centre.y + perp.y * width};
        const Point right{centre.x - perp.x * width, centre.y - perp.y * width};
        if (InTriangle(p, centre, tip, left)) return ToArgb(k == 0 ? north : (cardinal ? light : Scale(light, 0.9f)));
        if (InTriangle(p, centre, right, tip)) return ToArgb(k == 0 ? northDark : (cardinal ? dark : Scale(dark, 1.3f)));
    }
    // Two rings and a hub.
    if (std::fabs(r - 70.0f) < 2.0f || std::fabs(r - 104.0f) < 1.5f) return ToArgb(dark);
    if (r < 6.0f) return ToArgb(dark);
    return 0x00000000u;
}

// 4 x 4 samples a pixel: colour averaged over the covered samples, alpha from the coverage.
Image CompassRose() {
    constexpr int kSize = 256;
    constexpr int kSamples = 4;
    Image image(kSize, kSize, 0x00000000u);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            int covered = 0;
            float r = 0, g = 0, b = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Point p{x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples};
                    const std::uint32_t c = RoseSample(p);
                    if ((c >> 24) == 0) continue;
                    ++covered;
                    r += static_cast<float>((c >> 16) & 0xFF);
                    g += static_cast<float>((c >> 8) & 0xFF);
                    b += static_cast<float>(c & 0xFF);
                }
            }
            if (covered == 0) continue;
            const float k = 1.0f / static_cast<float>(covered);
            image.At(x, y) = Argb(covered * 255 / (kSamples * kSamples), static_cast<int>(std::lround(r * k)),
                                  static_cast<int>(std::lround(g * k)), static_cast<int>(std::lround(b * k)));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: terrain_assets <data folder>");
    const std::string data = argv[1];
    const std::string terrain = data + "/terrain/";

    struct GroundSpec {
        const char* name;
        Palette palette;
    };
    const GroundSpec grounds[] = {
        // Greens well clear of yellow: the low red sun of sunrise and sunset warms every ground,
        // and a yellowish grass turns brown under it. Soils are dark and greyish for the same
        // reason.
        // The default scene's ground: a mown lawn.
        {"terrain5", {{46, 84, 28}, {88, 136, 50}, {116, 136, 62}, {92, 80, 62}, {62, 56, 44}, 0.3f}},
        // A lush meadow, almost no soil.
        {"terrain1", {{40, 90, 28}, {82, 146, 46}, {106, 144, 56}, {92, 80, 62}, {62, 56, 44}, 0.1f}},
        // Dry summer grass.
        {"terrain2", {{84, 100, 46}, {136, 146, 80}, {160, 160, 96}, {112, 100, 78}, {84, 76, 60}, 0.4f}},
        // Woodland floor: moss over dark soil.
        {"terrain3", {{44, 70, 32}, {78, 102, 46}, {96, 100, 58}, {80, 70, 56}, {54, 48, 40}, 0.9f}},
    };
    std::uint32_t seed = kSeed;
    for (const GroundSpec& g : grounds) {
        // Blades about two and a half inches long at the 72-unit tiling in both.
        WriteJpeg(terrain + g.name + ".jpg", GrassTile(512, g.palette, seed, 18.0f), 92);
        WriteJpeg(terrain + "detail/" + g.name + "~d.jpg", GrassTile(256, g.palette, seed + 1, 9.0f), 92);
        seed += 1000;
    }
    WriteTga(data + "/ui/compass2.tga", CompassRose());
    return 0;
}
