// The sun's shadow grid of the lightmap bake.

#include "render/ShadowGrid.h"

#include <algorithm>
#include <cmath>

#include "app/math/Plane.h"

namespace {

// The cell a light-space coordinate falls in, kept on the grid.
int ClampCell(float v) {
    if (!(v > 0.0f)) return 0;  // negative or NaN
    if (v >= static_cast<float>(ShadowGrid::kSize - 1)) return ShadowGrid::kSize - 1;
    return static_cast<int>(v);
}

}  // namespace

ShadowGrid::ShadowGrid(const Vec3& direction, const BoundingBox& sceneBounds)
    : mCells(static_cast<std::size_t>(kSize) * kSize) {
    MatrixLookAt(mLightMatrix, Vec3(0.0f, 0.0f, 0.0f), direction, Vec3(0.0f, 1.0f, 0.0f));
    BoundingBox box = sceneBounds;
    box.Transform(mLightMatrix);
    // The scene starts at 0 on every axis, so depth 0 is the point nearest to the sun.
    mLightMatrix.Translate(-box.min);
    const Vec3 extent = box.Size();
    const float sx = std::max(extent.x, 1.0f);
    const float sy = std::max(extent.y, 1.0f);
    // 511/512 of the grid, half a cell in from each side: the scene covers 0.5 .. 511.5.
    constexpr float kInset = 0.998046875f;
    mLightMatrix.Scale(static_cast<float>(kSize) / sx * kInset, static_cast<float>(kSize) / sy * kInset, 1.0f);
    mLightMatrix.Translate(0.5f, 0.5f, 0.0f);
}

void ShadowGrid::AddTriangle(const Vec3& p, const Vec3& q, const Vec3& r) {
    const Plane plane = Plane::FromPoints(p, q, r);
    if (!(plane.c <= -1e-6f)) return;  // edge-on, facing away, or degenerate

    Triangle t;
    const Vec3* corners[3] = {&p, &q, &r};
    for (int i = 0; i < 3; ++i) {
        const Vec3& start = *corners[i];
        const Vec3& end = *corners[(i + 1) % 3];
        float a = -(end.y - start.y);
        float b = end.x - start.x;
        const float length = std::sqrt(a * a + b * b);
        if (length > 1e-6f) {
            a /= length;
            b /= length;
        }
        t.a[i] = a;
        t.b[i] = b;
        t.c[i] = -(a * start.x + b * start.y);
    }
    t.nx = plane.a;
    t.ny = plane.b;
    t.invNz = 1.0f / plane.c;
    t.d = plane.d;
    t.depth = std::min({p.z, q.z, r.z});
    mTriangles.push_back(t);
    const Triangle* record = &mTriangles.back();

    const int x0 = ClampCell(std::trunc(std::min({p.x, q.x, r.x}) - 0.5f));
    const int x1 = ClampCell(std::trunc(std::max({p.x, q.x, r.x}) + 0.5f));
    const int y0 = ClampCell(std::trunc(std::min({p.y, q.y, r.y}) - 0.5f));
    const int y1 = ClampCell(std::trunc(std::max({p.y, q.y, r.y}) + 0.5f));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) mCells[static_cast<std::size_t>(y) * kSize + x].triangles.push_back(record);
    }
}

void ShadowGrid::Sort() {
    for (Cell& cell : mCells) {
        if (cell.triangles.size() < 2) continue;
        std::stable_sort(cell.triangles.begin(), cell.triangles.end(),
                         [](const Triangle* a, const Triangle* b) { return a->depth < b->depth; });
    }
}

bool ShadowGrid::Occludes(const Triangle& t, const Vec3& p) {
    // A triangle whose plane lies beyond the point (farther from the sun) cannot cover it.
    const float planeZ = -(t.nx * p.x + t.ny * p.y + t.d) * t.invNz;
    if (planeZ > p.z) return false;
    for (int i = 0; i < 3; ++i) {
        if (!(t.a[i] * p.x + t.b[i] * p.y + t.c[i] < 0.000001f)) return false;
    }
    return true;
}

bool ShadowGrid::IsShadowed(const Vec3& point) {
    const float fx = std::trunc(point.x);
    const float fy = std::trunc(point.y);
    // NaN fails both comparisons and counts as outside.
    if (!(fx >= 0.0f && fx < static_cast<float>(kSize) && fy >= 0.0f && fy < static_cast<float>(kSize))) return false;
    if (point.z < 0.0f) return false;
    Cell& cell = mCells[static_cast<std::size_t>(fy) * kSize + static_cast<std::size_t>(fx)];
    if (cell.triangles.empty()) return false;
    if (cell.cached) {
        if (point.z > cell.cached->depth && Occludes(*cell.cached, point)) return true;
        cell.cached = nullptr;
    }
    for (const Triangle* t : cell.triangles) {
        if (t->depth > point.z) break;
        if (Occludes(*t, point)) {
            cell.cached = t;
            return true;
        }
    }
    return false;
}

std::size_t ShadowGrid::CellCount(int x, int y) const {
    if (x < 0 || x >= kSize || y < 0 || y >= kSize) return 0;
    return mCells[static_cast<std::size_t>(y) * kSize + x].triangles.size();
}
