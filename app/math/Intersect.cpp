/*
 * Tests rays, segments and lines against meshes, boxes and planes, and finds closest points. The
 * functions keep no state. Many comparisons are written negated, so that a NaN in the tested value
 * ends in the rejecting branch.
 */
#include "app/math/Intersect.h"

#include <cmath>

bool RayHitsMesh(const Vec3& origin, const Vec3& direction, float maxDistance,
                 const Vec3* positions, int vertexCount, const std::uint16_t* indices,
                 int indexCount, Vec3* outPoint, int strideBytes) {
    if (!positions || !indices) return false;
    const auto* base = reinterpret_cast<const unsigned char*>(positions);
    auto at = [&](int i) {
        // The stride counts bytes, so the offset is taken on a byte pointer before the position is
        // read.
        return *reinterpret_cast<const Vec3*>(base + static_cast<std::size_t>(i) * strideBytes);
    };
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        if (IntersectRayTriangle(origin, direction, maxDistance, at(i0), at(i1), at(i2),
                                 outPoint)) {
            return true;
        }
    }
    return false;
}

// Picks, per axis, the box face on the origin's side, and takes the farthest of these planes along
// the ray as the entry. For the box 0..1, origin (-1, -0.5, 0.5) and direction (1, 1, 0), t is 1
// on x and 0.5 on y, so x wins and the hit is (0, 0.5, 0.5).
bool IntersectRayBox(const BoundingBox& box, const Vec3& origin, const Vec3& direction,
                     float maxDistance, Vec3* outPoint) {
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z};
    const float hi[3] = {box.max.x, box.max.y, box.max.z};

    float candidate[3];
    bool middle[3];
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        middle[i] = false;
        if (o[i] < lo[i]) {
            candidate[i] = lo[i];
            inside = false;
        } else if (o[i] > hi[i]) {
            candidate[i] = hi[i];
            inside = false;
        } else {
            candidate[i] = o[i];
            middle[i] = true;
        }
    }
    if (inside) {
        if (outPoint) *outPoint = origin;
        return true;
    }

    int axis = 0;
    float best = -1.0f;
    for (int i = 0; i < 3; ++i) {
        // An axis that is already between its faces, or along which the ray barely moves, gets -1
        // and cannot supply a hit.
        const float t = (!middle[i] && std::fabs(d[i]) > kMathEpsilon) ? (candidate[i] - o[i]) / d[i]
                                                                      : -1.0f;
        if (i == 0 || t > best) {
            best = t;
            axis = i;
        }
    }
    if (!(best >= kMathEpsilon && best < maxDistance)) return false;

    float hit[3];
    for (int i = 0; i < 3; ++i) {
        if (i == axis) {
            hit[i] = candidate[i];
        } else {
            hit[i] = o[i] + d[i] * best;
            // Also rejects a ray that starts outside another axis's faces and never gets between
            // them.
            if (!(hit[i] >= lo[i] && hit[i] <= hi[i])) return false;
        }
    }
    if (outPoint) *outPoint = Vec3(hit[0], hit[1], hit[2]);
    return true;
}

bool IntersectSegmentPlane(const Vec3& a, const Vec3& b, const Plane& plane, Vec3* outPoint) {
    const Vec3 n = plane.Normal();
    const Vec3 ab = b - a;
    const float denom = n.Dot(ab);
    if (!(std::fabs(denom) >= kMathEpsilon)) return false;
    // Signed distances 3 at a and -1 at b give -3 / -4 = 0.75.
    const float t = (-plane.d - n.Dot(a)) / denom;
    if (!(t >= 0.0f && t <= 1.0f)) return false;
    if (outPoint) *outPoint = a + ab * t;
    return true;
}

bool IntersectLinePlane(const Vec3& a, const Vec3& b, const Plane& plane, Vec3& out) {
    const Vec3 n = plane.Normal();
    const float denom = n.Dot(a - b);
    if (std::fabs(denom) > kMathEpsilon) {
        // The divisor uses a - b, the reverse of the segment test, so the numerator is a's plain
        // signed distance: 3 / 4 for distances 3 and -1.
        out = a + (b - a) * ((n.Dot(a) + plane.d) / denom);
        return true;
    }
    out = Vec3();
    return false;
}

void ClosestPointOnSegment(Vec3& out, const Vec3& p, const Vec3& a, const Vec3& b, float* outT) {
    const Vec3 ab = b - a;
    const float lengthSquared = ab.LengthSquared();
    // Compares the squared length, so segments up to about 0.001 long count as a point.
    if (!(lengthSquared > kMathEpsilon)) {
        out = a;
        if (outT) *outT = 0.0f;
        return;
    }
    float t = ab.Dot(p - a) / lengthSquared;
    // Stored before clamping, so callers can tell that p lies past an end. For a = (0, 0, 0), b =
    // (2, 0, 0), p = (5, 0, 0), outT is 2.5 while out is b.
    if (outT) *outT = t;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    out = a + ab * t;
}

namespace {

bool Degenerate(const Vec3& v) {
    return std::fabs(v.x) < kMathEpsilon && std::fabs(v.y) < kMathEpsilon &&
           std::fabs(v.z) < kMathEpsilon;
}

}  // namespace

bool ClosestPointsOfLines(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                          Vec3* pa, Vec3* pb, float* ta, float* tb) {
    const Vec3 p13 = p1 - p3;
    const Vec3 p43 = p4 - p3;
    const Vec3 p21 = p2 - p1;
    if (Degenerate(p43) || Degenerate(p21)) return false;

    const float d1343 = p13.Dot(p43);
    const float d4321 = p43.Dot(p21);
    const float d1321 = p13.Dot(p21);
    const float d4343 = p43.Dot(p43);
    const float d2121 = p21.Dot(p21);
    // Equals the product of both squared lengths and the squared sine of the angle between the
    // lines, so it goes to zero as they become parallel.
    const float denom = d2121 * d4343 - d4321 * d4321;
    if (!(std::fabs(denom) >= kMathEpsilon)) return false;

    // Solves for the connection perpendicular to both lines. The x axis from 0 to 1 against (2,
    // -1, 1) to (2, 0, 1) gives mua = 2 and mub = 1, hence (2, 0, 0) and (2, 0, 1).
    const float mua = (d1343 * d4321 - d1321 * d4343) / denom;
    const float mub = (d1343 + d4321 * mua) / d4343;
    if (pa) *pa = p1 + p21 * mua;
    if (pb) *pb = p3 + p43 * mub;
    if (ta) *ta = mua;
    if (tb) *tb = mub;
    return true;
}
