// Regions drawn through the real drawing on both devices: the ground texture painted over the
// terrain through the mask, the later region on top, compared with a reference picture. The
// hardware device blends by the mask's alpha, so the blurred mask gives a soft edge; the
// software device draws where the mask is at least half covered, so its edge follows the
// blurred outline's middle.

#include <algorithm>

#include "tests/terrain/RegionTestSupport.h"
#include "tests/terrain/TerrainDrawSupport.h"

namespace terraintest {
namespace {

// One solid colour with a little grain, so that the mask's blend shows as a ramp.
img::Image SolidPicture(int size, std::uint32_t rgb) {
    img::Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) image.At(x, y) = 0xFF000000u | rgb;
    }
    return image;
}

class RegionDrawTest : public TerrainDrawFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        wnd::Init();
        AddGroundTextures(*data.files);
        data.files->Add("data\\region\\red.jpg", hwtest::Bytes(img::EncodePng(SolidPicture(32, 0xE02828), false)));
        data.files->Add("data\\region\\blue.jpg", hwtest::Bytes(img::EncodePng(SolidPicture(32, 0x2838E0), false)));
        Start(regiontest::WithRegionClasses(ClassesWithLightmapObject()));
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        testsupport::CreateViewportWindows(kWidth, kHeight, frameWindow, viewport);
        fullscreen = std::make_unique<hwtest::TestFullscreenWindow>();
    }

    Region* AddRegion(const std::vector<Vec3>& points, const std::string& texture) {
        auto* r = static_cast<Region*>(app->CreateObject(kClassRegion));
        r->InitFromTool(points, regiontest::Sharp(points.size()));
        r->SetGroundTexture(texture);
        scene->AddObject(r, true);
        return r;
    }
};

// How much redder than green a pixel is.
int Redness(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF); }
int Blueness(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF); }

TEST_P(RegionDrawTest, RegionsPaintTheGroundThroughTheirMasksInPriorityOrder) {
    const bool hardware = GetParam();
    if (!MakeDevice(hardware)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    // The red region is made first, the blue one over its right part later: blue on top.
    AddRegion(regiontest::Rectangle(540, 540, 660, 660), "data\\region\\red.jpg");
    AddRegion(regiontest::Rectangle(620, 560, 700, 640), "data\\region\\blue.jpg");
    scene->Update();
    const Camera overview = GroundCamera(Vec3(600.0f, 330.0f, 440.0f), Vec3(600.0f, 0.0f, 610.0f));
    DrawFrame(overview, GroundProjection());
    const std::vector<std::uint32_t> picture = Picture(overview, GroundProjection());
    ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth * kHeight));
    EXPECT_EQ(Count(picture, kUndrawn), 0);
    ExpectMatchesReference(picture, kWidth, kHeight, hardware ? "hw_regions" : "sw_regions", hardware ? 12 : 0);

    // Close above the red region's west edge (x = 540), a tenth of a unit a pixel: from the
    // left, grass, then red; on the hardware device through a ramp of several pixels (the
    // blurred mask), on the software device at once.
    const auto row = [&](const Vec3& at) {
        const Camera close = GroundCamera(at + Vec3(0.0f, 12.0f, -3.0f), at);
        const std::vector<std::uint32_t> p = Picture(close, GroundProjection());
        return std::vector<std::uint32_t>(p.begin() + kWidth * (kHeight / 2), p.begin() + kWidth * (kHeight / 2 + 1));
    };
    const std::vector<std::uint32_t> edge = row(Vec3(540.0f, 0.0f, 600.0f));
    ASSERT_EQ(edge.size(), static_cast<size_t>(kWidth));
    EXPECT_LT(Redness(edge.front()), 0);
    EXPECT_GT(Redness(edge.back()), 100);
    int ramp = 0;
    for (std::uint32_t p : edge) ramp += Redness(p) >= 0 && Redness(p) <= 140;
    if (hardware) {
        EXPECT_GE(ramp, 3) << "a hard edge: the mask was not blurred";
    } else {
        EXPECT_EQ(ramp, 0);
    }

    // Across the blue region's west edge (x = 620) inside the red one: red, then blue on top.
    const std::vector<std::uint32_t> overlap = row(Vec3(620.0f, 0.0f, 600.0f));
    EXPECT_GT(Redness(overlap.front()), 100);
    EXPECT_GT(Blueness(overlap.back()), 100);
    EXPECT_LT(Redness(overlap.back()), 0) << "the earlier region drew over the later one";
}

// What a path's drawing queues: nothing of its own when not selected; its outline and its
// ribbon line when selected; only the outline in a drag's simplified drawing; nothing out of view.
TEST_F(RegionDrawTest, APathQueuesItsOutlineAndRibbonOnlyWhenSelectedOrSimplified) {
    ASSERT_TRUE(MakeDevice(false));
    auto* p = static_cast<Path*>(app->CreateObject(kClassPath));
    p->InitFromTool({Vec3(500, 0, 600), Vec3(700, 0, 600)}, {0.0f, 0.0f}, {36.0f, 36.0f});
    scene->AddObject(p, true);
    DiscardDeferredItems();
    const Camera camera = GroundCamera(Vec3(600.0f, 330.0f, 440.0f), Vec3(600.0f, 0.0f, 610.0f));
    RenderContext rc(camera, GroundProjection());
    struct Case {
        const char* what;
        bool selected;
        std::uint32_t drawFlags;
        bool drew;
        size_t queued;
    } cases[] = {
        {"plain", false, 0, true, 0},
        {"selected: outline and ribbon", true, 0, true, 2},
        {"simplified: the outline alone", false, AppSettings::kSimplifiedDrawing, false, 1},
        {"selected while simplified", true, AppSettings::kSimplifiedDrawing, true, 2},
    };
    for (const Case& c : cases) {
        p->SetSelected(c.selected);
        settings->drawFlags = c.drawFlags;
        EXPECT_EQ(p->RenderGround(rc), c.drew) << c.what;
        EXPECT_EQ(gDeferredItems.size(), c.queued) << c.what;
        DiscardDeferredItems();
    }
    settings->drawFlags = 0;
    const Camera away = GroundCamera(Vec3(600.0f, 100.0f, 440.0f), Vec3(600.0f, 100.0f, 0.0f));
    RenderContext behind(away, GroundProjection());
    EXPECT_FALSE(p->RenderGround(behind));
    DiscardDeferredItems();
}

INSTANTIATE_TEST_SUITE_P(Devices, RegionDrawTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Software"; });

}  // namespace
}  // namespace terraintest
