/*
 * Turns control points into sampled curves and builds the two borders of a path. SampleSpline
 * takes four neighbouring points per segment, places copies of them with the matrix, evaluates
 * SplinePoint and lets the installed hook replace y. BuildCurveBorders offsets the control points
 * first and sends both offset lists through SampleSpline, so left and right get equal sample
 * counts. The hook is shared state: a ground mode has no effect on samples taken before it is set.
 */
#include "app/math/Spline.h"

#include <cmath>
#include <cstddef>

namespace {

SurfaceHeightFn gGroundHook = nullptr;

constexpr int kBorderSamplesPerSegment = 32;

}  // namespace

void SetSplineGroundHook(SurfaceHeightFn hook) { gGroundHook = hook; }

int SampleSpline(const std::vector<Vec3>& points, const float* tensions, std::vector<Vec3>& out,
                 bool closed, const Matrix* matrix, int groundMode, int samplesPerSegment) {
    // Emptied before `points` is read, so the two must not be the same vector.
    out.clear();
    const int n = static_cast<int>(points.size());
    const int segments = closed ? n : n - 1;
    if (segments <= 0) return 0;

    auto index = [&](int i) {
        // The second modulo keeps the index non-negative: with n = 4, i = -1 gives 3.
        if (closed) return ((i % n) + n) % n;
        return i < 0 ? 0 : (i >= n ? n - 1 : i);
    };
    const int samples = samplesPerSegment > 0 ? samplesPerSegment : 0;
    const float divisor = samples > 1 ? static_cast<float>(samples - 1) : 1.0f;
    const bool drop = groundMode != kGroundNone && gGroundHook != nullptr;
    out.reserve(static_cast<std::size_t>(segments) * samples);

    for (int j = 0; j < segments; ++j) {
        Vec3 p[4] = {points[index(j - 1)], points[index(j)], points[index(j + 1)],
                     points[index(j + 2)]};
        if (matrix) matrix->TransformPoints(p, 4);
        const float tension1 = tensions ? tensions[index(j)] : 0.0f;
        const float tension2 = tensions ? tensions[index(j + 1)] : 0.0f;
        for (int i = 0; i < samples; ++i) {
            const float t = samples > 1 ? static_cast<float>(i) / divisor : 0.0f;
            Vec3 s;
            SplinePoint(s, p[0], p[1], p[2], p[3], t, tension1, tension2);
            if (drop) s.y = gGroundHook(s, groundMode);
            out.push_back(s);
        }
    }
    return segments;
}

void BuildCurveBorders(std::vector<Vec3>& left, std::vector<Vec3>& right,
                       const std::vector<Vec3>& points, const float* tensions,
                       const std::vector<float>& widths, bool closed, const Matrix* matrix,
                       int groundMode) {
    left.clear();
    right.clear();
    const int n = static_cast<int>(points.size());
    if (n < 2) return;

    std::vector<Vec3> placed(points);
    if (matrix) matrix->TransformPoints(placed.data(), n);

    Vec3 previousSide;
    // An open curve leaves this zero, so its first point takes the side of its first segment
    // alone.
    if (closed) {
        const Vec3 closing = (placed[0] - placed[n - 1]).Normalized();
        previousSide = Vec3(closing.z, 0.0f, -closing.x);
    }

    std::vector<Vec3> leftPoints(n), rightPoints(n);
    for (int i = 0; i < n; ++i) {
        const int next = i + 1 < n ? i + 1 : (closed ? 0 : i);
        const Vec3 d = placed[next] - placed[i];
        Vec3 side(d.z, 0.0f, -d.x);
        const float len = d.Length();
        if (len > kMathEpsilon) side = side / len;

        const Vec3 q = (previousSide + side).Normalized();
        float c = q.Dot(previousSide);
        // Zero at an open start, giving the plain half width, and at an exact reversal, where q is
        // zero too and both borders meet the point.
        if (c < kMathEpsilon) c = 1.0f;
        const float halfWidth =
            static_cast<std::size_t>(i) < widths.size() ? widths[i] * 0.5f : 0.0f;
        // Mitre: a level 90 degree turn has c = 0.707, so the offset is 1.41 half widths.
        float offset = halfWidth / c;
        const float limit = 4.0f * halfWidth;
        if (std::fabs(offset) > std::fabs(limit)) offset = limit;

        leftPoints[i] = placed[i] - q * offset;
        rightPoints[i] = placed[i] + q * offset;
        previousSide = side;
    }
    // The matrix is null because `placed` already went through it.
    SampleSpline(leftPoints, tensions, left, closed, nullptr, groundMode, kBorderSamplesPerSegment);
    SampleSpline(rightPoints, tensions, right, closed, nullptr, groundMode,
                 kBorderSamplesPerSegment);
}
