// The water sheet on the software device: the sheet stays flat, so waves show only through
// its normals (the sky picture reflected about them); a rippled sheet must look different from
// a calm one where the water is, and the ground around it must not change.

#include <gtest/gtest.h>

#include "render/RenderResources.h"
#include "render/Texture.h"
#include "tests/terrain/TerrainDrawSupport.h"
#include "tests/terrain/WaterTestSupport.h"

namespace watertest {
namespace {

class WaterDrawTest : public terraintest::TerrainDrawFixture {
protected:
    std::map<int, const ControlClass*> Classes() override {
        return WithWaterClasses(terraintest::ClassesWithLightmapObject());
    }
    void SetUp() override {
        TerrainDrawFixture::SetUp();
        if (HasFatalFailure()) return;
        if (!MakeDevice(false)) GTEST_SKIP() << "no software device";
        pond = Add<TestPond>();
        pond->box = BoundingBox(Vec3(350, 30, 350), Vec3(750, 30, 750));
        pond->Build(32, 32);
        // A sky picture with a strong gradient, so that tilted normals reflect other colours.
        sky = render::CreateTexture("water_test_sky", 64, 64, gpu::FMT_A8R8G8B8, 1);
        ASSERT_NE(sky, nullptr);
        {
            TextureLock lock(sky, Texture::kLockReadWrite);
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) lock.Row(y)[x] = 0xFF000000u | static_cast<std::uint32_t>(x * 4 << 16 | y * 4 << 8 | 200);
            }
        }
        pond->water->GetMaterial().SetDiffuseTexture(sky);
    }
    void TearDown() override {
        if (pond) pond->water.reset();
        TerrainDrawFixture::TearDown();
    }
    std::vector<std::uint32_t> Shot() { return Picture(terraintest::GroundCamera(), terraintest::GroundProjection()); }

    TestPond* pond = nullptr;
    Texture* sky = nullptr;
};

TEST_F(WaterDrawTest, RipplesChangeThePictureOverTheWaterAndNowhereElse) {
    const std::vector<std::uint32_t> calm = Shot();
    WaterSurface& s = *pond->water;
    for (int i = 0; i < 6; ++i) {
        s.Disturb(16 * 32 + 16, 2.0f);
        s.Disturb(8 * 32 + 20, -1.5f);
        s.Step();
        s.Refresh();
    }
    const std::vector<std::uint32_t> rippled = Shot();
    ASSERT_EQ(calm.size(), rippled.size());
    int changed = 0;
    for (size_t i = 0; i < calm.size(); ++i) changed += calm[i] != rippled[i];
    EXPECT_GT(changed, 50);
    // The near corners of the picture show only ground.
    for (int y : {terraintest::kHeight - 1, terraintest::kHeight - 5}) {
        for (int x : {0, 3, terraintest::kWidth - 1}) EXPECT_EQ(At(calm, x, y), At(rippled, x, y)) << x << ", " << y;
    }
    // Calm again: the same picture as before.
    s.Reset();
    EXPECT_EQ(Shot(), calm);
}

}  // namespace
}  // namespace watertest
