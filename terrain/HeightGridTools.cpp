/*
 * Fills, smooths and prepares geometry for 16-bit height grids. RasterizeHeightTriangles records
 * the target grid, clips each indexed triangle and passes the resulting polygon to
 * RasterizeHeightTriangle, which walks two edge chains upwards in z from the lowest vertex and
 * writes one span of columns per row. BuildLoftGrid produces vertex and index lists in the form
 * that converter takes, and SmoothHeightGrid works on a finished grid and clears its border. Cells
 * are sampled at their centres, and heights become integers through HeightToOffset16.
 */
#include "terrain/HeightGridTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/math/Clip.h"
#include "app/math/Polygon.h"
#include "render/MeshBuilder.h"
#include "terrain/Terrain.h"

namespace {

// The converter's current target (see the header: not re-entrant by design).
HeightGrid16 gTarget;

// Lengths below this are treated as zero before a division.
constexpr float kTiny = 1e-6f;
// Three clipped against four planes gives at most seven; the buffers are kept generous.
constexpr int kMaxClipped = 32;

// One side of the scan: walks the polygon's edges from the lowest vertex, one way round.
struct EdgeWalker {
    int vertex = 0;      // the vertex the current edge ends at
    int direction = 1;   // +1 forwards through the polygon, -1 backwards
    int edgesLeft = 0;   // edges not yet taken
    float zEnd = 0.0f;   // z of the current edge's end
    float x = 0.0f;
    float y = 0.0f;
    float dx = 0.0f;     // per row
    float dy = 0.0f;
};

// Takes the next edge and places the walker at the centre of row j on it.
void TakeEdge(EdgeWalker& w, const Vec3* polygon, int count, int row) {
    const Vec3& a = polygon[w.vertex];
    w.vertex = (w.vertex + w.direction + count) % count;
    const Vec3& b = polygon[w.vertex];
    --w.edgesLeft;
    float dz = b.z - a.z;
    // A level edge would divide by zero. A falling edge, met once a walker has passed the top
    // vertex, also gets 1 here; Advance discards such edges because their end lies at or below the
    // current row.
    if (dz < kTiny) dz = 1.0f;
    w.dx = (b.x - a.x) / dz;
    w.dy = (b.y - a.y) / dz;
    // The distance from the edge's start to the row's centre: from z = 1.2 to row 1 it is 1.5 -
    // 1.2 = 0.3.
    const float along = static_cast<float>(row) + 0.5f - a.z;
    w.x = a.x + along * w.dx;
    w.y = a.y + along * w.dy;
    w.zEnd = b.z;
}

// Moves past every edge that ends at or before row j; false once the polygon is used up.
bool Advance(EdgeWalker& w, const Vec3* polygon, int count, int row) {
    // An edge serves the rows whose centres lie at or before its end: one ending at z = 3.7 gives
    // floor(4.2) = 4, so row 3 (centre 3.5) is its last. The loop can pass several short edges at
    // once, and edgesLeft ends it after one full turn round the polygon.
    while (static_cast<float>(row) >= std::floor(w.zEnd + 0.5f)) {
        if (w.edgesLeft <= 0) return false;
        TakeEdge(w, polygon, count, row);
    }
    return true;
}

void WriteSpan(int row, const EdgeWalker& left, const EdgeWalker& right) {
    float xl = left.x, yl = left.y, xr = right.x, yr = right.y;
    // Which chain is on the left depends on the polygon's winding, so both windings are accepted.
    if (xl > xr) {
        std::swap(xl, xr);
        std::swap(yl, yr);
    }
    // Takes the columns whose centres fall inside the span: from 2.3 to 5.6 that is ceil(1.8) = 2
    // to floor(5.1) = 5. Clamping keeps the writes inside the row.
    const int first = std::max(0, static_cast<int>(std::ceil(xl - 0.5f)));
    const int last = std::min(gTarget.width - 1, static_cast<int>(std::floor(xr - 0.5f)));
    float span = xr - xl;
    // A span this narrow covers at most about one centre, so the substitute width merely keeps the
    // slope finite.
    if (span < kTiny) span = 1.0f;
    const float slope = (yr - yl) / span;
    std::int16_t* out = gTarget.values + static_cast<std::ptrdiff_t>(row) * gTarget.width;
    for (int c = first; c <= last; ++c) {
        out[c] = HeightToOffset16(yl + (static_cast<float>(c) + 0.5f - xl) * slope);
    }
}

}  // namespace

std::int16_t HeightToOffset16(float worldHeight) {
    const float v = 16.0f * worldHeight;
    // Tested first because a non-number would fail both limit checks and reach the integer cast,
    // which is undefined for it. In range, 2.53 gives 40.48 and is stored as 40, and -2.53 as -40.
    if (std::isnan(v)) return 0;
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(v);  // truncates toward zero
}

void SmoothHeightGrid(std::int16_t* grid, std::int32_t width, std::int32_t height, int passes) {
    if (!grid || width <= 0 || height <= 0) return;
    const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (width >= 3 && height >= 3 && passes > 0) {
        std::vector<std::int16_t> work(grid, grid + total);
        for (int pass = 0; pass < passes; ++pass) {
            for (int r = 1; r < height - 1; ++r) {
                const std::int16_t* up = grid + static_cast<size_t>(r - 1) * width;
                const std::int16_t* mid = up + width;
                const std::int16_t* down = mid + width;
                std::int16_t* out = work.data() + static_cast<size_t>(r) * width;
                for (int c = 1; c < width - 1; ++c) {
                    // The weights add up to 16, so a level area keeps its height, while a lone 160
                    // becomes 40 with 20 beside it and 10 at the corners. The sum is formed in 32
                    // bits because sixteen times a 16-bit value would not fit in 16.
                    const std::int32_t sum = 4 * mid[c] + 2 * (mid[c - 1] + mid[c + 1] + up[c] + down[c]) +
                                             up[c - 1] + up[c + 1] + down[c - 1] + down[c + 1];
                    out[c] = static_cast<std::int16_t>(sum / 16);
                }
            }
            // Copied back only after the whole pass, so no cell reads a neighbour already smoothed
            // in it. The work copy's border still holds the grid's own values, as the loops above
            // skip it.
            std::memcpy(grid, work.data(), total * sizeof(std::int16_t));
        }
    }
    for (int c = 0; c < width; ++c) {
        grid[c] = 0;
        grid[static_cast<size_t>(height - 1) * width + c] = 0;
    }
    for (int r = 0; r < height; ++r) {
        grid[static_cast<size_t>(r) * width] = 0;
        grid[static_cast<size_t>(r) * width + width - 1] = 0;
    }
}

void RasterizeHeightTriangles(const HeightGrid16& grid, const std::vector<Vec3>& vertices,
                              const std::vector<std::uint16_t>& indices) {
    // The target stays set after the return, so a later direct call to RasterizeHeightTriangle
    // writes into this grid, whose values must then still exist.
    gTarget = grid;
    if (!grid.values || grid.width <= 0 || grid.height <= 0) return;
    Plane planes[4];
    RectClipPlanes(0, 0, grid.width, grid.height, 1.0f, planes);
    Vec3 points[kMaxClipped];
    Vec3 other[kMaxClipped];
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool valid = true;
        for (size_t k = 0; k < 3; ++k) {
            // One index past the vertex list drops its whole triangle; the rest are still drawn.
            if (indices[i + k] >= vertices.size()) valid = false;
        }
        if (!valid) continue;
        for (size_t k = 0; k < 3; ++k) points[k] = vertices[indices[i + k]];
        const int n = ClipPolygonByPlanes(points, 3, other, kMaxClipped, planes, 4);
        if (n >= 3) RasterizeHeightTriangle(other, n);
    }
}

void RasterizeHeightTriangle(const Vec3* polygon, int count) {
    if (!gTarget.values || !polygon || count < 3) return;
    int lowest = 0;
    for (int i = 0; i < count; ++i) {
        // Non-numbers would make every row index meaningless.
        if (!std::isfinite(polygon[i].x) || !std::isfinite(polygon[i].z)) return;
        if (polygon[i].z < polygon[lowest].z) lowest = i;
    }
    // Beyond this the rows are outside every grid anyway.
    constexpr float kRowLimit = 1e7f;
    if (std::fabs(polygon[lowest].z) > kRowLimit) return;
    // The first row whose centre is at or above the lowest vertex: z = 1.2 gives ceil(0.7) = 1.
    int row = static_cast<int>(std::ceil(polygon[lowest].z - 0.5f));

    EdgeWalker left, right;
    left.vertex = right.vertex = lowest;
    left.direction = -1;
    right.direction = 1;
    left.edgesLeft = right.edgesLeft = count;
    // Both walkers need an edge before the loop, since Advance looks at the end of the current
    // one.
    TakeEdge(left, polygon, count, row);
    TakeEdge(right, polygon, count, row);
    while (row < gTarget.height) {
        if (!Advance(left, polygon, count, row) || !Advance(right, polygon, count, row)) break;
        // Rows below 0 are walked but not written, so the edges are already in the right place on
        // reaching row 0.
        if (row >= 0) WriteSpan(row, left, right);
        left.x += left.dx;
        left.y += left.dy;
        right.x += right.dx;
        right.y += right.dy;
        ++row;
    }
}

void BuildLoftGrid(const std::vector<Vec3>& polylineA, const std::vector<Vec3>& polylineB,
                   std::vector<Vec3>& outVertices, std::vector<std::uint16_t>& outIndices, const Vec3& origin,
                   float lengthA, float lengthB, float loftLength) {
    outVertices.clear();
    outIndices.clear();
    if (polylineA.empty() || polylineB.empty()) return;
    const float spacing = 16.0f * gTerrainCellSize;

    float widest = 0.0f;
    const size_t pairs = std::min(polylineA.size(), polylineB.size());
    // Points are paired by index here, which only sets the column count; the rows below pair
    // points by their share of each length.
    for (size_t i = 0; i < pairs; ++i) widest = std::max(widest, (polylineB[i] - polylineA[i]).Length());
    if (widest < kTiny) widest = 1.0f;
    // Through double so that a huge or non-number length cannot overflow the conversion.
    const auto count = [&](float length) {
        // This counts lattice lines, not gaps: a length of 5.7 spacings gives 5 lines and so 4
        // gaps of about 1.4 spacings. A non-number fails both comparisons and ends up as 2.
        const double n = std::trunc(static_cast<double>(length) / spacing);
        return n >= 2.0 && n < 65536.0 ? static_cast<int>(n) : (n >= 65536.0 ? 65536 : 2);
    };
    const int columns = count(widest);
    const int rows = count(loftLength);
    // The product is taken in 64 bits because two counts of 65536 would overflow an int.
    if (static_cast<long long>(columns) * rows > 65536) return;

    outVertices.resize(static_cast<size_t>(columns) * rows);
    outIndices.resize(6u * static_cast<size_t>(columns - 1) * static_cast<size_t>(rows - 1));
    BuildGridTriList(outIndices.data(), columns, rows);

    // Kept outside the loop so that each row's call receives what the previous row's call left in
    // them; the distances asked for follow t upwards.
    int segmentA = 0, segmentB = 0;
    float walkedA = 0.0f, walkedB = 0.0f;
    for (int k = 0; k < rows; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(rows - 1);
        Vec3 pa, pb;
        PolylinePointAtDistance(polylineA, t * lengthA, pa, segmentA, walkedA, false);
        PolylinePointAtDistance(polylineB, t * lengthB, pb, segmentB, walkedB, false);
        const Vec3 across = pb - pa;
        const float w = across.Length();
        // Where the two lines meet there is no direction to normalise, and the row's columns
        // collapse onto practically one point.
        const Vec3 u = w > kTiny ? across / w : across;
        Vec3* row = outVertices.data() + static_cast<size_t>(k) * columns;
        for (int m = 0; m < columns - 1; ++m) {
            row[m] = WorldToGrid(pa + u * (w * static_cast<float>(m) / static_cast<float>(columns - 1))) - origin;
        }
        // Taken from pb directly, so the far edge lies on polyline B without rounding from the
        // interpolation.
        row[columns - 1] = WorldToGrid(pb) - origin;
    }
}
