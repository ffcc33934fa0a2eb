// The slope drawn on both devices in the editor: the ramp outline in dark grey while it is not
// selected; selected, the outline in white with an arrow up the ramp from each control point.
// The outline lies on the ground it shaped, so the depth test keeps the whole of it in view.

#include "terrain/Slope.h"
#include "tests/terrain/TerrainDrawSupport.h"

namespace terraintest {
namespace {

class SlopeDrawTest : public TerrainDrawFixture, public ::testing::WithParamInterface<bool> {
protected:
    std::map<int, const ControlClass*> DrawClasses() override {
        static const ControlClassOf<Slope> slope("Slope");
        std::map<int, const ControlClass*> classes = ClassesWithLightmapObject();
        classes[kClassSlope] = &slope;
        return classes;
    }
    // Within a few levels of the colour on every channel (the hardware device filters).
    static bool Near(std::uint32_t pixel, std::uint32_t colour) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((pixel >> shift) & 0xFF), b = static_cast<int>((colour >> shift) & 0xFF);
            if (std::abs(a - b) > 8) return false;
        }
        return true;
    }
    static int CountNear(const std::vector<std::uint32_t>& picture, std::uint32_t colour) {
        int n = 0;
        for (std::uint32_t p : picture) n += Near(p, colour);
        return n;
    }
    // The rows of column x that hold the colour.
    static std::vector<int> RowsNear(const std::vector<std::uint32_t>& picture, int x, std::uint32_t colour) {
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y) {
            if (Near(At(picture, x, y), colour)) rows.push_back(y);
        }
        return rows;
    }
};

TEST_P(SlopeDrawTest, IdleInDarkGreySelectedInWhiteWithArrowsUpTheRamp) {
    if (!MakeDevice(GetParam())) GTEST_SKIP() << "no OpenGL 3.3 context here";
    auto* slope = static_cast<Slope*>(app->CreateObject(kClassSlope));
    slope->InitFromTool(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    scene->AddObject(slope, true);
    scene->Update();
    // From the low side, above the middle point, looking up the ramp.
    const Camera camera = GroundCamera(Vec3(1344.0f, 700.0f, 700.0f), Vec3(1344.0f, 0.0f, 1320.0f));
    constexpr std::uint32_t kWhite = 0xFFFFFF, kGrey = 0x404040;

    const std::vector<std::uint32_t> idle = Picture(camera, GroundProjection());
    EXPECT_GT(CountNear(idle, kGrey), kWidth);  // the base line and the ramp top across the view
    EXPECT_EQ(CountNear(idle, kWhite), 0);

    slope->SetSelected(true);
    const std::vector<std::uint32_t> selected = Picture(camera, GroundProjection());
    EXPECT_GT(CountNear(selected, kWhite), kWidth);
    EXPECT_LT(CountNear(selected, kGrey), CountNear(idle, kGrey) / 4);
    // Away from the arrows a column crosses the outline twice; in the middle the arrow fills
    // rows between those two lines.
    const std::vector<int> side = RowsNear(selected, kWidth / 6, kWhite);
    ASSERT_GE(side.size(), 2u);
    const int near = side.back(), far = side.front();
    int between = 0;
    for (int x = kWidth / 2 - 4; x <= kWidth / 2 + 4; ++x) {
        for (int y : RowsNear(selected, x, kWhite)) between += y > far + 2 && y < near - 2;
    }
    EXPECT_GT(between, 0) << "no arrow between rows " << far << " and " << near;
}

INSTANTIATE_TEST_SUITE_P(Devices, SlopeDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Software"; });

}  // namespace
}  // namespace terraintest
