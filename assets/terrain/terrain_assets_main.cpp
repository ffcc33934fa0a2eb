// Writes the ground textures of data\terrain\ with their detail twins in data\terrain\detail\,
// and the compass rose data\ui\compass2.tga of the top-down view.
//
//   terrain_assets <data folder>
//
// A ground texture covers a 1200-unit tile of the lot (about 2.3 units a texel): grass with
// patches of bare soil, tileable. Its twin "<name>~d.jpg" covers a 72-unit tile (about 0.3
// units a texel) with the same colours at blade-and-grain scale; the terrain shows it close to
// the eye and fades it out with distance.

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

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The colours of one ground: two greens of grass, a dry grass, two soils.
struct Palette {
    Colour grassDark, grassLight, grassDry, soil, soilDark;
    float soilCover;  // 0..1: how much of the ground is bare
};

// How bare the ground is at (u, v) of the tile, 0 grass .. 1 soil; shared by a ground and its
// twin only in palette, since the twin tiles 16 times faster.
float SoilAmount(const TileNoise& noise, float u, float v, float cover) {
    const float n = 0.7f * noise.Fbm(u, v, 4, 5) + 0.3f * noise.Fbm(u + 0.5f, v + 0.25f, 12, 3);
    const float edge = 0.64f - 0.2f * cover;
    return SmoothStep(edge - 0.04f, edge + 0.04f, n);
}

Image GroundTexture(int size, const Palette& p, std::uint32_t seed) {
    const TileNoise shape(seed);
    const TileNoise tone(seed + 11);
    const TileNoise dry(seed + 23);
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float t = tone.Fbm(u, v, 6, 5);
            Colour grass = Mix(p.grassDark, p.grassLight, SmoothStep(0.3f, 0.75f, t));
            grass = Mix(grass, p.grassDry, 0.6f * SmoothStep(0.55f, 0.8f, dry.Fbm(u, v, 4, 4)));
            const float soilT = shape.Fbm(u + 0.37f, v + 0.11f, 16, 3);
            const Colour soil = Mix(p.soilDark, p.soil, soilT);
            Colour c = Mix(grass, soil, SoilAmount(shape, u, v, p.soilCover));
            // Grain: every texel a little lighter or darker, so close views are not smooth.
            const float grain = 0.88f + 0.24f * Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed);
            image.At(x, y) = ToArgb(Scale(c, grain));
        }
    }
    return image;
}

// Blades of grass as short slanted strokes over a grain of soil and leaf colours, wrapping at
// the tile's edges so that the twin tiles seamlessly.
Image DetailTwin(int size, const Palette& p, std::uint32_t seed) {
    const TileNoise tone(seed + 101);
    const TileNoise bare(seed + 113);
    std::vector<Colour> texels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float t = tone.Fbm(u, v, 8, 4);
            const Colour grass = Mix(p.grassDark, p.grassLight, t);
            const Colour soil = Mix(p.soilDark, p.soil, Hash01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed + 7));
            const float soilT = SmoothStep(0.45f, 0.75f, bare.Fbm(u, v, 4, 4)) * (0.35f + 0.5f * p.soilCover);
            texels[static_cast<std::size_t>(y) * size + x] = Mix(grass, soil, soilT);
        }
    }
    // Strokes: each a few texels long, lighter at the tip, leaning a little either way.
    std::uint32_t state = seed * 2654435761u + 1u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    const int blades = size * size / 6;
    for (int i = 0; i < blades; ++i) {
        const float x0 = next() * size, y0 = next() * size;
        const float length = 3.0f + next() * 5.0f;
        const float lean = (next() - 0.5f) * 0.9f;
        const float shade = 0.75f + 0.45f * next();
        const Colour tip = Scale(Mix(p.grassLight, p.grassDry, next() * 0.5f), shade);
        const Colour root = Scale(p.grassDark, shade);
        const int steps = static_cast<int>(length * 2.0f);
        for (int s = 0; s <= steps; ++s) {
            const float k = static_cast<float>(s) / static_cast<float>(steps);
            const int px = ((static_cast<int>(std::floor(x0 + std::sin(lean) * length * k)) % size) + size) % size;
            const int py = ((static_cast<int>(std::floor(y0 - std::cos(lean) * length * k)) % size) + size) % size;
            Colour& c = texels[static_cast<std::size_t>(py) * size + px];
            c = Mix(c, Mix(root, tip, k), 0.7f);
        }
    }
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) image.At(x, y) = ToArgb(texels[static_cast<std::size_t>(y) * size + x]);
    }
    return image;
}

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
        // The default scene's ground: a mown lawn worn to soil in places.
        {"terrain5", {{58, 92, 34}, {104, 142, 54}, {140, 142, 72}, {122, 94, 64}, {86, 66, 46}, 0.35f}},
        // A lush meadow, almost no soil.
        {"terrain1", {{46, 96, 30}, {92, 150, 48}, {120, 150, 60}, {110, 88, 60}, {78, 60, 42}, 0.1f}},
        // Dry summer grass.
        {"terrain2", {{98, 104, 48}, {156, 150, 84}, {182, 168, 102}, {140, 112, 76}, {104, 84, 58}, 0.4f}},
        // Woodland floor: dark soil and moss.
        {"terrain3", {{50, 74, 32}, {84, 104, 46}, {104, 96, 58}, {96, 74, 52}, {62, 48, 36}, 0.7f}},
    };
    std::uint32_t seed = kSeed;
    for (const GroundSpec& g : grounds) {
        WriteJpeg(terrain + g.name + ".jpg", GroundTexture(512, g.palette, seed), 92);
        WriteJpeg(terrain + "detail/" + g.name + "~d.jpg", DetailTwin(256, g.palette, seed), 92);
        seed += 1000;
    }
    WriteTga(data + "/ui/compass2.tga", CompassRose());
    return 0;
}
