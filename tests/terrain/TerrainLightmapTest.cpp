// The terrain lightmap: its size by shadow quality, the bake's texel-to-vertex mapping and
// dilation, the file written for the saver package and read back by the saver (and the default
// when it is missing), the lightmap object, and the picture it darkens.

#include "app/AppSettings.h"
#include "app/FilePaths.h"
#include "app/ImageFilters.h"
#include "render/RenderResources.h"
#include "tests/terrain/TerrainDrawSupport.h"

namespace terraintest {
namespace {

// Answers a colour made of the vertex's grid position and remembers every point it lit.
class GridLight : public TerrainLightSource {
public:
    std::uint32_t LightVertex(const Vec3& position, const Vec3& normal) override {
        points.push_back(position);
        if (constant) return constant;
        const auto column = static_cast<std::uint32_t>(position.x / gTerrainCellSize);
        const auto row = static_cast<std::uint32_t>(position.z / gTerrainCellSize);
        return 0xFF000000u | (column & 0xFF) << 16 | (row & 0xFF) << 8 | 0x40;
    }
    void SelectLights(const BoundingBox& box) override { selected.push_back(box); }
    std::vector<Vec3> points;
    std::vector<BoundingBox> selected;
    std::uint32_t constant = 0;
};

std::uint32_t Texel(Texture* texture, int x, int y) {
    TextureLock lock(texture, Texture::kLockReadOnly, 0);
    return lock.Row(y)[x];
}

// Red and green within `tolerance` of the wanted values (the dilation smooths lit texels too).
::testing::AssertionResult NearRedGreen(std::uint32_t texel, int red, int green, int tolerance = 2) {
    const int r = static_cast<int>((texel >> 16) & 0xFF), g = static_cast<int>((texel >> 8) & 0xFF);
    if (std::abs(r - red) <= tolerance && std::abs(g - green) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "texel " << std::hex << texel << " wanted red " << std::dec << red << " green " << green;
}

TEST(TerrainLightmapSize, FollowsTheShadowQuality) {
    struct Case {
        int quality, size, passes;
    } cases[] = {{0, 256, 3}, {1, 256, 3}, {2, 512, 6}, {3, 1024, 9}, {7, 256, 3}, {-1, 256, 3}};
    for (const Case& c : cases) {
        int size = 0, passes = 0;
        Terrain::LightmapSize(c.quality, size, passes);
        EXPECT_EQ(size, c.size) << c.quality;
        EXPECT_EQ(passes, c.passes) << c.quality;
    }
}

TEST_F(TerrainDrawFixture, TheBakeLightsOneVertexPerTexelAndSpreadsLightIntoTheBorder) {
    ASSERT_TRUE(MakeDevice(false));
    SetRelief(*terrain, [](float x, float z) { return Hill(x, z, 1344.0f, 1344.0f, 600.0f, 50.0f); });
    scene->Update();
    GridLight light;
    terrain->BakeLightmap(light, 0);
    auto* lightmap = static_cast<Texture*>(terrain->Lightmap());
    ASSERT_NE(lightmap, nullptr);
    EXPECT_EQ(lightmap->Width(), 256);
    EXPECT_EQ(lightmap->Name().rfind("$TerrainLMap_", 0), 0u) << lightmap->Name();
    // The lights are chosen for the whole terrain once, before any point is lit.
    ASSERT_EQ(light.selected.size(), 1u);
    EXPECT_EQ(light.selected[0], terrain->GetBounds());
    // 448 vertices over 256 texels: texel row 0 is vertex row 0 (not lit), texel row 1 vertex
    // row 1 (the first lit); the last texel row is vertex row 446, inside the outer ring.
    ASSERT_FALSE(light.points.empty());
    EXPECT_EQ(light.points.front(), Vec3(6.0f, 0.0f, 6.0f));
    EXPECT_EQ(light.points.size(), 255u * 255u);
    EXPECT_EQ(light.points.back().x, 446.0f * 6.0f);
    // A lit texel holds its vertex's light, smoothed by the dilation; on the hill the position
    // carries the height.
    EXPECT_TRUE(NearRedGreen(Texel(lightmap, 100, 50), 175, 87));
    EXPECT_TRUE(NearRedGreen(Texel(lightmap, 1, 1), 1, 1));
    const float hillTop = terrain->HeightAt(Vec3(1344.0f, 0.0f, 1344.0f));
    EXPECT_TRUE(std::any_of(light.points.begin(), light.points.end(), [&](const Vec3& p) { return p.y == hillTop; }));
    // The unlit border took its neighbours' light.
    EXPECT_TRUE(NearRedGreen(Texel(lightmap, 0, 0), 1, 1));
    EXPECT_TRUE(NearRedGreen(Texel(lightmap, 0, 100), 1, 175));
    EXPECT_EQ(Texel(lightmap, 0, 100) >> 24, 0xFFu);
    // The lightmap carries the light now: every vertex shade is full.
    for (std::uint8_t shade : terrain->Shades()) ASSERT_EQ(shade, 255);

    // A second bake makes a new texture under a new name; clearing drops it.
    terrain->BakeLightmap(light, 2);
    EXPECT_NE(terrain->Lightmap(), lightmap);
    EXPECT_EQ(static_cast<Texture*>(terrain->Lightmap())->Width(), 512);
    terrain->ClearLightmap();
    EXPECT_EQ(terrain->Lightmap(), nullptr);
}

// Until shadows are baked, the sun of the time of day lights the ground by its slope.
TEST(TerrainSunLightTest, LightsTheGroundByItsSlopeTowardTheSun) {
    TimeOfDayPreset preset;
    preset.sunDirection = Vec3(0.0f, -1.0f, 0.0f);  // straight down
    preset.ambientColor = Vec3(0.25f, 0.375f, 0.5f);
    preset.sunColor = Vec3(0.5f, 0.5f, 0.25f);
    TerrainSunLight sun(preset);
    const Vec3 at(100.0f, 0.0f, 100.0f);
    // Flat: ambient + the whole sun, at half strength (127 is full light).
    EXPECT_EQ(sun.LightVertex(at, Vec3(0, 1, 0)), 0xFF000000u | 95u << 16 | 111u << 8 | 95u);
    // Tilted by 60 degrees: half the sun.
    EXPECT_EQ(sun.LightVertex(at, Vec3(0.8660254f, 0.5f, 0)), 0xFF000000u | 64u << 16 | 79u << 8 | 79u);
    // Facing away: ambient only.
    EXPECT_EQ(sun.LightVertex(at, Vec3(0, -1, 0)), 0xFF000000u | 32u << 16 | 48u << 8 | 64u);
    // More light than full is held at full.
    preset.sunColor = Vec3(2.0f, 2.0f, 2.0f);
    EXPECT_EQ(TerrainSunLight(preset).LightVertex(at, Vec3(0, 1, 0)), 0xFF7F7F7Fu);
}

TEST_F(TerrainDrawFixture, TheLightmapFileGoesWithTheSceneAndComesBackInTheSaver) {
    ASSERT_TRUE(MakeDevice(false));
    settings->saverScene = "Quiet Lawn";
    MemoryStream unused;
    // Without a lightmap nothing is written.
    terrain->SaveLightmap(unused);
    testsupport::TempDir out;
    Terrain::SetLightmapSaveFolder(out.Path());
    terrain->SaveLightmap(unused);
    EXPECT_TRUE(testsupport::ReadWholeFile(out.File("Quiet Lawn_lmap.bmp")).empty());

    GridLight light;
    terrain->BakeLightmap(light, 0);
    const std::uint32_t baked[2] = {Texel(static_cast<Texture*>(terrain->Lightmap()), 1, 1),
                                    Texel(static_cast<Texture*>(terrain->Lightmap()), 100, 50)};
    terrain->SaveLightmap(unused);
    Terrain::SetLightmapSaveFolder("");
    const std::string written = testsupport::ReadWholeFile(out.File("Quiet Lawn_lmap.bmp"));
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.substr(0, 2), "BM");
    EXPECT_EQ(Terrain::LightmapSavePath("Quiet Lawn"), MakeAbsolutePath("saver\\temp\\data\\Quiet Lawn_lmap.bmp"));

    // The saver reads it from the data folder under the scene's name, and the light is the
    // lightmap's alone.
    terrain->ClearLightmap();
    SetRelief(*terrain, [](float x, float z) { return Hill(x, z, 1344.0f, 1344.0f, 600.0f, 50.0f); });
    scene->Update();
    data.files->Add("data\\Quiet Lawn_lmap.bmp", written);
    EXPECT_TRUE(terrain->LoadLightmap(unused));
    auto* loaded = static_cast<Texture*>(terrain->Lightmap());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Name(), "data\\Quiet Lawn_lmap.bmp");
    EXPECT_EQ(Texel(loaded, 1, 1) & 0xFFFFFFu, baked[0] & 0xFFFFFFu);
    EXPECT_EQ(Texel(loaded, 100, 50) & 0xFFFFFFu, baked[1] & 0xFFFFFFu);
    for (std::uint8_t shade : terrain->Shades()) ASSERT_EQ(shade, 255);
    EXPECT_EQ(terrain->Skirt(0)[0].colour, 0xFFFFFFFFu);
}

TEST_F(TerrainDrawFixture, AMissingOrUnusableLightmapFile) {
    ASSERT_TRUE(MakeDevice(false));
    MemoryStream unused;
    Log();
    settings->saverScene = "Nowhere";
    EXPECT_TRUE(terrain->LoadLightmap(unused));
    // The default picture stands in, with the texture cache's line.
    ASSERT_NE(terrain->Lightmap(), nullptr);
    EXPECT_NE(Log().find("Texture data\\Nowhere_lmap.bmp not found, loading default"), std::string::npos);

    // A scene name from the profile may not reach out of the data folder.
    terrain->ClearLightmap();
    settings->saverScene = "..\\..\\etc\\x";
    EXPECT_TRUE(terrain->LoadLightmap(unused));
    EXPECT_EQ(terrain->Lightmap(), nullptr);
    GridLight light;
    terrain->BakeLightmap(light, 0);
    testsupport::TempDir out;
    Terrain::SetLightmapSaveFolder(out.Path());
    terrain->SaveLightmap(unused);
    Terrain::SetLightmapSaveFolder("");
    EXPECT_TRUE(testsupport::ReadWholeFile(out.File("..\\..\\etc\\x_lmap.bmp")).empty());
    EXPECT_NE(Log().find("no usable scene name"), std::string::npos);
}

TEST_F(TerrainDrawFixture, TheLightmapObjectComesWithTheTerrainAndDrawsAfterTheRegions) {
    std::vector<Object*> passes;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->GetClassKey() == kClassRenderTerrainLMap) passes.push_back(o);
    }
    ASSERT_EQ(passes.size(), 1u);
    Object* pass = passes.front();
    EXPECT_EQ(pass->GetRenderPriority(), 0x5000000);
    EXPECT_GT(pass->GetRenderPriority(), terrain->GetRenderPriority());
    EXPECT_EQ(pass->Flags(), static_cast<std::uint32_t>(Object::kFlagOnePerScene));
    EXPECT_EQ(pass->GetBounds(), BoundingBox(Vec3(0, 0, 0), Vec3(2688, 0, 2688)));
    pass->SetSelected(true);
    EXPECT_FALSE(pass->IsSelected());
    // Not persisted: a written scene holds the terrain but not its lightmap pass.
    EXPECT_EQ(std::string(pass->GetClassName()), "RenderTerrainLMap");
    EXPECT_FALSE(pass->HasFlag(Object::kFlagPersisted));
}

class TerrainLightmapPictureTest : public TerrainDrawFixture, public ::testing::WithParamInterface<bool> {};

// A lightmap of half the unlit value halves the ground's brightness: the terrain draws unshaded
// and the pass multiplies by twice the lightmap.
TEST_P(TerrainLightmapPictureTest, TheLightmapPassDarkensTheGround) {
    const bool hardware = GetParam();
    if (!MakeDevice(hardware)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    const Camera camera = GroundCamera(Vec3(1344.0f, 600.0f, 800.0f), Vec3(1344.0f, 0.0f, 1200.0f));
    const std::vector<std::uint32_t> unlit = Picture(camera, GroundProjection());

    GridLight light;
    light.constant = 0xFF7F7F7Fu;  // "no light baked": the pass leaves the picture
    terrain->BakeLightmap(light, 0);
    const std::vector<std::uint32_t> neutral = Picture(camera, GroundProjection());

    light.constant = 0xFF404040u;
    terrain->BakeLightmap(light, 0);
    // After a frame: the picture's draw finds on the device what the frame's passes left there.
    DrawFrame(camera, GroundProjection());
    const std::vector<std::uint32_t> dark = Picture(camera, GroundProjection());
    EXPECT_EQ(Count(dark, kUndrawn), 0);

    float unlitSum = 0, neutralSum = 0, darkSum = 0;
    for (size_t i = 0; i < unlit.size(); ++i) {
        unlitSum += Brightness(unlit[i]);
        neutralSum += Brightness(neutral[i]);
        darkSum += Brightness(dark[i]);
    }
    EXPECT_NEAR(neutralSum / unlitSum, 254.0f / 255.0f, 0.02f);
    EXPECT_NEAR(darkSum / unlitSum, 128.0f / 255.0f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainLightmapPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Software"; });

}  // namespace
}  // namespace terraintest
