// Writes the sky of every time-of-day preset and the glow pictures:
//   data\skybox\sky_<preset>_<face>.jpg   the sky box faces (512 x 512)
//   data\envmap\<preset>_env.dds          the same sky as a cube map (128 x 128 faces)
//   data\envmap\<preset>_env.jpg          the sky seen from below, for water (256 x 256)
//   data\skybox\sun.bmp                   the sun flare: a radial glow on black (additive)
//   data\skybox\moon.tga                  the moon: a shaded disc with alpha
//   data\ui\corona_garden_point.bmp, corona_house_spot.bmp   lamp glows (additive)
//
//   sky_assets <data folder>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/sky/SkyPainter.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0x5C1E5u;
constexpr int kFaceSize = 512;
constexpr int kEnvFaceSize = 128;
constexpr int kReflectionSize = 256;
constexpr int kSwatchSize = 128;

Image FromPixels(int size, std::vector<std::uint32_t> pixels) {
    Image image(size, size);
    image.pixels = std::move(pixels);
    return image;
}

// In full screen the device lifts every frame through a ramp that turns everything at or above
// its top input (0.70 for the warm presets sunrise, sunset and evening, 0.825 for the others)
// into white. The sky's pictures are scaled into that range, so that its bright parts (the
// horizon, the sun's glow, lit clouds) keep their shading instead of clipping to flat white.
// One step below the top, where the ramp would jump to white.
float RampTop(int preset) { return ((preset == 0 || preset == 4 || preset == 5) ? 0.70f : 0.825f) - 1.5f / 255.0f; }

std::vector<std::uint32_t> Scaled(std::vector<std::uint32_t> pixels, float scale) {
    for (std::uint32_t& p : pixels) {
        auto channel = [&](int shift) { return static_cast<int>(static_cast<float>((p >> shift) & 0xFFu) * scale + 0.5f); };
        p = Argb(static_cast<int>(p >> 24), channel(16), channel(8), channel(0));
    }
    return pixels;
}

// A 24-bit bottom-up BMP: the format the program's glow pictures use.
void WriteBmp(const std::string& path, const Image& image) {
    const int rowBytes = (image.width * 3 + 3) & ~3;
    const std::uint32_t dataSize = static_cast<std::uint32_t>(rowBytes * image.height);
    std::vector<std::uint8_t> out(54 + dataSize, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, 54 + dataSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(image.width));
    put32(22, static_cast<std::uint32_t>(image.height));
    out[26] = 1;
    out[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < image.height; ++y) {
        std::uint8_t* row = out.data() + 54 + static_cast<std::size_t>(image.height - 1 - y) * rowBytes;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            row[x * 3 + 0] = static_cast<std::uint8_t>(p);
            row[x * 3 + 1] = static_cast<std::uint8_t>(p >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(p >> 16);
        }
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        Fail("cannot write " + path);
    }
}

// A radial glow on black: a bright core with a soft halo, `rays` faint spokes (0 for none),
// tinted by `tint` (0..1 per channel).
Image Glow(int size, float core, float halo, int rays, const float (&tint)[3]) {
    Image image(size, size);
    const float centre = static_cast<float>(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - centre) / centre;
            const float dy = (static_cast<float>(y) + 0.5f - centre) / centre;
            const float r = std::sqrt(dx * dx + dy * dy);
            float v = std::exp(-(r * r) / (core * core)) + 0.45f * std::exp(-r / halo);
            if (rays > 0) {
                const float angle = std::atan2(dy, dx);
                v += 0.18f * std::pow(std::fabs(std::cos(angle * static_cast<float>(rays) * 0.5f)), 24.0f) *
                     std::exp(-r * 2.5f);
            }
            // Black at the edge, so the additive sprite shows no square.
            v *= skypaint::Smoothstep(1.0f, 0.8f, r);
            image.At(x, y) = Argb(255, static_cast<int>(std::min(1.0f, v * tint[0]) * 255.0f + 0.5f),
                                  static_cast<int>(std::min(1.0f, v * tint[1]) * 255.0f + 0.5f),
                                  static_cast<int>(std::min(1.0f, v * tint[2]) * 255.0f + 0.5f));
        }
    }
    return image;
}

// The moon: a softly lit disc with darker maria, transparent outside.
Image Moon(int size) {
    const TileNoise noise(kSeed + 7);
    Image image(size, size, 0x00000000u);
    const float centre = static_cast<float>(size) * 0.5f;
    const float radius = centre - 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - centre) / radius;
            const float dy = (static_cast<float>(y) + 0.5f - centre) / radius;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float alpha = skypaint::Smoothstep(1.0f, 0.94f, r);
            if (alpha <= 0.0f) continue;
            // Lit from the upper left; the maria are large, soft, darker patches.
            const float nz = std::sqrt(std::max(0.0f, 1.0f - r * r));
            const float light = 0.78f + 0.22f * (-0.45f * dx - 0.45f * dy + 0.77f * nz);
            const float maria = noise.Fbm(static_cast<float>(x) / size, static_cast<float>(y) / size, 3, 3);
            const float shade = light * (1.0f - 0.28f * skypaint::Smoothstep(0.45f, 0.7f, maria));
            image.At(x, y) = Argb(static_cast<int>(alpha * 255.0f + 0.5f), static_cast<int>(236 * shade),
                                  static_cast<int>(234 * shade), static_cast<int>(222 * shade));
        }
    }
    return image;
}

// The environment settings' picture of a preset: looking towards the sun (east or west as it
// stands), tilted up a little, over low hills and two trees lit by the preset's own horizon.
Image Swatch(const skypaint::SkyPainter& painter, const skypaint::SkyLook& look, int size) {
    const float sunX = painter.Sun().x;
    const float ahead = sunX < -0.05f ? -1.0f : 1.0f;
    const float pitch = 0.2f;   // radians up from the horizon
    const float spread = 0.7f;  // tangent of half the field of view
    const skypaint::Dir forward{ahead * std::cos(pitch), std::sin(pitch), 0.0f};
    const skypaint::Dir up{-ahead * std::sin(pitch), std::cos(pitch), 0.0f};
    const skypaint::Dir right{0.0f, 0.0f, -ahead};
    const float light = (0.3f * look.horizon.r + 0.55f * look.horizon.g + 0.15f * look.horizon.b) / 255.0f;
    const skypaint::Rgb land = skypaint::Mix(skypaint::Rgb{58, 104, 50}, look.horizon, 0.22f);
    const skypaint::Rgb lit{land.r * (0.25f + 0.75f * light), land.g * (0.25f + 0.75f * light), land.b * (0.25f + 0.75f * light)};
    const skypaint::Rgb shade{lit.r * 0.62f, lit.g * 0.62f, lit.b * 0.68f};
    Image image(size, size);
    constexpr int kSamples = 3;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            skypaint::Rgb sum;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (2.0f * (static_cast<float>(x) + (sx + 0.5f) / kSamples) / size - 1.0f) * spread;
                    const float v = (1.0f - 2.0f * (static_cast<float>(y) + (sy + 0.5f) / kSamples) / size) * spread;
                    const skypaint::Dir d{forward.x + u * right.x + v * up.x, forward.y + u * right.y + v * up.y,
                                          forward.z + u * right.z + v * up.z};
                    skypaint::Rgb c = painter.Colour(d);
                    // Screen height of the land: gentle hills, and two round trees on them.
                    const float px = (static_cast<float>(x) + (sx + 0.5f) / kSamples) / size;
                    const float py = (static_cast<float>(y) + (sy + 0.5f) / kSamples) / size;
                    const float hill = 0.78f + 0.035f * std::sin(px * 9.0f + 1.3f) + 0.02f * std::sin(px * 23.0f);
                    const float treeA = std::hypot((px - 0.22f) * 1.0f, (py - 0.70f) * 0.9f);
                    const float treeB = std::hypot((px - 0.80f) * 1.0f, (py - 0.72f) * 0.9f);
                    if (py > hill) {
                        c = skypaint::Mix(lit, shade, std::clamp((py - hill) * 4.0f, 0.0f, 1.0f));
                    } else if (treeA < 0.085f || treeB < 0.065f || (std::fabs(px - 0.22f) < 0.012f && py > 0.7f) ||
                               (std::fabs(px - 0.80f) < 0.01f && py > 0.72f)) {
                        c = shade;
                    }
                    sum = skypaint::Add(sum, c, 1.0f / (kSamples * kSamples));
                }
            }
            image.At(x, y) = skypaint::ToArgb(sum);
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: sky_assets <data folder>");
    const std::string data = argv[1];

    for (int preset = 0; preset < 6; ++preset) {
        const skypaint::SkyLook& look = skypaint::LookOf(preset);
        const skypaint::SkyPainter painter(look, kSeed + static_cast<std::uint32_t>(preset));
        const float top = RampTop(preset);
        std::vector<Image> envFaces;
        for (int face = 0; face < skypaint::kFaceCount; ++face) {
            const std::string name =
                data + "/skybox/sky_" + look.name + "_" + skypaint::kFaceNames[face] + ".jpg";
            WriteJpeg(name, FromPixels(kFaceSize, Scaled(painter.PaintFace(face, kFaceSize), top)), 92);
            envFaces.push_back(FromPixels(kEnvFaceSize, Scaled(painter.PaintFace(face, kEnvFaceSize), top)));
        }
        WriteDdsCube(data + "/envmap/" + look.name + "_env.dds", envFaces);
        WriteJpeg(data + "/envmap/" + look.name + "_env.jpg",
                  FromPixels(kReflectionSize, Scaled(painter.PaintReflection(kReflectionSize), top)), 92);
        WriteJpeg(data + "/skybox/" + look.name + ".jpg", Swatch(painter, look, kSwatchSize), 92);
    }

    WriteTga(data + "/skybox/moon.tga", Moon(64));
    WriteBmp(data + "/skybox/sun.bmp", Glow(128, 0.2f, 0.3f, 12, {1.0f, 0.95f, 0.82f}));
    WriteBmp(data + "/ui/corona_garden_point.bmp", Glow(64, 0.16f, 0.25f, 0, {1.0f, 0.86f, 0.6f}));
    WriteBmp(data + "/ui/corona_house_spot.bmp", Glow(64, 0.12f, 0.2f, 8, {1.0f, 0.8f, 0.55f}));
    return 0;
}
