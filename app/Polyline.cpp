// Polylines and ribbons.

#include "app/Polyline.h"

#include <algorithm>
#include <cmath>

#include "app/ScreenProjection.h"
#include "app/math/Clip.h"
#include "app/math/Intersect.h"
#include "app/math/Polygon.h"
#include "app/math/Scalar.h"
#include "app/math/Spline.h"

namespace {

// Within 8 pixels on screen (squared pixel distance below 64); false without a projection.
bool NearOnScreen(const Vec3& a, const Vec3& b) {
    const ScreenProjection* projection = GetScreenProjection();
    if (!projection) return false;
    // The comparison is strict: an offset of 5 by 6 pixels gives 61 and is near, while 8 by 0
    // gives 64 and is not.
    return PointDistanceSquared(projection->WorldToScreen(a), projection->WorldToScreen(b)) < 64;
}

}  // namespace

void Polyline::BuildFromSpline(const std::vector<Vec3>& controlPoints, const float* tensions, bool closed,
                               const Matrix* matrix, int groundMode) {
    // Set before Length runs, because the closing segment counts towards the length only when the
    // line is closed. Each method here that replaces or clips the points ends with Length to keep
    // mLength in step.
    mClosed = closed;
    SampleSpline(controlPoints, tensions, mPoints, closed, matrix, groundMode, kSamplesPerSegment);
    Length();
}

void Polyline::SetTransformed(const std::vector<Vec3>& points, const Matrix& matrix, bool closed) {
    mClosed = closed;
    // The points are copied and then transformed in place, leaving the caller's untouched. The
    // length is measured afterwards, since the matrix may scale.
    mPoints = points;
    matrix.TransformPoints(mPoints.data(), static_cast<int>(mPoints.size()));
    Length();
}

void Polyline::SetPoints(const std::vector<Vec3>& points, bool closed) {
    mClosed = closed;
    mPoints = points;
    Length();
}

void Polyline::Clip(const Plane* planes, int planeCount) {
    // A closed line is clipped as an area and an open one as a path, so the open one gains no
    // closing edge.
    if (mClosed) {
        ClipPolygon(mPoints, planes, planeCount);
    } else {
        ClipPolyline(mPoints, planes, planeCount);
    }
    Length();
}

float Polyline::Length() {
    mLength = PolylineLength(mPoints, mClosed);
    return mLength;
}

// Four points make three segments when open and four when closed, the last one leading back to
// point 0.
int Polyline::SegmentCount() const {
    const auto n = static_cast<int>(mPoints.size());
    if (n < 2) return 0;
    return mClosed ? n : n - 1;
}

// Numbers the runs of kSamplesPerSegment segments from 1: the first run gives 1, the segment right
// after it gives 2. On points sampled by BuildFromSpline the answer therefore refers to spans
// between control points, not to entries of mPoints.
int Polyline::IndexForSegment(int segment) const {
    return std::min(segment / kSamplesPerSegment + 1, static_cast<int>(mPoints.size()));
}

// Tests in the ground plane of x and z, ignoring height. An open line contains nothing.
bool Polyline::Contains(const Vec3& point) const {
    if (!mClosed) return false;
    return PointInPolygon(mPoints, Vec2(point.x, point.z));
}

// Without points `out` is left alone; otherwise it is written even when the result is false.
bool Polyline::GetScreenRect(wnd::RECT* out) const {
    if (mPoints.empty()) return false;
    wnd::RECT rect{};
    const bool any = ScreenRectOfPoints(Matrix(), mPoints.data(), static_cast<int>(mPoints.size()), sizeof(Vec3), &rect);
    if (out) *out = rect;
    return any;
}

float Polyline::NearestPoint(const Vec3& point, Vec3* nearest, int* index) const {
    const int segments = SegmentCount();
    const auto n = static_cast<int>(mPoints.size());
    float best = kFarValue;
    int bestSegment = -1;
    Vec3 bestPoint;
    for (int s = 0; s < segments; ++s) {
        Vec3 p;
        // The remainder matters only for the closing segment of a closed line, which ends at point
        // 0.
        ClosestPointOnSegment(p, point, mPoints[s], mPoints[(s + 1) % n]);
        const float d = p.Distance(point);
        // Strict, so the earliest segment wins a tie, as at a corner shared by two segments.
        if (d < best) {
            best = d;
            bestSegment = s;
            bestPoint = p;
        }
    }
    // Reached with fewer than two points, among other cases; the outputs then keep their old
    // values.
    if (bestSegment < 0) return kFarValue;
    if (nearest) *nearest = bestPoint;
    if (index) *index = IndexForSegment(bestSegment);
    return best;
}

float Polyline::NearestToRay(const Vec3& rayStart, const Vec3& rayEnd, Vec3* onRay, Vec3* onPolyline, int* index) const {
    const int segments = SegmentCount();
    const auto n = static_cast<int>(mPoints.size());
    const Vec3 ray = rayEnd - rayStart;
    const float rayLengthSquared = ray.LengthSquared();
    // Rejects a ray with practically no length, which would also make the division below
    // meaningless.
    if (rayLengthSquared <= kMathEpsilon * kMathEpsilon) return kFarValue;
    float bestSquared = kFarValue;
    int bestSegment = -1;
    Vec3 bestRay, bestPoint;
    for (int s = 0; s < segments; ++s) {
        const Vec3& p0 = mPoints[s];
        const Vec3& p1 = mPoints[(s + 1) % n];
        Vec3 pa, pb;
        float ta = 0.0f, tb = 0.0f;
        if (!ClosestPointsOfLines(rayStart, rayEnd, p0, p1, &pa, &pb, &ta, &tb)) continue;
        // The answer must lie on the polyline itself: a segment's line reaches far beyond the
        // segment, where any ray passes close to it.
        if (tb < 0.0f || tb > 1.0f) {
            // The end of the segment nearest to the crossing replaces it (1.4 becomes 1, the end
            // p1), and that point is then projected back on the ray. For a ray from (0,0,0) to
            // (10,0,0) and pb at (3,2,0) the factor is 30 / 100, so pa is (3,0,0). The factor is
            // not clamped, so pa may lie outside the two given ray points.
            pb = p0 + (p1 - p0) * std::clamp(tb, 0.0f, 1.0f);
            pa = rayStart + ray * ((pb - rayStart).Dot(ray) / rayLengthSquared);
        }
        const float d = pa.DistanceSquared(pb);
        if (d < bestSquared) {
            bestSquared = d;
            bestSegment = s;
            bestRay = pa;
            bestPoint = pb;
        }
    }
    if (bestSegment < 0) return kFarValue;
    if (onRay) *onRay = bestRay;
    if (onPolyline) *onPolyline = bestPoint;
    if (index) *index = IndexForSegment(bestSegment);
    return std::sqrt(bestSquared);
}

float Polyline::PickScreenPoint(const Vec3& point, Vec3* nearest, int* index) const {
    Vec3 found;
    int foundIndex = 0;
    // The nearest point is chosen by world distance, and only that one is tested on screen. Locals
    // hold the result so that a failed screen test leaves the outputs unchanged.
    const float distance = NearestPoint(point, &found, &foundIndex);
    if (distance >= kFarValue || !NearOnScreen(point, found)) return kFarValue;
    if (nearest) *nearest = found;
    if (index) *index = foundIndex;
    return distance;
}

float Polyline::HitTest(const HitQuery& query, Vec3* onPolyline, int* index) const {
    Vec3 onRay, found;
    int foundIndex = 0;
    if (NearestToRay(query.from, query.to, &onRay, &found, &foundIndex) >= kFarValue) return kFarValue;
    if (!NearOnScreen(onRay, found)) return kFarValue;
    if (onPolyline) *onPolyline = found;
    if (index) *index = foundIndex;
    // The screen only decides whether it is a hit; the distance returned is in world units.
    return onRay.Distance(found);
}

BoundingBox BoundsOfPoints(const std::vector<Vec3>& points) {
    BoundingBox box;
    box.AddPoints(points);
    return box;
}

// Offsets the centre line to both sides, joins the sides into one closed loop of 2n control points
// and samples that loop as a spline. Edges are returned only when both `left` and `right` are
// given, and they stay empty on every early return.
void BuildRibbon(const std::vector<Vec3>& centre, const std::vector<float>& tensions, const std::vector<float>& widths,
                 const Matrix* matrix, std::vector<Vec3>* left, std::vector<Vec3>* right, int groundMode,
                 std::vector<Vec3>& outline) {
    outline.clear();
    if (left) left->clear();
    if (right) right->clear();
    const auto n = static_cast<int>(centre.size());
    if (n < 2) return;
    // Widths and tensions missing at the end of their lists count as 0.
    const auto at = [](const std::vector<float>& v, int i) { return i < static_cast<int>(v.size()) ? v[i] : 0.0f; };
    std::vector<Vec3> points(static_cast<std::size_t>(2 * n));
    std::vector<float> pointTensions(static_cast<std::size_t>(2 * n));
    Vec3 previous, side;
    for (int i = 0; i < n; ++i) {
        // The last point starts no segment and keeps the side vector of the one before.
        if (i < n - 1) {
            const float dx = centre[i + 1].x - centre[i].x;
            const float dz = centre[i + 1].z - centre[i].z;
            const float h = std::sqrt(dx * dx + dz * dz);
            // The segment's direction turned a quarter in the ground plane: along +x the side is
            // (0,0,-1), along +z it is (1,0,0). A segment too short to divide by keeps its raw
            // vector.
            side = h > kMathEpsilon ? Vec3(dz / h, 0.0f, -dx / h) : Vec3(dz, 0.0f, -dx);
        }
        if (i == 0) previous = side;
        const Vec3 q = (previous + side).Normalized();
        // The cosine of half the turn. Dividing by it keeps the width through a corner: a right
        // angle gives 0.707, so a half width of 2 moves the point 2.83. The limit of four half
        // widths stops spikes at sharp turns, and a full reversal falls back to the plain half
        // width.
        float c = previous.Dot(q);
        if (c < kMathEpsilon) c = 1.0f;
        const float half = at(widths, i) * 0.5f;
        const float offset = std::min(half / c, 4.0f * half);
        points[static_cast<std::size_t>(i)] = centre[i] + q * offset;
        // The second side is stored backwards so that the loop runs out along one side and back
        // along the other. With n = 3, slots 0, 1, 2 face slots 5, 4, 3.
        points[static_cast<std::size_t>(2 * n - 1 - i)] = centre[i] - q * offset;
        pointTensions[static_cast<std::size_t>(i)] = pointTensions[static_cast<std::size_t>(2 * n - 1 - i)] = at(tensions, i);
        previous = side;
    }
    SampleSpline(points, pointTensions.data(), outline, true, matrix, groundMode, Polyline::kSamplesPerSegment);
    if (!left || !right) return;
    const int edge = (n - 1) * Polyline::kSamplesPerSegment;
    const auto total = static_cast<int>(outline.size());
    // Keeps the lowest index read for `right` at 1 or above.
    if (total < edge + Polyline::kSamplesPerSegment) return;
    left->assign(outline.begin(), outline.begin() + edge);
    right->reserve(static_cast<std::size_t>(edge));
    // Walks backwards so that `right` runs the same way as `left`, leaving out the final run of
    // samples, which closes the loop across the start. For n = 3 and 6 * kSamplesPerSegment
    // samples it begins at 5 * kSamplesPerSegment, beside the first centre point.
    for (int k = 0; k < edge; ++k) right->push_back(outline[static_cast<std::size_t>(total - Polyline::kSamplesPerSegment - k)]);
}
