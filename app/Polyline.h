#pragma once

// A chain of world points, open or closed, with its cached length: the sampled curve of an
// outline object (regions, paths, ponds, streams, height modifiers, fences, shapes) and the
// type that picks it with the mouse and clips it. BuildRibbon turns a centre line with a width
// per point into the closed outline of a ribbon and its two edges. Drawing one needs a render
// context, so it lives with the renderer (render/PolylineDraw.h).

#include <vector>

#include "app/math/BoundingBox.h"
#include "app/math/HitQuery.h"
#include "app/math/Plane.h"
#include "platform/window/WinTypes.h"

class Polyline {
public:
    // The index answers of the nearest-point operations assume 32 samples per control segment.
    static constexpr int kSamplesPerSegment = 32;

    // No points, closed, length 0.
    Polyline() = default;

    // The curve through the control points sampled 32 times per segment.
    void BuildFromSpline(const std::vector<Vec3>& controlPoints, const float* tensions, bool closed, const Matrix* matrix,
                         int groundMode);
    // The points, each placed by the matrix.
    void SetTransformed(const std::vector<Vec3>& points, const Matrix& matrix, bool closed);
    void SetPoints(const std::vector<Vec3>& points, bool closed);
    // Closed: clipped as a polygon; open: as a chain.
    void Clip(const Plane* planes, int planeCount);
    // Recomputes the cached length and answers it.
    float Length();
    float GetLength() const { return mLength; }

    // Inside the closed outline in the ground plane; always false when open.
    bool Contains(const Vec3& point) const;
    // The screen rectangle of the points; false for none or an empty one.
    bool GetScreenRect(wnd::RECT* out) const;

    // Distance to the nearest point of the polyline (9999999 without segments); the nearest
    // point and the control-point index before which a point would be inserted.
    float NearestPoint(const Vec3& point, Vec3* nearest, int* index) const;
    // Distance between the ray's line and the nearest segment line pair (9999999 when none).
    float NearestToRay(const Vec3& rayStart, const Vec3& rayEnd, Vec3* onRay, Vec3* onPolyline, int* index) const;
    // NearestPoint when both points lie within 8 pixels on screen, else 9999999.
    float PickScreenPoint(const Vec3& point, Vec3* nearest, int* index) const;
    // NearestToRay with the query's ray when both points lie within 8 pixels on screen, else
    // 9999999.
    float HitTest(const HitQuery& query, Vec3* onPolyline, int* index) const;

    const std::vector<Vec3>& Points() const { return mPoints; }
    std::vector<Vec3>& Points() { return mPoints; }
    bool IsClosed() const { return mClosed; }
    void SetClosed(bool closed) {
        mClosed = closed;
        Length();
    }
    int SegmentCount() const;

private:
    int IndexForSegment(int segment) const;

    std::vector<Vec3> mPoints;
    bool mClosed = true;
    float mLength = 0.0f;
};

BoundingBox BoundsOfPoints(const std::vector<Vec3>& points);

// The closed outline of a ribbon along the centre line (n points, a tension and a width per
// point), sampled 32 times per segment into `outline`; with both edge lists asked for, the
// left and right edges ((n - 1) x 32 samples each, from the first centre point on).
void BuildRibbon(const std::vector<Vec3>& centre, const std::vector<float>& tensions, const std::vector<float>& widths,
                 const Matrix* matrix, std::vector<Vec3>* left, std::vector<Vec3>* right, int groundMode,
                 std::vector<Vec3>& outline);
