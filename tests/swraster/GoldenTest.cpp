// Golden pictures: one small scene per span filler, rendered through the plain and the SSE2
// colour lanes and over threads, must match its reference picture in tests/swraster/golden/ to the bit (all
// four bytes of every pixel).
//
// A missing reference is written and the test fails, so that a person looks at the new
// picture before it is committed. TW_UPDATE_GOLDEN=1 rewrites every reference (after a
// deliberate change of the rasteriser's output).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image/Image.h"
#include "render/sw/SwScenes.h"

namespace swtest {
namespace {

constexpr std::uint32_t kClearColour = 0xFF3A4A5Au;

std::string GoldenPath(const std::string& name) { return std::string(TW_SOURCE_DIR) + "/tests/swraster/golden/" + name + ".png"; }

Canvas Render(const FillerScene& scene, bool simd, int threads) {
    const SceneCamera cam;
    static const SceneTextures textures;
    Canvas canvas(cam.width, cam.height, kClearColour);
    sw::Rasteriser r;
    r.SetSimd(simd);
    r.SetThreads(threads);
    canvas.Bind(r);
    DrawFillerScene(r, cam, textures, scene);
    return canvas;
}

img::Image ToImage(const Canvas& c) {
    img::Image image(c.width, c.height);
    image.texels = c.colour;
    return image;
}

bool ReadReference(const std::string& path, img::Image& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return img::DecodePng(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out);
}

void WriteReference(const std::string& path, const img::Image& image) {
    const std::vector<std::uint8_t> png = img::EncodePng(image, true);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class SwRasterGolden : public ::testing::TestWithParam<FillerScene> {};

}  // namespace

void PrintTo(const FillerScene& scene, std::ostream* os) { *os << scene.name; }

namespace {

TEST_P(SwRasterGolden, MatchesReferenceToTheBit) {
    const FillerScene& scene = GetParam();
    const Canvas scalar = Render(scene, false, 1);
    const Canvas simd = Render(scene, true, 1);
    const Canvas threaded = Render(scene, true, 8);
    ASSERT_EQ(scalar.colour, simd.colour) << "the plain and SSE2 lanes disagree";
    ASSERT_EQ(scalar.depth, simd.depth);
    ASSERT_EQ(scalar.colour, threaded.colour) << "bands of rows on threads change the picture";
    ASSERT_EQ(scalar.depth, threaded.depth);
    EXPECT_GT(scalar.CountNot(kClearColour), scalar.width * scalar.height / 10) << "the scene draws almost nothing";

    const std::string path = GoldenPath(scene.name);
    const char* update = std::getenv("TW_UPDATE_GOLDEN");
    img::Image reference;
    if ((update && *update == '1') || !ReadReference(path, reference)) {
        WriteReference(path, ToImage(scalar));
        if (!(update && *update == '1')) FAIL() << "new reference written to " << path << "; look at it before committing";
        return;
    }
    ASSERT_EQ(reference.width, scalar.width);
    ASSERT_EQ(reference.height, scalar.height);
    int differing = 0;
    for (std::size_t i = 0; i < reference.texels.size(); ++i) {
        if (reference.texels[i] != scalar.colour[i] && ++differing <= 5) {
            ADD_FAILURE() << "pixel " << i % scalar.width << "," << i / scalar.width << ": " << std::hex << scalar.colour[i]
                          << " instead of " << reference.texels[i];
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Fillers, SwRasterGolden, ::testing::ValuesIn(FillerScenes()),
                         [](const ::testing::TestParamInfo<FillerScene>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace swtest
