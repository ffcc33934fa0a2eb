#pragma once

// The routines every height modifier builds its offset grid with: a smoothing filter, a scan
// converter that writes triangles into a grid, and a loft that makes a triangle lattice between
// two polylines for the converter. They work in grid space (WorldToGrid: x and z in cells, y in
// world units) on plain arrays owned by the caller. Values are heights in 1/16 world unit, as
// in the terrain; every value written saturates to 16 bits and a non-number writes 0.
//
// The converter keeps its current target between RasterizeHeightTriangles and the
// RasterizeHeightTriangle calls it makes: neither is re-entrant, and only the terrain's rebuild
// thread (the main thread) calls them.

#include <cstdint>
#include <vector>

#include "app/math/Vec3.h"

// A row-major grid of 1/16-unit heights with its dimensions; the caller owns `values`.
struct HeightGrid16 {
    std::int16_t* values = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// `passes` passes of the integer 4-2-1 kernel (/16, truncating toward zero) over the interior,
// each pass reading the grid as it stood at the start of the pass; then the first and last rows
// and columns are set to 0 (also after zero passes), so a modifier never changes the terrain
// along the edge of its footprint. A grid narrower than 3 in either direction only loses its
// border.
void SmoothHeightGrid(std::int16_t* grid, std::int32_t width, std::int32_t height, int passes);
inline void SmoothHeightGrid(const HeightGrid16& grid, int passes) {
    SmoothHeightGrid(grid.values, grid.width, grid.height, passes);
}

// Makes the grid the converter's target and writes every triangle of the indexed list (three
// indices each, vertices in grid space with y the height in world units), clipped to the grid
// inset by one cell. Values are stored, not added: a later triangle overwrites an earlier one.
void RasterizeHeightTriangles(const HeightGrid16& grid, const std::vector<Vec3>& vertices,
                              const std::vector<std::uint16_t>& indices);
// Scan-converts one convex polygon (vertices in order) into the current target; nothing
// without one. Rows and columns outside the target are skipped.
void RasterizeHeightTriangle(const Vec3* polygon, int count);

// The lattice of triangles between polylines A and B, in grid space relative to `origin` (a
// grid-space point): columns across the loft every 96 units or so (at least 2), rows along it
// likewise (at least 2); row k takes the points at k/(rows - 1) of `lengthA` along A and of
// `lengthB` along B. The vertex list gets columns x rows entries and the index list two
// triangles per lattice cell. Both lists stay empty when either polyline is empty or the
// lattice would need more vertices than 16-bit indices address.
void BuildLoftGrid(const std::vector<Vec3>& polylineA, const std::vector<Vec3>& polylineB,
                   std::vector<Vec3>& outVertices, std::vector<std::uint16_t>& outIndices, const Vec3& origin,
                   float lengthA, float lengthB, float loftLength);

// 16 x a world height, truncated toward zero and saturated to 16 bits; a non-number gives 0.
std::int16_t HeightToOffset16(float worldHeight);
