// The slope: its texts, the ramp geometry (mitres, degenerate base lines), the Add tool's
// placement, the ground it raises through the terrain's own rebuild, its panel rows, edit
// brackets and picks, and the scene-file round trip with damaged values.

#include <cmath>

#include "app/ClassPanels.h"
#include "app/PropPanel.h"
#include "app/SceneWriter.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Units.h"
#include "terrain/Slope.h"
#include "terrain/SlopeGeometry.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

const std::string kDeg = kDegreeSign;

bool AllFinite(const std::vector<Vec3>& points) {
    for (const Vec3& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
    return true;
}

TEST(SlopeTextTest, AngleGradeAndArrowTextsOfARiseOverARun) {
    struct Case {
        float rise, run;
        std::string angle, grade, arrow;
    } cases[] = {
        {120, 240, "27" + kDeg, "50%", "Rise 10.0'\nRun 20.0'\nAngle 27" + kDeg},
        {120, 120, "45" + kDeg, "100%", "Rise 10.0'\nRun 10.0'\nAngle 45" + kDeg},
        {0, 240, "0" + kDeg, "0%", "Rise 0.0'\nRun 20.0'\nAngle 0" + kDeg},
        {30, 2688, "1" + kDeg, "1%", "Rise 2.5'\nRun 224.0'\nAngle 1" + kDeg},
        // A run of 0 is a vertical step: no infinite or undefined numbers in any text.
        {120, 0, "90" + kDeg, "", "Rise 10.0'\nRun 0.0'\nAngle 90" + kDeg},
        {0, 0, "0" + kDeg, "", "Rise 0.0'\nRun 0.0'\nAngle 0" + kDeg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rise << " over " << c.run);
        EXPECT_EQ(SlopeAngleText(c.rise, c.run), c.angle);
        EXPECT_EQ(SlopeGradeText(c.rise, c.run), c.grade);
        EXPECT_EQ(SlopeArrowText(c.rise, c.run), c.arrow);
    }
}

TEST(SlopeProfileTest, RampTopsFollowTheMitresAndStayWithinFourRuns) {
    // A straight base line along +x: the ramp lies toward +z, one run away, at the rise.
    SlopeProfile straight;
    BuildSlopeProfile({Vec3(400, 5, 500), Vec3(500, 7, 500), Vec3(600, 0, 500)}, {120, 60, 0}, {240, 240, 100},
                      Slope::kReach, straight);
    const Vec3 tops[] = {Vec3(400, 120, 740), Vec3(500, 60, 740), Vec3(600, 0, 600)};
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(straight.base[j].NearlyEqual(Vec3(400.0f + 100.0f * j, 0, 500), 1e-3f)) << j;
        EXPECT_TRUE(straight.top[j].NearlyEqual(tops[j], 1e-3f)) << j;
        EXPECT_NEAR(straight.far[j].z, 500 + Slope::kReach, 1e-2f) << j;
        EXPECT_EQ(straight.far[j].y, tops[j].y) << j;
    }

    // A right-angle bend: the mitre halves it and the ramp reaches run / cos 45 along it.
    SlopeProfile bend;
    BuildSlopeProfile({Vec3(400, 0, 500), Vec3(500, 0, 500), Vec3(500, 0, 400)}, {120, 120, 120}, {100, 100, 100},
                      Slope::kReach, bend);
    EXPECT_TRUE(bend.top[1].NearlyEqual(Vec3(600, 120, 600), 1e-2f)) << bend.top[1].x << " " << bend.top[1].z;

    // A hairpin: the divisor nearly vanishes, the ramp stops at four runs.
    SlopeProfile hairpin;
    BuildSlopeProfile({Vec3(400, 0, 500), Vec3(500, 0, 500), Vec3(400, 0, 502)}, {0, 0, 0}, {100, 100, 100},
                      Slope::kReach, hairpin);
    EXPECT_NEAR(hairpin.top[1].Distance(Vec3(500, 0, 500)), 400.0f, 1e-2f);
}

TEST(SlopeProfileTest, DegenerateBaseLinesGiveNumbersEverywhere) {
    struct Case {
        const char* what;
        std::vector<Vec3> base;
        Vec3 expectedTop1;  // the ramp top of point 1, rise 0 and run 100
    } cases[] = {
        // The repeated point keeps the line's direction: its ramp lies toward +z like the rest.
        {"coincident points", {Vec3(400, 0, 500), Vec3(500, 0, 500), Vec3(500, 0, 500), Vec3(600, 0, 500)},
         Vec3(500, 0, 600)},
        // Straight back: the normals cancel and the later segment's normal (toward -z) decides;
        // it meets the earlier one head on, so the ramp takes its longest reach, four runs.
        {"doubling back", {Vec3(400, 0, 500), Vec3(500, 0, 500), Vec3(400, 0, 500)}, Vec3(500, 0, 100)},
        // No direction anywhere: the segment counts as running along +z.
        {"all one point", {Vec3(500, 0, 500), Vec3(500, 0, 500)}, Vec3(400, 0, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlopeProfile p;
        const std::vector<float> rise(c.base.size(), 0.0f), run(c.base.size(), 100.0f);
        BuildSlopeProfile(c.base, rise, run, Slope::kReach, p);
        ASSERT_EQ(p.top.size(), c.base.size());
        EXPECT_TRUE(AllFinite(p.top));
        EXPECT_TRUE(AllFinite(p.far));
        EXPECT_TRUE(p.top[1].NearlyEqual(c.expectedTop1, 1e-2f)) << p.top[1].x << " " << p.top[1].z;
    }
    // One point, and rise and run lists shorter than the points, still give numbers.
    SlopeProfile one;
    BuildSlopeProfile({Vec3(500, 0, 500)}, {}, {}, Slope::kReach, one);
    ASSERT_EQ(one.top.size(), 1u);
    EXPECT_TRUE(AllFinite(one.top) && AllFinite(one.far));
    EXPECT_EQ(one.top[0], Vec3(500, 0, 500));
}

// A scene with the program's own terrain and slope classes.
class SlopeFixture : public SceneFixture {
protected:
    void Configure(HeadlessOptions& options) override {
        options.classes = HeadlessOptions::Classes::kProgram;
        options.classKeys = {kClassScene, kClassTerrain, kClassRenderTerrainLMap, kClassSlope};
    }
    Slope* AddSlope(const Vec3& start, const Vec3& end, float rise) {
        auto* slope = Make<Slope>();
        slope->InitFromTool(start, end, rise);
        scene->AddObject(slope, true);
        return slope;
    }
    float Height(float x, float z) { return scene->GetTerrain()->HeightAt(Vec3(x, 0, z)); }
};

using SlopeTest = SlopeFixture;

TEST_F(SlopeTest, TheProgramRegistersTheClassWithItsAddToolDefaults) {
    Control* c = app->CreateObjectByName("Slope");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(c->IsKindOf(kClassSlope));
    auto* slope = static_cast<Slope*>(c);
    EXPECT_EQ(slope->GetRenderPriority(), 0x4000000);
    EXPECT_FALSE(slope->HasFlag(Object::kFlagLightmapOdd | Object::kFlagLightmapEven));
    EXPECT_TRUE(slope->HasFlag(Object::kFlagPersisted));
    EXPECT_NE(gClassPanels.Find(kClassSlope).panel, nullptr) << "its own panel, from the program's panel table";
    // The Add tool reads the rise (row 5) from the class defaults.
    const PropList& table = Slope::PropertyTable();
    ASSERT_EQ(table.Size(), 5);
    EXPECT_EQ(table[0].value, "Add Slope");
    bool found = false;
    EXPECT_FLOAT_EQ(table.GetFloat(Slope::kPropIdRise, 0.0f, &found), 120.0f);
    EXPECT_TRUE(found);
    app->DeleteNow(slope);
}

TEST_F(SlopeTest, TheToolsBaseLineCrossesTheLotThroughTheFirstClick) {
    struct Case {
        const char* what;
        Vec3 start, end;
        std::vector<Vec3> points;
        float run;
    } cases[] = {
        // Fall line +z: the line runs across x from one side of the lot to the other, one cell
        // in from its edges.
        {"across the lot", Vec3(1344, 0, 1000), Vec3(1344, 0, 1240), {Vec3(6, 0, 1000), Vec3(1344, 0, 1000), Vec3(2682, 0, 1000)}, 240},
        // A first click off the lot leaves less than the three points: the short line.
        {"off the lot", Vec3(-500, 0, 1000), Vec3(-500, 0, 1100), {Vec3(-620, 0, 1000), Vec3(-500, 0, 1000), Vec3(-380, 0, 1000)}, 100},
        // Both clicks on one spot: fall line +z, a run of 0.
        {"one spot", Vec3(800, 0, 800), Vec3(800, 0, 800), {Vec3(6, 0, 800), Vec3(800, 0, 800), Vec3(2682, 0, 800)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slope* slope = AddSlope(c.start, c.end, 90);
        const Shape& shape = *slope->GetShape();
        EXPECT_FALSE(shape.IsClosed());
        ASSERT_EQ(shape.GetPointCount(), 3);
        ASSERT_EQ(shape.GetChannelCount(), 2);
        for (int i = 0; i < 3; ++i) {
            const Vec3 p = shape.GetPoint(i);
            EXPECT_NEAR(p.x, c.points[i].x, 1e-2f) << i;
            EXPECT_NEAR(p.z, c.points[i].z, 1e-2f) << i;
            EXPECT_FLOAT_EQ(slope->RiseAt(i), 90.0f);
            EXPECT_FLOAT_EQ(slope->RunAt(i), c.run);
        }
        EXPECT_EQ(shape.GetChannel(Slope::kChannelRise).max, 1200.0f);
        EXPECT_EQ(shape.GetChannel(Slope::kChannelRun).max, 2688.0f);
        EXPECT_TRUE(AllFinite(slope->RampOutline().Points()));
        EXPECT_TRUE(AllFinite(slope->AreaOutline().Points()));
        ASSERT_EQ(slope->Arrows().size(), 3u);
        EXPECT_EQ(slope->Arrows()[1].text, SlopeArrowText(90, c.run));
        scene->RemoveObject(slope, true);
    }
}

TEST_F(SlopeTest, TheGroundRisesOverTheRunAndStaysUpOnTheSecondClicksSideOnly) {
    struct Case {
        const char* what;
        float endZ;  // the second click; the first is (1344, 1200)
        float lowZ, rampZ, highZ;
    } cases[] = {{"toward +z", 1440, 900, 1320, 1700}, {"toward -z", 960, 1500, 1080, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, c.endZ), 120);
        scene->Update();
        for (float x : {400.0f, 1344.0f, 2200.0f}) {
            SCOPED_TRACE(x);
            EXPECT_FLOAT_EQ(Height(x, c.lowZ), 0.0f);
            EXPECT_NEAR(Height(x, c.rampZ), 60.0f, 3.0f);  // half way up the ramp
            EXPECT_NEAR(Height(x, c.highZ), 120.0f, 0.5f);
            EXPECT_NEAR(Height(x, c.highZ > c.lowZ ? 2600.0f : 80.0f), 120.0f, 0.5f);  // out to the lot's edge
        }
        ASSERT_NE(slope->GetTerrainDelta(), nullptr);
        scene->RemoveObject(slope, true);
        scene->Update();
        EXPECT_FLOAT_EQ(Height(1344, c.highZ), 0.0f);
    }
}

TEST_F(SlopeTest, OnePointsRiseOfZeroFlattensTheRampNearItOnly) {
    Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    scene->Update();
    // Point 2 lies at the lot's edge at x = 2682; point 1 at the first click.
    scene->SetEditPoints(true);
    slope->SetSelected(true);
    slope->GetShape()->SetPointSelected(2, true);
    slope->SetProperty(Slope::kPropIdRise, "0", nullptr);
    scene->Update();
    EXPECT_FLOAT_EQ(slope->RiseAt(2), 0.0f);
    EXPECT_FLOAT_EQ(slope->RiseAt(1), 120.0f);
    EXPECT_LT(Height(2500, 1700), 30.0f);
    EXPECT_NEAR(Height(1344, 1700), 120.0f, 3.0f);
    // The ramp-top curve through 120, 120 and 0 swings a little above 120 on its way.
    EXPECT_NEAR(Height(200, 1700), 120.0f, 3.0f);
}

TEST_F(SlopeTest, PanelRowsShowAngleAndGradeOnlyForOneCommonValue) {
    Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    struct Case {
        const char* what;
        std::vector<float> rise, run;
        std::string angle, grade;
    } cases[] = {
        {"120 over 240", {120, 120, 120}, {240, 240, 240}, "27" + kDeg, "50%"},
        {"a step", {120, 120, 120}, {0, 0, 0}, "90" + kDeg, ""},
        {"rises differ", {120, 60, 120}, {240, 240, 240}, "", ""},
        {"runs differ", {120, 120, 120}, {240, 240, 100}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Shape& shape = *slope->GetShape();
        shape.SetChannelInfo(Slope::kChannelRise, 0, 1200, &c.rise, false);
        shape.SetChannelInfo(Slope::kChannelRun, 0, 2688, &c.run, false);
        PropList list;
        slope->GetProps(list);
        ASSERT_EQ(list.Size(), 7);
        EXPECT_EQ(list[0].value, "Edit Slope");
        EXPECT_EQ(list[5].id, Slope::kPropIdAngle);
        EXPECT_EQ(list[5].value, c.angle);
        EXPECT_EQ(list[6].value, c.grade);
        std::string text;
        slope->GetProperty(Slope::kPropIdGrade, text, nullptr);
        EXPECT_EQ(text, c.grade);
    }
    // Edits go to the channel and rebuild; a value outside the rise's range is refused.
    std::string text;
    slope->SetProperty(Slope::kPropIdRun, "300", nullptr);
    slope->GetProperty(Slope::kPropIdRun, text, nullptr);
    EXPECT_EQ(text, "300.000000");
    EXPECT_EQ(slope->Arrows()[0].text, SlopeArrowText(120, 300));
    slope->SetProperty(Slope::kPropIdRise, "5000", nullptr);
    EXPECT_FLOAT_EQ(slope->RiseAt(0), 120.0f);
}

TEST_F(SlopeTest, EditsBracketTheTerrainAndRefreshItOnceAtTheEnd) {
    Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    scene->Update();
    Terrain* terrain = scene->GetTerrain();
    slope->BeginEdit(2);
    EXPECT_TRUE(terrain->IsEditing());
    slope->SetProperty(Slope::kPropIdRise, "240", nullptr);
    scene->Update();
    EXPECT_NEAR(Height(1344, 1700), 120.0f, 0.5f);  // not refreshed during the drag
    slope->EndEdit();
    EXPECT_FALSE(terrain->IsEditing());
    EXPECT_EQ(terrain->DirtyRect(), terrain->BoundsRect());
    scene->Update();
    EXPECT_NEAR(Height(1344, 1700), 240.0f, 0.5f);
}

TEST_F(SlopeTest, MovingAndTurningCarryTheRaisedGroundAlong) {
    Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    scene->Update();
    EXPECT_FLOAT_EQ(Height(1344, 1000), 0.0f);

    // 600 toward -z: the base line now runs along z = 600.
    slope->Translate(*slope->GetMatrix(), slope->GetPosition(), Vec3(0, 0, -600));
    scene->Update();
    EXPECT_NEAR(Height(1344, 1000), 120.0f, 0.5f);
    EXPECT_FLOAT_EQ(Height(1344, 400), 0.0f);

    // Half a turn about a point of the base line: the ground now rises toward -z.
    slope->Rotate(*slope->GetMatrix(), Vec3(1344, 0, 600), slope->GetPosition(), 0.0f, kPi);
    scene->Update();
    EXPECT_FLOAT_EQ(Height(1344, 1000), 0.0f);
    EXPECT_NEAR(Height(1344, 200), 120.0f, 0.5f);
    EXPECT_NEAR(Height(1344, 600 - 120), 60.0f, 3.0f);
}

TEST_F(SlopeTest, PicksFindTheRampFromAboveForTheSelectionOnly) {
    Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    scene->Update();
    struct Case {
        float x, z;
        int mode;
        bool hit;
    } cases[] = {{1344, 1300, 1, true}, {500, 1400, 1, true}, {1344, 1000, 1, false}, {1344, 1700, 1, false},
                 {1344, 1300, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z << " mode " << c.mode);
        HitQuery q(Vec3(c.x, 1000, c.z), Vec3(c.x, -1000, c.z), kHitEverything, nullptr, nullptr, nullptr, c.mode);
        slope->HitTest(q);
        EXPECT_EQ(q.hitObject == slope, c.hit);
        if (c.hit) {
            // The ground's triangles against its nearest vertex.
            EXPECT_NEAR(q.hitPoint.y, Height(c.x, c.z), 2.0f);
        }
    }
}

using SlopeFileTest = SlopeFixture;

TEST_F(SlopeFileTest, VaryingRiseAndRunSaveAndLoadBackToTheSameText) {
    Slope* slope = AddSlope(Vec3(1344, 0, 1200), Vec3(1344, 0, 1440), 120);
    const std::vector<float> rise = {30, 240.5f, 1200}, run = {0, 96, 2688};
    slope->GetShape()->SetChannelInfo(Slope::kChannelRise, 0, 1200, &rise, false);
    slope->GetShape()->SetChannelInfo(Slope::kChannelRun, 0, 2688, &run, false);
    slope->OnShapeChanged();
    // The control points lie draped on the ground they shaped.
    scene->Update();
    scene->Update();
    const float probes[][2] = {{1344, 2000}, {400, 1250}, {2400, 1500}, {1344, 1260}};
    std::vector<float> heights;
    for (const auto& p : probes) heights.push_back(Height(p[0], p[1]));
    EXPECT_GT(heights[0], 240.0f);
    const std::string text = SceneText(*scene);
    EXPECT_NE(text.find("[Class]=Slope\n"), std::string::npos);
    EXPECT_NE(text.find("D1,0=240.500000\n"), std::string::npos);
    EXPECT_NE(text.find("DataInfo1=0.000000,2688.000000,0\n"), std::string::npos);

    ASSERT_TRUE(OpenText(text));
    const auto slopes = All<Slope>();
    ASSERT_EQ(slopes.size(), 1u);
    EXPECT_EQ(slopes[0]->GetShape()->GetChannel(Slope::kChannelRise).values, rise);
    EXPECT_EQ(slopes[0]->GetShape()->GetChannel(Slope::kChannelRun).values, run);
    EXPECT_EQ(slopes[0]->Arrows()[1].text, SlopeArrowText(240.5f, 96));
    scene->Update();
    scene->Update();
    EXPECT_EQ(CanonicalHandles(SceneText(*scene)), CanonicalHandles(text));
    for (size_t i = 0; i < heights.size(); ++i) EXPECT_EQ(Height(probes[i][0], probes[i][1]), heights[i]) << i;
}

TEST_F(SlopeFileTest, DamagedRisesRunsAndRangesLoadAsSoundValues) {
    // A rise above 1200 and one that is no number, a negative run and one far beyond the lot,
    // ranges that would let the panel take anything, and a slope written without channels.
    const std::string text =
        "FileVersion=102\n[SceneObjects]=0\n"
        "[Class]=Slope\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\nClosed=1\nNumData=2\nNumPoints=3\n"
        "CP0=2000,0,1000,0,1000\nD0,0=5000\nD0,1=-50\n"
        "CP1=1344,0,1000,0,1001\nD1,0=nan\nD1,1=1e30\n"
        "CP2=600,0,1000,0,1002\nD2,0=-7\nD2,1=240\n"
        "DataInfo0=-1e9,1e9,0\nDataInfo1=0,0,1\n"
        "[Class]=Slope\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nClosed=0\nNumData=0\nNumPoints=2\n"
        "CP0=2000,0,500,0,1000\nCP1=600,0,500,0,1001\nFilterCount=0\n";
    ASSERT_TRUE(OpenText(text));
    auto slopes = All<Slope>();
    ASSERT_EQ(slopes.size(), 2u);
    if (slopes[0]->GetPointCount() < slopes[1]->GetPointCount()) std::swap(slopes[0], slopes[1]);
    struct Expect {
        std::vector<float> rise, run;
    } expected[] = {{{1200, 0, 0}, {0, 2688, 240}}, {{0, 0}, {0, 0}}};
    for (size_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const Shape& shape = *slopes[s]->GetShape();
        EXPECT_FALSE(shape.IsClosed());
        ASSERT_EQ(shape.GetChannelCount(), 2);
        EXPECT_EQ(shape.GetChannel(0).min, 0.0f);
        EXPECT_EQ(shape.GetChannel(0).max, 1200.0f);
        EXPECT_EQ(shape.GetChannel(1).min, 0.0f);
        EXPECT_EQ(shape.GetChannel(1).max, 2688.0f);
        EXPECT_FALSE(shape.GetChannel(1).segment);
        EXPECT_EQ(shape.GetChannel(0).values, expected[s].rise);
        EXPECT_EQ(shape.GetChannel(1).values, expected[s].run);
        EXPECT_TRUE(AllFinite(slopes[s]->RampOutline().Points()));
        for (const Slope::Arrow& a : slopes[s]->Arrows()) {
            EXPECT_EQ(a.text.find("inf"), std::string::npos) << a.text;
            EXPECT_EQ(a.text.find("nan"), std::string::npos) << a.text;
        }
    }
    scene->Update();
    // The first slope's ramp stays within the heights the ranges allow.
    EXPECT_LE(scene->GetTerrain()->GetBounds().max.y, 1200.0f);
}

}  // namespace
}  // namespace scenetest
