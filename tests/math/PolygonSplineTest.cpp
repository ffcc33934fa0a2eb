/*
 * Checks the polygon, polyline, edge-crossing, spline, border and grid-normal functions on small
 * point sets whose answers can be worked out by hand. Many cases share one square of side 10 in
 * the xz plane and move the query around it. Output arguments are often filled with marker values
 * first, so a result that was left alone can be told from one that was written. Polyline walking
 * carries a cursor from call to call, which makes the order of those steps part of the test. The
 * spline ground hook is global, so the test that installs it also removes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/math/Polygon.h"
#include "app/math/Spline.h"
#include "tests/math/MathTestUtil.h"

namespace {

using Points = std::vector<Vec3>;

// Corners in (x, z) are (0,0), (10,0), (10,10), (0,10), all at y = 0. That gives area 100, open
// length 30 and closed length 40. The closing edge runs down x = 0 from z = 10 to z = 0.
const Points kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};

// The y of the Vec2 query is matched against the polygon's z. Points on an edge have a fixed
// answer: x = 10 and z = 10 count as inside, x = 0 and z = 0 as outside. Two squares side by side
// therefore do not both claim a point on their common edge.
TEST(PolygonTest, PointInPolygonEdgesAndCorners) {
    struct Case {
        Vec2 q;
        bool inside;
    } cases[] = {
        {{5, 5}, true},   {{15, 5}, false}, {{10, 5}, true},  // right edge inside
        {{0, 5}, false},                                     // left edge outside
        {{5, 10}, true},                                     // top edge: a vertex's z counts as above
        {{5, 0}, false},  {{5, -0.1f}, false}, {{-3, 5}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PointInPolygon(kSquare, c.q), c.inside) << c.q.x << "," << c.q.y;
    // Concave: an L shape with its notch at the top right.
    const Points l = {{0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {5, 0, 5}, {5, 0, 10}, {0, 0, 10}};
    // (2, 8) is in the upright arm, where x stays below 5. (8, 8) is in the notch, so it is
    // outside although it is within the shape's bounding box.
    EXPECT_TRUE(PointInPolygon(l, Vec2(2, 8)));
    EXPECT_FALSE(PointInPolygon(l, Vec2(8, 8)));
    // Two points enclose nothing, so even the midpoint of their line is outside.
    EXPECT_FALSE(PointInPolygon(Points{{0, 0, 0}, {10, 0, 10}}, Vec2(5, 5)));
}

TEST(PolygonTest, AreaPlaneAndNormal) {
    // Reversing the corners flips the winding. The area must stay 100, not turn into -100.
    Points reversed(kSquare.rbegin(), kSquare.rend());
    EXPECT_FLOAT_EQ(PolygonArea(kSquare), 100.0f);
    EXPECT_FLOAT_EQ(PolygonArea(reversed), 100.0f);
    EXPECT_EQ(PolygonArea(Points{{0, 0, 0}, {10, 0, 5}}), 0.0f);

    // At y = 3 the plane no longer passes through the origin, so its distance term has to be right
    // for the check on (4, 3, 7), which is a point of the plane but not a corner.
    Points raised = kSquare;
    for (Vec3& p : raised) p.y = 3;
    Plane plane;
    PolygonPlane(plane, raised.data(), 4);
    Vec3 triangle;
    TriangleNormal(triangle, raised[0], raised[1], raised[2]);
    ExpectVecNear(plane.Normal(), triangle);  // Newell agrees with the corner's normal
    // Only the size of b is checked here, because its sign follows the winding of the corners.
    EXPECT_NEAR(std::fabs(plane.b), 1.0f, 1e-6f);
    EXPECT_NEAR(plane.Distance(Vec3(4, 3, 7)), 0.0f, 1e-5f);
    Vec3 normal;
    PolygonNormal(normal, raised);
    EXPECT_EQ(normal, plane.Normal());

    // Points on one line give no normal. The plane still holds the square's values from above, so
    // this shows that the all-zero plane is really written, rather than a division by a zero
    // length.
    const Points collinear = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    PolygonPlane(plane, collinear.data(), 3);
    EXPECT_EQ(plane, Plane(0, 0, 0, 0));
    PolygonPlane(plane, kSquare.data(), 2);
    EXPECT_EQ(plane, Plane(0, 0, 0, 0));
}

TEST(PolylineTest, Length) {
    EXPECT_FLOAT_EQ(PolylineLength(kSquare, false), 30.0f);
    EXPECT_FLOAT_EQ(PolylineLength(kSquare, true), 40.0f);
    // With one point the closing segment leads back to the same point and adds nothing.
    EXPECT_FLOAT_EQ(PolylineLength(kSquare.data(), 1, true), 0.0f);
    EXPECT_EQ(PolylineLength(Points{}, true), 0.0f);
}

// Holds the cursor that PolylinePointAtDistance reads and updates: one call leaves segment and
// walked as the start of the next. Reuse a Walk to test continued walking, or make a new one to
// start at the first point.
struct Walk {
    int segment = 0;
    float walked = 0;
    Vec3 At(const Points& p, float d, bool loop) {
        // A point far from all the paths used here, so a call that reports success without writing
        // its output fails the comparison.
        Vec3 out(-99, -99, -99);
        EXPECT_TRUE(PolylinePointAtDistance(p, d, out, segment, walked, loop));
        return out;
    }
};

TEST(PolylineTest, PointAtDistanceWalksForwardAndStopsAtTheEnd) {
    const Points line = {{0, 0, 0}, {10, 0, 0}};
    Walk w;
    // The path is 10 long, so 15 stops at the last point. The segment becomes 1, the index of that
    // point, although the only segment is 0.
    ExpectVecNear(w.At(line, 15, false), Vec3(10, 0, 0));
    EXPECT_EQ(w.segment, 1);

    // One cursor serves all the steps, so their order matters. The segments are 10, 10 and 2 long:
    // distance 21 leaves 1 on the third and gives z = 11. A distance that ends exactly on a joint
    // stays on the earlier segment, as 10 does on segment 0, and the full length 22 stays on
    // segment 2. Only going past the end moves the index to 3.
    Walk forward;
    const Points open = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {10, 0, 12}};
    struct Step {
        float distance;
        Vec3 point;
        int segment;
    } steps[] = {
        {0, {0, 0, 0}, 0},    {4, {4, 0, 0}, 0},     {10, {10, 0, 0}, 0},  {15, {10, 0, 5}, 1},
        {21, {10, 0, 11}, 2}, {22, {10, 0, 12}, 2},  {40, {10, 0, 12}, 3},  // past the end: the last point
        {40, {10, 0, 12}, 3}, {3, {3, 0, 0}, 0},  // fell back below the walked total: starts again
    };
    for (const Step& s : steps) {
        ExpectVecNear(forward.At(open, s.distance, false), s.point);
        EXPECT_EQ(forward.segment, s.segment) << s.distance;
    }
}

TEST(PolylineTest, PointAtDistanceLoops) {
    Walk w;
    // The three open sides take up 30 of the 35, and the other 5 lead from (0, 0, 10) back to z =
    // 5.
    ExpectVecNear(w.At(kSquare, 35, true), Vec3(0, 0, 5));  // on the closing segment
    EXPECT_EQ(w.segment, 3);
    ExpectVecNear(w.At(kSquare, 5, true), Vec3(5, 0, 0));   // below the walked total
    // The distance is not reduced by the perimeter: 500 mod 40 is 20, which would be (10, 0, 10),
    // but the walk gives up at the start of the closing segment.
    ExpectVecNear(w.At(kSquare, 500, true), Vec3(0, 0, 10));  // round twice at most
    EXPECT_EQ(w.segment, 3);
}

TEST(PolylineTest, PointAtDistanceSafeInputs) {
    Vec3 out(1, 2, 3);
    int segment = 7;
    float walked = 8;
    // An empty path is the case that returns false, and it must leave the caller's point and
    // segment as they were.
    EXPECT_FALSE(PolylinePointAtDistance(Points{}, 5, out, segment, walked, true));
    EXPECT_EQ(out, Vec3(1, 2, 3));
    EXPECT_EQ(segment, 7);

    const Points single = {{4, 4, 4}};
    for (bool loop : {false, true}) {
        // A new cursor for each mode keeps the open run from influencing the looped one.
        Walk w;
        ExpectVecNear(w.At(single, 3, loop), Vec3(4, 4, 4));
    }
    Walk bad;
    bad.segment = 99;  // a stale cursor from a longer path
    bad.walked = 1000;
    // Index 99 must not be used to read the four points. The walk starts over instead: 10 along
    // the first side, then 2 up the second.
    ExpectVecNear(bad.At(kSquare, 12, false), Vec3(10, 0, 2));
    bad.segment = -4;
    ExpectVecNear(bad.At(kSquare, -5, false), Vec3(0, 0, 0));  // negative counts as 0
}

TEST(EdgeCrossingTest, OnlyTrueCrossingsOfSegmentAndEdge) {
    struct Case {
        const char* name;
        Vec3 a, b;
        bool found;
        Vec3 point;
    } cases[] = {
        {"through the square", {-5, 0, 5}, {20, 0, 5}, true, {0, 0, 5}},
        {"from inside", {5, 0, 5}, {5, 0, 30}, true, {5, 0, 10}},
        {"stops short of the edge", {-5, 0, 5}, {-1, 0, 5}, false, {}},
        {"passes beside the edge's end", {12, 0, -5}, {12, 0, 20}, false, {}},
        {"along an edge's line", {-5, 0, 0}, {20, 0, 0}, true, {0, 0, 0}},  // meets the other edges at the corners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 out(-1, -1, -1);
        // best is both input and output: a crossing counts only if its squared distance from a is
        // below it. The first case crosses x = 0 and x = 10, and the nearer one wins with 5 x 5 =
        // 25. A miss must leave best unchanged.
        float best = 9999999;
        ASSERT_EQ(NearestEdgeCrossing(c.a, c.b, kSquare, out, best), c.found);
        if (c.found) {
            ExpectVecNear(out, c.point);
            EXPECT_NEAR(best, c.a.DistanceSquared(c.point), 1e-3f);
        } else {
            EXPECT_EQ(best, 9999999.0f);
        }
    }
    // The squares cover x from 0 to 10, 15 to 25 and 30 to 40. Coming from x = 50, the first edge
    // is at x = 40, which belongs to the last polygon in the list, so the search cannot stop at
    // the first polygon that answers. best ends at 10 x 10 = 100, while the plain square's nearest
    // edge is 40 away, or 1600.
    Points far = kSquare, nearer = kSquare;
    for (Vec3& p : far) p.x += 30;
    for (Vec3& p : nearer) p.x += 15;
    Vec3 out;
    float best = 9999999;
    ASSERT_TRUE(NearestEdgeCrossingInPolygons(Vec3(50, 0, 5), Vec3(-50, 0, 5), {kSquare, nearer, far}, out, best));
    ExpectVecNear(out, Vec3(40, 0, 5));
    // The best distance carries over: a farther polygon no longer answers.
    EXPECT_FALSE(NearestEdgeCrossingInPolygons(Vec3(50, 0, 5), Vec3(-50, 0, 5), {kSquare}, out, best));
}

TEST(SplineTest, SampleCountsAndEndpoints) {
    const Points two = {{0, 0, 0}, {10, 0, 0}};
    // Starts with one unrelated point to show that the output is replaced, not appended to.
    Points out = {{1, 1, 1}};
    EXPECT_EQ(SampleSpline(two, nullptr, out, false, nullptr, 0, 32), 1);
    ASSERT_EQ(out.size(), 32u);
    EXPECT_EQ(out.front(), two[0]);
    EXPECT_EQ(out.back(), two[1]);
    // Closing a two-point curve adds the way back as a second segment, hence 2 x 32 samples.
    EXPECT_EQ(SampleSpline(two, nullptr, out, true, nullptr, 0, 32), 2);
    EXPECT_EQ(out.size(), 64u);

    // The output size is segments times samples. An open curve has one segment fewer than points,
    // a closed one as many as points, so five points give 4 x 32 = 128 or 5 x 32 = 160. One sample
    // per segment must work too, and zero samples still report the segment count while leaving the
    // output empty.
    struct Case {
        int points;
        bool closed;
        int samples;
        int segments;
        std::size_t count;
    } cases[] = {
        {0, false, 32, 0, 0}, {1, false, 32, 0, 0}, {1, true, 32, 1, 32}, {5, false, 32, 4, 128},
        {5, true, 32, 5, 160}, {5, true, 2, 5, 10},  {5, false, 1, 4, 4},  {5, false, 0, 4, 0},
    };
    for (const Case& c : cases) {
        Points pts;
        for (int i = 0; i < c.points; ++i) pts.emplace_back(static_cast<float>(i), 0, static_cast<float>(i * i));
        const int segments = SampleSpline(pts, nullptr, out, c.closed, nullptr, 0, c.samples);
        EXPECT_EQ(segments, c.segments);
        EXPECT_EQ(out.size(), c.count) << c.points << (c.closed ? " closed " : " open ") << c.samples;
    }

    // Each segment starts on its control point and ends on the next; the joint repeats.
    const Points zig = {{0, 0, 0}, {10, 0, 5}, {20, 0, -5}, {30, 0, 0}};
    SampleSpline(zig, nullptr, out, false, nullptr, 0, 8);
    // With 8 samples, segment j fills entries j x 8 to j x 8 + 7, so entries 7 and 8 both hold the
    // second control point.
    for (int j = 0; j < 3; ++j) {
        ExpectVecNear(out[j * 8], zig[j]);
        ExpectVecNear(out[j * 8 + 7], zig[j + 1]);
    }
}

TEST(SplineTest, TensionMatrixAndGround) {
    // Tension 1 keeps the edges straight.
    const Points tri = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    // One tension value for each control point.
    const float ones[] = {1, 1, 1};
    Points out;
    SampleSpline(tri, ones, out, true, nullptr, 0, 16);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i].z, 0.0f, 1e-5f);  // first edge on z = 0
    // Without tension the curve bulges out of the straight edge.
    SampleSpline(tri, nullptr, out, true, nullptr, 0, 16);
    // Entry 8 is about halfway along the first segment, far from the control points that pin the
    // curve.
    EXPECT_GT(std::fabs(out[8].z), 0.1f);

    const Matrix move = Matrix::Translation(Vec3(100, 0, 0));
    // The matrix moves the resulting samples: the last control point (10, 0, 10) comes out at x =
    // 110.
    SampleSpline(tri, nullptr, out, false, &move, 0, 4);
    ExpectVecNear(out.front(), Vec3(100, 0, 0));
    ExpectVecNear(out.back(), Vec3(110, 0, 10));

    // Dropping onto the ground goes through the scene's hook; without one y is kept.
    SetSplineGroundHook(nullptr);
    SampleSpline(tri, nullptr, out, false, nullptr, kGroundTerrain, 4);
    EXPECT_EQ(out[2].y, 0.0f);
    // The height depends on x, so it must be asked for at each sample's own position. The -1 for
    // other modes would expose a wrong mode being passed on.
    SetSplineGroundHook([](const Vec3& p, int mode) { return mode == kGroundTerrain ? p.x * 0.5f : -1.0f; });
    SampleSpline(tri, nullptr, out, false, nullptr, kGroundTerrain, 4);
    for (const Vec3& p : out) EXPECT_FLOAT_EQ(p.y, p.x * 0.5f);
    // The hook is still installed here, so y staying 0 shows that this mode leaves the height
    // alone.
    SampleSpline(tri, nullptr, out, false, nullptr, kGroundNone, 4);
    EXPECT_EQ(out[1].y, 0.0f);
    // The hook outlives the test, so it is cleared to keep later splines from being moved.
    SetSplineGroundHook(nullptr);
}

TEST(CurveBordersTest, OffsetsCornersAndLimits) {
    Points left, right;
    // These are full widths: 4 puts each border 2 away from the centre line.
    const std::vector<float> widths = {4, 4, 4};
    // Straight along +x: left toward +z.
    BuildCurveBorders(left, right, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, nullptr, widths, false, nullptr, 0);
    ASSERT_EQ(left.size(), 64u);
    ASSERT_EQ(right.size(), 64u);
    for (const Vec3& p : left) EXPECT_NEAR(p.z, 2.0f, 1e-5f);
    for (const Vec3& p : right) EXPECT_NEAR(p.z, -2.0f, 1e-5f);

    // A right-angle corner: the corner point moves by half-width x sqrt(2).
    const std::vector<float> two = {2, 2, 2, 2};
    const Points corner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    BuildCurveBorders(left, right, corner, nullptr, two, false, nullptr, 0);
    // Entry 32 opens the second segment and so sits on the corner. Width 2 gives half-width 1, and
    // a 90 degree turn stretches it by 1 / cos(45°), about 1.414.
    EXPECT_NEAR(left[32].Distance(corner[1]), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(right[32].Distance(corner[1]), std::sqrt(2.0f), 1e-5f);

    // Nearly turning back: the offset stops at 4 half-widths.
    const Points reversal = {{0, 0, 0}, {10, 0, 0}, {0, 0, 0.05f}};
    // The two legs are only about 0.005 radians apart, so an unlimited corner offset would be near
    // 1 / sin(0.0025), or 400 half-widths.
    BuildCurveBorders(left, right, reversal, nullptr, two, false, nullptr, 0);
    EXPECT_NEAR(left[32].Distance(reversal[1]), 4.0f, 1e-4f);

    // Closed square: every corner is offset by sqrt(2) and the borders wrap.
    BuildCurveBorders(left, right, kSquare, nullptr, two, true, nullptr, 0);
    ASSERT_EQ(left.size(), 4u * 32u);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(left[i * 32].Distance(kSquare[i]), std::sqrt(2.0f), 1e-5f);

    // One point has no direction to offset from. Both lists are full from the call before, so this
    // also shows that they are emptied.
    BuildCurveBorders(left, right, {{1, 2, 3}}, nullptr, two, false, nullptr, 0);
    EXPECT_TRUE(left.empty());
    EXPECT_TRUE(right.empty());
}

TEST(GridNormalsTest, FlatGridAndClosedSeam) {
    // Three columns by four rows, stored row by row, so a vertex is at r * 3 + c.
    std::vector<GridVertex> flat(3 * 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) flat[r * 3 + c].position = Vec3(static_cast<float>(c), 0, static_cast<float>(r));
    }
    ComputeGridNormals(flat.data(), 3, 4, false);
    for (const GridVertex& v : flat) ExpectVecNear(v.normal, Vec3(0, 1, 0));

    // A half-pipe: rows around an arc. Closing it makes the first and last rows share one
    // normal, while the open grid keeps them apart.
    struct Vertex {
        Vec3 position, normal;
    };
    // Five rows of two vertices, with the angle going from 0 to pi: z falls from 1 to -1 while y
    // rises to 1 and returns to 0.
    auto pipe = [](bool closed) {
        std::vector<Vertex> v(5 * 2);
        for (int r = 0; r < 5; ++r) {
            const float a = kPi * static_cast<float>(r) / 4.0f;
            for (int c = 0; c < 2; ++c) v[r * 2 + c].position = Vec3(static_cast<float>(c), std::sin(a), std::cos(a));
        }
        ComputeGridNormals(v.data(), 2, 5, closed);
        return v;
    };
    const auto open = pipe(false);
    const auto closed = pipe(true);
    // Entry 8 is the first vertex of the last row (4 x 2), compared with its partner in the first
    // row.
    EXPECT_FALSE(open[0].normal.NearlyEqual(open[8].normal, 1e-3f));
    for (int c = 0; c < 2; ++c) {
        ExpectVecNear(closed[c].normal, closed[8 + c].normal);
        EXPECT_NEAR(closed[c].normal.Length(), 1.0f, 1e-5f);
    }
}

}  // namespace
