// Writes the default assets of data\default\ (the stand-ins every loader falls back to; the
// default model and animation come from the model generator, assets/models/) and the point
// markers of data\ui\ that start-up loads.
//
//   default_assets <data folder>

#include <cmath>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

constexpr std::uint32_t kSeed = 0x7A21D5u;

// Neutral grey check: 8-pixel squares of two greys around 128.
Image GreyCheck() {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) image.At(x, y) = Grey(((x / 8 + y / 8) % 2) ? 144 : 112);
    }
    return image;
}

// One face of the sky-grey cube: light grey, a little bluer and darker towards the zenith.
// Face directions follow the cube convention (+X -X +Y -Y +Z -Z, y up).
Image CubeFace(int face, int size) {
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = 2.0f * (x + 0.5f) / size - 1.0f, v = 2.0f * (y + 0.5f) / size - 1.0f;
            const float dirs[6][3] = {{1, -v, -u}, {-1, -v, u}, {u, 1, v}, {u, -1, -v}, {u, -v, 1}, {-u, -v, -1}};
            const float* d = dirs[face];
            const float up = d[1] / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float t = up > 0 ? up : 0;
            image.At(x, y) = Argb(255, static_cast<int>(190 - 30 * t), static_cast<int>(194 - 20 * t),
                                  static_cast<int>(200 - 4 * t));
        }
    }
    return image;
}

// Half a second of a soft tone: a sine with a gentle attack and a fading tail.
std::vector<std::int16_t> SoftTone() {
    const int rate = 22050;
    const int count = rate / 2;
    std::vector<std::int16_t> samples(count);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double attack = std::fmin(1.0, t / 0.02);
        const double release = std::fmin(1.0, (0.5 - t) / 0.15);
        const double envelope = attack * release * release;
        samples[i] = static_cast<std::int16_t>(std::lround(9000.0 * envelope * std::sin(2 * 3.14159265358979 * 660.0 * t)));
    }
    return samples;
}

// A 16-pixel point marker: a filled square with a dark rim, transparent around it.
Image PointMarker(std::uint32_t fill) {
    Image image(16, 16, 0x00000000u);
    for (int y = 3; y <= 12; ++y) {
        for (int x = 3; x <= 12; ++x) {
            const bool rim = x == 3 || x == 12 || y == 3 || y == 12;
            image.At(x, y) = rim ? Argb(255, 20, 20, 20) : fill;
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: default_assets <data folder>");
    const std::string data = argv[1];
    const std::string def = data + "/default/";
    const std::string ui = data + "/ui/";

    WriteJpeg(def + "default.jpg", GreyCheck(), 95);
    WriteJpeg(def + "default_white.jpg", Image(8, 8, Grey(255)), 100);
    WriteJpeg(def + "default_lmap.jpg", Image(8, 8, Grey(0x7F)), 100);
    const TileNoise noise(kSeed);
    WriteJpeg(def + "default_near_detail.jpg", GreyDetail(128, noise, 16, 3, 40), 95);
    WriteJpeg(def + "default_far_detail.jpg", GreyDetail(256, TileNoise(kSeed + 1), 4, 5, 48), 95);

    std::vector<Image> faces;
    for (int face = 0; face < 6; ++face) faces.push_back(CubeFace(face, 32));
    WriteDdsCube(def + "default_cube.dds", faces);

    WriteWav(def + "default.wav", SoftTone(), 22050);

    WriteTga(ui + "CtrlPoint.tga", PointMarker(Argb(255, 240, 240, 240)));
    WriteTga(ui + "SelCtrlPoint.tga", PointMarker(Argb(255, 255, 60, 40)));
    WriteTga(ui + "FirstCtrlPoint.tga", PointMarker(Argb(255, 60, 220, 60)));
    return 0;
}
