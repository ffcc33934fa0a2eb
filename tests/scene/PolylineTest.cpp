// Polylines: lengths, containment, picking with the mouse (8 pixels on screen, whatever the
// world distance; a ray near a segment's line but far from the segment misses), the insertion
// index, and ribbon outlines at corners.

#include <gtest/gtest.h>

#include <cmath>

#include "app/ScreenProjection.h"
#include "app/Polyline.h"

namespace {

// A top-down screen: world x and z times `scale` are the pixel coordinates.
class TopDown final : public ScreenProjection {
public:
    explicit TopDown(float scale) : mScale(scale) {}
    wnd::POINT WorldToScreen(const Vec3& p) const override {
        return {static_cast<int>(p.x * mScale), static_cast<int>(p.z * mScale)};
    }
    int ProjectPoint(const Matrix&, const Vec3& p, float& x, float& y) const override {
        x = p.x * mScale;
        y = p.z * mScale;
        return 0;
    }
    wnd::RECT ClientRect() const override { return {0, 0, 640, 480}; }

private:
    float mScale;
};

class PolylineTest : public ::testing::Test {
protected:
    void TearDown() override { SetScreenProjection(nullptr); }
    void Project(float scale) {
        mProjection = std::make_unique<TopDown>(scale);
        SetScreenProjection(mProjection.get());
    }
    std::unique_ptr<TopDown> mProjection;
};

Polyline Square(bool closed) {
    Polyline p;
    p.SetPoints({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, closed);
    return p;
}

TEST_F(PolylineTest, LengthAndContainment) {
    Polyline closed = Square(true);
    EXPECT_FLOAT_EQ(closed.GetLength(), 400.0f);
    EXPECT_TRUE(closed.Contains(Vec3(50, 7, 50)));
    EXPECT_FALSE(closed.Contains(Vec3(150, 0, 50)));
    Polyline open = Square(false);
    EXPECT_FLOAT_EQ(open.GetLength(), 300.0f);
    EXPECT_FALSE(open.Contains(Vec3(50, 0, 50)));

    Polyline two;
    two.SetPoints({{0, 0, 0}, {10, 0, 0}}, true);
    EXPECT_FLOAT_EQ(two.GetLength(), 20.0f);

    Polyline sampled;
    sampled.BuildFromSpline({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, std::vector<float>(3, 1.0f).data(), false, nullptr, 0);
    EXPECT_EQ(sampled.Points().size(), 64u);
    EXPECT_NEAR(sampled.GetLength(), 200.0f, 1e-3f);
}

TEST_F(PolylineTest, ScreenPicksNeedToBeWithinEightPixels) {
    Polyline p = Square(true);
    Project(1.0f);
    Vec3 nearest;
    int index = -1;
    EXPECT_NEAR(p.PickScreenPoint(Vec3(50, 0, 5), &nearest, &index), 5.0f, 1e-5f);
    EXPECT_EQ(nearest, Vec3(50, 0, 0));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(p.PickScreenPoint(Vec3(50, 0, 9), nullptr, nullptr), kFarValue);
    // One inch is ten pixels here: a small world distance still misses.
    Project(10.0f);
    EXPECT_EQ(p.PickScreenPoint(Vec3(50, 0, 1), nullptr, nullptr), kFarValue);
    SetScreenProjection(nullptr);
    EXPECT_EQ(p.PickScreenPoint(Vec3(50, 0, 0), nullptr, nullptr), kFarValue) << "without a view nothing is on screen";
}

TEST_F(PolylineTest, RayPicksMeetThePolylineItself) {
    Project(1.0f);
    Polyline p;
    p.SetPoints({{0, 0, 0}, {100, 0, 0}}, false);
    Vec3 on;
    int index = -1;
    // A vertical ray just beside the segment.
    HitQuery near(Vec3(40, 50, 3), Vec3(40, -50, 3), kHitEverything);
    EXPECT_NEAR(p.HitTest(near, &on, &index), 3.0f, 1e-4f);
    EXPECT_TRUE(on.NearlyEqual(Vec3(40, 0, 0), 1e-4f));
    EXPECT_EQ(index, 1);
    // This ray passes through the segment's line far beyond its end: no pick.
    HitQuery beyond(Vec3(400, 50, 0), Vec3(400, -50, 0), kHitEverything);
    EXPECT_EQ(p.HitTest(beyond, nullptr, nullptr), kFarValue);
    Vec3 onRay, onLine;
    EXPECT_NEAR(p.NearestToRay(beyond.from, beyond.to, &onRay, &onLine, nullptr), 300.0f, 1e-3f);
    EXPECT_EQ(onLine, Vec3(100, 0, 0));

    // The insertion index of a sampled outline counts control segments of 32 samples.
    Polyline sampled;
    sampled.BuildFromSpline({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}}, std::vector<float>(4, 1.0f).data(), true,
                            nullptr, 0);
    EXPECT_LT(sampled.NearestPoint(Vec3(100, 0, 50), nullptr, &index), 1e-3f);
    EXPECT_EQ(index, 2);
}

TEST_F(PolylineTest, RibbonOffsetsAtCorners) {
    std::vector<Vec3> outline, left, right;
    // A right-angle corner: the outline point moves by half the width over cos 45 degrees.
    BuildRibbon({{0, 0, 0}, {100, 0, 0}, {100, 0, 100}}, {1, 1, 1}, {10, 10, 10}, nullptr, &left, &right, 0, outline);
    ASSERT_EQ(outline.size(), 6u * 32u);
    EXPECT_NEAR(outline[32].Distance(Vec3(100, 0, 0)), 5.0f / std::cos(kPi / 4), 1e-3f);
    ASSERT_EQ(left.size(), 64u);
    ASSERT_EQ(right.size(), 64u);
    EXPECT_NEAR(left.front().Distance(Vec3(0, 0, -5)), 0.0f, 1e-4f);
    EXPECT_NEAR(right.front().Distance(Vec3(0, 0, 5)), 0.0f, 1e-4f);
    // A hairpin stops at four times the half width.
    BuildRibbon({{0, 0, 0}, {100, 0, 0}, {0, 0, 1}}, {1, 1, 1}, {10, 10, 10}, nullptr, nullptr, nullptr, 0, outline);
    EXPECT_NEAR(outline[32].Distance(Vec3(100, 0, 0)), 20.0f, 1e-3f);
    BuildRibbon({{0, 0, 0}}, {1}, {10}, nullptr, &left, &right, 0, outline);
    EXPECT_TRUE(outline.empty());
    EXPECT_TRUE(left.empty());
}

}  // namespace
