// The particle frames of the water effects:
//   data\effect\spray00.tga ... spray05.tga     fountain and waterfall spray
//   data\effect\splash00.tga ... splash05.tga   the jumping jet's landing splash
// 64 x 64, 32-bit with alpha. The lamp glows (data\ui\corona_*.bmp) come with the sky.
//
//   effects_assets <data folder>

#include <cstdio>
#include <string>

#include "assets/effects/DropletPainter.h"
#include "assets/kit/AssetKit.h"

using namespace assetkit;

namespace {

void WriteFrame(const std::string& path, std::vector<std::uint32_t> pixels) {
    Image image(droplets::kFrameSize, droplets::kFrameSize);
    image.pixels = std::move(pixels);
    WriteTga(path, image);
}

std::string FrameName(const std::string& data, const char* base, int frame) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", frame);
    return data + "/effect/" + base + number + ".tga";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) Fail("usage: effects_assets <data folder>");
    const std::string data = argv[1];
    for (int frame = 0; frame < droplets::kSprayFrames; ++frame) {
        WriteFrame(FrameName(data, "spray", frame), droplets::PaintSpray(frame, droplets::kFrameSize));
    }
    for (int frame = 0; frame < droplets::kSplashFrames; ++frame) {
        WriteFrame(FrameName(data, "splash", frame), droplets::PaintSplash(frame, droplets::kFrameSize));
    }
    return 0;
}
