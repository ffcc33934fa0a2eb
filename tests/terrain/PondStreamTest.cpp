// Ponds and streams: rocks laid along a path, the pond's rock runs, water grids and levels,
// the stream's banks, blocking and drying, picks of the water, links at realtime start, the
// property tables and what a scene file gives them (sound values for damaged ones).

#include <cmath>
#include <string>

#include "app/App.h"
#include "app/PropPanel.h"
#include "app/SceneWriter.h"
#include "app/math/HitQuery.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/Device.h"
#include "terrain/RockBorderRocks.h"
#include "tests/terrain/PondStreamTestSupport.h"

namespace pondtest {
namespace {

using regiontest::Rectangle;

// Head of the hand-written scene texts below. A test appends its class sections directly to it,
// and the loads further down expect exactly one pond from such a text although this head ends in
// 0.
constexpr const char* kFileStart = "FileVersion=102\n[SceneObjects]=0\n";

// Independent check of the rim level: it walks the outline's points and keeps the smallest y. With
// no points it returns its start value of 1e9, so callers need a pond that has an outline. The
// outline is held in a local so that its points live through the whole loop.
float LowestOutlinePoint(Pond& pond) {
    float lowest = 1e9f;
    const Polyline outline = pond.GetOutline();
    for (const Vec3& p : outline.Points()) lowest = std::min(lowest, p.y);
    return lowest;
}

// Keeps the order of the entries, so comparing the result with a literal list checks the order of
// the properties as well as which ones are there.
std::vector<int> Ids(const PropList& list) {
    std::vector<int> out;
    for (const PropEntry& e : list.Entries()) out.push_back(e.id);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Sizes and runs

TEST(PondWaterTest, GridSidesFollowTheExtentOnlyInRealtimeAndHalveInSoftware) {
    // The side is a quarter of the extent, held to 16..180: 400 gives 100, 1000 gives 250 and is
    // cut to 180, 30 gives 7.5 and is raised to 16. Software halves after the cap, so 1000 ends at
    // 180 / 2 = 90 and not at 125, and drops the fraction. Outside realtime the side is 16
    // whatever the extent, and an infinite extent gives the minimum, not the cap.
    struct Case {
        float extent;
        bool realtime, software;
        int size;
    } cases[] = {
        {400, true, false, 100}, {100, true, false, 25},  {1000, true, false, 180}, {30, true, false, 16},
        {402, true, false, 101},  // 100.5 rounds away from zero
        {400, false, false, 16}, {1000, false, true, 16}, {140, true, true, 17},  // 35 -> 17
        {132, true, true, 16},                                                 // 33 -> 16
        {1000, true, true, 90},  {NAN, true, false, 16},  {INFINITY, true, false, 16}, {-50, true, false, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pond::WaterGridSize(c.extent, c.realtime, c.software), c.size)
            << c.extent << (c.realtime ? " realtime" : "") << (c.software ? " software" : "");
    }
}

// Each outline segment owns 32 consecutive curve points. The curve's x is its own index here, so
// the first x of a run tells which segment it began at: flags 1 and 2 give 64 points from x = 32,
// flag 4 gives 32 points from 4 x 32 = 128.
TEST(PondRockRunsTest, FlaggedSegmentsInARowMakeOneRunThatNeverWraps) {
    std::vector<Vec3> curve;
    for (int i = 0; i < 6 * 32; ++i) curve.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    // A flag counts when it is above zero: of -1 and 0.5 only the second makes a run, which starts
    // at 2 x 32 = 64. The shorter of the flag list and the point count decides how many segments
    // are looked at, so 3 of either give 3 x 32 = 96 points.
    struct Case {
        std::vector<float> flags;
        int points;
        std::vector<size_t> sizes;
        std::vector<float> firstX;
    } cases[] = {
        {{0, 1, 1, 0, 1, 0}, 6, {64, 32}, {32, 128}},
        {{1, 0, 0, 0, 0, 1}, 6, {32, 32}, {0, 160}},  // the last and first segments stay apart
        {{1, 1, 1, 1, 1, 1}, 6, {192}, {0}},
        {{0, 0, 0, 0, 0, 0}, 6, {}, {}},
        {{0, -1, 0.5f, 0, 0, 0}, 6, {32}, {64}},
        {{1, 1, 1}, 6, {96}, {0}},        // fewer flags than points
        {{1, 1, 1, 1, 1, 1}, 3, {96}, {0}},  // fewer points than flags
        {{}, 6, {}, {}},
    };
    for (const Case& c : cases) {
        const auto runs = Pond::RockRuns(c.flags, curve, c.points);
        // A wrong number of runs must stop the test here, because the loop below indexes the
        // expected sizes and first values by run.
        ASSERT_EQ(runs.size(), c.sizes.size());
        for (size_t r = 0; r < runs.size(); ++r) {
            EXPECT_EQ(runs[r].size(), c.sizes[r]);
            EXPECT_EQ(runs[r].front().x, c.firstX[r]);
        }
    }
    // A curve shorter than its points say only gives what it has.
    const auto runs = Pond::RockRuns({1, 1}, std::vector<Vec3>(40), 2);
    // Two flagged segments ask for 2 x 32 = 64 points but the curve holds 40. The run is cut at
    // the curve's end instead of being dropped or read past it.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].size(), 40u);
}

// ---------------------------------------------------------------------------------------------
// Rocks along a path

struct RockCount {
    int rocks = 0;
    // Meshes hanging directly on the model's root node. Several rocks share a mesh, so this is not
    // the number of rocks.
    int meshes = 0;
    int largestMesh = 0;
    float farthest = 0.0f;  // from the line z = 0
};

// Measures what a placement left in the model. The distance is taken from z alone, so it means
// something only for a path that runs along the x axis.
RockCount CountRocks(Model* model) {
    RockCount out;
    for (const auto& mesh : model->GetRootNode()->Meshes()) {
        ++out.meshes;
        out.largestMesh = std::max(out.largestMesh, mesh->GetVertexCount());
        BoundingBox box;
        mesh->ExtendBounds(box, Matrix());
        // A mesh that adds nothing to the box leaves it invalid, and its limits must not enter the
        // maximum. Both z limits are compared by absolute value because rocks may lie on either
        // side of the line.
        if (box.IsValid()) out.farthest = std::max({out.farthest, std::fabs(box.min.z), std::fabs(box.max.z)});
    }
    return out;
}

// One model serves the whole test. The last argument of PlaceRocks says whether the model is
// emptied first, so each count has to be read before the next clearing call.
TEST_F(PondStreamFixture, RocksAreLaidAlongThePathAndMergedIntoMeshesOfAboutAThousandVertices) {
    Model* model = App::CreateModel("RockTest1");
    ASSERT_NE(model, nullptr);
    const std::vector<Vec3> line = {Vec3(0, 0, 0), Vec3(3000, 0, 0)};
    // The short and degenerate paths have exact counts. The long ones only need to exceed 100
    // rocks, so the test does not depend on the precise spacing.
    struct Case {
        std::vector<Vec3> path;
        float size;
        bool smooth;
        int rocks;  // -1: many
    } cases[] = {
        {{}, 12, false, 0},
        {{Vec3(5, 0, 5)}, 12, false, 0},               // no first direction: nothing
        {{Vec3(0, 0, 0), Vec3(1, 0, 0)}, 12, false, 1},  // shorter than the first rock's distance
        {{Vec3(0, 0, 0), Vec3(0, 0, 0)}, 12, false, 1},  // no length at all
        {line, 0, false, 1},                            // no advance: one rock, then the walk ends
        {line, NAN, false, 1},
        {line, -12, false, 1},
        {line, 12, false, -1},
        {line, 12, true, -1},
    };
    for (const Case& c : cases) {
        // Clearing is on, so the meshes counted below belong to this case alone and not to the
        // ones before it.
        const int placed = rockborder::PlaceRocks(model, nullptr, c.path, c.size, c.smooth, true);
        if (c.rocks >= 0) {
            EXPECT_EQ(placed, c.rocks) << c.size << " over " << c.path.size() << " points";
        } else {
            EXPECT_GT(placed, 100) << c.size;
        }
        const RockCount count = CountRocks(model);
        // Holds in both directions: a path that places nothing leaves no empty mesh behind, and a
        // single rock is enough to get one.
        EXPECT_EQ(count.meshes > 0, placed > 0);
        // A mesh is closed once it passes 1024 vertices, so none holds much more than that.
        EXPECT_LT(count.largestMesh, 1024 + 400);
    }

    // Twice the rock size: half the rocks, twice as far from the line at most.
    const int at12 = rockborder::PlaceRocks(model, nullptr, line, 12, false, true);
    // Has to be counted here, since the next call clears the model and replaces these rocks with
    // the larger ones.
    const RockCount count12 = CountRocks(model);
    const int at24 = rockborder::PlaceRocks(model, nullptr, line, 24, false, true);
    const RockCount count24 = CountRocks(model);
    // The margin of one rock allows for an odd count at size 12, whose half is not a whole number,
    // and for the rock at the end of the walk.
    EXPECT_NEAR(static_cast<float>(at24), at12 / 2.0f, 1.0f);
    EXPECT_GT(count12.meshes, 1);
    EXPECT_GT(count24.farthest, count12.farthest * 1.5f);
    // The rocks reach less than one rock size away from the line, here 24 units, with their own
    // extent included because the boxes are measured.
    EXPECT_LT(count24.farthest, 24.0f);

    // Without clearing, a second run adds to the first.
    rockborder::PlaceRocks(model, nullptr, line, 12, false, true);
    const int meshes = CountRocks(model).meshes;
    // This path lies at z = 100 and clearing is off, so the rocks of the first run must still be
    // there for the count to grow.
    rockborder::PlaceRocks(model, nullptr, {Vec3(0, 0, 100), Vec3(50, 0, 100)}, 12, false, false);
    EXPECT_GT(CountRocks(model).meshes, meshes);
    // With clearing but nothing to place, the model ends empty.
    rockborder::PlaceRocks(model, nullptr, {Vec3(0, 0, 0)}, 12, false, true);
    // A single point gives no direction and places no rock, yet the old rocks must go. Otherwise a
    // path reduced to one point would keep showing its former border.
    EXPECT_EQ(CountRocks(model).meshes, 0);
}

// Adding the pond must work with both globals null: it gets an empty rock model and keeps its
// flags. The flags are what a later full rebuild needs to lay the rocks, without the pond being
// made again.
TEST_F(PondStreamFixture, APondMadeWithoutADataStoreLaysItsRocksOnceTheStoreIsThere) {
    // The content tools write scenes without a data store or a device: there is no rock strip
    // to read and no texture to load.
    DataStore* savedStore = gDataStore;
    Device* savedDevice = gDevice;
    gDataStore = nullptr;
    gDevice = nullptr;
    Pond* p = AddPond(Rectangle(500, 300, 800, 600), 24.0f, true);
    // The globals come back before the first assertion. A failed ASSERT leaves the test at once,
    // and later tests would then run with null pointers.
    gDataStore = savedStore;
    gDevice = savedDevice;
    ASSERT_NE(p->RockModel(), nullptr);
    EXPECT_EQ(CountRocks(p->RockModel()).meshes, 0);
    // The border was asked for when the pond was added, and the request is stored as 1 per segment
    // even though no rock could be laid.
    for (float flag : p->GetShape()->GetChannel(Pond::kRockChannel).values) EXPECT_EQ(flag, 1.0f);
    p->Rebuild(Region::kRebuildFull);
    EXPECT_GT(CountRocks(p->RockModel()).meshes, 0);
}

// ---------------------------------------------------------------------------------------------
// The pond's water

TEST_F(PondStreamFixture, APondsWaterLiesOneUnitBelowItsRimIsCutToItsOutlineAndGrowsInRealtime) {
    // An L: the grid over its box has vertices outside the outline.
    Pond* pond = AddPond({Vec3(300, 0, 300), Vec3(700, 0, 300), Vec3(700, 0, 400), Vec3(450, 0, 400), Vec3(450, 0, 500),
                          Vec3(300, 0, 500)});
    scene->Update();
    WaterSurface* water = pond->Water();
    ASSERT_NE(water, nullptr);
    // Outside realtime the grid is 16 x 16 regardless of the pond's 400 x 200 box.
    EXPECT_EQ(water->Width(), 16);
    EXPECT_EQ(water->Height(), 16);
    EXPECT_FLOAT_EQ(pond->WaterLevel(), pond->RimLevel() - 1.0f);
    // No stream touches this pond, so no outline point is left out and the rim is simply the
    // lowest of them.
    EXPECT_FLOAT_EQ(pond->RimLevel(), LowestOutlinePoint(*pond));
    const std::vector<int> alpha = Alphas(*water);
    const std::vector<Vec3> at = Positions(*water);
    int inside = 0, outside = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_FLOAT_EQ(at[i].y, pond->WaterLevel());
        // The notch of the L begins at x = 450, z = 400. The test region keeps 20 units clear of
        // that corner, so vertices close to the edge do not decide the result.
        if (at[i].x > 470 && at[i].z > 420) {
            EXPECT_EQ(alpha[i], 0) << at[i].x << ", " << at[i].z;
            ++outside;
        }
        // A patch in the middle of the arm that spans z 300..400, at least 35 units from its long
        // sides, where the ground is dug well below the water.
        if (at[i].x > 520 && at[i].x < 620 && at[i].z > 335 && at[i].z < 365) {
            EXPECT_GT(alpha[i], 128) << at[i].x << ", " << at[i].z;  // over the dug hole
            ++inside;
        }
    }
    // Guards the loop above: if no grid vertex fell into one of the two regions, its alpha checks
    // would pass without having tested anything.
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    EXPECT_EQ(pond->WaterHeightAt(Vec3(550, 0, 350)), 0.0f);

    // Realtime rebuilds at full size, halved on this software device: 400 x 200 -> 50 x 25.
    ASSERT_TRUE(scene->StartRealtime());
    // The surface is fetched from the pond again because the realtime rebuild gives it a grid of
    // another size. The pointer taken before the start is not used from here on.
    ASSERT_NE(pond->Water(), nullptr);
    // 400 / 4 = 100 columns and 200 / 4 = 50 rows, each halved for the software device.
    EXPECT_EQ(pond->Water()->Width(), 50);
    EXPECT_EQ(pond->Water()->Height(), 25);
    const int v = pond->VertexAt(Vec3(550, 0, 350));
    ASSERT_GE(v, 0);
    pond->DisturbWater(Vec3(550, 0, 350), 0.1f);
    // The strength goes in with its sign turned: a push of 0.1 makes the cell move downward at
    // 0.1.
    EXPECT_FLOAT_EQ(pond->Water()->Cell(v).velocity, -0.1f);
    // Points off the water have no vertex and answer -1, and both calls below must cope with that
    // without touching a cell.
    EXPECT_EQ(pond->VertexAt(Vec3(100, 0, 100)), -1);
    pond->DisturbWater(Vec3(100, 0, 100), 0.1f);  // off the water: nothing
    EXPECT_EQ(pond->WaterHeightAt(Vec3(100, 0, 100)), 0.0f);
    scene->StopRealtime();
    EXPECT_EQ(pond->Water()->Cell(v).velocity, 0.0f);
}

// The water level hangs on which rim points count. Points covered by a stream are left out, so a
// low corner where a stream enters does not drain the pond, but a pond with nothing left falls
// back to its whole outline.
TEST_F(PondStreamFixture, RimPointsUnderAStreamDoNotLowerTheWaterAndAPondUnderOneKeepsItsLowestPoint) {
    // A sunken area lowers the pond's corner at (500, 500).
    AddRegion(Rectangle(440, 440, 660, 660), -30.0f);
    Pond* pond = AddPond(Rectangle(300, 300, 500, 500));
    scene->Update();
    // The pond is rebuilt after the sunken area has taken effect, so that its rim is read from the
    // lowered ground.
    pond->Rebuild(Region::kRebuildFull);
    const float sunken = pond->RimLevel();
    EXPECT_FLOAT_EQ(sunken, LowestOutlinePoint(*pond));
    // The corner at (300, 300) lies outside the sunken area and serves as the level ground to
    // compare with.
    EXPECT_LT(sunken, GroundAt(300, 300) - 10.0f);

    // A stream across that corner covers every low rim point: the rim is the level ground.
    Stream* stream = AddStream({Vec3(380, 0, 620), Vec3(620, 0, 380)}, 120);
    scene->Update();
    // The stream goes first: the pond's rebuild asks which rim points the stream covers. The
    // sunken area cuts the rim at (500, 440) and (440, 500), both 60 / 1.414 = 42.4 from the
    // stream's middle line x + z = 1000.
    stream->Rebuild(Region::kRebuildFull);
    ASSERT_NE(stream->Water(), nullptr);
    pond->Rebuild(Region::kRebuildFull);
    EXPECT_GT(pond->RimLevel(), sunken + 5.0f);
    EXPECT_FLOAT_EQ(pond->WaterLevel(), pond->RimLevel() - 1.0f);

    // A pond wholly under a stream: its lowest outline point holds the water.
    Pond* small = AddPond(Rectangle(470, 470, 530, 530));
    scene->Update();
    // Same order as before, stream and then pond. The corners (470, 470) and (530, 530) are the
    // farthest from the middle line, again 42.4 away, so no rim point stays uncovered.
    stream->Rebuild(Region::kRebuildFull);
    small->Rebuild(Region::kRebuildFull);
    ASSERT_NE(small->Water(), nullptr);
    EXPECT_FLOAT_EQ(small->RimLevel(), LowestOutlinePoint(*small));
    // A minimum taken over no points would keep its huge start value. The bound catches such a
    // value getting through as the water level.
    EXPECT_LT(small->WaterLevel(), 1000.0f);

    // Without an outline there is no water.
    ASSERT_TRUE(OpenText(std::string(kFileStart) +
                         "[Class]=Pond\nIndex=21\nMagic=22\nRockTex=\nRockSize=18\nRockSmooth=0\nIndex=-1\nMagic=0\n"
                         "GroundTexture=\nGrassTexture=\nTopologyHeight=-24\nRenderPriority=58720257\nClosed=1\n"
                         "NumData=0\nNumPoints=0\n"));
    // The pond itself must load even with no points. Only its water is missing.
    ASSERT_EQ(All<Pond>().size(), 1u);
    EXPECT_EQ(All<Pond>()[0]->Water(), nullptr);
}

// The L has its notch at x above 400 and z above 350, so the pick at (600, 380) is inside the
// bounding box but off the water. Testing the box alone would wrongly report a hit there.
TEST_F(PondStreamFixture, PondPicksWithTheWaterFlagFindTheWaterFromAboveInsideTheOutline) {
    Pond* pond = AddPond({Vec3(300, 0, 300), Vec3(700, 0, 300), Vec3(700, 0, 350), Vec3(400, 0, 350), Vec3(400, 0, 400),
                          Vec3(300, 0, 400)},
                         24.0f, false);
    scene->Update();
    ASSERT_NE(pond->Water(), nullptr);
    struct Case {
        Vec3 from, to;
        bool hit;
    } cases[] = {
        {Vec3(350, 500, 325), Vec3(350, -500, 325), true},
        {Vec3(350, -500, 325), Vec3(350, 500, 325), false},  // from below
        {Vec3(600, 500, 380), Vec3(600, -500, 380), false},  // in the box, outside the L
        {Vec3(100, 500, 100), Vec3(100, -500, 100), false},
    };
    for (const Case& c : cases) {
        // A fresh query for each case, since a hit left over from the case before would make a
        // miss look like a hit.
        HitQuery query(c.from, c.to, kHitWater | kHitObjects);
        pond->HitTest(query);
        EXPECT_EQ(query.HasHit(), c.hit) << c.from.x << ", " << c.from.z;
        // The hit details are read only when there is a hit. A missing one has already been
        // reported by the line above.
        if (!c.hit || !query.HasHit()) continue;
        EXPECT_EQ(query.hitObject, pond);
        // The extra value 1 comes with a hit on the water, for streams as well as for ponds.
        EXPECT_EQ(query.hitExtra, 1);
        EXPECT_FLOAT_EQ(query.hitPoint.y, pond->WaterLevel());
    }
}

// ---------------------------------------------------------------------------------------------
// The stream's water

TEST_F(PondStreamFixture, AStreamsWaterGridFollowsItsLengthAndWidth) {
    // Columns are half the width and rows half the length: 30 / 2 = 15 and 300 / 2 = 150. A length
    // of 500 would give 250 rows and is cut to 180, while a length of 4 gives just 2.
    struct Case {
        float length, width;
        int columns, rows;
    } cases[] = {
        {300, 30, 15, 150},
        {500, 30, 15, 180},
        {300, 120, 60, 150},
        {4, 30, 15, 2},
    };
    for (const Case& c : cases) {
        Stream* s = AddStream({Vec3(200, 0, 800), Vec3(200 + c.length, 0, 800)}, c.width);
        ASSERT_NE(s->Water(), nullptr) << c.length;
        EXPECT_EQ(s->Water()->Width(), c.columns) << c.length << " x " << c.width;
        EXPECT_EQ(s->Water()->Height(), c.rows) << c.length << " x " << c.width;
        EXPECT_FALSE(s->IsDry());
        const std::vector<int> alpha = Alphas(*s->Water());
        const std::vector<Vec3> at = Positions(*s->Water());
        const int w = s->Water()->Width(), h = s->Water()->Height();
        // Row 0 at the start, column 0 on bank B, 2 units over the ground.
        EXPECT_NEAR(at[0].x, 200.0f, 1.0f);
        EXPECT_NEAR(at[static_cast<size_t>(w * h - 1)].x, 200.0f + c.length, 1.0f);
        EXPECT_NEAR(at[0].y, GroundAt(at[0].x, at[0].z) + 2.0f, 0.5f);
        // The first and last rows are borders with alpha 0. A grid of two rows has no other, so
        // its water exists but is invisible. In a 15 x 150 grid the vertex looked at is 75 x 15 +
        // 7 = 1132, in the middle.
        if (h > 2) {
            EXPECT_GT(alpha[static_cast<size_t>(h / 2 * w + w / 2)], 200);
        } else {
            EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 0), w * h);  // only border rows
        }
        // The pick strip has two vertices per cross-section and two triangles between neighbours.
        // With 10 vertices that is 5 pairs and 4 quads, so 5 x 6 - 6 = 24 indices.
        EXPECT_EQ(s->HitIndices().size(), s->HitVertices().size() / 2 * 6 - 6);
        // The cases share the same start point and line, so each stream is removed before the next
        // one is laid.
        scene->DeleteObject(s, true);
    }
}

// Water has to start at the higher end. The stream is drawn toward a raised area, so the banks
// must come out reversed against the drawn points, with the two sides exchanged to suit the new
// direction.
TEST_F(PondStreamFixture, AStreamDrawnUphillRunsItsWaterFromTheEnd) {
    AddRegion(Rectangle(560, 700, 760, 900), 30.0f);
    Stream* s = AddStream({Vec3(200, 0, 800), Vec3(660, 0, 800)}, 36);
    scene->Update();
    // Rebuilt once the raised area is in the ground, because the direction is chosen from the
    // heights at the ends.
    s->Rebuild(Region::kRebuildFull);
    ASSERT_GE(s->BankA().size(), 2u);
    EXPECT_NEAR(s->BankA().front().x, 660.0f, 1.0f);
    EXPECT_NEAR(s->BankB().front().x, 660.0f, 1.0f);
    // Downstream runs toward -x: bank B lies on (-v.z, 0, v.x) = (0, 0, -1), at smaller z.
    EXPECT_LT(s->BankB().front().z, s->BankA().front().z);
    ASSERT_NE(s->Water(), nullptr);
    const std::vector<Vec3> at = Positions(*s->Water());
    // The grid's rows follow the banks: the first row is at the high end, x = 660, and the last at
    // x = 200.
    EXPECT_GT(at.front().x, at.back().x);

    // Drawn downhill the same way, A and B keep the ribbon's edges.
    Stream* down = AddStream({Vec3(660, 0, 800), Vec3(200, 0, 800)}, 36);
    scene->Update();
    down->Rebuild(Region::kRebuildFull);
    EXPECT_NEAR(down->BankA().front().x, 660.0f, 1.0f);
    // Both streams flow toward -x, so bank B is on the same side for both, whichever way the line
    // was drawn.
    EXPECT_LT(down->BankB().front().z, down->BankA().front().z);
}

// A stream is dry when one row is blocked from bank to bank, since nothing gets past it. With one
// side open the water goes round the bump and shows again behind it.
TEST_F(PondStreamFixture, RisingGroundBlocksTheWaterAndARowBlockedAcrossMakesTheStreamDry) {
    struct Case {
        float z0, z1;  // the raised area across the stream at x 400..520
        bool dry;
    } cases[] = {
        {700, 900, true},   // across the whole width
        {800, 900, false},  // across one side only
    };
    for (const Case& c : cases) {
        Region* bump = AddRegion(Rectangle(400, c.z0, 520, c.z1), 30.0f);
        Stream* s = AddStream({Vec3(200, 0, 800), Vec3(800, 0, 800)}, 40);
        scene->Update();
        s->Rebuild(Region::kRebuildFull);
        ASSERT_NE(s->Water(), nullptr);
        EXPECT_EQ(s->IsDry(), c.dry) << c.z0;
        const std::vector<int> alpha = Alphas(*s->Water());
        const std::vector<Vec3> at = Positions(*s->Water());
        int hiddenOnBump = 0, shownBefore = 0, shownAfter = 0;
        for (size_t i = 0; i < at.size(); ++i) {
            // The window lies on the raised area in both cases, which cover z 700..900 and
            // 800..900. The comparison adds 1 for each hidden vertex.
            if (at[i].x > 450 && at[i].x < 470 && at[i].z > 810) hiddenOnBump += alpha[i] == 0;
            if (at[i].x > 250 && at[i].x < 350) shownBefore += alpha[i] > 0;
            // Looks only at z below 790, the side that the half-width bump leaves open.
            if (at[i].x > 650 && at[i].x < 750 && at[i].z < 790) shownAfter += alpha[i] > 0;
        }
        EXPECT_GT(hiddenOnBump, 0) << c.z0;
        EXPECT_GT(shownBefore, 0) << c.z0;
        EXPECT_EQ(shownAfter > 0, !c.dry) << c.z0;
        // Both objects go and the scene is updated, so that the next case starts on level ground
        // again.
        scene->DeleteObject(s, true);
        scene->DeleteObject(bump, true);
        scene->Update();
    }
}

// Building water without usable banks must also remove the water that was there before. The second
// stream has water first, and each failed build has to leave it with none.
TEST_F(PondStreamFixture, StreamsWithoutBanksOrLengthHaveNoWater) {
    Stream* one = AddStream({Vec3(200, 0, 200)}, 40);
    EXPECT_TRUE(one->BankA().empty());
    EXPECT_EQ(one->Water(), nullptr);
    Stream* s = AddStream({Vec3(200, 0, 400), Vec3(400, 0, 400)}, 40);
    ASSERT_NE(s->Water(), nullptr);
    // Five points in one place pass a check of the count but have no length, so there is nothing
    // to divide into rows.
    const std::vector<Vec3> still(5, Vec3(300, 0, 400));
    s->BuildWater(still, still);
    EXPECT_EQ(s->Water(), nullptr);
    s->BuildWater({Vec3(300, 0, 400)}, {Vec3(300, 0, 440)});
    EXPECT_EQ(s->Water(), nullptr);
    // The banks are long enough in number here; the single NaN makes the length unusable, and it
    // must not reach the grid.
    s->BuildWater({Vec3(0, 0, 0), Vec3(NAN, 0, 0)}, {Vec3(0, 0, 40), Vec3(10, 0, 40)});
    EXPECT_EQ(s->Water(), nullptr);
    HitQuery query(Vec3(300, 500, 400), Vec3(300, -500, 400), kHitWater | kHitObjects);
    one->HitTest(query);
    s->HitTest(query);
    // Neither stream has water left, so picks find nothing although the ray passes through where
    // the second one lay.
    EXPECT_FALSE(query.HasHit());
}

TEST_F(PondStreamFixture, StreamPicksFindTheStripOneUnitBackAndRealtimeLinksTheWaterIntoThePond) {
    Pond* pond = AddPond(Rectangle(500, 300, 800, 600), 24.0f, false);
    // From the left into the pond, ending 60 inside it.
    Stream* s = AddStream({Vec3(200, 0, 450), Vec3(560, 0, 450)}, 40);
    scene->Update();
    s->Rebuild(Region::kRebuildFull);
    ASSERT_NE(s->Water(), nullptr);

    // On level ground the strip lies on the ground.
    Stream* level = AddStream({Vec3(200, 0, 900), Vec3(400, 0, 900)}, 40);
    HitQuery query(Vec3(300, 500, 900), Vec3(300, -500, 900), kHitWater | kHitObjects);
    level->HitTest(query);
    ASSERT_TRUE(query.HasHit());
    EXPECT_EQ(query.hitObject, level);
    EXPECT_EQ(query.hitExtra, 1);
    // The strip that is picked lies 1 unit over the ground, while the vertices of the visible
    // water lie 2 units over it.
    EXPECT_NEAR(query.hitPoint.y, GroundAt(300, 900) + 1.0f, 0.01f);

    int made = 0, ended = 0;
    // The hooks are lambdas without captures and cannot see the local counters. They reach them
    // through these static pointers, which have to be set before realtime starts and calls the
    // hooks.
    static int* sMade = nullptr;
    static int* sEnded = nullptr;
    sMade = &made;
    sEnded = &ended;
    PondLifeHooks hooks;
    hooks.create = [](Pond* p) -> void* {
        ++*sMade;
        // The created object is opaque to the pond, so the pond's own address is enough as a
        // non-null handle.
        return p;
    };
    hooks.destroy = [](void*) { ++*sEnded; };
    Pond::SetLifeHooks(hooks);

    ASSERT_TRUE(scene->StartRealtime());
    // The scene holds one pond, so one object is made at the start and one is destroyed at the
    // stop. The two streams do not call the hooks.
    EXPECT_EQ(made, 1);
    ASSERT_NE(s->Water(), nullptr);
    ASSERT_NE(pond->Water(), nullptr);
    EXPECT_FALSE(s->IsDry());
    // The last inner row hands its ripples into the pond.
    ASSERT_FALSE(s->Water()->Links().empty());
    for (const WaterLink& link : s->Water()->Links()) {
        EXPECT_EQ(link.target.Resolve(), pond->Water());
        // Links start no earlier than the last row but one, as the last row is only a border. For
        // a 15 x 150 grid the first allowed vertex would be 15 x 148 = 2220.
        EXPECT_GE(link.ownVertex, s->Water()->Width() * (s->Water()->Height() - 2));
    }
    EXPECT_TRUE(pond->Water()->Links().empty());  // the stream does not leave the pond
    scene->StopRealtime();
    EXPECT_EQ(ended, 1);
    // The links last only as long as realtime does; the stream's water itself stays.
    EXPECT_TRUE(s->Water()->Links().empty());
}

// ---------------------------------------------------------------------------------------------
// Properties and files

TEST_F(PondStreamFixture, PropertyTablesOfPondAndStream) {
    // The order matters here and below: the square brackets take a position in this list, while
    // GetString and GetFloat take an id.
    EXPECT_EQ(Ids(Pond::PropertyTable()), (std::vector<int>{8, 3, 4, 10, 12, 11, 9, 6, 7, 13}));
    EXPECT_EQ(Pond::PropertyTable()[0].value, "Add Pond");
    EXPECT_EQ(Pond::PropertyTable().GetString(4, ""), "data\\region\\stone14.jpg");
    EXPECT_EQ(Pond::PropertyTable().GetString(10, ""), "data\\rock\\rock30.jpg");
    EXPECT_FLOAT_EQ(Pond::PropertyTable().GetFloat(9, 0), 24.0f);
    EXPECT_FLOAT_EQ(Pond::PropertyTable().GetFloat(11, 0), 18.0f);
    EXPECT_NE(Pond::PropertyTable()[2].params.find("Liner material"), std::string::npos);
    // Position 6 holds id 9, the depth.
    const PropNumberParams depth = Pond::PropertyTable()[6].ParseNumberParams();
    EXPECT_FLOAT_EQ(depth.min, 12.0f);
    EXPECT_FLOAT_EQ(depth.sliderMax, 60.0f);
    EXPECT_EQ(Ids(Stream::PropertyTable()), (std::vector<int>{10, 3, 4, 6, 7, 9}));
    EXPECT_EQ(Stream::PropertyTable()[0].value, "Add Stream");
    EXPECT_EQ(Stream::PropertyTable().GetString(4, ""), "data\\region\\stone14.jpg");
    EXPECT_FLOAT_EQ(Stream::PropertyTable().GetFloat(9, 0), 42.0f);
    // Position 5 holds id 9, which is the width for a stream and not the depth as for a pond.
    const PropNumberParams width = Stream::PropertyTable()[5].ParseNumberParams();
    EXPECT_FLOAT_EQ(width.min, 24.0f);
    EXPECT_FLOAT_EQ(width.max, 120.0f);
    EXPECT_FLOAT_EQ(width.sliderMin, 24.0f);

    Pond* pond = AddPond(Rectangle(300, 300, 500, 500), 30.0f);
    EXPECT_EQ(pond->CreatePropDlg({pond}), nullptr);
    PropList list;
    pond->GetProps(list);
    EXPECT_EQ(Ids(list), (std::vector<int>{8, 3, 4, 10, 12, 11, 9, 6, 7, 13}));
    EXPECT_EQ(list[0].value, "Edit Pond");
    // The depth is shown as a positive number, while the terrain height it stands for is negative:
    // a depth of 48 below becomes a height of -48.
    EXPECT_FLOAT_EQ(list.GetFloat(9, 0), 30.0f);
    EXPECT_EQ(list.GetString(13, ""), "1");

    // The same depth does not rebuild; another one digs deeper and rebuilds.
    const std::uint32_t generation = pond->Water()->Generation();
    // Floats near 30 are about 0.000002 apart, so this text reads as exactly 30 and counts as no
    // change. The unchanged generation shows that the water was not built again.
    pond->SetProperty(Pond::kPropIdDepth, "30.0000001", nullptr);
    EXPECT_EQ(pond->Water()->Generation(), generation);
    pond->SetProperty(Pond::kPropIdDepth, "48", nullptr);
    EXPECT_FLOAT_EQ(pond->TopologyHeight(), -48.0f);
    // A value that is not a number is ignored and the last good depth stays.
    pond->SetProperty(Pond::kPropIdDepth, "nan", nullptr);
    EXPECT_FLOAT_EQ(pond->TopologyHeight(), -48.0f);
    struct Case {
        int id;
        const char* text;
        const char* back;
    } cases[] = {
        {Pond::kPropIdRockSize, "24", "24.000000"}, {Pond::kPropIdRockSmooth, "1", "1"},
        {Pond::kPropIdRockSmooth, "0", "0"},       {Pond::kPropIdRockTexture, "", ""},
        {Pond::kPropIdRockBorder, "0", "0.000000"}, {Pond::kPropIdDepth, "36", "36.000000"},
        {Region::kPropIdHeight, "-36", "-36.000000"},
    };
    // Each value is written as text and read back through the same id. The preset string makes it
    // visible if the getter leaves its output alone, which is right only for an unknown id such as
    // 99 below.
    for (const Case& c : cases) {
        pond->SetProperty(c.id, c.text, nullptr);
        std::string text = "unchanged";
        pond->GetProperty(c.id, text, nullptr);
        EXPECT_EQ(text, c.back) << c.id;
    }
    std::string other = "unchanged";
    pond->GetProperty(99, other, nullptr);
    EXPECT_EQ(other, "unchanged");

    Stream* s = AddStream({Vec3(100, 0, 800), Vec3(400, 0, 800)}, 60);
    list.Clear();
    s->GetProps(list);
    EXPECT_EQ(Ids(list), (std::vector<int>{10, 3, 4, 6, 7, 9}));
    EXPECT_EQ(list[0].value, "Edit Stream");
    EXPECT_FLOAT_EQ(list.GetFloat(9, 0), 60.0f);
    // A width above the maximum of 120 is refused as a whole, not cut to 120, so the 60 stays.
    s->SetProperty(Path::kPropIdWidth, "500", nullptr);  // outside the stream's range
    EXPECT_FLOAT_EQ(s->GetShape()->GetChannel(0).values[0], 60.0f);
    s->SetProperty(Path::kPropIdWidth, "100", nullptr);
    EXPECT_FLOAT_EQ(s->GetShape()->GetChannel(0).values[1], 100.0f);
}

// Saving, loading and saving again must give the same text. The scene mixes a pond with partly
// flagged rocks, one without rocks or rock texture, and a stream drawn uphill, whose turned banks
// must not change the drawn points in the file.
TEST_F(PondStreamFixture, PondsAndStreamsSaveAndLoadBackToTheSameText) {
    Pond* pond = AddPond({Vec3(300, 0, 300), Vec3(600, 0, 300), Vec3(650, 0, 500), Vec3(450, 0, 600), Vec3(300, 0, 500)},
                         30.0f, true, {0, 0.5f, 0, 1, 0});
    pond->SetProperty(Pond::kPropIdRockSmooth, "1", nullptr);
    pond->SetProperty(Pond::kPropIdRockSize, "21.5", nullptr);
    Pond* bare = AddPond(Rectangle(900, 900, 1000, 1000), 12.0f, false);
    bare->SetProperty(Pond::kPropIdRockTexture, "", nullptr);
    AddRegion(Rectangle(560, 1100, 760, 1300), 30.0f);
    AddStream({Vec3(200, 0, 1200), Vec3(400, 0, 1250), Vec3(660, 0, 1200)}, 48);  // uphill
    scene->Update();
    const std::string text = SceneText(*scene);
    EXPECT_NE(text.find("RockTex=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("RockSize=21.500000\nRockSmooth=1\nIndex=-1\nMagic=0\nGroundTexture="), std::string::npos) << text;
    ASSERT_TRUE(OpenText(text));
    scene->Update();
    EXPECT_EQ(All<Pond>().size(), 2u);
    EXPECT_EQ(All<Stream>().size(), 1u);
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));

    // A pond from a file without a channel gets one, ranged 0..1 per segment, with no rocks.
    ASSERT_TRUE(OpenText(std::string(kFileStart) +
                         "[Class]=Pond\nIndex=21\nMagic=22\nRockTex=\nIndex=-1\nMagic=0\nGroundTexture=\nGrassTexture=\n"
                         "TopologyHeight=-24\nRenderPriority=58720257\nClosed=1\nNumData=0\nNumPoints=3\n"
                         "CP0=100,0,100,0,1\nCP1=300,0,100,0,2\nCP2=200,0,300,0,3\n"));
    ASSERT_EQ(All<Pond>().size(), 1u);
    Pond* loaded = All<Pond>()[0];
    // The file says NumData=0, so the rock channel has to be added on loading. Without it there
    // would be no flags to read for the three segments.
    ASSERT_EQ(loaded->GetShape()->GetChannelCount(), 1);
    EXPECT_EQ(loaded->GetShape()->GetChannel(0).values, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(loaded->GetShape()->GetChannel(0).max, 1.0f);
    EXPECT_TRUE(loaded->GetShape()->GetChannel(0).segment);
    EXPECT_EQ(loaded->RockTextureName(), "");
    // The file has no RockSize line either, and the size falls back to the default of 18.
    EXPECT_FLOAT_EQ(loaded->RockSize(), 18.0f);
    EXPECT_TRUE(loaded->RockModel()->GetRootNode()->Meshes().empty());
}

TEST_F(PondStreamFixture, DamagedPondAndStreamValuesLoadAsSoundOnes) {
    // A format string with five gaps: texture, rock size, smoothing, height and the first
    // segment's flag. The arguments of snprintf below have to keep this order.
    const std::string pond = std::string(kFileStart) +
                             "[Class]=Pond\nIndex=21\nMagic=22\nRockTex=%s\nRockSize=%s\nRockSmooth=%s\nIndex=-1\nMagic=0\n"
                             "GroundTexture=\nGrassTexture=\nTopologyHeight=%s\nRenderPriority=58720257\nClosed=1\nNumData=1\n"
                             "NumPoints=3\nCP0=100,0,100,0,1\nD0,0=%s\nCP1=300,0,100,0,2\nD1,0=1\nCP2=200,0,300,0,3\nD2,0=1\n"
                             "DataInfo0=0,1,1\n";
    // A rock size that is not finite becomes the default of 18. Finite ones are kept even when
    // they make no sense as a size: 0 stays 0 and -40 stays -40, and the placement copes with both
    // by laying a single rock.
    struct Case {
        const char *tex, *size, *smooth, *height, *flag;
        float rockSize;
    } cases[] = {
        {"x", "nan", "7", "nan", "nan", 18.0f},
        {"data\\rock\\none.jpg", "inf", "-1", "-1e30", "1e30", 18.0f},
        {"", "0", "0", "inf", "-5", 0.0f},
        {"", "-40", "abc", "-24", "1", -40.0f},
    };
    for (const Case& c : cases) {
        char text[2048];
        std::snprintf(text, sizeof text, pond.c_str(), c.tex, c.size, c.smooth, c.height, c.flag);
        ASSERT_TRUE(OpenText(text)) << c.size;
        scene->Update();
        // Opening a text replaces the scene, so the pond of the case before must be gone.
        ASSERT_EQ(All<Pond>().size(), 1u);
        Pond* p = All<Pond>()[0];
        EXPECT_FLOAT_EQ(p->RockSize(), c.rockSize) << c.size;
        // Damaged values may leave the pond without water, which is accepted. If there is water,
        // its level and its vertices must be finite.
        if (p->Water()) {
            EXPECT_TRUE(std::isfinite(p->WaterLevel())) << c.height;
            for (const Vec3& v : Positions(*p->Water())) ASSERT_TRUE(std::isfinite(v.y)) << c.height;
        }
        std::string saved = SceneText(*scene);
        // Searches the whole saved text, so a damaged value is also caught in fields that are not
        // checked one by one. The texture names in the cases must not contain these three letters.
        EXPECT_EQ(saved.find("nan"), std::string::npos) << saved;
    }
}

}  // namespace
}  // namespace pondtest
