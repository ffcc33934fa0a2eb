// The house materials as packed: the wall texture must be opaque to the last texel (any alpha
// below 255 makes a texture transparent, and the walls would be drawn as see-through), and the
// detail textures must be grey around the middle (they multiply the wall and trim colours).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/PackageFile.h"
#include "platform/image/Image.h"
#include "tests/support/TestSupport.h"

namespace {

img::Image PackedImage(PackageFile& package, const std::string& name, bool tga) {
    img::Image image;
    std::unique_ptr<DataStream> stream = package.Open(name);
    EXPECT_NE(stream, nullptr) << name;
    if (!stream) return image;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream->GetSize()));
    stream->Read(bytes.data(), bytes.size());
    std::string error;
    const bool ok = tga ? img::DecodeTga(bytes.data(), bytes.size(), image, &error)
                        : img::DecodeJpeg(bytes.data(), bytes.size(), image, &error);
    EXPECT_TRUE(ok) << name << ": " << error;
    return image;
}

TEST(BuildingContentTest, TheWallIsOpaqueAndTheDetailTexturesAreGreyAroundTheMiddle) {
    PackageFile package;
    ASSERT_TRUE(package.Load(testsupport::BinDir() + "/../tksaver.dat")) << package.LastError();

    const img::Image wall = PackedImage(package, "data\\building\\wall\\wall1.tga", true);
    ASSERT_GT(wall.width, 0);
    int translucent = 0;
    for (std::uint32_t t : wall.texels) translucent += (t >> 24) != 0xFFu;
    EXPECT_EQ(translucent, 0);

    for (const char* name : {"data\\building\\wall\\detail\\wall_detail.jpg", "data\\building\\wall\\detail\\trim_detail.jpg"}) {
        const img::Image detail = PackedImage(package, name, false);
        ASSERT_GT(detail.width, 0) << name;
        double sum = 0.0;
        int coloured = 0;
        for (std::uint32_t t : detail.texels) {
            const int r = (t >> 16) & 0xFF, g = (t >> 8) & 0xFF, b = t & 0xFF;
            sum += (r + g + b) / 3.0;
            coloured += std::abs(r - g) > 3 || std::abs(g - b) > 3;
        }
        EXPECT_NEAR(sum / static_cast<double>(detail.texels.size()), 128.0, 3.0) << name;
        EXPECT_EQ(coloured, 0) << name;
    }
}

}  // namespace
