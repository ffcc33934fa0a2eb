/*
 * Exercises the ground-plane geometry under the roof skeleton, from tolerant comparisons and angle
 * wrapping through ray and line crossings to the axes along which corners travel. Angles are
 * radians in the x-z plane, 0 along +x and pi/2 along +z, and slopes are angles too. Each test
 * builds its own inputs and shares no state with the others, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "structures/skeleton/SkelGeometry.h"

namespace {

// Kept in double because the checks go down to 1e-12; pi rounded to float is already off by about
// 9e-8.
constexpr double kPi = 3.141592653589793;

// The arguments run x, z with the height last, whereas SkelPoint is filled as x, height, z.
SkelRay Ray(double x, double z, double angle, double slope = 0.0, bool bisector = false, double height = 0.0) {
    SkelRay r;
    r.origin = {x, height, z};
    r.angle = angle;
    r.slope = slope;
    r.bisector = bisector;
    return r;
}

}  // namespace

TEST(SkelGeometry, ComparisonsHaveAStrictToleranceBothWays) {
    // The pairs differ by 0.00004 and 0.00006, which brackets the tolerance: the first gap counts
    // as equal in either order, the second does not.
    struct Case { double a, b; bool equal, less, lessEqual, greater; };
    const Case cases[] = {
        {1.0, 1.00004, true, false, true, false},
        {1.00004, 1.0, true, false, true, false},
        {1.0, 1.00006, false, true, true, false},
        {1.00006, 1.0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(SkelEqual(c.a, c.b), c.equal);
        EXPECT_EQ(SkelLess(c.a, c.b), c.less);
        EXPECT_EQ(SkelLessEqual(c.a, c.b), c.lessEqual);
        EXPECT_EQ(SkelGreater(c.a, c.b), c.greater);
        EXPECT_EQ(SkelGreaterEqual(c.a, c.b), c.greater || c.equal);
    }
    // Distances from a "none" point overflow to +inf and lose to the largest finite value.
    EXPECT_TRUE(SkelLess(kSkelInfinity, HorizontalDistance({0, 0, 0}, SkelPoint::None())));
}

TEST(SkelGeometry, NormalizeAngleWrapsIntoHalfOpenRange) {
    // The range includes -pi and excludes +pi, so both ends of the -x axis come out as -pi. For
    // example, -1.5 pi gains a full turn and becomes 0.5 pi.
    const double cases[][2] = {{kPi, -kPi}, {-kPi, -kPi}, {3 * kPi, -kPi}, {0.1 + 2 * kPi, 0.1},
                               {-1.5 * kPi, 0.5 * kPi}, {2 * kPi, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(NormalizeAngle(c[0]), c[1], 1e-12) << c[0];
}

// Noise of 1e-12 either side of the -x axis gives angles near +pi and -pi for one direction: a
// house turned half round must still find its rays on one line.
TEST(SkelGeometry, DirectionsAlongMinusXMatchAcrossTheWrap) {
    const SkelRay west = Ray(0, 0, -kPi);
    EXPECT_TRUE(RayContains(west, {-10, 0, 1e-12}));
    EXPECT_TRUE(RayContains(west, {-10, 0, -1e-12}));
    EXPECT_FALSE(RayContains(west, {10, 0, 0}));
    EXPECT_TRUE(RaysParallel(Ray(0, 0, kPi - 1e-12), west));
    // Opposite directions count as parallel too, here 0 against almost pi.
    EXPECT_TRUE(RaysParallel(Ray(0, 0, 0), Ray(0, 5, kPi - 1e-12)));
    EXPECT_FALSE(RaysParallel(Ray(0, 0, 0), Ray(0, 5, 0.5)));
}

TEST(SkelGeometry, DistanceToLineIsUnsignedBeyondTheTolerance) {
    const SkelRay east = Ray(0, 0, 0);
    EXPECT_NEAR(DistanceToLine(east, {5, 0, 3}), 3.0, 1e-12);
    EXPECT_NEAR(DistanceToLine(east, {5, 0, -3}), 3.0, 1e-12);
    // Within the tolerance the sign survives: a point 0.00001 to the negative side gives -0.00001,
    // while one 3 away gives +3.
    EXPECT_NEAR(DistanceToLine(east, {5, 0, -0.00001}), -0.00001, 1e-12);
    EXPECT_NEAR(HeightOverEdge(Ray(0, 0, 0, kPi / 4), {5, 0, 3}), 3.0, 1e-12);
}

struct IntersectCase {
    const char* name;
    SkelRay a, b;
    bool rayHit;
    SkelPoint rayPoint;
    bool lineHit;
    SkelPoint linePoint;
};

TEST(SkelGeometry, IntersectRaysAndLines) {
    const double t45 = kPi / 4, t3 = std::atan(3.0);
    // Two facing bisectors meet where their heights agree, not halfway. With slopes 1 and 3 over a
    // gap of 10, x = 3 (10 - x) gives 7.5. When the far one starts 2 higher, the lower one first
    // covers 2 to draw level and the remaining 8 is halved, giving 6. The point returned for them
    // has height 0, not the height at which they meet.
    const IntersectCase cases[] = {
        {"same origin keeps its height", Ray(1, 1, 0, 0, false, 2), Ray(1, 1, 1), true, {1, 2, 1}, true, {1, 2, 1}},
        {"facing edges meet halfway", Ray(0, 0, 0), Ray(10, 0, -kPi), true, {5, 0, 0}, true, {5, 0, 0}},
        {"facing bisectors meet at equal height", Ray(0, 0, 0, t45, true), Ray(10, 0, -kPi, t3, true), true,
         {7.5, 0, 0}, true, {7.5, 0, 0}},
        {"the lower bisector climbs first", Ray(0, 0, 0, t45, true), Ray(10, 0, -kPi, t45, true, 2), true,
         {6, 0, 0}, true, {6, 0, 0}},
        {"a level lower bisector never climbs", Ray(0, 0, 0, 0, true), Ray(10, 0, -kPi, t45, true, 2), false,
         {}, false, {}},
        {"a level far bisector", Ray(0, 0, 0, t45, true), Ray(10, 0, -kPi, 0, true), false, {}, false, {}},
        {"an origin on the other ray", Ray(0, 0, 0), Ray(5, 0, kPi / 2), true, {5, 0, 0}, true, {5, 0, 0}},
        {"parallel", Ray(0, 0, 0), Ray(0, 5, 0), false, {}, false, {}},
        {"crossing", Ray(0, 0, 0), Ray(5, 5, -kPi / 2), true, {5, 0, 0}, true, {5, 0, 0}},
        {"crossing behind", Ray(0, 0, 0), Ray(-5, 5, -kPi / 2), false, {}, true, {-5, 0, 0}},
        {"behind within the tolerance", Ray(0, 0, 0), Ray(-0.00002, 0.1, -kPi / 2), true, {-0.00002, 0, 0}, true,
         {-0.00002, 0, 0}},
    };
    for (const IntersectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SkelPoint ray = IntersectRays(c.a, c.b);
        const SkelPoint line = IntersectLines(c.a, c.b);
        // A wrong hit or miss ends the test here, before the coordinates of a "none" point could
        // be compared.
        ASSERT_EQ(!ray.IsNone(), c.rayHit);
        ASSERT_EQ(!line.IsNone(), c.lineHit);
        if (c.rayHit) {
            EXPECT_NEAR(ray.x, c.rayPoint.x, 1e-9);
            EXPECT_NEAR(ray.z, c.rayPoint.z, 1e-9);
            EXPECT_NEAR(ray.height, c.rayPoint.height, 1e-9);
        }
        // Only x and z are checked for lines, so the heights in linePoint have no effect.
        if (c.lineHit) {
            EXPECT_NEAR(line.x, c.linePoint.x, 1e-9);
            EXPECT_NEAR(line.z, c.linePoint.z, 1e-9);
        }
    }
}

TEST(SkelGeometry, WeightedBisectorLeansTowardsTheSteeperEdge) {
    struct Case { const char* name; SkelPoint a, b; double sA, sB, angle, slope; };
    const double t45 = kPi / 4;
    // The axis runs where both roof planes are equally high. In the second case these are z
    // tan(45) and x tan(60), so z = 1.732 x, an angle of 60 degrees, and the height gained per
    // unit along it is sin(60). Swapping the two neighbours, as the reflex case does, turns the
    // axis to the opposite side.
    const Case cases[] = {
        {"square corner", {10, 0, 0}, {0, 0, 10}, t45, t45, kPi / 4, std::atan(std::sin(kPi / 4))},
        {"steeper right edge", {10, 0, 0}, {0, 0, 10}, t45, kPi / 3, kPi / 3, std::atan(std::sin(kPi / 3))},
        // The axis of a reflex corner rises as every other does.
        {"reflex corner", {0, 0, 10}, {10, 0, 0}, t45, t45, -3 * kPi / 4, std::atan(std::sin(kPi / 4))},
        {"straight through", {-10, 0, 0}, {10, 0, 0}, t45, t45, -kPi / 2, std::atan(1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SkelRay axis = WeightedBisector({0, 0, 0}, c.a, c.sA, c.b, c.sB);
        EXPECT_NEAR(axis.angle, c.angle, 1e-9);
        EXPECT_NEAR(axis.slope, c.slope, 1e-9);
        EXPECT_TRUE(axis.bisector);
    }
}

TEST(SkelGeometry, EventVertexAxes) {
    const double t45 = kPi / 4;
    // Parallel distinct edges: a level ridge along them.
    SkelVertex l({100, 0, 0, t45}, {0, 0, 0, t45}, {0, 0, 60, t45}, 0);
    // The new vertex lies between the left edge of l (z = 0) and the right edge of r (z = 60); the
    // edge the two share drops out.
    SkelVertex r({0, 0, 0, t45}, {0, 0, 60, t45}, {100, 0, 60, t45}, 1);
    const SkelVertex ridge({30, 30, 30}, &l, &r, 2);
    EXPECT_NEAR(ridge.axis.angle, 0.0, 1e-12);
    EXPECT_EQ(ridge.axis.slope, 0.0);
    // The parents are held by address, so they must outlive the vertex built from them.
    EXPECT_EQ(ridge.leftVertex, &l);
    EXPECT_EQ(ridge.rightVertex, &r);
    EXPECT_EQ(ridge.position.height, 30.0);

    // Edges on one line: the axis turns a quarter from the left edge, wrapped into range.
    SkelVertex cl({-10, 0, 10, t45}, {0, 0, 0, t45}, {5, 0, 5, t45}, 0);
    SkelVertex cr({0, 0, -5, t45}, {10, 0, -10, t45}, {20, 0, -20, t45}, 1);
    const SkelVertex collinear({5, 1, -5}, &cl, &cr, 2);
    // From (0, 0) back to (-10, 10) the left edge points at 3 pi/4; a quarter turn more is 5 pi/4,
    // which wraps to -3 pi/4.
    EXPECT_NEAR(collinear.axis.angle, -3 * kPi / 4, 1e-12);
    EXPECT_EQ(collinear.axis.slope, t45);

    // Edge rays that meet ahead: the axis heads for their crossing; lines that meet behind: away.
    SkelVertex tl({0, 0, 0, t45}, {10, 0, 0, t45}, {10, 0, 10, t45}, 0);
    SkelVertex ahead({0, 0, 20, t45}, {0, 0, 10, t45}, {0, 0, 0, t45}, 1);
    SkelVertex behind({10, 0, 10, t45}, {0, 0, 10, t45}, {0, 0, 20, t45}, 2);
    // Both pairs of edge lines, z = 0 and x = 0, cross at the origin. The edge of ahead runs from
    // (0, 10) towards it and that of behind runs away from it, which alone flips the axis.
    const SkelVertex towards({5, 5, 5}, &tl, &ahead, 3);
    const SkelVertex away({5, 5, 5}, &tl, &behind, 4);
    EXPECT_NEAR(towards.axis.angle, -3 * kPi / 4, 1e-12);
    EXPECT_NEAR(away.axis.angle, kPi / 4, 1e-12);
    // The slope comes from the height of 5 over the ground distance to the crossing, the square
    // root of 50, and is positive whichever way the axis points.
    EXPECT_NEAR(towards.axis.slope, std::atan(5 / std::sqrt(50.0)), 1e-12);
    EXPECT_NEAR(away.axis.slope, std::atan(5 / std::sqrt(50.0)), 1e-12);
    tl.higher = &behind;
    EXPECT_EQ(SkelVertex::Highest(&tl), &behind);
}
