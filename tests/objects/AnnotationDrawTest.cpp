// Text, dimensions and lot boundaries drawn on both devices: in their colours over the ground
// in the design view, and not at all in the walkthrough.

#include "objects/Dimension.h"
#include "objects/LotBoundary.h"
#include "objects/Text.h"
#include "tests/objects/AnnotationTestSupport.h"
#include "tests/terrain/TerrainDrawSupport.h"

namespace {

class AnnotationDrawTest : public terraintest::TerrainDrawFixture, public ::testing::WithParamInterface<bool> {
protected:
    std::map<int, const ControlClass*> DrawClasses() override {
        std::map<int, const ControlClass*> classes = terraintest::ClassesWithLightmapObject();
        for (const auto& [key, d] : annotationtest::ProgramClasses({kClassText, kClassDimension, kClassLotBoundary})) {
            if (key != kClassScene && key != kClassTerrain) classes[key] = d;
        }
        return classes;
    }
    // Within a few levels of the colour on every channel (the hardware device filters).
    static int CountNear(const std::vector<std::uint32_t>& picture, std::uint32_t colour) {
        int n = 0;
        for (std::uint32_t p : picture) {
            bool near = true;
            for (int shift : {0, 8, 16}) {
                const int a = static_cast<int>((p >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
                near = near && std::abs(a - b) <= 8;
            }
            n += near;
        }
        return n;
    }
    // Strongly red pixels (the devices shade the solid-coloured glyphs differently).
    static int CountRed(const std::vector<std::uint32_t>& picture) {
        int n = 0;
        for (std::uint32_t p : picture) {
            const int r = static_cast<int>((p >> 16) & 0xFF), g = static_cast<int>((p >> 8) & 0xFF), b = static_cast<int>(p & 0xFF);
            n += r > 120 && g < r / 3 && b < r / 3;
        }
        return n;
    }
};

TEST_P(AnnotationDrawTest, AnnotationsShowInTheirColoursOutsideTheWalkthroughOnly) {
    if (!MakeDevice(GetParam())) GTEST_SKIP() << "no OpenGL 3.3 context here";
    constexpr std::uint32_t kRed = 0xFF0000, kYellow = 0xFFFF40, kBlue = 0x0000FF;
    auto* text = static_cast<Text*>(app->CreateObject(kClassText));
    text->Place(Vec3(520, 4, 700), "TEXT", 0, Text::kBold, 0xFF000000u | kRed, 60, 0, Text::kAlignLeft);
    scene->AddObject(text, true);
    auto* dimension = static_cast<Dimension*>(app->CreateObject(kClassDimension));
    dimension->InitFromTool({Vec3(450, 0, 480), Vec3(750, 0, 480)}, 0xFF000000u | kYellow, 24);
    scene->AddObject(dimension, true);
    auto* lot = static_cast<LotBoundary*>(app->CreateObject(kClassLotBoundary));
    lot->InitFromTool({Vec3(400, 0, 400), Vec3(800, 0, 400), Vec3(800, 0, 800), Vec3(400, 0, 800)},
                      0xFF000000u | kBlue);
    scene->AddObject(lot, true);
    scene->Update();

    const Camera camera = terraintest::GroundCamera(Vec3(600.0f, 900.0f, 100.0f), Vec3(600.0f, 0.0f, 600.0f));
    const std::vector<std::uint32_t> design = Picture(camera, terraintest::GroundProjection());
    // The picture is small: the word and the line cover a few dozen pixels, the lot's outline
    // more.
    EXPECT_GT(CountRed(design), 10);
    EXPECT_GT(CountNear(design, kYellow), 10);
    EXPECT_GT(CountNear(design, kBlue), 100);

    settings->wildlifeAmt = 0;
    ASSERT_TRUE(scene->StartRealtime());
    const std::vector<std::uint32_t> walkthrough = Picture(camera, terraintest::GroundProjection());
    EXPECT_EQ(CountRed(walkthrough), 0);
    EXPECT_EQ(CountNear(walkthrough, kYellow), 0);
    EXPECT_EQ(CountNear(walkthrough, kBlue), 0);
    scene->StopRealtime();
}

INSTANTIATE_TEST_SUITE_P(Devices, AnnotationDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Software"; });

}  // namespace
