#pragma once

// The texel work of the lightmap bake: where a chart's texture coordinates land on its rect of
// the sheet, and the scan conversion that lights every texel a triangle covers (samples at
// texel centres, position and normal interpolated along the edges and across each span).

#include <cstdint>

#include "app/ImageFilters.h"
#include "app/math/Vec3.h"
#include "render/Mesh.h"

// Lights one texel: the point of the surface and its unit normal -> 0xAARRGGBB.
class TexelLighter {
public:
    virtual ~TexelLighter() = default;
    virtual std::uint32_t LightTexel(const Vec3& position, const Vec3& normal) = 0;
};

// One corner of a triangle being lit: world position and normal, and its place on the sheet in
// texels (x right, y down).
struct LightmapCorner {
    Vec3 position;
    Vec3 normal;
    float x = 0.0f;
    float y = 0.0f;
};

// A chart's texture coordinates onto the sheet: sheet = origin + (uv - minUV) x scale, in sheet
// units (0..1); texels are sheet units times the sheet size.
struct ChartMapping {
    float originX = 0.0f;
    float originY = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float minU = 0.0f;
    float minV = 0.0f;

    // The chart's UV box onto the rect without its one-texel border. A UV range below 1e-6
    // counts as 1.
    static ChartMapping InsideBorder(const TexelRect& rect, float minU, float minV, float maxU, float maxV, int sheetSize);
    // The whole UV box onto the one texel (x, y): a chart of one colour drawn from a patch.
    static ChartMapping OntoTexel(int x, int y, float minU, float minV, float maxU, float maxV, int sheetSize);

    LightmapUV ToSheet(float u, float v) const {
        return LightmapUV{originX + (u - minU) * scaleX, originY + (v - minV) * scaleY};
    }
};

// Lights the texels of `clip` (right and bottom exclusive) whose centres the triangle covers;
// a texel centre on an edge counts as covered. When the triangle covers no texel centre at all
// (a sliver or a speck), the texel under the first corner, kept inside `clip`, is lit with that
// corner's position and normal. Nothing is written outside `clip`, and nothing at all when
// `clip` is empty. `texels` is the locked sheet with `stride` texels per row. Answers whether
// any span was drawn.
bool RasteriseLightmapTriangle(const LightmapCorner (&corners)[3], const TexelRect& clip, std::uint32_t* texels,
                               int stride, TexelLighter& lighter);
