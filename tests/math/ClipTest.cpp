/*
 * Checks the clipping of polygons, open chains and segments, where a plane keeps the side with a
 * distance of zero or more. ClipChain and ClipPoly wrap the one-plane array functions so that
 * cases can be written as point lists, and ExpectPoints compares the results in order. Later tests
 * call the multi-plane forms directly, on arrays with a stated capacity and on vectors, and the
 * random test requires both forms to agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/math/Clip.h"
#include "tests/math/MathTestUtil.h"

namespace {

using Points = std::vector<Vec3>;

// Keeps x <= 5.
const Plane kXAtMost5(-1, 0, 0, 5);

Points ClipChain(const Points& in, const Plane& plane) {
    // The function writes through a bare pointer, so the output first gets the room
    // ClipOutputBound states and is then cut down to the returned count.
    Points out(ClipOutputBound(static_cast<int>(in.size())));
    out.resize(ClipPolylineByPlane(in.data(), static_cast<int>(in.size()), out.data(), plane));
    return out;
}

Points ClipPoly(const Points& in, const Plane& plane) {
    Points out(ClipOutputBound(static_cast<int>(in.size())));
    // Unlike the polyline function, this one takes the output and the plane before the input.
    out.resize(ClipPolygonByPlane(out.data(), plane, in.data(), static_cast<int>(in.size())));
    return out;
}

void ExpectPoints(const Points& actual, const Points& expected) {
    // A size mismatch returns from this helper, so the loop cannot index past the shorter list;
    // the calling test still goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) ExpectVecNear(actual[i], expected[i]);
}

// The distance to kXAtMost5 is 5 - x, so a point at x = 5 has distance 0 and is kept. From (1, 0,
// 0) to (9, 0, 0) the distances are 4 and -4, which puts the crossing halfway, at x = 5. A point
// already on the plane is the end itself, with no second point added there.
TEST(ClipChainTest, OnePlaneCases) {
    struct Case {
        const char* name;
        Points in, out;
    } cases[] = {
        {"wholly on the plane", {{5, 0, 0}, {5, 0, 3}, {5, 1, 9}}, {{5, 0, 0}, {5, 0, 3}, {5, 1, 9}}},
        {"behind to front", {{9, 0, 0}, {1, 0, 0}, {0, 0, 4}}, {{5, 0, 0}, {1, 0, 0}, {0, 0, 4}}},
        {"front to behind", {{0, 0, 4}, {1, 0, 0}, {9, 0, 0}}, {{0, 0, 4}, {1, 0, 0}, {5, 0, 0}}},
        {"leaves and re-enters: one chain bridged across the gap",
         {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}},
         {{0, 0, 0}, {5, 0, 0}, {5, 0, 10}, {0, 0, 10}}},
        {"wholly behind", {{6, 0, 0}, {7, 0, 0}}, {}},
        {"ends on the plane from behind", {{9, 0, 0}, {5, 0, 0}}, {{5, 0, 0}}},
        {"leaves from a point on the plane", {{0, 0, 0}, {5, 0, 0}, {9, 0, 0}}, {{0, 0, 0}, {5, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectPoints(ClipChain(c.in, kXAtMost5), c.out);
    }
}

TEST(ClipPolygonTest, SquareAndVertexOnThePlane) {
    const Points square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    ExpectPoints(ClipPoly(square, kXAtMost5), {{0, 0, 0}, {5, 0, 0}, {5, 0, 10}, {0, 0, 10}});
    // Two vertices exactly on the plane: each is emitted once, with no extra crossing.
    const Points diamond = {{5, 0, 0}, {10, 0, 5}, {5, 0, 10}, {0, 0, 5}};
    ExpectPoints(ClipPoly(diamond, kXAtMost5), {{5, 0, 0}, {5, 0, 10}, {0, 0, 5}});
    ExpectPoints(ClipPoly(square, Plane(1, 0, 0, 20)), square);  // all in front
    EXPECT_TRUE(ClipPoly(square, Plane(1, 0, 0, -20)).empty());
}

// A b lying 5e-7 behind the plane stays where it is and cut is false. With a 5e-7 in front and b
// at x = 9, the segment is dropped whole instead of being cut to a sliver.
TEST(ClipSegmentTest, DeadZoneAndCuts) {
    struct Case {
        const char* name;
        Vec3 a, b;
        bool kept, cut;
        Vec3 outA, outB;
    } cases[] = {
        {"both in front", {0, 0, 0}, {4, 0, 0}, true, false, {0, 0, 0}, {4, 0, 0}},
        {"a within the dead zone, b behind", {5 - 5e-7f, 0, 0}, {9, 0, 0}, false, false, {}, {}},
        {"a in front, b behind", {1, 0, 0}, {9, 0, 0}, true, true, {1, 0, 0}, {5, 0, 0}},
        {"a behind, b in front", {9, 0, 2}, {1, 0, 2}, true, true, {5, 0, 2}, {1, 0, 2}},
        {"both behind", {6, 0, 0}, {9, 0, 0}, false, false, {}, {}},
        {"b just behind, inside the dead zone", {1, 0, 0}, {5 + 5e-7f, 0, 0}, true, false, {1, 0, 0},
         {5 + 5e-7f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 a = c.a, b = c.b;
        // Starting from true shows that the function itself writes false, for dropped segments
        // too.
        bool cut = true;
        ASSERT_EQ(ClipSegmentByPlane(a, b, kXAtMost5, cut), c.kept);
        EXPECT_EQ(cut, c.cut);
        if (c.kept) {
            ExpectVecNear(a, c.outA);
            ExpectVecNear(b, c.outB);
        }
    }
    Vec3 a(0, 0, 0), b(10, 0, 10);
    bool cut = true;
    EXPECT_TRUE(ClipSegmentByPlanes(a, b, nullptr, 0, cut));
    EXPECT_FALSE(cut);
    const Plane box[2] = {kXAtMost5, Plane(0, 0, 1, -2)};  // x <= 5, z >= 2
    // Both ends are changed in place. Along this segment x equals z, so x <= 5 moves b to (5, 0,
    // 5) and z >= 2 moves a to (2, 0, 2).
    ASSERT_TRUE(ClipSegmentByPlanes(a, b, box, 2, cut));
    EXPECT_TRUE(cut);
    ExpectVecNear(a, Vec3(2, 0, 2));
    ExpectVecNear(b, Vec3(5, 0, 5));
}

TEST(RectClipPlanesTest, KeepsTheRectangleInsideItsMargin) {
    Plane planes[4];
    RectClipPlanes(10, 20, 74, 84, 1.0f, planes);
    // The planes are relative to the rectangle's corner, so 10 and 20 do not appear: 74 - 10 and
    // 84 - 20 both give 64, and the margin of 1 leaves 1 to 63. The order is upper z, lower z,
    // lower x, upper x.
    EXPECT_EQ(planes[0], Plane(0, 0, -1, 63));
    EXPECT_EQ(planes[1], Plane(0, 0, 1, -1));
    EXPECT_EQ(planes[2], Plane(1, 0, 0, -1));
    EXPECT_EQ(planes[3], Plane(-1, 0, 0, 63));
    auto keeps = [&](float x, float z) {
        for (const Plane& p : planes) {
            if (p.Distance(Vec3(x, 0, z)) < 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(keeps(1, 1));
    EXPECT_TRUE(keeps(63, 63));
    EXPECT_FALSE(keeps(0.9f, 30));
    EXPECT_FALSE(keeps(30, 63.1f));
}

TEST(ClipMultiPlaneTest, ArraysPingPongAndRefuseToOverflow) {
    Plane planes[4];
    RectClipPlanes(0, 0, 10, 10, 2.0f, planes);  // 2 <= x, z <= 8
    const Points square = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const int capacity = 2 * 4 * 4;  // the customary 2 x planes x points
    Points a(capacity), b(capacity);

    // The square is copied in afresh before each of the larger checks, so none depends on what an
    // earlier call left in a.
    std::copy(square.begin(), square.end(), a.begin());
    ASSERT_EQ(ClipPolygonByPlanes(a.data(), 4, b.data(), capacity, planes, 4), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(b[i].x >= 2 - 1e-5f && b[i].x <= 8 + 1e-5f && b[i].z >= 2 - 1e-5f && b[i].z <= 8 + 1e-5f);
    }
    // An odd number of planes ends in the other array too.
    std::copy(square.begin(), square.end(), a.begin());
    ASSERT_EQ(ClipPolygonByPlanes(a.data(), 4, b.data(), capacity, planes, 3), 4);
    // No planes: the input is copied.
    std::copy(square.begin(), square.end(), a.begin());
    ASSERT_EQ(ClipPolygonByPlanes(a.data(), 4, b.data(), capacity, planes, 0), 4);
    EXPECT_EQ(b[2], square[2]);
    // Too few points: nothing.
    EXPECT_EQ(ClipPolygonByPlanes(a.data(), 2, b.data(), capacity, planes, 4), 0);
    EXPECT_EQ(ClipPolylineByPlanes(a.data(), 1, b.data(), capacity, planes, 4), 0);
    // A chain that ends up as a single point is no chain.
    Points chain = {{9, 0, 5}, {5, 0, 9}, {9, 0, 9}};
    std::copy(chain.begin(), chain.end(), a.begin());
    const Plane xAtMost7(-1, 0, 0, 7), zAtMost7(0, 0, -1, 7);
    const Plane both[2] = {xAtMost7, zAtMost7};
    // x <= 7 turns the chain into (7, 0, 7), (5, 0, 9), (7, 0, 9). Then z <= 7 keeps only the
    // first point, which lies on that plane, and the count becomes 0, not 1.
    EXPECT_EQ(ClipPolylineByPlanes(a.data(), 3, b.data(), capacity, both, 2), 0);
    // Arrays too small for what one plane may produce: refused, nothing written past them.
    std::copy(square.begin(), square.end(), a.begin());
    // The clipped square would need just 4 places, yet a capacity of 5 is refused: the check goes
    // by the worst case, not by the actual result.
    EXPECT_EQ(ClipPolygonByPlanes(a.data(), 4, b.data(), 5, planes, 4), kClipOverflow);
}

// A star-shaped outline with many spikes, cut by many planes: the case that outgrows
// fixed-size working arrays.
Points Star(int spikes, float inner, float outer, float phase) {
    Points p;
    for (int i = 0; i < 2 * spikes; ++i) {
        // Steps of kPi / spikes over 2 * spikes points make one full turn, with even points on the
        // outer radius and odd ones on the inner. Three spikes give 6 points, 60 degrees apart.
        const float a = phase + kPi * static_cast<float>(i) / static_cast<float>(spikes);
        const float r = (i % 2) ? inner : outer;
        p.emplace_back(r * std::cos(a), 0.0f, r * std::sin(a));
    }
    return p;
}

TEST(ClipVectorTest, ManyPlanesOnNonConvexOutlinesStayInBoundsAndInside) {
    std::mt19937 rng(12345);  // fixed seed: reproducible
    std::uniform_real_distribution<float> angle(0.0f, kTwoPi), offset(-3.0f, 3.0f);
    for (int round = 0; round < 200; ++round) {
        // Spikes run from 3 to 42, so the outlines have 6 to 84 points; the inner radius runs from
        // 1 to 5.
        const Points star = Star(3 + round % 40, 1.0f + static_cast<float>(round % 5), 12.0f, angle(rng));
        std::vector<Plane> planes;
        for (int k = 0; k < 1 + round % 12; ++k) {
            const float a = angle(rng);
            // The normal has length 1, so the offset is a true distance from the origin. A
            // negative one cuts away the star's centre, and several planes together may leave
            // nothing.
            planes.emplace_back(std::cos(a), 0.0f, std::sin(a), offset(rng));
        }
        // Each plane on its own never exceeds the stated bound.
        for (const Plane& plane : planes) {
            EXPECT_LE(ClipPoly(star, plane).size(), static_cast<std::size_t>(ClipOutputBound(static_cast<int>(star.size()))));
            EXPECT_LE(ClipChain(star, plane).size(), static_cast<std::size_t>(ClipOutputBound(static_cast<int>(star.size()))));
        }
        for (bool closed : {true, false}) {
            Points pts = star;
            const bool kept = closed ? ClipPolygon(pts, planes.data(), static_cast<int>(planes.size()))
                                     : ClipPolyline(pts, planes.data(), static_cast<int>(planes.size()));
            EXPECT_EQ(kept, !pts.empty());
            if (kept) {
                EXPECT_GE(pts.size(), closed ? 3u : 2u);
            }
            for (const Vec3& p : pts) {
                // Crossing points are computed in floats and may land slightly behind a plane,
                // hence the tolerance.
                for (const Plane& plane : planes) EXPECT_GE(plane.Distance(p), -1e-4f);
            }
            // The growing vector form and the array form with ample room agree.
            Points a(4096), b(4096);
            std::copy(star.begin(), star.end(), a.begin());
            const int n = closed ? ClipPolygonByPlanes(a.data(), static_cast<int>(star.size()), b.data(), 4096,
                                                       planes.data(), static_cast<int>(planes.size()))
                                 : ClipPolylineByPlanes(a.data(), static_cast<int>(star.size()), b.data(), 4096,
                                                        planes.data(), static_cast<int>(planes.size()));
            // The counts must match before the loop indexes both arrays. Where the vector form
            // kept nothing, the array form must return 0.
            ASSERT_EQ(static_cast<std::size_t>(n), pts.size());
            for (int i = 0; i < n; ++i) EXPECT_EQ(b[i], pts[i]);
        }
    }
}

TEST(ClipVectorTest, TooFewPointsEmptyTheVector) {
    Points two = {{0, 0, 0}, {1, 0, 0}};
    EXPECT_FALSE(ClipPolygon(two, &kXAtMost5, 1));
    // Both points are in front of the plane, but two points make no polygon, so the vector is
    // cleared.
    EXPECT_TRUE(two.empty());
    Points behind = {{6, 0, 0}, {7, 0, 0}, {8, 0, 0}};
    EXPECT_FALSE(ClipPolyline(behind, &kXAtMost5, 1));
    EXPECT_TRUE(behind.empty());
    Points chain = {{0, 0, 0}, {9, 0, 0}};
    EXPECT_TRUE(ClipPolyline(chain, &kXAtMost5, 1));
    ExpectPoints(chain, {{0, 0, 0}, {5, 0, 0}});
    Points untouched = {{0, 0, 0}, {9, 0, 0}, {0, 0, 9}};
    EXPECT_TRUE(ClipPolygon(untouched, nullptr, 0));
    EXPECT_EQ(untouched.size(), 3u);
}

}  // namespace
