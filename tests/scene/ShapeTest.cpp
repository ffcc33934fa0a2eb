// Outlines: ids, point edits, channels and sharpness, persistence and picking.

#include <set>

#include "app/math/HitQuery.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using ShapeTest = SceneFixture;

// Lays the points along the x axis with y and z at 0, so {0, 10, 20} becomes (0,0,0), (10,0,0) and
// (20,0,0) and a test can reason about distances by x alone.
std::vector<Vec3> Points(std::initializer_list<float> xs) {
    std::vector<Vec3> out;
    for (float x : xs) out.emplace_back(x, 0.0f, 0.0f);
    return out;
}

// Returns the outline as the text Save writes. The length comes from Tell(), so the unused rest of
// the 8192-byte buffer stays out of the comparisons.
std::string Saved(const Shape& shape) {
    MemoryStream stream;
    stream.Allocate(8192);
    Persist persist(&stream);
    shape.Save(persist);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Tell());
}

// A vertical pick ray through (x, z).
HitQuery Down(float x, float z) { return HitQuery(Vec3(x, 500, z), Vec3(x, -500, z), kHitEverything); }

// Counterpart of Saved: it reads the same "Key=value" text, which lets tests feed in hand-written
// input as well as do round trips.
void LoadText(Shape& shape, const std::string& text) {
    MemoryStream stream;
    stream.SetData(text.data(), text.size());
    Persist persist(&stream);
    shape.Load(persist);
}

// Ids are counted up from 1000 for new points, while a loaded outline continues after the largest
// id in its text.
TEST_F(ShapeTest, IdsStartAt1000AndFollowTheLargestLoaded) {
    Shape fresh;
    fresh.Set(Matrix(), Points({0, 10, 20}), {}, false, nullptr);
    EXPECT_EQ(fresh.GetPointId(0), 1000);
    EXPECT_EQ(fresh.GetPointId(2), 1002);

    Shape loaded;
    // A CP line holds x, y, z, sharpness and id. The largest id here is 1004, so the next one must
    // be 1005.
    LoadText(loaded, "Closed=0\nNumData=0\nNumPoints=5\nCP0=0,0,0,0,1000\nCP1=1,0,0,0,1001\nCP2=2,0,0,0,1002\n"
                     "CP3=3,0,0,0,1003\nCP4=4,0,0,0,1004\n");
    EXPECT_EQ(loaded.NextId(), 1005);
}

// Whatever the text claims, the loaded outline must have distinct positive ids and counts that are
// never negative or absurdly large. The second case repeats id 7 and adds a -4, yet all three
// points survive with ids of their own.
TEST_F(ShapeTest, DamagedPointListsLoadWithUniqueIdsAndBoundedCounts) {
    struct Case {
        const char* text;
        int points;
        // Expected after loading. A channel count of 9999 is dropped to 0 while the two points
        // stay; a point count of two billion leaves no points at all.
        int channels;
    } cases[] = {
        {"Closed=1\nNumData=0\nNumPoints=3\n", 3, 0},                       // every CP line missing
        {"Closed=0\nNumData=0\nNumPoints=3\nCP0=0,0,0,0,7\nCP1=1,0,0,0,7\nCP2=2,0,0,0,-4\n", 3, 0},
        {"Closed=0\nNumData=0\nNumPoints=2000000000\n", 0, 0},
        {"Closed=0\nNumData=9999\nNumPoints=2\n", 2, 0},
        {"Closed=0\nNumData=-1\nNumPoints=-7\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Shape s;
        LoadText(s, c.text);
        EXPECT_EQ(s.GetPointCount(), c.points);
        EXPECT_EQ(s.GetChannelCount(), c.channels);
        // A set swallows duplicates, so its size matches the point count only when every id is
        // different.
        std::set<int> ids;
        for (int i = 0; i < s.GetPointCount(); ++i) {
            EXPECT_GT(s.GetPointId(i), 0);
            ids.insert(s.GetPointId(i));
        }
        EXPECT_EQ(static_cast<int>(ids.size()), c.points);
        EXPECT_GE(s.NextId(), 1);
        // NextId has to lie above each id in use, or the next inserted point would share an id
        // with a loaded one.
        for (int i = 0; i < s.GetPointCount(); ++i) EXPECT_LT(s.GetPointId(i), s.NextId());
    }
}

// NaN compares unequal to everything, itself included, so the equality checks below also prove
// that none slipped through into positions, sharpness or channel data.
TEST_F(ShapeTest, NumbersThatAreNoNumbersReadAsZero) {
    Shape s;
    // D0,0 is the value of point 0 in channel 0, and DataInfo0 gives that channel's minimum,
    // maximum and segment flag. The 3.5 in CP1 is a proper number but too large for a sharpness.
    LoadText(s, "Closed=0\nNumData=1\nNumPoints=2\nCP0=nan,inf,-inf,nan,1000\nD0,0=nan\n"
                "CP1=5,6,7,3.5,1001\nD1,0=2\nDataInfo0=inf,nan,1\n");
    EXPECT_EQ(s.GetPoint(0), Vec3(0, 0, 0));
    EXPECT_EQ(s.Sharpness()[0], 0.0f);
    EXPECT_EQ(s.Sharpness()[1], 1.0f);  // held to 0..1
    EXPECT_EQ(s.GetChannel(0).values[0], 0.0f);
    EXPECT_EQ(s.GetChannel(0).min, 0.0f);
    EXPECT_EQ(s.GetChannel(0).max, 0.0f);
}

// Saving applies the placement to the points, so the text holds world positions and a loaded
// outline needs no placement of its own.
TEST_F(ShapeTest, SaveAndLoadKeepEverythingInWorldCoordinates) {
    Shape s;
    Matrix placement;
    placement.SetTranslation(100, 5, 50);
    s.Set(placement, Points({0, 10, 20}), {0.5f, 0, 1}, true, nullptr);
    s.SetChannelCount(2);
    const std::vector<float> widths{12, 24, 36};
    s.SetChannelInfo(1, 12, 360, &widths, true);
    const std::string text = Saved(s);
    // Point 1 is (10,0,0) locally and the placement adds (100,5,50), giving 110,5,50. Channel 0
    // was never filled and saves 0; channel 1 saves the second width, 24.
    EXPECT_NE(text.find("CP1=110.000000,5.000000,50.000000,0.000000,1001\nD1,0=0.000000\nD1,1=24.000000\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("DataInfo1=12.000000,360.000000,1\n"), std::string::npos);

    Shape back;
    LoadText(back, text);
    // Saving the loaded outline again must give the same text. If the placement were kept as well
    // as written into the points, they would shift by (100,5,50) a second time.
    EXPECT_EQ(Saved(back), text);
    EXPECT_EQ(back.Placement(), Matrix());
    EXPECT_TRUE(back.IsClosed());
    // A file without "DataInfo" lines leaves the ranges at 0.
    Shape bare;
    LoadText(bare, "Closed=0\nNumData=1\nNumPoints=2\nCP0=0,0,0,0,1000\nD0,0=3\nCP1=1,0,0,0,1001\nD1,0=4\n");
    EXPECT_EQ(bare.GetChannel(0).min, 0.0f);
    EXPECT_EQ(bare.GetChannel(0).max, 0.0f);
    EXPECT_EQ(bare.GetChannel(0).values[1], 4.0f);
}

// An open outline keeps at least 2 points and a closed one at least 3. With 4 points, index 4 is
// already one past the end and is refused like -1 and 1000.
TEST_F(ShapeTest, DeletePointKeepsTheMinimumAndChecksBothEnds) {
    struct Case {
        int count;
        bool closed;
        int index;
        bool deleted;
    } cases[] = {
        {2, false, 0, false}, {3, true, 1, false}, {3, false, 1, true}, {4, true, 3, true},
        {4, true, 4, false},  {4, true, -1, false}, {4, true, 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.closed ? " closed " : " open ") << c.index);
        Shape s;
        std::vector<Vec3> pts;
        for (int i = 0; i < c.count; ++i) pts.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        s.Set(Matrix(), pts, {}, c.closed, nullptr);
        // One channel is present so that a deletion also has to remove the point's value;
        // otherwise values and points would fall out of step.
        s.SetChannelCount(1);
        EXPECT_EQ(s.DeletePoint(c.index), c.deleted);
        EXPECT_EQ(s.GetPointCount(), c.count - (c.deleted ? 1 : 0));
        EXPECT_EQ(static_cast<int>(s.GetChannel(0).values.size()), s.GetPointCount());
    }
}

TEST_F(ShapeTest, AnInsertedPointTakesTheChannelValueOfItsPlaceOnTheSegment) {
    // Without snapping the new point stays at x = 50, exactly halfway along the first segment.
    settings->gridSnap = false;
    Shape s;
    s.Set(Matrix(), Points({0, 100, 200}), {1, 1, 1}, false, nullptr);
    s.SetChannelCount(1);
    const std::vector<float> values{2, 4, 8};
    s.SetChannelInfo(0, 0, 10, &values, false);
    // The click is measured against the curve, so the curve is rebuilt after the points are set
    // and before a point is inserted.
    s.RebuildCurve();
    const int index = s.InsertPoint(Vec3(50, 0, 3));  // 3 pixels off the curve
    ASSERT_EQ(index, 1);
    // Halfway between the neighbours' values 2 and 4 lies 3. The new id is 1003 because 1000 to
    // 1002 are taken.
    EXPECT_NEAR(s.GetChannel(0).values[1], 3.0f, 1e-4f);
    EXPECT_EQ(s.GetPointId(1), 1003);
    EXPECT_TRUE(s.IsPointSelected(1));
    EXPECT_EQ(s.InsertPoint(Vec3(50, 0, 30)), -1);  // 30 pixels away: no insertion
    // With grid snap the point lands on the grid.
    settings->gridSnap = true;
    settings->gridSize = 24;
    s.RebuildCurve();
    // 161 / 24 is about 6.7, which rounds to 7 grid steps or 168; z = 2 rounds to 0.
    const int snapped = s.InsertPoint(Vec3(161, 0, 2));
    ASSERT_GE(snapped, 0);
    EXPECT_EQ(s.GetPoint(snapped), Vec3(168, 0, 0));
}

// With edit-points mode off, edits and queries cover the whole outline; with it on, they cover the
// selected points only.
TEST_F(ShapeTest, SharpnessAndChannelsFollowEditPointsMode) {
    Shape s;
    s.Set(Matrix(), Points({0, 10, 20}), {}, true, nullptr);
    s.SetChannelCount(1);
    s.SetChannelInfo(0, 0, 10, nullptr, true);

    // Percentages outside the range are refused, not clamped. 50 percent is stored as 0.5, here on
    // all points although none is selected.
    EXPECT_FALSE(s.SetSharpnessPercent(150));
    EXPECT_TRUE(s.SetSharpnessPercent(50));
    EXPECT_FLOAT_EQ(s.Sharpness()[2], 0.5f);
    EXPECT_FLOAT_EQ(s.GetSharpnessPercent(), 50.0f);

    scene->SetEditPoints(true);
    s.SetPointSelected(0, true);
    s.SetPointSelected(1, true);
    // A segment channel edit changes only the segments with both ends selected: 0 -> 1.
    EXPECT_TRUE(s.SetChannelValue(0, 7));
    // The closed outline has three segments. Segments 1 -> 2 and 2 -> 0 have only one selected end
    // each, so they keep 0.
    EXPECT_EQ(s.GetChannel(0).values, (std::vector<float>{7, 0, 0}));
    EXPECT_FALSE(s.SetChannelValue(0, 11));  // outside the range
    EXPECT_FLOAT_EQ(s.GetChannelValue(0), 7.0f);

    // Sharpness edits touch the selected points only; the values now differ.
    EXPECT_TRUE(s.SetSharpnessPercent(100));
    scene->SetEditPoints(false);
    // 9999999 is the answer for differing values: sharpness is now 1, 1, 0.5 and the channel 7, 0,
    // 0. The text form is empty in that case and the raw list carries the single values.
    EXPECT_EQ(s.GetSharpnessPercent(), 9999999.0f);
    EXPECT_EQ(s.GetChannelValue(0), 9999999.0f);
    std::string text;
    PropRawValues raw;
    s.GetSharpnessText(text, &raw);
    EXPECT_EQ(text, "");
    EXPECT_EQ(raw, (PropRawValues{1.0f, 1.0f, 0.5f}));
    // Nothing selected in edit-points mode: nothing is affected.
    scene->SetEditPoints(true);
    s.DeselectAllPoints();
    // The negative counterpart means that no point is affected, which callers must tell apart from
    // differing values.
    EXPECT_EQ(s.GetSharpnessPercent(), -9999999.0f);
    s.GetSharpnessText(text, nullptr);
    EXPECT_EQ(text, "(NOSEL)");
    scene->SetEditPoints(false);
}

TEST_F(ShapeTest, HeightsComeFromTheTerrainHeldTo1080) {
    auto* hill = Make<TestModifier>();
    hill->box = BoundingBox(Vec3(300, 0, 300), Vec3(600, 0, 600));
    CellRect fp;
    ASSERT_TRUE(scene->GetTerrain()->FootprintRect(hill->box, fp));
    // One raw height per cell of the footprint lifts the whole box to 1150, above the 1080 limit.
    hill->delta.assign(static_cast<size_t>(fp.Width() * fp.Height()), HeightToRaw(1150.0f));
    scene->AddObject(hill, true);
    scene->GetTerrain()->InvalidateRect(nullptr);
    scene->Update();

    Shape s;
    // The first point stands in the middle of the hill, the second well outside it on ground at
    // height 0.
    s.Set(Matrix(), {Vec3(450, 0, 450), Vec3(30, 0, 30)}, {}, false, nullptr);
    s.SetChannelCount(1);
    const std::vector<float> lift{10, 20};
    s.SetChannelInfo(0, 0, 100, &lift, false);
    // Takes the terrain height and adds channel 0. The limit applies to the terrain before the
    // lift is added: 1080 + 10 = 1090, while the second point gets 0 + 20.
    s.SetHeights(1, 0, 0);
    EXPECT_FLOAT_EQ(s.GetPoint(0).y, 1090.0f);  // 1080 plus the channel's 10
    EXPECT_FLOAT_EQ(s.GetPoint(1).y, 20.0f);
    // Sets a fixed height of 12 with no channel added; with the channel the second point would be
    // at 32.
    s.SetHeights(0, 12, -1);
    EXPECT_FLOAT_EQ(s.GetPoint(1).y, 12.0f);
    EXPECT_FALSE(s.Curve().empty());
}

TEST_F(ShapeTest, PicksReportPointsAndSegments) {
    TestPath* p = Add<TestPath>();
    p->MakePoints({0, 120, 240});
    // The placement moves the outline to z = 100, so the rays below only hit if picking works in
    // world coordinates.
    p->shape.SetPlacement(Matrix::Translation(Vec3(0, 0, 100)));
    p->shape.RebuildCurve();
    p->SetSelected(true);

    enum Pick { kPoint, kSegment, kOutline };
    struct Case {
        const char* what;
        Pick pick;
        float x, z;
        // A point pick reports the point's index, a segment pick the index of its far end, and an
        // outline pick -1. As -1 is a real hit, a miss needs the separate value -2.
        int part;  // -2: no hit
    } cases[] = {
        {"5 pixels from point 1", kPoint, 125, 100, 1},
        {"20 pixels from any point", kPoint, 140, 100, -2},
        {"over the segment from 1 to 2: its far end wins", kSegment, 180, 103, 2},
        {"on the curve", kOutline, 200, 102, -1},
        {"under the line through the last segment, past its end", kOutline, 400, 100, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HitQuery q = Down(c.x, c.z);
        if (c.pick == kPoint) scene->PickPoint(q);
        if (c.pick == kSegment) scene->PickSegment(q);
        if (c.pick == kOutline) scene->PickOutline(q);
        EXPECT_EQ(q.HasHit(), c.part != -2);
        if (c.part != -2) {
            EXPECT_EQ(q.hitObject, p);
            EXPECT_EQ(q.hitPart, c.part);
        }
    }

    // Not selected: not picked.
    p->SetSelected(false);
    // Repeats the ray of the first case, which did hit, so only the lost selection can explain the
    // miss.
    HitQuery again = Down(125, 100);
    scene->PickPoint(again);
    EXPECT_FALSE(again.HasHit());
}

TEST_F(ShapeTest, WithoutAnOutlineObjectsAnswerEmpty) {
    // A plant has no outline, yet the point calls may be made on it with any index: they answer
    // with zero, false or null.
    TestPlant* plant = Add<TestPlant>();
    EXPECT_EQ(plant->GetShapeKind(), 0);
    EXPECT_EQ(plant->GetPointCount(), 0);
    EXPECT_FALSE(plant->DeletePoint(0, true));
    EXPECT_EQ(plant->CopyPointRecord(0), nullptr);
    EXPECT_EQ(plant->GetPoint(3), Vec3());
    TestRegion* region = Add<TestRegion>();
    region->MakePoints({0, 1, 2});
    EXPECT_EQ(region->GetShapeKind(), 3);
    // A default PointRef refers to no point, so it reads as the zero vector and refuses to be
    // moved.
    PointRef none;
    EXPECT_EQ(none.GetPosition(), Vec3());
    EXPECT_FALSE(none.SetPosition(Vec3(1, 2, 3), true));
}

}  // namespace
}  // namespace scenetest
