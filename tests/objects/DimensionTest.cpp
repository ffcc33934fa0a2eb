// Dimension lines: the level line over the highest ground, the leaders, arrowheads only on
// segments long enough for two, and the picks of the line and of a leader.

#include <cmath>
#include <string>
#include <vector>

#include "app/math/HitQuery.h"
#include "objects/Dimension.h"
#include "tests/objects/AnnotationTestSupport.h"

namespace {

// Seen from the side, looking along +z: screen x = world x, screen y = -world y.
class SideProjection : public ScreenProjection {
public:
    wnd::POINT WorldToScreen(const Vec3& w) const override {
        return wnd::POINT{static_cast<int>(std::lround(w.x)), static_cast<int>(std::lround(-w.y))};
    }
    int ProjectPoint(const Matrix& world, const Vec3& p, float& x, float& y) const override {
        const Vec3 w = p.Transform(world);
        x = w.x;
        y = -w.y;
        return 0;
    }
    wnd::RECT ClientRect() const override { return wnd::RECT{-100000, -100000, 100000, 100000}; }
};

class DimensionTest : public annotationtest::AnnotationFixture {
protected:
    Dimension* AddDimension(const std::vector<Vec3>& points, float elevation = 48.0f) {
        auto* d = Make<Dimension>();
        d->InitFromTool(points, Dimension::kDefaultLineColour, elevation);
        scene->AddObject(d, true);
        return d;
    }
    static int Arrows(const std::vector<Dimension::Stroke>& strokes) {
        int n = 0;
        for (const Dimension::Stroke& s : strokes) n += s.arrow ? 1 : 0;
        return n;
    }
};

TEST_F(DimensionTest, TheLineHangsAboveTheHighestGroundAndTheLeadersEndSixAboveIt) {
    ShapeTerrain([](float x, float) { return x > 250.0f ? 30.0f : 0.0f; });
    Dimension* d = AddDimension({Vec3(100, 0, 100), Vec3(400, 0, 100)});
    ASSERT_EQ(d->GroundPoints().size(), 2u);
    EXPECT_NEAR(d->GroundPoints()[0].y, 0.0f, 0.5f);
    EXPECT_NEAR(d->GroundPoints()[1].y, 30.0f, 0.5f);
    for (const Vec3& p : d->GetShape()->WorldPoints()) EXPECT_NEAR(p.y, 78.0f, 0.5f);
    for (const Vec3& p : d->RaisedPoints()) EXPECT_NEAR(p.y, 84.0f, 0.5f);
    // Raising the ground under the low end raises the whole line.
    ShapeTerrain([](float, float) { return 50.0f; });
    for (const Vec3& p : d->GetShape()->WorldPoints()) EXPECT_NEAR(p.y, 98.0f, 0.5f);
    // The elevation edit rebuilds at once; the colour edit needs none.
    d->SetProperty(Dimension::kPropIdElevation, "10", nullptr);
    for (const Vec3& p : d->RaisedPoints()) EXPECT_NEAR(p.y, 66.0f, 0.5f);
    d->SetProperty(Dimension::kPropIdLineColour, "4294901760", nullptr);
    EXPECT_EQ(d->LineColour(), 0xFFFF0000u);
    EXPECT_FALSE(d->HasFlag(Object::kFlagLightmapOdd | Object::kFlagLightmapEven));
}

TEST_F(DimensionTest, ArrowheadsNeedASegmentLongerThanTwelveInches) {
    struct Case {
        float length;
        int arrows;
    };
    for (const Case c : {Case{12.01f, 2}, Case{12.0f, 0}, Case{5.0f, 0}, Case{240.0f, 2}}) {
        Dimension* d = AddDimension({Vec3(0, 0, 0), Vec3(c.length, 0, 0)});
        const std::vector<Dimension::Stroke> strokes = d->Strokes();
        EXPECT_EQ(Arrows(strokes), c.arrows) << c.length;
        if (c.arrows == 2) {
            // Six inches each, pointing out to the ends, their bases length - 12 apart.
            EXPECT_NEAR(strokes[0].to.x - strokes[0].from.x, -6.0f, 1e-3f);
            EXPECT_NEAR(strokes[1].to.x - strokes[1].from.x, 6.0f, 1e-3f);
            EXPECT_NEAR(strokes[1].from.x - strokes[0].from.x, c.length - 12.0f, 1e-3f);
        }
        Remove(d);
    }
}

TEST_F(DimensionTest, ASelectedDimensionDrawsLineAndLeadersWhiteButArrowsInItsColour) {
    Dimension* d = AddDimension({Vec3(0, 0, 0), Vec3(100, 0, 0), Vec3(100, 0, 100)});
    d->SetSelected(true);
    const std::vector<Dimension::Stroke> strokes = d->Strokes();
    ASSERT_EQ(Arrows(strokes), 4);
    int leaders = 0;
    for (const Dimension::Stroke& s : strokes) {
        EXPECT_EQ(s.colour, s.arrow ? Dimension::kDefaultLineColour : 0xFFFFFFFFu);
        if (!s.arrow && std::fabs(s.from.x - s.to.x) < 1e-4f && std::fabs(s.from.z - s.to.z) < 1e-4f) ++leaders;
    }
    EXPECT_EQ(leaders, 3);
    // Drawn after the scene outside realtime; nothing in realtime.
    EXPECT_EQ(QueuedDraws(d), 1);
    scene->StartRealtime();
    EXPECT_EQ(QueuedDraws(d), 0);
    scene->StopRealtime();
}

TEST_F(DimensionTest, ALeaderPickReportsTheDistanceAlongTheRayWithinTheLeaderAndAhead) {
    SideProjection side;
    SetScreenProjection(&side);
    // Leaders at x = 100 and x = 400 from the ground to 54; the line at 48.
    Dimension* d = AddDimension({Vec3(100, 0, 100), Vec3(400, 0, 100)});
    struct Case {
        const char* what;
        Vec3 from, to;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {"through the leader", Vec3(100, 20, -500), Vec3(100, 20, 500), true, 600.0f},
        {"five pixels beside it", Vec3(105, 20, -300), Vec3(105, 20, 700), true, 400.0f},
        {"ten pixels beside it", Vec3(110, 20, -500), Vec3(110, 20, 500), false, 0.0f},
        {"above its top", Vec3(100, 80, -500), Vec3(100, 80, 500), false, 0.0f},
        {"below the ground", Vec3(100, -20, -500), Vec3(100, -20, 500), false, 0.0f},
        {"behind the eye", Vec3(100, 20, 300), Vec3(100, 20, 1300), false, 0.0f},
        {"through the line", Vec3(250, 48, -500), Vec3(250, 48, 500), true, -1.0f},
    };
    for (const Case& c : cases) {
        HitQuery q(c.from, c.to, kHitEverything, nullptr, nullptr, nullptr, 1);
        d->HitTest(q);
        EXPECT_EQ(q.hitObject == d, c.hit) << c.what;
        if (c.hit && c.distance >= 0.0f) {
            EXPECT_NEAR(q.hitDistance, c.distance, 0.5f) << c.what;
        }
        // Only the mouse pick sees a dimension.
        HitQuery probe(c.from, c.to, kHitEverything, nullptr, nullptr, nullptr, 2);
        d->HitTest(probe);
        EXPECT_EQ(probe.hitObject, nullptr) << c.what;
    }
    SetScreenProjection(&projection);
}

}  // namespace
