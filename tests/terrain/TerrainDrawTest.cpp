// The terrain on the devices: pictures from a fixed camera (software exact, hardware within a
// tolerance) without cracks where patches of different detail meet, the levels and seams each
// patch draws, the roughness of the ground, and the buffer pools under a still camera and under
// more detailed patches than the pool holds.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/terrain/TerrainDrawSupport.h"

namespace terraintest {
namespace {

// Ground that needs every level of detail: a steep hill, a gentle swell, a hollow and flat
// ground around them.
float Landscape(float x, float z) {
    return Hill(x, z, 700.0f, 600.0f, 420.0f, 160.0f) + Hill(x, z, 1300.0f, 1150.0f, 300.0f, 16.0f) +
           Hill(x, z, 300.0f, 1400.0f, 260.0f, -60.0f);
}

// Looking down at the hill's flank, where detailed patches meet plain ones.
Camera FlankCamera() { return GroundCamera(Vec3(1050.0f, 700.0f, 600.0f), Vec3(1050.0f, 0.0f, 950.0f)); }

class TerrainPictureTest : public TerrainDrawFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(TerrainPictureTest, AFixedCameraSeesClosedGround) {
    const bool hardware = GetParam();
    if (!MakeDevice(hardware)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    SetRelief(*terrain, Landscape);
    scene->Update();
    // The sky draws first in every frame: clamped addressing, no depth writes, no culling. The
    // terrain must not inherit any of it.
    beforeScene = [this] {
        device->SetShader(shaderid::kSkybox);
        device->BeginShaderPass(0);
        device->EndShaderPass();
    };

    // A frame first: the picture's draw finds on the device what a frame's passes left there.
    DrawFrame(FlankCamera(), GroundProjection());
    EXPECT_GT(terrain->Counters().patchesDrawn, 0);
    EXPECT_EQ(terrain->Counters().bufferFills, terrain->Counters().patchesDrawn);
    const std::vector<std::uint32_t> picture = Picture(FlankCamera(), GroundProjection());
    // Every level meets the others in view: a crack would show what was there before.
    int levels[3] = {0, 0, 0};
    for (const TerrainPatch& p : terrain->Patches()) {
        if (p.level != 255) ++levels[p.level];
    }
    EXPECT_GT(levels[0], 0);
    EXPECT_GT(levels[1], 0);
    EXPECT_GT(levels[2], 0);
    EXPECT_EQ(Count(picture, kUndrawn), 0);
    ExpectMatchesReference(picture, kWidth, kHeight, hardware ? "hw_terrain" : "sw_terrain", hardware ? 12 : 0);

    // The lot seen from its corner reaches the horizon: the skirts close the ground below it.
    const std::vector<std::uint32_t> wide = Picture(GroundCamera(), GroundProjection());
    for (int y = kHeight * 3 / 4; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) ASSERT_NE(At(wide, x, y), kUndrawn) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TerrainPictureTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Hardware" : "Software"; });

// Levels and seams on a grid of 3 x 3 patches: each case gives the nine levels (row b = 0
// first, 9 = culled) and what the middle patch draws.
TEST_F(TerrainDrawFixture, EachPatchDrawsItsListAndASeamTowardEveryCoarserNeighbour) {
    terrain->SetGridSize(576.0f, 576.0f);
    ASSERT_EQ(terrain->PatchesX(), 3);
    struct Case {
        const char* what;
        int levels[9];
        int main;
        int seams[4];  // sides: row + 1, row - 1, column - 1, column + 1
    } cases[] = {
        {"flat", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, {-1, -1, -1, -1}},
        {"level 1 among its own", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 1, {-1, -1, -1, -1}},
        {"level 2 among finer or equal", {2, 2, 2, 2, 2, 2, 2, 2, 2}, 11, {-1, -1, -1, -1}},
        {"level 1 among level 0", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 2, {7, 8, 9, 10}},
        {"level 2 among level 0", {0, 0, 0, 0, 2, 0, 0, 0, 0}, 12, {21, 22, 23, 24}},
        {"level 2, one side each", {0, 2, 0, 1, 2, 2, 0, 0, 0}, 12, {21, 14, 19, 16}},
        {"level 2, culled neighbours get none", {9, 9, 9, 9, 2, 0, 9, 9, 9}, 12, {-1, -1, -1, 24}},
        {"only culled coarser: no seams", {9, 9, 9, 9, 1, 9, 9, 9, 9}, 1, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 9; ++i) terrain->Patch(i % 3, i / 3).level = static_cast<std::uint8_t>(c.levels[i] == 9 ? 255 : c.levels[i]);
        const Terrain::PatchLists lists = terrain->ListsForPatch(1, 1);
        EXPECT_EQ(lists.main, c.main) << c.what;
        for (int side = 0; side < 4; ++side) EXPECT_EQ(lists.seams[side], c.seams[side]) << c.what << " side " << side;
    }
    // At the edge of the grid a patch is its own neighbour: toward the outside it closes its
    // ring with the seam of its own level, never a coarser one.
    for (int i = 0; i < 9; ++i) terrain->Patch(i % 3, i / 3).level = 0;
    terrain->Patch(0, 0).level = 2;
    const Terrain::PatchLists corner = terrain->ListsForPatch(0, 0);
    EXPECT_EQ(corner.main, 12);
    EXPECT_EQ(corner.seams[0], 21);  // row + 1
    EXPECT_EQ(corner.seams[1], 14);  // itself below
    EXPECT_EQ(corner.seams[2], 15);  // itself to the left
    EXPECT_EQ(corner.seams[3], 24);
}

TEST_F(TerrainDrawFixture, RoughnessFollowsTheGroundsDeviationFromThePatchPlane) {
    terrain->SetGridSize(576.0f, 576.0f);
    struct Case {
        const char* what;
        float bump;  // a bump (or hollow) in the middle patch
        int roughness;
    } cases[] = {
        {"flat", 0.0f, 0}, {"3 units is still flat", 2.9f, 0}, {"a swell", 6.0f, 1},
        {"a hill", 20.0f, 2}, {"a hollow as deep", -20.0f, 2}, {"a shallow hollow", -6.0f, 1},
    };
    for (const Case& c : cases) {
        SetRelief(*terrain, [&](float x, float z) { return Hill(x, z, 288.0f, 288.0f, 80.0f, c.bump); });
        scene->Update();
        EXPECT_EQ(terrain->Patch(1, 1).roughness, c.roughness) << c.what;
        EXPECT_EQ(terrain->Patch(0, 0).roughness, 0) << c.what;
    }
    // A tilted plane is smooth whatever its slope.
    SetRelief(*terrain, [](float x, float z) { return x * 0.5f; });
    scene->Update();
    for (const TerrainPatch& p : terrain->Patches()) EXPECT_EQ(p.roughness, 0);
}

TEST_F(TerrainDrawFixture, ThePoolHandsOutFreeSlotsThenTheLeastRecentlyDrawn) {
    PatchBufferPool pool;
    pool.Init(3, 25);
    int previous = 0;
    EXPECT_EQ(pool.Acquire(10, previous), 0);
    EXPECT_EQ(previous, PatchBufferPool::kNoOwner);
    EXPECT_EQ(pool.Acquire(11, previous), 1);
    EXPECT_EQ(pool.Acquire(12, previous), 2);
    pool.Touch(0);  // drawn last: slot 1 is now the least recently drawn
    EXPECT_EQ(pool.Acquire(13, previous), 1);
    EXPECT_EQ(previous, 11);
    EXPECT_EQ(pool.Owner(1), 13);
    EXPECT_EQ(pool.UsedList(), (std::list<int>{1, 2, 0}));  // the taken slot keeps its place
    pool.Release(2);
    pool.Release(2);  // twice is once
    EXPECT_EQ(pool.FreeList(), (std::list<int>{2}));
    EXPECT_EQ(pool.UsedList(), (std::list<int>{1, 0}));
    EXPECT_EQ(pool.Acquire(14, previous), 2);
    EXPECT_EQ(previous, PatchBufferPool::kNoOwner);
    EXPECT_EQ(pool.UsedList(), (std::list<int>{1, 0, 2}));
}

TEST_F(TerrainDrawFixture, AStillCameraDrawsFromItsBuffersAndAFullPoolRefills) {
    ASSERT_TRUE(MakeDevice(false));
    SetRelief(*terrain, Landscape);
    scene->Update();
    DrawFrame(FlankCamera(), GroundProjection());
    const int drawn = terrain->Counters().patchesDrawn;
    ASSERT_GT(drawn, 0);
    DrawFrame(FlankCamera(), GroundProjection());
    EXPECT_EQ(terrain->Counters().bufferFills, 0);
    EXPECT_EQ(terrain->Counters().bufferHits, drawn);

    // Rough everywhere: 196 patches want level 2, whose pool holds 64 buffers.
    SetRelief(*terrain, [](float x, float z) { return 30.0f * std::sin(x / 40.0f) * std::sin(z / 40.0f); });
    scene->Update();
    const Camera above = GroundCamera(Vec3(1344.0f, 3000.0f, 1343.0f), Vec3(1344.0f, 0.0f, 1344.0f));
    DrawFrame(above, GroundProjection());
    DrawFrame(above, GroundProjection());
    // The 64 buffers drawn last are ready; the other patches take the least recently drawn
    // buffers in turn.
    EXPECT_EQ(terrain->Counters().patchesDrawn, 196);
    EXPECT_EQ(terrain->Counters().bufferHits, 64);
    EXPECT_EQ(terrain->Counters().bufferFills, 196 - 64);
    EXPECT_EQ(terrain->Pool(2).FreeList().size(), 0u);
    EXPECT_EQ(terrain->Pool(2).UsedList().size(), 64u);

    // A patch that leaves the view gives its buffer back at once.
    const Camera corner = GroundCamera(Vec3(-300.0f, 400.0f, -300.0f), Vec3(-600.0f, 0.0f, -600.0f));
    DrawFrame(corner, GroundProjection());
    EXPECT_EQ(terrain->Pool(2).FreeList().size(), 64u);
}

TEST_F(TerrainDrawFixture, TheWalkthroughCoarsensDistantPatchesAndTheSoftwareDeviceDrawsAllPlain) {
    if (!MakeDevice(true)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    SetRelief(*terrain, [](float x, float z) { return 30.0f * std::sin(x / 40.0f) * std::sin(z / 40.0f); });
    scene->Update();
    settings->fullScreenRealtime = false;
    ASSERT_TRUE(scene->StartRealtime());
    // The eye at the middle of patch (2, 2), looking along the lot.
    const Vec3 eye(480.0f, 100.0f, 480.0f);
    DrawFrame(GroundCamera(eye, Vec3(2000.0f, 0.0f, 2000.0f)), GroundProjection());
    for (int b = 0; b < terrain->PatchesZ(); ++b) {
        for (int a = 0; a < terrain->PatchesX(); ++a) {
            const TerrainPatch& p = terrain->Patch(a, b);
            if (p.level == 255) continue;
            const float span = 33.0f * gTerrainCellSize;
            const Vec3 centre(a * 192.0f + span / 2, 0.0f, b * 192.0f + span / 2);
            const float d2 = eye.DistanceSquared(centre);
            const int expected = d2 < 360000.0f ? 2 : (d2 < 810000.0f ? 1 : 0);
            EXPECT_EQ(p.level, expected) << a << "," << b;
        }
    }
    EXPECT_EQ(terrain->Patch(2, 2).level, 2);
    scene->StopRealtime();
}

TEST_F(TerrainDrawFixture, OnTheSoftwareDeviceTheWalkthroughDrawsEveryPatchPlain) {
    ASSERT_TRUE(MakeDevice(false));
    SetRelief(*terrain, [](float x, float z) { return 30.0f * std::sin(x / 40.0f) * std::sin(z / 40.0f); });
    scene->Update();
    settings->fullScreenRealtime = false;
    ASSERT_TRUE(scene->StartRealtime());
    DrawFrame(GroundCamera(Vec3(480.0f, 100.0f, 480.0f), Vec3(2000.0f, 0.0f, 2000.0f)), GroundProjection());
    int drawn = 0;
    for (const TerrainPatch& p : terrain->Patches()) {
        if (p.level == 255) continue;
        EXPECT_EQ(p.level, 0);
        ++drawn;
    }
    EXPECT_GT(drawn, 0);
    scene->StopRealtime();
}

// A drag draws every patch plain, however rough; once the drag ends the rough ground gets its
// detail back.
TEST_F(TerrainDrawFixture, SimplifiedDrawingDrawsEveryPatchPlain) {
    ASSERT_TRUE(MakeDevice(false));
    SetRelief(*terrain, [](float x, float z) { return 30.0f * std::sin(x / 40.0f) * std::sin(z / 40.0f); });
    scene->Update();
    const Camera camera = GroundCamera(Vec3(480.0f, 100.0f, 480.0f), Vec3(2000.0f, 0.0f, 2000.0f));
    for (const bool simplified : {true, false}) {
        settings->drawFlags = simplified ? AppSettings::kSimplifiedDrawing : 0u;
        DrawFrame(camera, GroundProjection());
        int drawn = 0, detailed = 0;
        for (const TerrainPatch& p : terrain->Patches()) {
            if (p.level == 255) continue;
            ++drawn;
            if (p.level > 0) ++detailed;
        }
        EXPECT_GT(drawn, 0);
        if (simplified) {
            EXPECT_EQ(detailed, 0) << "while dragging";
        } else {
            EXPECT_GT(detailed, 0) << "after the drag";
        }
    }
    settings->drawFlags = 0;
}

// The ground shader with a second pass that multiplies what the first drew by one half.
std::string TwoPassTerrainShader() {
    std::string fx = testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/assets/data/shader/terrain.fx");
    const std::size_t technique = fx.find("technique Shaded");
    const std::size_t end = fx.rfind("end");
    if (technique == std::string::npos || end < technique) return {};
    fx.insert(end,
              "    pass P1\n"
              "        VertexShader = TerrainVS\n"
              "        PixelShader = HalfPS\n"
              "        ZEnable = true\n"
              "        ZWriteEnable = false\n"
              "        ZFunc = LessEqual\n"
              "        CullMode = CCW\n"
              "        AlphaTestEnable = false\n"
              "        AlphaBlendEnable = true\n"
              "        SrcBlend = DestColor\n"
              "        DestBlend = Zero\n");
    fx.insert(technique, "fragment HalfPS\nvoid main() {\n    FragColor = vec4(0.5, 0.5, 0.5, 1.0);\n}\nend\n\n");
    return fx;
}

// With a shader of several passes every patch gets each pass exactly once, whether its buffer
// was ready or had to be filled: a patch drawn twice in the multiplying pass comes out darker.
TEST_F(TerrainDrawFixture, AShaderOfTwoPassesDrawsEveryPatchOncePerPass) {
    const std::string fx = TwoPassTerrainShader();
    ASSERT_FALSE(fx.empty());
    data.files->Add("data\\shader\\terrain.fx", fx);
    if (!MakeDevice(true)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    ASSERT_EQ(device->GetShaderPassCount(shaderid::kTerrain), 2);
    SetRelief(*terrain, Landscape);
    scene->Update();
    const auto inView = [&] {
        int n = 0;
        for (const TerrainPatch& p : terrain->Patches()) n += p.level != 255;
        return n;
    };

    DrawFrame(FlankCamera(), GroundProjection());  // every buffer filled
    ASSERT_GT(inView(), 0);
    EXPECT_EQ(terrain->Counters().patchesDrawn, 2 * inView());
    DrawFrame(FlankCamera(), GroundProjection());  // every buffer ready
    EXPECT_EQ(terrain->Counters().bufferFills, 0);
    EXPECT_EQ(terrain->Counters().patchesDrawn, 2 * inView());
    const std::vector<std::uint32_t> ready = Picture(FlankCamera(), GroundProjection());

    // The same ground with every buffer given back, so that each patch is filled again.
    SetRelief(*terrain, Landscape);
    scene->Update();
    const std::vector<std::uint32_t> refilled = Picture(FlankCamera(), GroundProjection());
    ASSERT_EQ(ready.size(), refilled.size());
    ASSERT_FALSE(ready.empty());
    int differing = 0;
    for (std::size_t i = 0; i < ready.size(); ++i) {
        differing += std::abs(Brightness(ready[i]) - Brightness(refilled[i])) > 12.0f;
    }
    EXPECT_EQ(differing, 0) << "the pictures from ready and from refilled buffers differ";
}

}  // namespace
}  // namespace terraintest
