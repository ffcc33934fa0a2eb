#pragma once

// The analytic sky of each time-of-day preset, as a colour for every direction: a gradient from
// the horizon to the zenith, the sun's glow (and its disc where the program draws no flare), a
// layer of fBm clouds lit from the sun's side, a warm horizon band at sunrise and sunset, and
// stars at night. Every picture of the sky is sampled from it, so the six box faces meet
// without seams and the environment maps show the same sky.
//
// Box faces use the cube-map convention of the program's cube textures and of the sky model:
// east = +X, west = -X, top = +Y, bottom = -Y, north = +Z, south = -Z; pixel (s, t) of a face
// (t = 0 the top row) has u = 2s - 1, v = 2t - 1 and looks along FaceDirection(face, u, v).
//
// Header-only and free of the program's libraries: the sky generator and the tests share it.
// Deterministic for a given seed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace skypaint {

struct Dir {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

inline Dir Normalised(Dir d) {
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return len > 0.0f ? Dir{d.x / len, d.y / len, d.z / len} : Dir{0.0f, 1.0f, 0.0f};
}
inline float Dot(const Dir& a, const Dir& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Rgb {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};
inline Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb Add(const Rgb& a, const Rgb& b, float k) { return {a.r + b.r * k, a.g + b.g * k, a.b + b.b * k}; }
inline float Smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// 0xFFRRGGBB from 0..255 floats.
inline std::uint32_t ToArgb(const Rgb& c) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return 0xFF000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

enum Face : int { kEast = 0, kWest, kTop, kBottom, kNorth, kSouth, kFaceCount };
// The names in the sky textures' file names, by Face.
inline constexpr const char* kFaceNames[kFaceCount] = {"east", "west", "top", "bottom", "north", "south"};

inline Dir FaceDirection(int face, float u, float v) {
    switch (face) {
        case kEast: return {1.0f, -v, -u};
        case kWest: return {-1.0f, -v, u};
        case kTop: return {u, 1.0f, v};
        case kBottom: return {u, -1.0f, -v};
        case kNorth: return {u, -v, 1.0f};
        default: return {-u, -v, -1.0f};
    }
}

// The face a direction meets and where (u, v in -1..1), the inverse of FaceDirection.
inline void FaceOf(const Dir& d, int& face, float& u, float& v) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    if (ax >= ay && ax >= az) {
        face = d.x > 0.0f ? kEast : kWest;
        u = (d.x > 0.0f ? -d.z : d.z) / ax;
        v = -d.y / ax;
    } else if (ay >= az) {
        face = d.y > 0.0f ? kTop : kBottom;
        u = d.x / ay;
        v = (d.y > 0.0f ? d.z : -d.z) / ay;
    } else {
        face = d.z > 0.0f ? kNorth : kSouth;
        u = (d.z > 0.0f ? d.x : -d.x) / az;
        v = -d.y / az;
    }
}

// What one preset's sky looks like. Colours in 0..255.
struct SkyLook {
    const char* name;
    float sunAngleDegrees;  // as the program's preset: towards the sun = (cos a, sin a, 0)
    Rgb zenith;
    Rgb horizon;
    Rgb ground;             // below the horizon (seen only in reflections and below the terrain)
    Rgb glow;               // the light around the sun (or the moon)
    float glowStrength;
    float glowWidth;        // exponent of the wide glow: higher is narrower
    bool sunDisc;           // paint the sun's disc (presets whose sun has no flare of its own)
    Rgb band;               // warm band along the horizon on the sun's side
    float bandStrength;
    float cloudCover;       // 0 clear .. 1 overcast
    Rgb cloudLit;
    Rgb cloudShade;
    int stars;              // how many
};

// The six presets in the program's order: sunrise, morning, noon, afternoon, sunset, evening.
inline const SkyLook& LookOf(int preset) {
    static const SkyLook looks[6] = {
        {"sunrise", 15, {62, 84, 138}, {238, 172, 128}, {70, 62, 60}, {255, 196, 140}, 0.85f, 6.0f, true,
         {255, 150, 100}, 0.55f, 0.42f, {246, 176, 160}, {120, 96, 120}, 0},
        {"morning", 45, {58, 118, 204}, {178, 208, 234}, {92, 104, 96}, {255, 248, 226}, 0.45f, 10.0f, false,
         {0, 0, 0}, 0.0f, 0.38f, {250, 250, 252}, {168, 178, 196}, 0},
        {"noon", 90, {38, 102, 200}, {168, 202, 236}, {96, 110, 96}, {255, 255, 240}, 0.35f, 14.0f, false,
         {0, 0, 0}, 0.0f, 0.34f, {255, 255, 255}, {176, 186, 204}, 0},
        {"afternoon", 135, {52, 112, 192}, {192, 206, 222}, {96, 104, 92}, {255, 240, 210}, 0.45f, 10.0f, false,
         {255, 220, 170}, 0.12f, 0.40f, {252, 246, 236}, {170, 172, 186}, 0},
        {"sunset", 165, {58, 58, 112}, {250, 138, 78}, {66, 52, 50}, {255, 168, 92}, 0.95f, 5.0f, true,
         {255, 120, 70}, 0.65f, 0.45f, {236, 122, 104}, {96, 72, 104}, 0},
        {"evening", 135, {6, 10, 30}, {26, 36, 72}, {10, 12, 20}, {70, 84, 120}, 0.25f, 8.0f, false,
         {0, 0, 0}, 0.0f, 0.30f, {44, 52, 84}, {14, 18, 34}, 1600},
    };
    return looks[std::clamp(preset, 0, 5)];
}

class SkyPainter {
public:
    SkyPainter(const SkyLook& look, std::uint32_t seed) : mLook(look), mSeed(seed) {
        const float a = look.sunAngleDegrees * 3.14159265f / 180.0f;
        mSun = Normalised({std::cos(a), std::sin(a), 0.0f});
        std::uint32_t s = seed ^ 0x9E3779B9u;
        for (int i = 0; i < look.stars; ++i) {
            // Uniform over the sphere; only those above the horizon are kept.
            const float z = Unit(s) * 2.0f - 1.0f;
            const float phi = Unit(s) * 6.2831853f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const Dir d{r * std::cos(phi), z, r * std::sin(phi)};
            const float brightness = 0.25f + 0.75f * std::pow(Unit(s), 3.0f);
            if (d.y > 0.02f) mStars.push_back({d, brightness});
        }
    }

    const Dir& Sun() const { return mSun; }

    // The sky's colour seen along `direction` (any length), 0..255.
    Rgb Colour(Dir direction) const {
        const Dir d = Normalised(direction);
        const float up = std::max(d.y, 0.0f);
        Rgb c = Mix(mLook.horizon, mLook.zenith, std::pow(up, 0.45f));

        const float toSun = std::max(Dot(d, mSun), 0.0f);
        c = Add(c, mLook.glow, mLook.glowStrength * (0.55f * std::pow(toSun, mLook.glowWidth) +
                                                     0.45f * std::pow(toSun, mLook.glowWidth * 12.0f)));

        if (mLook.bandStrength > 0.0f) {
            const float low = std::pow(1.0f - up, 5.0f);
            const float horizontal = std::sqrt(d.x * d.x + d.z * d.z);
            const float side = horizontal > 0.0f ? 0.5f + 0.5f * (d.x * mSun.x + d.z * mSun.z) / horizontal : 0.5f;
            c = Mix(c, mLook.band, std::clamp(mLook.bandStrength * low * side * side, 0.0f, 1.0f));
        }

        if (up > 0.0f && mLook.cloudCover > 0.0f) c = Clouds(d, c);

        if (mLook.sunDisc) {
            // About 2.5 degrees across, with a soft edge.
            const float disc = Smoothstep(0.99955f, 0.99975f, Dot(d, mSun));
            c = Mix(c, Rgb{255, 244, 214}, disc);
        }

        // Below the horizon the sky fades into the ground colour.
        if (d.y < 0.0f) c = Mix(c, mLook.ground, Smoothstep(0.0f, 0.18f, -d.y));
        return c;
    }

    // One box face, size x size, 0xFFRRGGBB rows top first; stars included.
    std::vector<std::uint32_t> PaintFace(int face, int size) const {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
        std::vector<Rgb> colours(pixels.size());
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float u = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 1.0f;
                const float v = 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 1.0f;
                colours[static_cast<std::size_t>(y) * size + x] = Colour(FaceDirection(face, u, v));
            }
        }
        // A star covers about one pixel of the full-size face: in a smaller picture it shares
        // its pixel with more sky and shows dimmer.
        const float share = std::min(1.0f, static_cast<float>(size) * static_cast<float>(size) / (512.0f * 512.0f));
        for (const Star& star : mStars) {
            int f = 0;
            float u = 0.0f, v = 0.0f;
            FaceOf(star.direction, f, u, v);
            if (f != face) continue;
            Splat(colours, size, (u + 1.0f) * 0.5f * static_cast<float>(size) - 0.5f,
                  (v + 1.0f) * 0.5f * static_cast<float>(size) - 0.5f, share * star.brightness * StarFade(star.direction));
        }
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = ToArgb(colours[i]);
        return pixels;
    }

    // The sky seen from below, as water reflects it: pixel (s, t) looks along the upward
    // direction whose x and z are 2s - 1 and 2t - 1 (outside the unit circle: the horizon).
    std::vector<std::uint32_t> PaintReflection(int size) const {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float rx = 2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(size) - 1.0f;
                const float rz = 2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(size) - 1.0f;
                const float ry = std::sqrt(std::max(0.0f, 1.0f - rx * rx - rz * rz));
                pixels[static_cast<std::size_t>(y) * size + x] = ToArgb(Colour({rx, ry, rz}));
            }
        }
        return pixels;
    }

private:
    struct Star {
        Dir direction;
        float brightness;
    };

    static float Unit(std::uint32_t& s) {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Hash(int x, int y) const {
        std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + mSeed;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0f;
    }
    float Noise(float x, float y) const {
        const float fx = std::floor(x), fy = std::floor(y);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const float tx = x - fx, ty = y - fy;
        const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
        const float a = Hash(ix, iy), b = Hash(ix + 1, iy), c = Hash(ix, iy + 1), e = Hash(ix + 1, iy + 1);
        return (a + (b - a) * sx) + ((c + (e - c) * sx) - (a + (b - a) * sx)) * sy;
    }
    float Fbm(float x, float y) const {
        float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
        for (int octave = 0; octave < 5; ++octave) {
            sum += amplitude * Noise(x, y);
            norm += amplitude;
            x = x * 2.03f + 17.1f;
            y = y * 2.03f - 9.7f;
            amplitude *= 0.5f;
        }
        return sum / norm;
    }

    // A flat cloud layer overhead: seen flatter and thinner towards the horizon.
    Rgb Clouds(const Dir& d, const Rgb& sky) const {
        const float h = std::max(d.y, 0.08f);
        const float px = d.x / h * 1.6f, pz = d.z / h * 1.6f;
        // Stretched a little along x: wind-drawn streaks.
        const float n = Fbm(px * 0.55f, pz);
        const float threshold = 1.0f - mLook.cloudCover;
        float density = Smoothstep(threshold * 0.75f + 0.12f, threshold * 0.75f + 0.42f, n);
        density *= Smoothstep(0.02f, 0.22f, d.y);
        if (density <= 0.0f) return sky;
        // The side of a cloud towards the sun is lit: sample the layer a step sunwards.
        const float ahead = Fbm((px + mSun.x * 0.18f) * 0.55f, pz + mSun.z * 0.18f);
        const float lit = std::clamp(0.55f + (n - ahead) * 3.0f + 0.35f * std::max(Dot(d, mSun), 0.0f), 0.0f, 1.0f);
        const Rgb cloud = Mix(mLook.cloudShade, mLook.cloudLit, lit);
        return Mix(sky, cloud, density * 0.92f);
    }

    // Stars fade out towards the horizon and behind clouds.
    float StarFade(const Dir& d) const {
        float fade = Smoothstep(0.02f, 0.2f, d.y);
        if (mLook.cloudCover > 0.0f) {
            const float h = std::max(d.y, 0.08f);
            const float n = Fbm(d.x / h * 1.6f * 0.55f, d.z / h * 1.6f);
            const float threshold = 1.0f - mLook.cloudCover;
            fade *= 1.0f - Smoothstep(threshold * 0.75f + 0.12f, threshold * 0.75f + 0.42f, n);
        }
        return fade;
    }

    // A small soft dot (two pixels across) added at a sub-pixel position.
    static void Splat(std::vector<Rgb>& colours, int size, float fx, float fy, float brightness) {
        const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
        const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
        const float weights[2][2] = {{(1 - tx) * (1 - ty), tx * (1 - ty)}, {(1 - tx) * ty, tx * ty}};
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 2; ++i) {
                const int x = x0 + i, y = y0 + j;
                if (x < 0 || y < 0 || x >= size || y >= size) continue;
                Rgb& c = colours[static_cast<std::size_t>(y) * size + x];
                const float k = 1.6f * 255.0f * brightness * weights[j][i];
                c = Add(c, Rgb{0.92f, 0.94f, 1.0f}, k);
            }
        }
    }

    SkyLook mLook;
    std::uint32_t mSeed;
    Dir mSun;
    std::vector<Star> mStars;
};

}  // namespace skypaint
