// The height grid: its surface in the terrain, the lattice's common height, picking, the
// transforms and edit brackets, and its scene-file section with damaged values.

#include <algorithm>
#include <cmath>

#include "app/ScreenProjection.h"
#include "app/math/HitQuery.h"
#include "tests/terrain/ShapingTestSupport.h"

namespace shapingtest {
namespace {

class HeightGridTest : public ShapingFixture {
protected:
    // A 240 x 240 grid centred at (600, 600): lattice points every 60 units, point 12 at the
    // centre, point 0 at (480, 480).
    HeightGrid* AddGrid(float width = 240.0f, float length = 240.0f, float angle = 0.0f) {
        auto* g = Make<HeightGrid>();
        g->InitFromTool(Vec3(600.0f, 0.0f, 600.0f), width, length, angle);
        scene->AddObject(g, true);
        return g;
    }
    void SetHeight(HeightGrid* g, const char* value, std::initializer_list<int> points = {}) {
        scene->SetEditPoints(points.size() > 0);
        for (int i : points) g->SetPointSelected(i, true);
        g->SetProperty(HeightGrid::kPropIdHeight, value, nullptr);
        scene->SetEditPoints(false);
        g->DeselectAllPoints();
        scene->Update();
    }
};

TEST_F(HeightGridTest, AFlatGridLeavesTheGroundAlone) {
    HeightGrid* g = AddGrid();
    scene->Update();
    EXPECT_EQ(g->GetTerrainDelta(), nullptr);
    EXPECT_TRUE(GroundIsFlat());
    EXPECT_EQ(g->SamplesPerSegment(), 8);
    EXPECT_EQ(g->GetBounds().min.x, 480.0f);
    EXPECT_EQ(g->GetBounds().max.z, 720.0f);
}

TEST_F(HeightGridTest, OnePointRaisesASmoothBumpAroundItOnly) {
    HeightGrid* g = AddGrid();
    SetHeight(g, "24", {12});
    ASSERT_NE(g->GetTerrainDelta(), nullptr);
    const int peak = RawAt(600, 600);
    EXPECT_GT(peak, 0);
    EXPECT_LE(peak, 24 * 16);
    EXPECT_EQ(peak, *std::max_element(terrain->Heights().begin(), terrain->Heights().end()));
    // It falls away from the point alike in x and z (the grid's values stand for cell centres,
    // half a cell from the terrain's vertices, so the two sides differ by that shift)...
    EXPECT_LT(RawAt(630, 600), peak);
    EXPECT_LT(RawAt(570, 600), peak);
    EXPECT_LT(RawAt(660, 600), RawAt(630, 600));
    EXPECT_EQ(RawAt(630, 600), RawAt(600, 630));
    EXPECT_EQ(RawAt(570, 600), RawAt(600, 570));
    // ...and is gone at the rectangle's edge (a spline's undershoot of a sixteenth at most), in
    // the far corner cells, whose four curves are all flat, and on the footprint's rim.
    for (const auto& p : {std::pair{480.0f, 600.0f}, {720.0f, 600.0f}, {600.0f, 480.0f}, {486.0f, 486.0f},
                          {714.0f, 714.0f}}) {
        EXPECT_LE(std::abs(RawAt(p.first, p.second)), 1) << p.first << ", " << p.second;
    }
    for (const auto& p : {std::pair{474.0f, 600.0f}, {600.0f, 474.0f}, {400.0f, 600.0f}}) {
        EXPECT_EQ(RawAt(p.first, p.second), 0) << p.first << ", " << p.second;
    }

    // Back to flat: the offsets go and the ground comes back.
    SetHeight(g, "0", {12});
    EXPECT_EQ(g->GetTerrainDelta(), nullptr);
    EXPECT_TRUE(GroundIsFlat());
}

TEST_F(HeightGridTest, EqualHeightsRaiseAllButTheRimAndExtremesSaturate) {
    // Inside, the surface is the height itself, up to the float sum's last bit, which the
    // truncation toward zero can cost one sixteenth.
    struct Case {
        const char* height;
        int inside;
    } cases[] = {
        {"24", 24 * 16},
        {"-10.5", -168},
        // 2400 x 16 does not fit 16 bits: held to the range instead of wrapping to a pit.
        {"2400", 32767},
        {"-2400", -32768},
    };
    HeightGrid* g = AddGrid();
    for (const Case& c : cases) {
        SetHeight(g, c.height);
        EXPECT_NEAR(RawAt(600, 600), c.inside, 1) << c.height;
        EXPECT_NEAR(RawAt(540, 660), c.inside, 1) << c.height;
        EXPECT_EQ(RawAt(474, 600), 0) << c.height;  // the footprint's rim stays on the ground
        EXPECT_EQ(RawAt(726, 600), 0) << c.height;
    }
    // Beyond +-2400 the value is refused and the grid keeps its heights.
    g->SetProperty(HeightGrid::kPropIdHeight, "2401", nullptr);
    EXPECT_FLOAT_EQ(g->CommonHeight(), -2400.0f);
}

TEST_F(HeightGridTest, TheCommonHeightFollowsTheEditedPointsAndRawValuesCopyAll) {
    HeightGrid* g = AddGrid();
    SetHeight(g, "12", {3, 4});
    EXPECT_EQ(g->CommonHeight(), kPropNoValueFloat);  // all points: they differ
    std::string text;
    PropRawValues raw;
    g->GetProperty(HeightGrid::kPropIdHeight, text, &raw);
    EXPECT_EQ(text, "");
    ASSERT_EQ(raw.size(), 25u);
    EXPECT_EQ(raw[3], 12.0f);
    EXPECT_EQ(raw[5], 0.0f);

    scene->SetEditPoints(true);
    EXPECT_EQ(g->CommonHeight(), kPropNoSelectionFloat);  // no point selected
    g->SetPointSelected(4, true);
    EXPECT_EQ(g->CommonHeight(), 12.0f);
    scene->SetEditPoints(false);

    // A multi-selection edit hands all 25 heights; anything else is refused.
    PropRawValues all(25, 6.0f);
    g->SetProperty(HeightGrid::kPropIdHeight, "", &all);
    EXPECT_EQ(g->CommonHeight(), 6.0f);
    PropRawValues few(3, 1.0f);
    g->SetProperty(HeightGrid::kPropIdHeight, "", &few);
    EXPECT_EQ(g->CommonHeight(), 6.0f);
}

TEST_F(HeightGridTest, ControlPointsArePickedWithin16PixelsTheLastOneWinning) {
    // The fixture's projection is top-down, one pixel a unit: a 96 x 96 grid puts its lattice
    // points 24 pixels apart, from (552, 552).
    HeightGrid* g = AddGrid(96.0f, 96.0f);
    struct Case {
        float x, z;
        int part;
    } cases[] = {
        {552.0f, 552.0f, 0},
        {600.0f, 600.0f, 12},
        {562.0f, 552.0f, 1},   // 10 from point 0, 14 from point 1: both in reach, the later wins
        {648.0f, 648.0f, 24},
        {690.0f, 690.0f, -1},  // 42 pixels beyond the last point either way
    };
    for (const Case& c : cases) {
        HitQuery q(Vec3(c.x, 500.0f, c.z), Vec3(c.x, -500.0f, c.z), kHitEverything);
        g->PickPoint(q);
        EXPECT_EQ(q.HasHit() ? q.hitPart : -1, c.part) << c.x << ", " << c.z;
    }
    EXPECT_EQ(g->GetPointCount(), 25);
    EXPECT_EQ(g->GetShapeKind(), 25);
    EXPECT_EQ(g->InsertPoint(Vec3(600, 0, 600), 0), -1);
    EXPECT_FALSE(g->DeletePoint(3, true));
    EXPECT_TRUE(g->SetPoint(3, Vec3(1, 2, 3), true));
    EXPECT_FLOAT_EQ(g->GetPoint(3).x, 624.0f);  // control points do not move
    EXPECT_FALSE(g->CanTransformPoints());
}

TEST_F(HeightGridTest, MovesKeepTheOffsetsAndScalingStopsAtTheSizeRange) {
    HeightGrid* g = AddGrid();
    SetHeight(g, "24");
    const std::int16_t* before = g->GetTerrainDelta();
    ASSERT_NE(before, nullptr);
    g->Translate(*g->GetMatrix(), g->GetPosition(), Vec3(60.0f, 0.0f, 0.0f));
    EXPECT_EQ(g->GetTerrainDelta(), before);  // only moved: the same grid, the same size
    scene->Update();
    EXPECT_NEAR(RawAt(660, 600), 24 * 16, 1);
    EXPECT_EQ(RawAt(480, 600), 0);  // the old place came back

    struct Case {
        float factor;
        float width;
    } cases[] = {{0.1f, 60.0f}, {2.0f, 480.0f}, {10.0f, 600.0f}, {NAN, 60.0f}};
    for (const Case& c : cases) {
        g->Scale(*g->GetMatrix(), g->GetPosition(), g->GetPosition(), Vec3(240.0f, 1.0f, 240.0f),
                 Vec3(c.factor - 1.0f, 0.0f, c.factor - 1.0f));
        EXPECT_EQ(g->GetScale(), Vec3(c.width, 1.0f, c.width)) << c.factor;
    }
}

TEST_F(HeightGridTest, DragsBracketTheTerrainAndItsEndRebuildsTheGround) {
    HeightGrid* g = AddGrid();
    g->BeginEdit(1);  // a flat grid moved by a transform tool leaves the terrain alone
    EXPECT_FALSE(terrain->IsEditing());
    g->EndEdit();
    SetHeight(g, "24");
    g->BeginEdit(2);
    g->BeginEdit(2);
    EXPECT_EQ(terrain->EditCount(), 1);
    g->EndEdit();
    EXPECT_TRUE(terrain->IsEditing());
    g->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
    EXPECT_EQ(terrain->DirtyRect(), terrain->BoundsRect());  // the terrain's end of edit
}

TEST_F(HeightGridTest, ARotatedGridSavesAndLoadsToTheSameText) {
    HeightGrid* g = AddGrid(300.0f, 180.0f, 0.6f);
    SetHeight(g, "18.25", {0, 7, 24});
    const std::string text = TextOf(*g);
    EXPECT_NE(text.find("Width=300.000000\nLength=180.000000\nAngle=34.377468\nNumPoints=25\nCP0=18.250000\n"),
              std::string::npos)
        << text;
    HeightGrid* back = LoadText<HeightGrid>(text);
    EXPECT_EQ(TextOf(*back), text);
    EXPECT_NEAR(back->GetAngle(), 0.6f, 1e-6f);
    scene->Update();
    ASSERT_NE(back->GetTerrainDelta(), nullptr);
    EXPECT_TRUE(std::equal(back->Delta().begin(), back->Delta().end(), g->Delta().begin(), g->Delta().end()));
}

TEST_F(HeightGridTest, DamagedValuesLoadAsSoundOnes) {
    HeightGrid* g = LoadText<HeightGrid>(
        "Index=-1\nMagic=0\nPos=600,0,nan\nWidth=1e9\nLength=-5\nAngle=inf\nNumPoints=30\n"
        "CP0=1\nCP1=abc\nCP2=nan\nCP3=99999\nCP4=-1e30\nCP5=2\nCP6=3\nCP7=4\nCP8=5\nCP9=6\nCP10=7\nCP11=8\n"
        "CP12=9\nCP13=10\nCP14=11\nCP15=12\nCP16=13\nCP17=14\nCP18=15\nCP19=16\nCP20=17\nCP21=18\nCP22=19\n"
        "CP23=20\nCP24=21\nCP25=22\nCP26=23\n");
    EXPECT_EQ(g->GetScale(), Vec3(600.0f, 1.0f, 24.0f));
    EXPECT_EQ(g->GetPosition(), Vec3());
    EXPECT_EQ(g->GetAngle(), 0.0f);
    const float expected[] = {1, 0, 0, 2400, -2400, 2, 3};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g->Points().Height(i), expected[i]) << i;
    EXPECT_EQ(g->Points().Height(24), 21.0f);  // the first 25 of 30
    EXPECT_EQ(g->Points().SurfaceSide(), 4 * 2);  // two samples a segment at 24 units
}

}  // namespace
}  // namespace shapingtest
