#pragma once

// A pool of a waterfall: the "fx_pool" mesh of the model in world coordinates and the grid of
// water cut to it. The grid lies at the mesh's lowest point; a vertex is water (alpha 255)
// where the mesh lies under it, and the edge is softened.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/math/BoundingBox.h"
#include "app/math/Vec3.h"
#include "terrain/water/WaterSurface.h"

class Control;

class WaterfallPool {
public:
    WaterfallPool(const BoundingBox& box, std::vector<Vec3> vertices, std::vector<std::uint16_t> indices);

    ~WaterfallPool();
    WaterfallPool(const WaterfallPool&) = delete;
    WaterfallPool& operator=(const WaterfallPool&) = delete;

    // The grid size and alpha cut of the pool's water, and (with a device) its surface,
    // owned for refs by `owner`.
    void BuildWater(const Control* owner);
    // Null until BuildWater made one.
    WaterSurface* Surface() const { return mSurface.get(); }

    const BoundingBox& Box() const { return mBox; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    float Level() const { return mBox.min.y; }
    // Grid vertex (column c, row r) in world coordinates.
    Vec3 GridPoint(int c, int r) const;
    // 0..255 per grid vertex, row-major.
    const std::vector<std::uint32_t>& Colours() const { return mColours; }
    // The inner grid vertex under the point (x, z): -1 off the inner grid.
    int VertexAt(const Vec3& point) const;
    int AlphaAt(int vertex) const;
    // A ray from 10 above the point straight down, 20 long, meets the pool mesh.
    bool OverPool(const Vec3& point) const;

private:
    BoundingBox mBox;
    std::vector<Vec3> mVertices;
    std::vector<std::uint16_t> mIndices;
    int mWidth = 0;
    int mHeight = 0;
    float mDx = 0.0f;
    float mDz = 0.0f;
    std::vector<std::uint32_t> mColours;
    std::unique_ptr<WaterSurface> mSurface;
};
