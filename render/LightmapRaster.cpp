// Chart mapping and triangle scan conversion of the lightmap bake.

#include "render/LightmapRaster.h"

#include <algorithm>
#include <cmath>

namespace {

// The scale is size over range, so ToSheet sends minU to originX and maxU to originX + sizeX, and
// the same down the sheet for V.
ChartMapping MapBox(float originX, float originY, float sizeX, float sizeY, float minU, float minV, float maxU,
                    float maxV) {
    float rangeU = maxU - minU;
    float rangeV = maxV - minV;
    // A chart without extent (one point, or a line) still maps: its range counts as one.
    if (!(rangeU >= 1e-6f)) rangeU = 1.0f;
    // Written as a negated comparison so that a NaN range also falls back to 1; a plain "less
    // than" would let it through into the division.
    if (!(rangeV >= 1e-6f)) rangeV = 1.0f;
    return ChartMapping{originX, originY, sizeX / rangeU, sizeY / rangeV, minU, minV};
}

// One edge of the walk, from `a` to `b`: its values at a row are taken at the row's centre.
struct Edge {
    const LightmapCorner* a = nullptr;
    double endRow = 0.0;  // the edge serves the rows before this one
    Vec3 stepPosition;
    Vec3 stepNormal;
    float stepX = 0.0f;

    void Set(const LightmapCorner& from, const LightmapCorner& to) {
        a = &from;
        // Gives the first row whose centre lies below `to`. With to.y = 3.2 the edge ends before
        // row 3 (centre 3.5); with to.y = 3.6 it still serves row 3 and ends before row 4.
        endRow = std::floor(static_cast<double>(to.y) + 0.5);
        float height = to.y - from.y;
        // A flat edge would divide by zero. An edge that runs upward lands here too, but its chain
        // is never asked for it: the rows stop at the lowest corner, where the chain's first edge
        // ends.
        if (!(height >= 1e-6f)) height = 1.0f;
        const float inverse = 1.0f / height;
        stepPosition = (to.position - from.position) * inverse;
        stepNormal = (to.normal - from.normal) * inverse;
        stepX = (to.x - from.x) * inverse;
    }
    void At(int row, Vec3& position, Vec3& normal, float& x) const {
        // Distance in rows from the edge's start corner down to the row's centre, which is the
        // unit the steps are in.
        const float t = static_cast<float>(row) + 0.5f - a->y;
        position = a->position + stepPosition * t;
        normal = a->normal + stepNormal * t;
        x = a->x + stepX * t;
    }
};

// Two edges one after the other, walking from the top corner around the triangle.
struct EdgeChain {
    Edge first;
    Edge second;
    const Edge& For(int row) const { return row < first.endRow ? first : second; }
};

// A texel coordinate truncated and kept inside [lo, hi]; NaN gives lo.
int KeepInside(float v, int lo, int hi) {
    // The negated test comes first so that NaN leaves here; converting NaN to int is undefined.
    if (!(v >= static_cast<float>(lo))) return lo;
    if (v >= static_cast<float>(hi)) return hi;
    return static_cast<int>(v);
}

// The rows [first, last) of `from`..`to` kept inside [lo, hi]; non-finite bounds give none.
bool RowRange(double from, double to, int lo, int hi, int& first, int& last) {
    // Clamping happens in double before the cast, so a huge coordinate cannot overflow the int.
    // The caller gets an exclusive `last`, and false for an empty range.
    if (!std::isfinite(from) || !std::isfinite(to)) return false;
    first = static_cast<int>(std::clamp(from, static_cast<double>(lo), static_cast<double>(hi)));
    last = static_cast<int>(std::clamp(to, static_cast<double>(lo), static_cast<double>(hi)));
    return first < last;
}

}  // namespace

ChartMapping ChartMapping::InsideBorder(const TexelRect& rect, float minU, float minV, float maxU, float maxV,
                                        int sheetSize) {
    const auto s = static_cast<float>(sheetSize);
    // Example: a rect from 10 to 20 on a sheet of 100 gives origin 0.11 and size 0.08, so the
    // chart spans texels 11 to 19 and one texel stays free on either side.
    return MapBox(static_cast<float>(rect.left + 1) / s, static_cast<float>(rect.top + 1) / s,
                  static_cast<float>(rect.right - rect.left - 2) / s, static_cast<float>(rect.bottom - rect.top - 2) / s,
                  minU, minV, maxU, maxV);
}

ChartMapping ChartMapping::OntoTexel(int x, int y, float minU, float minV, float maxU, float maxV, int sheetSize) {
    const auto s = static_cast<float>(sheetSize);
    return MapBox(static_cast<float>(x) / s, static_cast<float>(y) / s, 1.0f / s, 1.0f / s, minU, minV, maxU, maxV);
}

bool RasteriseLightmapTriangle(const LightmapCorner (&corners)[3], const TexelRect& clip, std::uint32_t* texels,
                               int stride, TexelLighter& lighter) {
    if (clip.right <= clip.left || clip.bottom <= clip.top) return false;
    const auto texel = [&](int x, int y) -> std::uint32_t& {
        return texels[static_cast<std::ptrdiff_t>(y) * stride + x];
    };

    int top = 0;
    float topY = 9999999.0f;
    float bottomY = corners[0].y;
    for (int i = 0; i < 3; ++i) {
        if (corners[i].y < topY) {
            topY = corners[i].y;
            top = i;
        }
        bottomY = std::max(bottomY, corners[i].y);
    }
    // The two chains leave the top corner in opposite directions; one passes the middle corner and
    // they meet at the lowest, so either winding works.
    const LightmapCorner& t = corners[top];
    const LightmapCorner& next = corners[(top + 1) % 3];
    const LightmapCorner& previous = corners[(top + 2) % 3];
    EdgeChain one;
    EdgeChain two;
    one.first.Set(t, next);
    one.second.Set(next, previous);
    two.first.Set(t, previous);
    two.second.Set(previous, next);

    bool drawn = false;
    int firstRow = 0;
    int lastRow = 0;
    // Rows whose centre lies between topY and bottomY. With 1.2 and 3.6 that is ceil(0.7) = 1 up
    // to but not including floor(4.1) = 4: centres 1.5, 2.5 and 3.5.
    if (RowRange(std::ceil(static_cast<double>(topY) - 0.5), std::floor(static_cast<double>(bottomY) + 0.5), clip.top,
                 clip.bottom, firstRow, lastRow)) {
        for (int row = firstRow; row < lastRow; ++row) {
            Vec3 leftPosition, leftNormal, rightPosition, rightNormal;
            float left = 0.0f, right = 0.0f;
            one.For(row).At(row, leftPosition, leftNormal, left);
            two.For(row).At(row, rightPosition, rightNormal, right);
            // Which chain is on the left depends on the winding, so position and normal are
            // swapped along with x.
            if (left > right) {
                std::swap(left, right);
                std::swap(leftPosition, rightPosition);
                std::swap(leftNormal, rightNormal);
            }
            int firstColumn = 0;
            int endColumn = 0;
            // The same centre rule across the row: a span from 1.5 to 4.5 gives columns 1 to 4,
            // both end centres included.
            if (!RowRange(std::ceil(static_cast<double>(left) - 0.5), std::floor(static_cast<double>(right) - 0.5) + 1.0,
                          clip.left, clip.right, firstColumn, endColumn)) {
                continue;
            }
            float width = right - left;
            // A span without width can cover just the centre it sits on, where `s` is about 0 and
            // the step hardly counts; 1 merely avoids the division by zero.
            if (!(width >= 1e-6f)) width = 1.0f;
            const Vec3 stepPosition = (rightPosition - leftPosition) * (1.0f / width);
            const Vec3 stepNormal = (rightNormal - leftNormal) * (1.0f / width);
            for (int column = firstColumn; column < endColumn; ++column) {
                const float s = static_cast<float>(column) + 0.5f - left;
                // Interpolating between two unit normals shortens them, hence the normalising
                // before the lighter sees the result.
                texel(column, row) = lighter.LightTexel(leftPosition + stepPosition * s, (leftNormal + stepNormal * s).Normalized());
                drawn = true;
            }
        }
    }
    if (!drawn) {
        // The limits are inclusive here, hence the minus one; the empty-clip test at the top
        // guarantees that such a texel exists. A triangle lying wholly outside the clip also ends
        // here.
        const int x = KeepInside(corners[0].x, clip.left, clip.right - 1);
        const int y = KeepInside(corners[0].y, clip.top, clip.bottom - 1);
        texel(x, y) = lighter.LightTexel(corners[0].position, corners[0].normal);
    }
    return drawn;
}
