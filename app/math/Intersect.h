#pragma once

#include <cstdint>

#include "app/math/BoundingBox.h"
#include "app/math/Plane.h"
#include "app/math/Vec2.h"

// Ray, segment and line intersections and closest points. Outputs are written only on a hit
// unless stated; every output pointer may be null.

// One-sided Moeller-Trumbore: back faces and parallel rays miss (det < 1e-6). A hit exactly
// on an edge or vertex counts, and so does t = maxDistance. Writes the point, the barycentric
// (u, v) and the distance t along `direction`. The test every model pick runs: kept inline
// and NaN-safe (a NaN anywhere is a miss).
inline bool IntersectRayTriangle(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 const Vec3& a, const Vec3& b, const Vec3& c,
                                 Vec3* outPoint = nullptr, Vec2* outUv = nullptr,
                                 float* outDistance = nullptr) {
    const Vec3 e1 = b - a;
    const Vec3 e2 = c - a;
    const Vec3 p = direction.Cross(e2);
    const float det = e1.Dot(p);
    if (!(det >= kMathEpsilon)) return false;
    const Vec3 s = origin - a;
    const float u = s.Dot(p);
    if (!(u >= 0.0f && u <= det)) return false;
    const Vec3 q = s.Cross(e1);
    const float v = direction.Dot(q);
    if (!(v >= 0.0f && u + v <= det)) return false;
    const float invDet = 1.0f / det;
    const float t = e2.Dot(q) * invDet;
    if (!(t >= 0.0f && t <= maxDistance)) return false;
    if (outPoint) *outPoint = origin + direction * t;
    if (outUv) *outUv = Vec2(u * invDet, v * invDet);
    if (outDistance) *outDistance = t;
    return true;
}

// Triangles of a 16-bit index list in order; true at the first one hit (not necessarily the
// nearest). Positions are `strideBytes` apart (a whole vertex record, or sizeof(Vec3)).
// Triangles naming a vertex at or beyond `vertexCount` are skipped, and a trailing partial
// triangle is ignored, so a damaged model cannot make the pick read outside its vertices.
bool RayHitsMesh(const Vec3& origin, const Vec3& direction, float maxDistance,
                 const Vec3* positions, int vertexCount, const std::uint16_t* indices,
                 int indexCount, Vec3* outPoint, int strideBytes = sizeof(Vec3));

// Slab test on candidate planes. An origin inside the box (faces included) hits at the origin.
// Otherwise the hit must lie at t >= 1e-6 and t < maxDistance.
bool IntersectRayBox(const BoundingBox& box, const Vec3& origin, const Vec3& direction,
                     float maxDistance, Vec3* outPoint);

// Segment a-b against the plane; t in 0..1 inclusive. Nearly parallel (|n·(b-a)| < 1e-6) misses.
bool IntersectSegmentPlane(const Vec3& a, const Vec3& b, const Plane& plane, Vec3* outPoint);
// Infinite line through a and b. On a miss `out` becomes (0, 0, 0).
bool IntersectLinePlane(const Vec3& a, const Vec3& b, const Plane& plane, Vec3& out);

// The point of segment a-b nearest p. `outT` gets the parameter before clamping to 0..1;
// a degenerate segment gives a and t = 0.
void ClosestPointOnSegment(Vec3& out, const Vec3& p, const Vec3& a, const Vec3& b,
                           float* outT = nullptr);

// Closest points of the infinite lines p1-p2 and p3-p4 (pa = p1 + ta·(p2 - p1),
// pb = p3 + tb·(p4 - p3)). False for a degenerate line or (nearly) parallel lines.
bool ClosestPointsOfLines(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4,
                          Vec3* pa, Vec3* pb, float* ta, float* tb);

// out = v - 2·(v·n)·n, n unit length.
inline void Reflect(Vec3& out, const Vec3& normal, const Vec3& v) {
    out = v - normal * (2.0f * v.Dot(normal));
}
