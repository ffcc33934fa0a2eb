#pragma once

// The sun's shadows for the lightmap bake: a grid of 512 x 512 cells over the scene seen from
// the sun. Every shadow-casting triangle is projected along the light into light space and
// listed in the cells its bounding rectangle covers; each cell's list is sorted nearest to the
// sun first, and a point is tested only against the triangles of its cell that lie nearer to
// the sun than itself, with the last occluder found kept per cell (neighbouring samples tend
// to be shadowed by the same triangle).
//
// Light space: x and y address the cells (one unit per cell; the scene covers 0.5 .. 511.5),
// z grows away from the sun and is 0 at the scene point nearest to it.
//
// Made by the lightmap builder for one bake, filled in its caster pass, sorted once, queried
// while lighting; single-threaded (the query updates the per-cell cache).

#include <cstddef>
#include <deque>
#include <vector>

#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

class ShadowGrid {
public:
    static constexpr int kSize = 512;

    // `direction` is the way the sunlight travels; `sceneBounds` is the box the grid covers
    // (the scene's bounds). An extent below one unit across the light counts as one unit.
    ShadowGrid(const Vec3& direction, const BoundingBox& sceneBounds);
    ShadowGrid(const ShadowGrid&) = delete;
    ShadowGrid& operator=(const ShadowGrid&) = delete;

    // World space to light space.
    const Matrix& LightMatrix() const { return mLightMatrix; }

    // A triangle already in light space. Triangles seen edge-on or from behind (their plane
    // does not face the sun) cast nothing and are left out.
    void AddTriangle(const Vec3& p, const Vec3& q, const Vec3& r);
    // Every cell's list nearest first; call once, after the last triangle.
    void Sort();
    // Whether a triangle nearer to the sun covers the light-space point. Points on an edge
    // count as covered.
    bool IsShadowed(const Vec3& point);

    // The triangles kept (those facing the sun).
    std::size_t TriangleCount() const { return mTriangles.size(); }
    // The triangles listed in the cell (x, y); 0 outside the grid.
    std::size_t CellCount(int x, int y) const;

private:
    struct Triangle {
        // Edge lines a x + b y + c, negative inside.
        float a[3];
        float b[3];
        float c[3];
        // The plane: z = -(nx x + ny y + d) / nz.
        float nx;
        float ny;
        float invNz;
        float d;
        float depth;  // the smallest z of the three corners
    };
    struct Cell {
        const Triangle* cached = nullptr;
        std::vector<const Triangle*> triangles;
    };

    static bool Occludes(const Triangle& t, const Vec3& p);

    Matrix mLightMatrix;
    std::vector<Cell> mCells;
    // Stable addresses: the cells point into it.
    std::deque<Triangle> mTriangles;
};
