#pragma once

#include <vector>

#include "app/math/Matrix.h"

// The sampled cardinal spline that outlines, paths, camera paths and terrain shaping share.
// The sample counts are part of what later code relies on: s samples per segment, n segments
// for n control points when closed and n - 1 when open, and the end of one segment repeated as
// the start of the next.

// Cubic Hermite on p1-p2 with cardinal tangents (p2 - p0)·(1 - tension1)/2 and
// (p3 - p1)·(1 - tension2)/2. Tension 1 gives straight edges.
inline void SplinePoint(Vec3& out, const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3,
                        float t, float tension1, float tension2) {
    const Vec3 m1 = (p2 - p0) * ((1.0f - tension1) * 0.5f);
    const Vec3 m2 = (p3 - p1) * ((1.0f - tension2) * 0.5f);
    const float t2 = t * t;
    const float t3 = t2 * t;
    out = p1 * (2.0f * t3 - 3.0f * t2 + 1.0f) + p2 * (3.0f * t2 - 2.0f * t3) +
          m1 * (t3 - 2.0f * t2 + t) + m2 * (t3 - t2);
}

// Ground modes for the sampled curves: 0 keeps each sample's y, 1 drops it onto the terrain,
// 2 onto the whole scene.
enum SplineGround : int { kGroundNone = 0, kGroundTerrain = 1, kGroundScene = 2 };

// The height of the surface under a point for a ground mode. The scene installs it; until it
// does (and in tests without a scene) samples keep their y.
using SurfaceHeightFn = float (*)(const Vec3& point, int groundMode);
void SetSplineGroundHook(SurfaceHeightFn hook);

// Replaces `out` by the samples of the curve through `points` and answers the number of
// segments. Per-point tensions (null for 0): segment j takes tension1 of point j and tension2 of
// point j + 1. Open curves repeat their end points as outer neighbours; closed ones wrap. The
// matrix, when given, places the control points first. Each segment gives `samplesPerSegment`
// samples at t = 0, 1/(s-1), ..., 1 (a single sample per segment is its start; 0 or fewer give
// no samples but still count the segments).
int SampleSpline(const std::vector<Vec3>& points, const float* tensions, std::vector<Vec3>& out,
                 bool closed, const Matrix* matrix, int groundMode, int samplesPerSegment);

// The two edges of a path of varying width: each point offset sideways in x/z by half of its
// `widths` entry (a missing entry counts as 0) along the bisector of the neighbouring segments (at most 4 half
// widths at sharp turns), then both borders sampled as SampleSpline with 32 samples per
// segment. Walking along +x, `left` lies toward +z. Fewer than 2 points give empty borders.
void BuildCurveBorders(std::vector<Vec3>& left, std::vector<Vec3>& right,
                       const std::vector<Vec3>& points, const float* tensions,
                       const std::vector<float>& widths, bool closed, const Matrix* matrix,
                       int groundMode);
