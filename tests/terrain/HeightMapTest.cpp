// The height map: brightness to height, the image placement, the ground it shapes, and its
// scene-file section with damaged values.

#include <cmath>

#include "tests/terrain/ShapingTestSupport.h"

namespace shapingtest {
namespace {

class HeightMapTest : public ShapingFixture {
protected:
    HeightMap* AddMap(const std::string& image, float height, float width = 240.0f, float length = 120.0f,
                      float angle = 0.0f) {
        auto* m = Make<HeightMap>();
        m->InitFromTool(image, Vec3(600.0f, 0.0f, 600.0f), width, length, height, angle);
        scene->AddObject(m, true);
        scene->Update();
        return m;
    }
};

TEST(HeightMapBrightness, IsLiftedTowardTheFullHeight) {
    struct Case {
        float brightness;
        float height;
        int offset;
    } cases[] = {
        {0.0f, 100.0f, 0},
        {-0.5f, 100.0f, 0},
        {NAN, 100.0f, 0},
        {1.0f, 100.0f, 1600},
        {0.5f, 100.0f, 1296},  // 1 - 0.5^2.4 = 81.05 % of 1600
        {0.5f, -100.0f, -1296},
        {0.25f, 10.0f, 79},    // (1 - 0.75^2.4) x 160 = 79.6
        {1.0f, 2400.0f, 32767},   // 38400 does not fit 16 bits: held to the range
        {1.0f, -2400.0f, -32768},
        {1.0f, NAN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HeightMap::OffsetFor(c.brightness, c.height), c.offset) << c.brightness << " " << c.height;
    }
}

TEST_F(HeightMapTest, TheImageCoversTheTurnedRectangle) {
    HeightMap* m = AddMap("data\\heightmap\\white.tga", 12.0f, 240.0f, 120.0f, 0.5f * 3.1415927f);
    // Turned a quarter: local +z runs along world +x and local +x along world -z.
    struct Case {
        Vec3 world;
        float u, v;
    } cases[] = {
        {Vec3(600, 0, 600), 0.5f, 0.5f},
        {Vec3(600, 0, 720), 0.0f, 0.5f},   // local x = -120: the left edge
        {Vec3(600, 0, 480), 1.0f, 0.5f},
        {Vec3(660, 0, 600), 0.5f, 0.0f},   // local z = +60: the top row
        {Vec3(540, 0, 600), 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        const Vec3 uv = c.world.Transform(m->WorldToImage());
        EXPECT_NEAR(uv.x, c.u, 1e-5f) << c.world.x << ", " << c.world.z;
        EXPECT_NEAR(uv.y, c.v, 1e-5f) << c.world.x << ", " << c.world.z;
    }
    EXPECT_NEAR(m->GetBounds().min.x, 540.0f, 1e-3f);
    EXPECT_NEAR(m->GetBounds().max.z, 720.0f, 1e-3f);
}

TEST_F(HeightMapTest, WhiteRaisesTheRectangleBlackAndZeroChangeNothing) {
    AddMap("data\\heightmap\\black.tga", 50.0f);
    EXPECT_TRUE(GroundIsFlat());

    auto* m = Make<HeightMap>();
    m->InitFromTool("data\\heightmap\\white.tga", Vec3(600.0f, 0.0f, 600.0f), 240.0f, 120.0f, 0.0f, 0.0f);
    scene->AddObject(m, true);
    EXPECT_TRUE(terrain->DirtyRect().IsEmpty());  // a height of 0 never dirties the terrain
    EXPECT_EQ(m->GetTerrainDelta(), nullptr);

    m->SetProperty(HeightMap::kPropIdHeight, "12", nullptr);
    scene->Update();
    EXPECT_EQ(RawAt(600, 600), 12 * 16);
    EXPECT_EQ(RawAt(540, 594), 12 * 16);  // nine cells from the rim: the smoothing's reach
    EXPECT_EQ(RawAt(660, 606), 12 * 16);
    // The footprint's widening ring lies outside the image and its rim is smoothed to 0.
    EXPECT_EQ(RawAt(474, 600), 0);
    EXPECT_EQ(RawAt(600, 534), 0);
    EXPECT_GT(RawAt(486, 600), 0);

    m->SetProperty(HeightMap::kPropIdHeight, "0", nullptr);
    scene->Update();
    EXPECT_TRUE(GroundIsFlat());
}

TEST_F(HeightMapTest, TheImageIsReadAtTheTexturesSizeAndSampledAtTheNearestTexel) {
    HeightMap* m = AddMap("data\\heightmap\\halves.tga", 10.0f);
    EXPECT_EQ(m->Picture().width, 512);
    EXPECT_EQ(m->Picture().height, 256);
    struct Case {
        float u, v, b;
    } cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.49f, 0.5f, 0.0f}, {0.51f, 0.5f, 1.0f}, {1.0f, 1.0f, 1.0f},  // the last texel, not past it
        {-0.01f, 0.5f, 0.0f}, {1.01f, 0.5f, 0.0f}, {0.75f, NAN, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(m->BrightnessAt(c.u, c.v), c.b) << c.u << ", " << c.v;
    // The right half of the rectangle is raised, the left is not.
    EXPECT_EQ(RawAt(660, 600), 160);
    EXPECT_EQ(RawAt(540, 600), 0);
}

TEST_F(HeightMapTest, AMissingImageFallsBackToTheDefaultWithALogLine) {
    HeightMap* m = AddMap("data\\heightmap\\nothing.tga", 6.0f);
    EXPECT_NE(Log().find("Texture data\\heightmap\\nothing.tga not found, loading default"), std::string::npos);
    EXPECT_EQ(m->ImageName(), "data\\heightmap\\nothing.tga");
    EXPECT_EQ(RawAt(600, 600), 6 * 16);  // the white default
    // A name that climbs out of the data folder is not even tried.
    m->SetImage("..\\..\\etc\\passwd");
    EXPECT_EQ(m->ImageName(), HeightMap::kDefaultImage);
}

TEST_F(HeightMapTest, ARotatedMapSavesAndLoadsToTheSameText) {
    HeightMap* m = AddMap("data\\heightmap\\white.tga", -7.5f, 300.0f, 150.0f, 2.2f);
    const std::string text = TextOf(*m);
    EXPECT_NE(text.find("Texture=data\\heightmap\\white.tga\nPos=600.000000,0.000000,600.000000\nWidth=300.000000\n"
                        "Length=150.000000\nAngle=126.05"),
              std::string::npos)
        << text;
    HeightMap* back = LoadText<HeightMap>(text);
    EXPECT_EQ(TextOf(*back), text);
    EXPECT_NEAR(back->GetAngle(), 2.2f, 1e-6f);
    scene->Update();
    ASSERT_NE(back->GetTerrainDelta(), nullptr);
    EXPECT_EQ(back->Delta(), m->Delta());
}

TEST_F(HeightMapTest, DamagedValuesLoadAsSoundOnes) {
    HeightMap* m = LoadText<HeightMap>(
        "Index=-1\nMagic=0\nTexture=data\\heightmap\\white.tga\nPos=nan,0,0\nWidth=1e9\nLength=nan\nAngle=nan\n"
        "TopologyHeight=nan\n");
    EXPECT_EQ(m->GetScale(), Vec3(2688.0f, 1.0f, 24.0f));
    EXPECT_EQ(m->GetPosition(), Vec3());
    EXPECT_EQ(m->GetAngle(), 0.0f);
    EXPECT_EQ(m->TopologyHeight(), 0.0f);
    EXPECT_EQ(m->GetTerrainDelta(), nullptr);
}

}  // namespace
}  // namespace shapingtest
