#pragma once

#include <vector>

#include "app/math/Plane.h"

// Clipping of open chains, closed polygons and single segments against planes, keeping the
// part where n·p + d >= 0 (a point on the plane is kept). Normals need not be unit length.

// -1 below -1e-6, +1 above 1e-6, else 0.
constexpr int SignEps(float x) { return x < -kMathEpsilon ? -1 : (x > kMathEpsilon ? 1 : 0); }

// The most points one plane can turn `count` points into (chain or polygon): every crossing
// pair needs an outside point, so a plane adds at most half the count.
constexpr int ClipOutputBound(int count) { return count + count / 2 + 1; }

// One plane. `out` must hold ClipOutputBound(count) points and must not overlap `in`.
// A chain that leaves and re-enters stays one chain: the exit crossing is followed by the
// re-entry crossing.
int ClipPolylineByPlane(const Vec3* in, int count, Vec3* out, const Plane& plane);
// Sutherland-Hodgman.
int ClipPolygonByPlane(Vec3* out, const Plane& plane, const Vec3* in, int count);

// Every plane in order, ping-ponging between `points` (overwritten) and `other`; both arrays
// hold `capacity` points. The result always ends in `other`. 0 as soon as fewer than 2 (chain)
// or 3 (polygon) points remain; with no planes the input is copied. kClipOverflow when an
// intermediate result might not fit the capacity: a non-convex outline against many planes
// can outgrow any fixed size, so callers without a bound of their own use ClipPolyline /
// ClipPolygon, which grow their arrays.
inline constexpr int kClipOverflow = -1;
int ClipPolylineByPlanes(Vec3* points, int count, Vec3* other, int capacity, const Plane* planes,
                         int planeCount);
int ClipPolygonByPlanes(Vec3* points, int count, Vec3* other, int capacity, const Plane* planes,
                        int planeCount);

// Segment a-b against one plane, with a dead zone of 1e-6: both ends in front or within it
// keep the segment unchanged; one end strictly in front and the other strictly behind moves
// the one behind to the crossing and sets `cut`; otherwise nothing remains (false).
bool ClipSegmentByPlane(Vec3& a, Vec3& b, const Plane& plane, bool& cut);
// Each plane in turn; false at the first plane that removes the segment. `cut` is true when
// any plane cut it (with no planes: true, not cut).
bool ClipSegmentByPlanes(Vec3& a, Vec3& b, const Plane* planes, int planeCount, bool& cut);

// The four planes that keep margin <= x <= width - margin and margin <= z <= height - margin in
// the rectangle's own coordinates (origin at its corner), in the order z-max, z-min, x-min,
// x-max.
void RectClipPlanes(int left, int top, int right, int bottom, float margin, Plane out[4]);

// The vector forms: the vector is replaced by the clipped chain (at least 2 points) or
// polygon (at least 3) and the answer is true; otherwise it is emptied and the answer false.
bool ClipPolyline(std::vector<Vec3>& points, const Plane* planes, int planeCount);
bool ClipPolygon(std::vector<Vec3>& points, const Plane* planes, int planeCount);
