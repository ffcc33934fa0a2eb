#pragma once

#include <vector>

#include "app/math/Plane.h"
#include "app/math/Vec2.h"

// Outline helpers over Vec3 arrays: planes and normals of polygons, ground-plane (x/z) tests
// and areas, edge crossings, polyline lengths and walks, and normals of vertex grids.

// (c - a) x (a - b), normalised when longer than 1e-6.
void TriangleNormal(Vec3& out, const Vec3& a, const Vec3& b, const Vec3& c);

// Newell's method; unit normal when longer than 1e-6, d through the first point. Fewer than 3
// points give (0, 0, 0, 0); collinear points give a zero normal and d = 0.
void PolygonPlane(Plane& out, const Vec3* points, int count);
void PolygonNormal(Vec3& out, const std::vector<Vec3>& points);

// Crossing-number test in the ground plane; `query` holds x and z. Points on the left and
// bottom edges are outside, on the right and top edges inside. Fewer than 3 points: false.
bool PointInPolygon(const Vec3* points, int count, const Vec2& query);
inline bool PointInPolygon(const std::vector<Vec3>& points, const Vec2& query) {
    return PointInPolygon(points.data(), static_cast<int>(points.size()), query);
}

// Unsigned area in the ground plane, whatever the winding; fewer than 3 points give 0.
float PolygonArea(const std::vector<Vec3>& points);

// Sum of the segment lengths, plus last-to-first when closed.
float PolylineLength(const Vec3* points, int count, bool closed);
inline float PolylineLength(const std::vector<Vec3>& points, bool closed) {
    return PolylineLength(points.data(), static_cast<int>(points.size()), closed);
}

// The point at `distance` along the polyline. The caller keeps `segment` and `walked` (the
// distance up to that segment's start, both 0 at first) between calls, so a walk with growing
// distances continues where the last call stopped; a distance below `walked` starts again
// from point 0, and a negative one counts as 0. Past the end the result is the last point;
// with `loop` the walk goes on from the last point to the first and round again (twice at
// most, then the last point). The last point has no next point without looping. An empty
// polyline answers false and leaves everything untouched.
bool PolylinePointAtDistance(const std::vector<Vec3>& points, float distance, Vec3& out,
                             int& segment, float& walked, bool loop);

// The crossing of segment a-b with an edge of the closed polygon nearest to a. Only true
// crossings count: the point must lie on both the segment and the edge. It replaces `out`
// and `bestSquared` when its squared distance from a is below `bestSquared`; answers whether
// that happened.
bool NearestEdgeCrossing(const Vec3& a, const Vec3& b, const std::vector<Vec3>& polygon, Vec3& out,
                         float& bestSquared);
// The same over every polygon of the list, sharing `out` and `bestSquared`.
bool NearestEdgeCrossingInPolygons(const Vec3& a, const Vec3& b,
                                   const std::vector<std::vector<Vec3>>& polygons, Vec3& out,
                                   float& bestSquared);

// The 32-byte record of a vertex grid: position, normal, u, v (the mesh vertex layout).
struct GridVertex {
    Vec3 position;
    Vec3 normal;
    float u = 0.0f;
    float v = 0.0f;
};

// Adds the face normals of every cell of a grid (rows of `columns` vertices) to its corners
// and normalises them; callers zero the normals first. With `closed`, the first and the last
// row are a seam and share their normals. Works on any vertex type with `position` and
// `normal` members.
template <class Vertex>
void ComputeGridNormals(Vertex* vertices, int columns, int rows, bool closed) {
    if (columns <= 0 || rows <= 0) return;
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < columns; ++c) {
            Vertex& A = vertices[r * columns + c];
            Vertex& B = vertices[r * columns + c + 1];
            Vertex& C = vertices[(r + 1) * columns + c];
            Vertex& D = vertices[(r + 1) * columns + c + 1];
            const Vec3 n1 = (A.position - B.position).Cross(C.position - A.position).Normalized();
            const Vec3 n2 = (C.position - B.position).Cross(D.position - C.position).Normalized();
            A.normal += n1;
            B.normal += n1 + n2;
            C.normal += n1 + n2;
            D.normal += n2;
        }
    }
    if (closed && rows > 1) {
        Vertex* first = vertices;
        Vertex* last = vertices + (rows - 1) * columns;
        for (int c = 0; c < columns; ++c) {
            const Vec3 sum = first[c].normal + last[c].normal;
            first[c].normal = sum;
            last[c].normal = sum;
        }
    }
    for (int i = 0; i < rows * columns; ++i) vertices[i].normal.Normalize();
}
