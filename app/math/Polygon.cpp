/*
 * Measures and queries outlines stored as point arrays. The polygon functions treat the last point
 * as joined to the first, so callers need not repeat it; the area and inside tests read only x and
 * z. The polyline walk keeps its position in the caller's variables, and the crossing search
 * likewise narrows a caller-held best distance from edge to edge and polygon to polygon.
 */
#include "app/math/Polygon.h"

#include <cmath>

#include "app/math/Intersect.h"

void TriangleNormal(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& c) {
    out = (c - a).Cross(a - b);
    out.Normalize();
}

void PolygonPlane(Plane& out, const Vec3* points, int count) {
    if (count < 3) {
        out = Plane();
        return;
    }
    Vec3 n;
    // Summing over the edges lets every point contribute, so one collinear corner does not spoil
    // the normal. The sum has twice the polygon's area as its length: a unit square in the ground
    // plane gives 2 in y before normalising.
    for (int i = 0; i < count; ++i) {
        const Vec3& p = points[i];
        const Vec3& q = points[i + 1 < count ? i + 1 : 0];
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    float d = -n.Dot(points[0]);
    const float len = n.Length();
    if (len > kMathEpsilon) {
        n = n / len;
        // d was computed with the unscaled normal, so it must shrink by the same length to keep
        // the plane in place.
        d /= len;
    }
    out = Plane(n, d);
}

void PolygonNormal(Vec3& out, const std::vector<Vec3>& points) {
    Plane plane;
    PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
    out = plane.Normal();
}

bool PointInPolygon(const Vec3* points, int count, const Vec2& q) {
    if (count < 3) return false;
    bool inside = false;
    const Vec3* prev = &points[count - 1];
    bool up0 = prev->z >= q.y;
    for (int i = 0; i < count; ++i) {
        const Vec3& cur = points[i];
        const bool up1 = cur.z >= q.y;
        // Only an edge whose ends lie on different sides of the query's z can be crossed. This
        // also keeps the division below from having a zero divisor.
        if (up0 != up1) {
            const bool right0 = prev->x >= q.x;
            const bool right1 = cur.x >= q.x;
            if (right0 && right1) {
                inside = !inside;
            } else if (right0 != right1) {
                // The edge's x at the query's z. From (4, 4) to (0, 0) in x and z with query (1,
                // 2), x is 2, which is right of 1 and flips the parity.
                const float x = cur.x - (cur.z - q.y) * (prev->x - cur.x) / (prev->z - cur.z);
                if (x >= q.x) inside = !inside;
            }
        }
        up0 = up1;
        prev = &cur;
    }
    return inside;
}

float PolygonArea(const std::vector<Vec3>& points) {
    const std::size_t n = points.size();
    if (n < 3) return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3& p = points[i];
        const Vec3& q = points[i + 1 < n ? i + 1 : 0];
        sum += p.x * q.z - p.z * q.x;
    }
    return std::fabs(sum * 0.5f);
}

float PolylineLength(const Vec3* points, int count, bool closed) {
    float length = 0.0f;
    for (int i = 0; i + 1 < count; ++i) length += points[i].Distance(points[i + 1]);
    if (closed && count > 0) length += points[count - 1].Distance(points[0]);
    return length;
}

bool PolylinePointAtDistance(const std::vector<Vec3>& points, float distance, Vec3& out,
                             int& segment, float& walked, bool loop) {
    const int count = static_cast<int>(points.size());
    if (count == 0) return false;
    if (!(distance >= 0.0f)) distance = 0.0f;  // negative or NaN
    // Restarts when the saved segment no longer fits the polyline or the distance lies behind it;
    // the negated comparison also catches a NaN walked.
    if (segment < 0 || segment >= count || !(distance >= walked)) {
        segment = 0;
        walked = 0.0f;
    }
    Vec3 start = points[segment];
    // Bounds the looping walk, which would otherwise never end if no segment matched, as with a
    // NaN coordinate.
    int restarts = 0;
    for (;;) {
        if (segment == count - 1 && !loop) {
            out = points[segment];
            return true;
        }
        const Vec3& next = points[segment + 1 < count ? segment + 1 : 0];
        const float length = start.Distance(next);
        if (walked <= distance && distance <= walked + length) {
            // Coinciding points have no length to divide by; 1 keeps the fraction finite and the
            // result at the segment's start.
            const float divisor = length < kMathEpsilon ? 1.0f : length;
            out = start + (next - start) * ((distance - walked) / divisor);
            return true;
        }
        walked += length;
        start = next;
        if (++segment == count) {
            // Only a looping walk gets here: it went all the way round.
            if (restarts == 2) {
                segment = count - 1;
                out = points[count - 1];
                return true;
            }
            ++restarts;
            segment = 0;
            walked = 0.0f;
            start = points[0];
        }
    }
}

bool NearestEdgeCrossing(const Vec3& a, const Vec3& b, const std::vector<Vec3>& polygon, Vec3& out,
                         float& bestSquared) {
    const int count = static_cast<int>(polygon.size());
    bool found = false;
    // Edges (i - 1, i), the closing edge (last, first) taken last.
    for (int k = 1; k <= count; ++k) {
        const Vec3& e0 = polygon[k - 1];
        const Vec3& e1 = polygon[k < count ? k : 0];
        Vec3 pa, pb;
        float ta = 0.0f, tb = 0.0f;
        if (!ClosestPointsOfLines(a, b, e0, e1, &pa, &pb, &ta, &tb)) continue;
        // The lines may pass each other in space, so the gap is tested. It is squared: an epsilon
        // of 1e-6 admits gaps below 0.001.
        if (!(pa.DistanceSquared(pb) < kMathEpsilon)) continue;
        constexpr float lo = -kMathEpsilon, hi = 1.0f + kMathEpsilon;
        // The small margin keeps crossings at end points from being lost to rounding.
        if (!(ta >= lo && ta <= hi && tb >= lo && tb <= hi)) continue;
        const float d = pa.DistanceSquared(a);
        // bestSquared must hold the caller's limit beforehand; on a tie the earlier edge stays.
        if (d < bestSquared) {
            bestSquared = d;
            out = pa;
            found = true;
        }
    }
    return found;
}

bool NearestEdgeCrossingInPolygons(const Vec3& a, const Vec3& b,
                                   const std::vector<std::vector<Vec3>>& polygons, Vec3& out,
                                   float& bestSquared) {
    bool found = false;
    for (const auto& polygon : polygons) {
        // No early exit: a later polygon may still hold a nearer crossing.
        if (NearestEdgeCrossing(a, b, polygon, out, bestSquared)) found = true;
    }
    return found;
}
