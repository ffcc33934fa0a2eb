// The terrain height field: grid sizes, footprints, heights and normals from offset grids,
// the growing rebuild, picking and the scene's ground probes.

#include <cmath>

#include "app/SceneQueries.h"
#include "app/SceneWriter.h"
#include "app/math/HitQuery.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

class TerrainTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
    }
    // A modifier over the box whose offset at footprint cell (c, r) is f(c, r) raw units.
    template <typename F>
    TestModifier* Modifier(const BoundingBox& box, F f) {
        auto* m = Add<TestModifier>();
        m->box = box;
        CellRect fp;
        EXPECT_TRUE(terrain->FootprintRect(box, fp));
        for (int r = 0; r < fp.Height(); ++r) {
            for (int c = 0; c < fp.Width(); ++c) m->delta.push_back(static_cast<std::int16_t>(f(c, r)));
        }
        Terrain::InvalidateBox(box);
        return m;
    }
    static BoundingBox Box(float x0, float z0, float x1, float z1) { return BoundingBox(Vec3(x0, 0, z0), Vec3(x1, 0, z1)); }

    Terrain* terrain = nullptr;
};

TEST_F(TerrainTest, TheGridSideIsTheSizeInCellsToTheNearest32) {
    struct Case {
        float size;
        int side;
    } cases[] = {{2688, 448}, {2700, 448}, {2592, 448}, {2496, 416}, {192, 32}, {0, 32}, {NAN, 32}};
    for (const Case& c : cases) EXPECT_EQ(Terrain::GridSideFor(c.size), c.side) << c.size;
    EXPECT_EQ(terrain->Extent(), Vec3(2688, 2400, 2688));
    EXPECT_EQ(terrain->GetBounds(), BoundingBox(Vec3(0, 0, 0), Vec3(2688, 0, 2688)));
}

TEST_F(TerrainTest, FootprintsCoverTheBoxPlusACellAndRefuseNarrowBoxes) {
    CellRect r;
    ASSERT_TRUE(terrain->FootprintRect(Box(60, 60, 90, 90), r));
    EXPECT_EQ(r, (CellRect{9, 9, 16, 16}));
    // A box of no width still covers the cells on both sides of its line...
    ASSERT_TRUE(terrain->FootprintRect(Box(60, 60, 60, 90), r));
    EXPECT_EQ(r.Width(), 2);
    // ...but not on the lot's outer ring, where less than two cells remain.
    EXPECT_FALSE(terrain->FootprintRect(Box(0, 60, 3, 90), r));
    EXPECT_TRUE(r.IsEmpty());
    EXPECT_TRUE(terrain->FootprintRect(Box(-500, -500, 99999, 99999), r));
    EXPECT_EQ(r, (CellRect{1, 1, 446, 446}));
    EXPECT_FALSE(terrain->FootprintRect(BoundingBox(), r));  // the empty box
    scene->Update();  // the new terrain's first rebuild
    Terrain::InvalidateBox(Box(0, 60, 3, 90));
    EXPECT_TRUE(terrain->DirtyRect().IsEmpty());
}

TEST_F(TerrainTest, HeightsAndNormalsFollowTheOffsetGrid) {
    // Footprint columns 9..15, rows 9..15: the offset rises one unit (16 raw) per column.
    Modifier(Box(60, 60, 90, 90), [](int c, int) { return (c + 1) * 16; });
    scene->Update();

    Vec3 normal;
    bool outside = true;
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(72, 0, 72), &normal, &outside), 4.0f);  // vertex (12, 12)
    EXPECT_FALSE(outside);
    // (h[left] - h[right], 96, h[up] - h[down]) = (48 - 80, 96, 0), normalised.
    const float len = std::sqrt(32.0f * 32.0f + 96.0f * 96.0f);
    EXPECT_TRUE(normal.NearlyEqual(Vec3(-32.0f / len, 96.0f / len, 0.0f), 1e-6f)) << normal.x << " " << normal.y;
    // Nearest vertex, halves away from zero, no interpolation: x = 75 is vertex 13.
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(75, 0, 72)), 5.0f);
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(53.9f, 0, 72)), 1.0f);   // vertex 9, the footprint's edge
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(47.9f, 0, 72)), 0.0f);   // vertex 8, outside it

    // A second, overlapping grid adds up.
    Modifier(Box(84, 60, 120, 90), [](int, int) { return 32; });
    scene->Update();
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(84, 0, 72)), 8.0f);  // 6 + 2 at vertex (14, 12)
    EXPECT_FLOAT_EQ(terrain->GetBounds().max.y, 9.0f);           // column 15: 7 + 2
}

TEST_F(TerrainTest, OffOrOnTheOuterRingAnswersFlatAndOutside) {
    for (const Vec3& p : {Vec3(0, 0, 100), Vec3(100, 0, 2685), Vec3(-50, 0, -50), Vec3(1e30f, 0, 5), Vec3(NAN, 0, 5)}) {
        Vec3 normal;
        bool outside = false;
        EXPECT_EQ(terrain->HeightAt(p, &normal, &outside), 0.0f);
        EXPECT_TRUE(outside);
        EXPECT_EQ(normal, Vec3(0, 1, 0));
    }
}

TEST_F(TerrainTest, SumsSaturateInsteadOfWrapping) {
    Modifier(Box(300, 300, 400, 400), [](int, int) { return 20000; });
    Modifier(Box(300, 300, 400, 400), [](int, int) { return 20000; });
    Modifier(Box(600, 600, 700, 700), [](int, int) { return -30000; });
    Modifier(Box(600, 600, 700, 700), [](int, int) { return -30000; });
    scene->Update();
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(350, 0, 350)), 32767 * 0.0625f);
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(650, 0, 650)), -32768 * 0.0625f);
    EXPECT_EQ(SaturateToInt16(70000), 32767);
    EXPECT_EQ(HeightToRaw(1.5f), 24);
    EXPECT_EQ(HeightToRaw(5000.0f), 32767);
    EXPECT_EQ(HeightToRaw(NAN), 0);
}

TEST_F(TerrainTest, DirtyingOneModifierRebuildsEveryModifierItReaches) {
    scene->Update();
    TestModifier* a = Modifier(Box(60, 60, 120, 120), [](int, int) { return 16; });
    TestModifier* b = Modifier(Box(110, 60, 200, 120), [](int, int) { return 16; });
    TestModifier* c = Modifier(Box(190, 60, 300, 120), [](int, int) { return 16; });
    scene->Update();
    CellRect fa, fc;
    terrain->FootprintRect(a->box, fa);
    terrain->FootprintRect(c->box, fc);
    Terrain::InvalidateBox(a->box);
    scene->Update();
    EXPECT_EQ(terrain->LastRebuiltRect().left, fa.left);
    EXPECT_EQ(terrain->LastRebuiltRect().right, fc.right);
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(114, 0, 90)), 2.0f);  // a and b overlap there
    (void)b;

    // Removing the only modifier of an area brings the base height back.
    scene->RemoveObject(c, true);
    Terrain::InvalidateBox(c->box);
    scene->Update();
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(270, 0, 90)), 0.0f);
}

TEST_F(TerrainTest, TheWalkthroughDoesNotRebuild) {
    scene->Update();
    ASSERT_TRUE(scene->StartRealtime());
    Modifier(Box(60, 60, 90, 90), [](int, int) { return 160; });
    scene->Update();
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(72, 0, 72)), 0.0f);
    scene->StopRealtime();
    scene->Update();
    EXPECT_FLOAT_EQ(terrain->HeightAt(Vec3(72, 0, 72)), 10.0f);
}

// A placed object that notes every realtime update in which the terrain still reports a
// rebuild: a dependant that would rebuild its water, links and ripples at that moment.
class TerrainWatcher : public TestPlant {
public:
    using TestPlant::TestPlant;
    void Update() override {
        TestPlant::Update();
        Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
        if (gScene && gScene->IsRealtime() && terrain && terrain->HasChanged()) ++sawTerrainRebuild;
    }
    int sawTerrainRebuild = 0;
};

class RealtimeAfterOpenTest : public SceneFixture {
protected:
    void SetUp() override {
        std::map<int, const ControlClass*> classes = StandardClasses();
        static const ControlClassOf<TerrainWatcher> watcher("Plant");
        classes[kClassPlant] = &watcher;
        Start(classes);
    }
};

TEST_F(RealtimeAfterOpenTest, TheWalkDoesNotSeeTheRebuildTheLoadLeft) {
    scene->Update();
    Add<TerrainWatcher>();
    const std::string text = SceneText(*scene);
    for (const bool realtimeAfterOpen : {true, false}) {
        SCOPED_TRACE(realtimeAfterOpen ? "open, then walk" : "open, edit a frame, then walk");
        ASSERT_TRUE(OpenText(text));
        Terrain* terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        // The load leaves the rebuild flagged: the editor's next frame still answers it.
        EXPECT_TRUE(terrain->HasChanged());
        if (!realtimeAfterOpen) scene->Update();
        const auto watchers = All<TerrainWatcher>();
        ASSERT_EQ(watchers.size(), 1u);
        ASSERT_TRUE(scene->StartRealtime());
        EXPECT_GE(watchers[0]->updates, 4);  // the warm-up ran
        EXPECT_EQ(watchers[0]->sawTerrainRebuild, 0);
        scene->Update();
        EXPECT_EQ(watchers[0]->sawTerrainRebuild, 0);
        scene->StopRealtime();
    }
}

TEST_F(TerrainTest, LoadingStartsFlatAndDirty) {
    scene->Update();
    std::fill(terrain->BaseHeights().begin(), terrain->BaseHeights().end(), 77);
    const std::string text = "Index=-1\nMagic=0\nTexture=data\\terrain\\terrain2.jpg\n";
    MemoryStream stream;
    stream.SetData(text.data(), text.size());
    Persist persist(&stream);
    terrain->Load(persist);
    EXPECT_EQ(terrain->GroundTextureName(), "data\\terrain\\terrain2.jpg");
    EXPECT_EQ(terrain->BaseHeights()[1000], 0);
    EXPECT_EQ(terrain->DirtyRect(), terrain->BoundsRect());
    EXPECT_EQ(scene->GetTerrain(), terrain);
    EXPECT_FALSE(terrain->IsSelected());
    terrain->SetSelected(true);
    EXPECT_FALSE(terrain->IsSelected());
}

TEST_F(TerrainTest, PicksFindTheGroundAlongTheRay) {
    Modifier(Box(300, 300, 420, 420), [](int, int) { return 160; });  // a 10-unit block
    scene->Update();

    // A vertical ray: one cell.
    HitQuery down(Vec3(360, 1200, 360), Vec3(360, -1200, 360), kHitEverything | kHitWantNormal);
    terrain->HitTest(down);
    ASSERT_TRUE(down.HasHit());
    EXPECT_EQ(down.hitObject, terrain);
    EXPECT_TRUE(down.hitPoint.NearlyEqual(Vec3(360, 10, 360), 1e-3f));
    EXPECT_TRUE(down.hitNormal.NearlyEqual(Vec3(0, 1, 0), 1e-5f));
    EXPECT_NEAR(down.hitDistance, 1190.0f, 1e-2f);
    EXPECT_EQ(down.hitPart, -1);

    // A slanted ray walks the cells until it meets flat ground at y = 0.
    HitQuery slant(Vec3(-50, 150, 600), Vec3(750, -650, 600), kHitEverything);
    terrain->HitTest(slant);
    ASSERT_TRUE(slant.HasHit());
    EXPECT_TRUE(slant.hitPoint.NearlyEqual(Vec3(100, 0, 600), 1e-2f));
    EXPECT_EQ(slant.hitNormal, Vec3(0, 0, 0));  // no normal asked for

    // Rays from below, off the lot, or without the terrain flag miss.
    HitQuery up(Vec3(360, -100, 360), Vec3(360, 100, 360), kHitEverything);
    terrain->HitTest(up);
    EXPECT_FALSE(up.HasHit());
    HitQuery off(Vec3(-100, 100, -100), Vec3(-200, -100, -300), kHitEverything);
    terrain->HitTest(off);
    EXPECT_FALSE(off.HasHit());
    HitQuery objectsOnly(Vec3(360, 100, 360), Vec3(360, -100, 360), kHitObjects);
    terrain->HitTest(objectsOnly);
    EXPECT_FALSE(objectsOnly.HasHit());
}

TEST_F(TerrainTest, TheSceneProbesMeasureTheGround) {
    Modifier(Box(300, 300, 420, 420), [](int, int) { return 160; });
    scene->Update();
    bool hit = false;
    Vec3 normal;
    Object* object = nullptr;
    EXPECT_FLOAT_EQ(SurfaceHeightAt(Vec3(360, 55, 360), &hit, &normal, &object, nullptr, kSurfaceTerrain), 10.0f);
    EXPECT_TRUE(hit);
    EXPECT_EQ(object, terrain);
    EXPECT_FLOAT_EQ(SurfaceHeightAt(Vec3(-10, 55, 360), &hit, &normal, &object, nullptr, kSurfaceTerrain), 0.0f);
    EXPECT_FALSE(hit);
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(SurfaceHeightAt(Vec3(360, 55, 360), &hit, nullptr, nullptr, nullptr, kSurfaceOwnHeight), 55.0f);
    EXPECT_FALSE(hit);
    EXPECT_FLOAT_EQ(SurfaceHeightAt(Vec3(360, 55, 360), &hit, nullptr, nullptr, nullptr, kSurfaceScene), 10.0f);
    EXPECT_TRUE(hit);
    EXPECT_FLOAT_EQ(SurfaceHeightAt(Vec3(360, 55, 360), &hit, nullptr, nullptr, nullptr, 9), 55.0f);

    Vec3 point;
    EXPECT_TRUE(RaycastScene(Vec3(360, 500, 360), Vec3(360, -500, 360), &point, &normal, &object, nullptr, nullptr, 0, 0));
    EXPECT_TRUE(point.NearlyEqual(Vec3(360, 10, 360), 1e-3f));
    // Clearing the terrain flag leaves nothing to hit.
    EXPECT_FALSE(RaycastScene(Vec3(360, 500, 360), Vec3(360, -500, 360), &point, &normal, &object, nullptr, nullptr, 0,
                              kHitTerrain));
    EXPECT_EQ(point, Vec3());
    EXPECT_EQ(object, nullptr);
}

TEST_F(TerrainTest, SegmentsAreClippedToTheLot) {
    Vec3 end(3000, 0, 100);
    bool moved = false;
    EXPECT_TRUE(terrain->ClipSegment(Vec3(100, 0, 100), end, &moved));
    EXPECT_TRUE(moved);
    EXPECT_TRUE(end.NearlyEqual(Vec3(2688, 0, 100), 1e-3f));
    Vec3 inside(500, 0, 500);
    EXPECT_TRUE(terrain->ClipSegment(Vec3(100, 0, 100), inside, &moved));
    EXPECT_FALSE(moved);
    Vec3 away(-500, 0, -500);
    EXPECT_FALSE(terrain->ClipSegment(Vec3(-100, 0, -100), away, &moved));
}

TEST_F(TerrainTest, ShadingIsFullOnFlatGroundOutsideTheWalkthrough) {
    Modifier(Box(300, 300, 420, 420), [](int c, int) { return c * 64; });
    scene->Update();
    const auto& shades = terrain->Shades();
    const int side = terrain->Side();
    // Morning preset: ambient 0.4, diffuse 0.6 (grey), light straight down: flat is 255.
    EXPECT_EQ(shades[static_cast<size_t>(200 * side + 200)], 255);
    const int sloped = 60 * side + 60;  // inside the ramp
    EXPECT_LT(shades[static_cast<size_t>(sloped)], 255);
    EXPECT_GT(shades[static_cast<size_t>(sloped)], 100);
}

}  // namespace
}  // namespace scenetest
