/*
 * Checks the ray, segment, plane and line functions, then the query object that keeps the nearest
 * hit. The geometry lies along the axes, so most expected points can be read off directly, and
 * limits are tested both on the boundary and beside it. The query tests run without a scene and
 * report hits by hand. An accepted hit lowers the distance that later hits must beat, so the order
 * of those calls matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "tests/math/MathTestUtil.h"

namespace {

// Any ordered comparison with NaN is false, so a range test that only looks for values outside the
// range would let it pass. The tables use it to require a refusal.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Front face seen from -z (det > 0 for a ray along +z).
const Vec3 kA(0, 0, 5), kB(0, 10, 5), kC(10, 0, 5);

// The triangle lies at z = 5 and covers x >= 0, y >= 0, x + y <= 10. So (5, 5) is exactly on the
// slanted edge and counts, while (8, 8) is outside. Vertices, edges and a distance equal to the
// maximum are all included, but the back face is not.
TEST(IntersectRayTriangleTest, EdgeCases) {
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        bool hit;
    } cases[] = {
        {"inside", {2, 2, 0}, {0, 0, 1}, 100, true},
        {"vertex exactly (u = v = 0)", {0, 0, 0}, {0, 0, 1}, 100, true},
        {"on an edge", {5, 5, 0}, {0, 0, 1}, 100, true},
        {"t equals max distance", {2, 2, 0}, {0, 0, 1}, 5, true},
        {"just short of it", {2, 2, 0}, {0, 0, 1}, 4.99f, false},
        {"back face", {2, 2, 10}, {0, 0, -1}, 100, false},
        {"parallel", {2, 2, 0}, {1, 0, 0}, 100, false},
        {"outside", {8, 8, 0}, {0, 0, 1}, 100, false},
        {"behind the origin", {2, 2, 6}, {0, 0, 1}, 100, false},
        {"NaN direction", {2, 2, 0}, {0, kNaN, 1}, 100, false},
    };
    for (const Case& c : cases) {
        Vec3 point(-1, -1, -1);
        Vec2 uv;
        float t = -1;
        EXPECT_EQ(IntersectRayTriangle(c.origin, c.direction, c.maxDistance, kA, kB, kC, &point, &uv, &t),
                  c.hit)
            << c.name;
    }
    Vec3 point;
    Vec2 uv;
    float t = 0;
    // b - a is 10 along y and c - a is 10 along x, so the hit at (2, 3) has u = 0.3 and v = 0.2.
    // Swapping u and v would give (3, 2), which is why the two coordinates differ.
    ASSERT_TRUE(IntersectRayTriangle(Vec3(2, 3, 0), Vec3(0, 0, 1), 100, kA, kB, kC, &point, &uv, &t));
    ExpectVecNear(point, Vec3(2, 3, 5));
    EXPECT_FLOAT_EQ(t, 5.0f);
    // point = a + u·(b - a) + v·(c - a)
    ExpectVecNear(kA + (kB - kA) * uv.x + (kC - kA) * uv.y, point);
}

TEST(RayHitsMeshTest, FirstTriangleInOrderAndDamagedIndicesAreSkipped) {
    struct Vertex {
        Vec3 position;
        Vec3 normal;
        float u, v;
    };
    // The mesh is walked in steps of sizeof(Vertex) from the first position. 12 + 12 + 4 + 4 bytes
    // leave no room for padding.
    static_assert(sizeof(Vertex) == 32);
    const Vertex vertices[] = {
        {{0, 0, 5}, {}, 0, 0}, {{0, 10, 5}, {}, 0, 0}, {{10, 0, 5}, {}, 0, 0},
        {{0, 0, 2}, {}, 0, 0}, {{0, 10, 2}, {}, 0, 0}, {{10, 0, 2}, {}, 0, 0},
    };
    // Far triangle first, then one with an index past the vertices, then the near one.
    const std::uint16_t indices[] = {0, 1, 2, 3, 4, 60000, 3, 4, 5, 0};
    Vec3 hit;
    // Ten indices make three triangles and one left over, which forms no triangle. The near
    // triangle at z = 2 would be reached first by the ray, but the one at z = 5 comes first in the
    // list and ends the search.
    ASSERT_TRUE(RayHitsMesh(Vec3(1, 1, 0), Vec3(0, 0, 1), 100, &vertices[0].position, 6, indices, 10,
                            &hit, sizeof(Vertex)));
    ExpectVecNear(hit, Vec3(1, 1, 5));  // the first in index order, not the nearest
    // The call above can return before it reaches the damaged triangle. Here it is the only one,
    // so index 60000 with six vertices has to be noticed and the triangle passed over.
    EXPECT_FALSE(RayHitsMesh(Vec3(1, 1, 0), Vec3(0, 0, 1), 100, &vertices[0].position, 6, indices + 3,
                             3, &hit, sizeof(Vertex)));
}

// Unlike the triangle test, the box test excludes a distance equal to the maximum. An origin
// inside the box or on its face is itself the hit point. The diagonal ray falls 10 at 0.96 per
// unit, so t is about 10.42 and x ends near 5 + 2.92 = 7.92.
TEST(IntersectRayBoxTest, Cases) {
    const BoundingBox box(Vec3(0, 0, 0), Vec3(10, 10, 10));
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        bool hit;
        Vec3 point;
    } cases[] = {
        {"from the left", {-5, 5, 5}, {1, 0, 0}, 100, true, {0, 5, 5}},
        {"origin inside", {5, 5, 5}, {1, 0, 0}, 100, true, {5, 5, 5}},
        {"origin on a face", {10, 5, 5}, {1, 0, 0}, 100, true, {10, 5, 5}},
        {"box behind", {-5, 5, 5}, {-1, 0, 0}, 100, false, {}},
        {"beyond reach", {-5, 5, 5}, {1, 0, 0}, 5, false, {}},  // t = 5 is not below 5
        {"misses beside", {-5, 15, 5}, {1, 0, 0}, 100, false, {}},
        {"diagonal onto the top", {5, 20, 5}, {0.28f, -0.96f, 0}, 100, true, {5 + 0.28f * 10 / 0.96f, 10, 5}},
        {"grazing an edge", {-5, 10, 5}, {1, 0, 0}, 100, true, {0, 10, 5}},
    };
    for (const Case& c : cases) {
        Vec3 point;
        ASSERT_EQ(IntersectRayBox(box, c.origin, c.direction, c.maxDistance, &point), c.hit) << c.name;
        // The point is compared only after a hit, as a miss promises nothing about it.
        if (c.hit) ExpectVecNear(point, c.point);
    }
}

TEST(PlaneIntersectTest, SegmentAndLine) {
    const Plane ground(0, 1, 0, 0);
    Vec3 p;
    // y goes from 5 to -5 and reaches 0 halfway, at t = 0.5 and x = 5.
    ASSERT_TRUE(IntersectSegmentPlane(Vec3(0, 5, 0), Vec3(10, -5, 0), ground, &p));
    ExpectVecNear(p, Vec3(5, 0, 0));
    EXPECT_TRUE(IntersectSegmentPlane(Vec3(1, 0, 0), Vec3(1, 5, 0), ground, nullptr));  // t = 0
    EXPECT_FALSE(IntersectSegmentPlane(Vec3(0, 5, 0), Vec3(0, 1, 0), ground, &p));      // t > 1
    EXPECT_FALSE(IntersectSegmentPlane(Vec3(0, 5, 0), Vec3(9, 5, 0), ground, &p));      // parallel

    // y drops by 1 for each unit of x, so the line meets the ground at t = 5. The segment version
    // would refuse this, because b is at t = 1.
    ASSERT_TRUE(IntersectLinePlane(Vec3(0, 5, 0), Vec3(1, 4, 0), ground, p));  // beyond b
    ExpectVecNear(p, Vec3(5, 0, 0));
    // For a parallel line the output is set to the zero vector. The 7s show that it is written
    // even though the call returns false.
    p = Vec3(7, 7, 7);
    EXPECT_FALSE(IntersectLinePlane(Vec3(0, 5, 0), Vec3(9, 5, 0), ground, p));
    EXPECT_EQ(p, Vec3(0, 0, 0));
}

// The segment is 10 long on the x axis, so t is p.x / 10. For x = 25 the point stops at the end of
// the segment while t still says 2.5, which lets a caller see how far outside the query was.
TEST(ClosestPointTest, SegmentsAndLines) {
    struct Case {
        Vec3 p;
        Vec3 point;
        float t;
    } cases[] = {
        {{5, 3, 0}, {5, 0, 0}, 0.5f},
        {{-4, 1, 0}, {0, 0, 0}, -0.4f},  // t reported before clamping
        {{25, 0, 0}, {10, 0, 0}, 2.5f},
    };
    for (const Case& c : cases) {
        Vec3 out;
        float t = 0;
        ClosestPointOnSegment(out, c.p, Vec3(0, 0, 0), Vec3(10, 0, 0), &t);
        ExpectVecNear(out, c.point);
        EXPECT_FLOAT_EQ(t, c.t);
    }
    Vec3 out;
    float t = 9;
    // A segment of no length would divide by zero, so it answers its only point with t = 0. The
    // starting 9 proves that t is written.
    ClosestPointOnSegment(out, Vec3(5, 5, 5), Vec3(1, 1, 1), Vec3(1, 1, 1), &t);
    EXPECT_EQ(out, Vec3(1, 1, 1));
    EXPECT_EQ(t, 0.0f);

    Vec3 pa, pb;
    float ta = 0, tb = 0;
    // The second line runs along z at x = 5 and y = 3 and passes above the x axis at z = 0,
    // halfway along both pairs of points. The closest points are therefore 3 apart.
    ASSERT_TRUE(ClosestPointsOfLines(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(5, 3, -5), Vec3(5, 3, 5), &pa,
                                     &pb, &ta, &tb));
    ExpectVecNear(pa, Vec3(5, 0, 0));
    ExpectVecNear(pb, Vec3(5, 3, 0));
    EXPECT_FLOAT_EQ(ta, 0.5f);
    EXPECT_FLOAT_EQ(tb, 0.5f);
    EXPECT_FALSE(ClosestPointsOfLines(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(0, 1, 0), Vec3(5, 1, 0), &pa,
                                      &pb, &ta, &tb));  // parallel
    EXPECT_FALSE(ClosestPointsOfLines(Vec3(0, 0, 0), Vec3(10, 0, 0), Vec3(1, 1, 1), Vec3(1, 1, 1), &pa,
                                      &pb, &ta, &tb));  // degenerate

    Vec3 r;
    // The normal comes before the vector. Their dot product is -2, so twice that along the normal
    // is removed: y becomes -2 + 4 = 2 and the other parts stay.
    Reflect(r, Vec3(0, 1, 0), Vec3(1, -2, 3));
    EXPECT_EQ(r, Vec3(1, 2, 3));
}

// Stand-ins for scene objects: the query only compares and hands on their addresses.
alignas(8) char gObjects[4];
// Gives each index its own address, so objects can be told apart by pointer. Do not dereference
// the result: there is only a char behind it.
Object* Obj(int i) { return reinterpret_cast<Object*>(&gObjects[i]); }

// Counted outside the query because the callback is a free function. Reset it before a test that
// reads it.
int gHits = 0;
void CountHit(HitQuery&) { ++gHits; }
bool OnlySecond(const HitQuery&, Object* o) { return o == Obj(2); }

TEST(HitQueryTest, ConstructionFillsDirectionLengthAndBounds) {
    // The end has the smaller z, so the bounds must sort the two ends instead of taking them as
    // minimum and maximum. The direction is the difference divided by the length of 20.
    const HitQuery q(Vec3(0, 10, 0), Vec3(0, 10, -20), kHitEverything);
    EXPECT_EQ(q.direction, Vec3(0, 0, -1));
    EXPECT_FLOAT_EQ(q.length, 20.0f);
    EXPECT_EQ(q.hitDistance, 9999999.0f);
    EXPECT_EQ(q.hitNormal, Vec3(0, 1, 0));
    EXPECT_EQ(q.hitPart, -1);
    EXPECT_FALSE(q.HasHit());
    EXPECT_EQ(q.bounds, BoundingBox(Vec3(0, 10, -20), Vec3(0, 10, 0)));
}

// A hit is taken when its distance is at least 0, below the query length of 10 and below the best
// so far. 4 is accepted and becomes the best, so a second 4 and then 6 are refused, and 0 still
// gets in.
TEST(HitQueryTest, AddHitAcceptanceRules) {
    gHits = 0;
    HitQuery q(Vec3(0, 0, 0), Vec3(10, 0, 0), kHitEverything, nullptr, &CountHit);
    struct Step {
        float distance;
        bool accepted;
    } steps[] = {
        {10.0f, false},  // equal to the length
        {-0.5f, false},
        {kNaN, false},
        {4.0f, true},
        {4.0f, false},  // equal to the best
        {6.0f, false},
        {0.0f, true},
    };
    int expectedHits = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(q.AddHit(Obj(1), Vec3(s.distance, 0, 0), Vec3(1, 0, 0), s.distance, 3, 7), s.accepted)
            << s.distance;
        if (s.accepted) ++expectedHits;
    }
    // The callback runs for accepted hits only, two in this list.
    EXPECT_EQ(gHits, expectedHits);
    EXPECT_EQ(q.hitDistance, 0.0f);
    EXPECT_EQ(q.hitObject, Obj(1));
    EXPECT_EQ(q.hitPart, 3);
    EXPECT_EQ(q.hitExtra, 7);
    // Replacing the object of a hit calls the callback once more.
    q.SetHitObject(Obj(2));
    EXPECT_EQ(q.hitObject, Obj(2));
    EXPECT_EQ(gHits, expectedHits + 1);
}

// The rows fix which rule wins. The excluded object is refused although its terrain flag is set.
// An object that is both terrain and water is judged as terrain. The water row is accepted with a
// filter that would refuse object 1, so the water flag decides before the filter is asked.
TEST(HitQueryTest, WantsObjectOrder) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        HitFilter filter;
        bool hasHit;
        int object;
        bool terrain, water;
        bool wanted;
    } cases[] = {
        {"first-hit flag after a hit", kHitFirst | kHitEverything, nullptr, true, 1, false, false, false},
        {"a hit without the flag", kHitEverything, nullptr, true, 1, false, false, true},
        {"excluded", kHitEverything, nullptr, false, 3, true, false, false},
        {"terrain with its flag", kHitTerrain, nullptr, false, 1, true, false, true},
        {"terrain without it", kHitObjects, nullptr, false, 1, true, false, false},
        {"terrain ignores the water flag", kHitWater, nullptr, false, 1, true, true, false},
        {"water flag takes ponds", kHitWater, &OnlySecond, false, 1, false, true, true},
        {"no general flag", kHitTerrain, nullptr, false, 1, false, false, false},
        {"filter refuses", kHitObjects, &OnlySecond, false, 1, false, false, false},
        {"filter accepts", kHitObjects, &OnlySecond, false, 2, false, false, true},
    };
    for (const Case& c : cases) {
        HitQuery q(Vec3(0, 0, 0), Vec3(10, 0, 0), c.flags, c.filter, nullptr, Obj(3));
        // Puts the query into the state after a hit. The assertion stops the test if that hit is
        // refused, since the row would then check something else.
        if (c.hasHit) {
            ASSERT_TRUE(q.AddHit(Obj(0), Vec3(), Vec3(), 1.0f));
        }
        EXPECT_EQ(q.WantsObject(Obj(c.object), c.terrain, c.water), c.wanted) << c.name;
    }
}

}  // namespace
