// The saver's default scene drawn as the saver draws it, from a fixed eye, on both devices and
// compared with its reference pictures (tests/saver/reference/).
//
// The scene changes with its generator: after a change to the scene, its models or the
// renderer, rewrite the references with
//   TW_UPDATE_REFERENCE=1 <build>/tests/test_saver --gtest_filter='*DefaultSceneFrame*'
// and look at both pictures before keeping them.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/gpu/GpuTesting.h"
#include "app/Scene.h"
#include "program/HeadlessProgram.h"
#include "program/SaverScenes.h"
#include "terrain/Terrain.h"
#include "tests/saver/SaverTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/TestSupport.h"

namespace savertest {
namespace {

using testsupport::DeviceKind;

// Above the lawn east of the bench, looking down past it to the west: the low morning sun
// throws the bench's baked shadow away from the eye, onto the lit ground beyond it.
const Vec3 kEye(1100.0f, 160.0f, 600.0f);
const Vec3 kTarget(820.0f, 0.0f, 780.0f);

struct DeviceCase {
    const char* name;
    DeviceKind kind;
    const char* reference;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DefaultSceneFrameTest : public SaverFrameFixture<DeviceCase> {
protected:
    void SetUp() override { StartScene(kDefaultSaverScene); }
    img::Image DrawFrame() { return SaverFrameFixture::DrawFrame(kEye, kTarget); }
};

float Brightness(std::uint32_t rgb) {
    return static_cast<float>(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3.0f;
}
// The mean brightness (0..255) of the rows from `top` up to `bottom`.
float MeanBrightness(const img::Image& picture, int top, int bottom) {
    double sum = 0.0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width; ++x) sum += Brightness(picture.At(x, y));
    }
    return static_cast<float>(sum / (static_cast<double>(bottom - top) * picture.width));
}

TEST_P(DefaultSceneFrameTest, TheStillFrameMatchesItsReference) {
    const DeviceCase& c = GetParam();
    ASSERT_NE(stage.GetScene(), nullptr);
    EXPECT_TRUE(stage.GetScene()->IsRealtime());
    // The baked lightmap came with the realtime data; without it the ground would be unlit.
    ASSERT_NE(stage.GetScene()->GetTerrain(), nullptr);
    EXPECT_NE(stage.GetScene()->GetTerrain()->Lightmap(), nullptr);

    const img::Image picture = DrawFrame();
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 600);
    // Whatever the reference says: a morning sky above, lit ground below, nothing left black.
    EXPECT_GT(MeanBrightness(picture, 0, 40), 60.0f) << "no sky at the top";
    EXPECT_GT(MeanBrightness(picture, 560, 600), 12.0f) << "black ground at the bottom";

    // Drawn again from the same eye, the frame is the same: nothing in it moves by itself.
    const img::Image again = DrawFrame();
    EXPECT_EQ(testsupport::ComparePictures(again, picture, 0).offPixels, 0);

    testsupport::PictureTolerance tolerance;
    if (c.kind == DeviceKind::kHardware) {
        // OpenGL drivers differ a little in filtering and edge rules: single pixels along edges
        // may move, the picture as a whole very little. Measured on this frame: the software
        // device's texture mapping is off by 3 per channel on average, a view tilted by half a
        // degree has 0.7% of its pixels off by more than 16, the frame without the bench 0.6%,
        // a terrain without its lightmap half of them.
        tolerance.channel = 16;
        tolerance.offShare = 0.005;
        tolerance.meanPerChannel = 2.0;
    }
    testsupport::ExpectMatchesReference(picture, "tests/saver/reference", c.reference, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Devices, DefaultSceneFrameTest,
                         ::testing::Values(DeviceCase{"Software", DeviceKind::kExactSoftware, "default_scene_sw"},
                                           DeviceCase{"Hardware", DeviceKind::kHardware, "default_scene_hw"}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savertest
