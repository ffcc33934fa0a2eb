// The retaining wall's geometry from its outline: a centre curve carrying the heights, border
// curves carrying the widths, the top set by the wall's mode, the faces lofted between the
// curves and an optional overhanging cap. Runs in the editor and at scene load, never per
// frame. Lengths in inches, y up.

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/SceneQueries.h"
#include "app/math/Polygon.h"
#include "app/math/Spline.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/ModelNode.h"
#include "structures/RetWall.h"

namespace {

constexpr int kSamplesPerSegment = 32;
constexpr float kCellSize = 6.0f;  // the terrain's cell: one loft line per cell
constexpr float kTextureScale = 1.0f / 48.0f;
constexpr float kCapSideCell = 24.0f;
constexpr int kMaxDensity = 200;
constexpr int kMaxCapSideRows = 20;

// The nearest whole number (halves away from zero) within [low, high]: values below `below`
// take `low`, values at or above `high` take `high`. Done in floating point first, so that
// widths and lengths from a file, however large, never overflow the count.
int Density(float value, float below, int low, int high) {
    const float rounded = std::round(value);
    if (!(rounded >= below)) return low;  // also a value that is not a number
    if (rounded >= static_cast<float>(high)) return high;
    return static_cast<int>(rounded);
}

float GroundAt(const Vec3& p, Vec3* normal) {
    return SurfaceHeightAt(p, nullptr, normal, nullptr, nullptr, kSurfaceTerrain);
}

void AddLoft(ModelNode& node, const std::vector<Vec3>& a, const std::vector<Vec3>& b, int columns, int rows,
             const Material& material) {
    std::unique_ptr<Mesh> mesh = BuildLoftMesh(a, b, columns, rows, kTextureScale, material, false, false);
    if (mesh && mesh->GetTriangleCount() > 0) node.AddMesh(std::move(mesh));
}

// The straight line from a to b in 32 points.
std::vector<Vec3> EndLine(const Vec3& a, const Vec3& b) {
    const std::vector<Vec3> ends = {a, b};
    const float tensions[2] = {1.0f, 1.0f};
    std::vector<Vec3> line;
    SampleSpline(ends, tensions, line, false, nullptr, kGroundNone, kSamplesPerSegment);
    return line;
}

// The faces closing an open wall (or cap): at the start from the top down, at the end from
// the bottom up, so that both face away from the wall.
void AddEndFaces(ModelNode& node, const std::vector<Vec3>& topLeft, const std::vector<Vec3>& topRight,
                 const std::vector<Vec3>& bottomLeft, const std::vector<Vec3>& bottomRight, int columns,
                 const Material& material) {
    AddLoft(node, EndLine(topLeft.front(), topRight.front()), EndLine(bottomLeft.front(), bottomRight.front()),
            columns, 2, material);
    AddLoft(node, EndLine(bottomLeft.back(), bottomRight.back()), EndLine(topLeft.back(), topRight.back()), columns,
            2, material);
}

// Moves the end samples of a curve outward along the ground, perpendicular to the end line
// joining the two curves there.
void ExtendEnd(Vec3& left, Vec3& right, const Vec3& inward, float overhang) {
    const Vec3 across = right - left;
    Vec3 out(across.z, 0.0f, -across.x);
    if (out.Normalize() < 1e-6f) return;
    if (out.Dot(inward) > 0.0f) out = -out;
    left = left + out * overhang;
    right = right + out * overhang;
}

}  // namespace

int RetWall::ColumnsAcross(float largestWidth) { return Density(largestWidth / kCellSize, 3.0f, 2, kMaxDensity); }

int RetWall::RowsAlong(float length) { return Density(length / kCellSize, 33.0f, 32, kMaxDensity); }

int RetWall::CapSideRows(float capThickness) {
    return Density(capThickness / kCapSideCell, 3.0f, 2, kMaxCapSideRows);
}

void RetWall::Build(ModelNode& node, const Shape& outline, const BuildParams& params, const Material& wall,
                    const Material& cap) {
    const int n = outline.GetPointCount();
    if (n < 2 || outline.GetChannelCount() <= kHeightChannel) return;
    const bool closed = outline.IsClosed() && n > 2;
    const std::vector<float>& widths = outline.GetChannel(kWidthChannel).values;
    const std::vector<float>& heights = outline.GetChannel(kHeightChannel).values;
    const float* tensions = outline.Sharpness().size() >= static_cast<size_t>(n) ? outline.Sharpness().data() : nullptr;

    // The centre line carries the heights in its y.
    const std::vector<Vec3> points = outline.WorldPoints();
    std::vector<Vec3> centreControl = points;
    for (int i = 0; i < n; ++i) centreControl[static_cast<size_t>(i)].y = heights[static_cast<size_t>(i)];
    std::vector<Vec3> centre;
    SampleSpline(centreControl, tensions, centre, closed, nullptr, kGroundNone, kSamplesPerSegment);
    if (params.upright || params.level) {
        for (Vec3& c : centre) c.y += GroundAt(c, nullptr);
    }

    std::vector<Vec3> topLeft, topRight;
    BuildCurveBorders(topLeft, topRight, points, tensions, widths, closed, nullptr, kGroundNone);
    const size_t samples = std::min({centre.size(), topLeft.size(), topRight.size()});
    if (samples < 2) return;
    centre.resize(samples);
    topLeft.resize(samples);
    topRight.resize(samples);
    for (size_t i = 0; i < samples; ++i) topLeft[i].y = topRight[i].y = centre[i].y;
    if (closed) {
        topLeft.back() = topLeft.front();
        topRight.back() = topRight.front();
    }

    std::vector<Vec3> bottomLeft = topLeft, bottomRight = topRight;
    std::vector<Vec3> normalLeft(samples), normalRight(samples);
    for (size_t i = 0; i < samples; ++i) {
        bottomLeft[i].y = GroundAt(bottomLeft[i], &normalLeft[i]);
        bottomRight[i].y = GroundAt(bottomRight[i], &normalRight[i]);
    }

    if (params.level) {
        float lowest = bottomLeft[0].y, highest = bottomLeft[0].y;
        for (size_t i = 0; i < samples; ++i) {
            lowest = std::min({lowest, bottomLeft[i].y, bottomRight[i].y});
            highest = std::max({highest, bottomLeft[i].y, bottomRight[i].y});
        }
        const float top = highest + heights[0];
        for (size_t i = 0; i < samples; ++i) {
            topLeft[i].y = topRight[i].y = top;
            bottomLeft[i].y = bottomRight[i].y = lowest;
        }
    } else if (!params.upright) {
        // Leaning with the ground: each side rises along the ground's normal under it.
        for (size_t i = 0; i < samples; ++i) {
            topLeft[i] = bottomLeft[i] + normalLeft[i] * centre[i].y;
            topRight[i] = bottomRight[i] + normalRight[i] * centre[i].y;
        }
    }

    float largestWidth = widths.empty() ? 0.0f : widths[0];
    for (float w : widths) largestWidth = std::max(largestWidth, w);
    const int columns = ColumnsAcross(largestWidth);
    const int rows = RowsAlong(PolylineLength(points, closed));

    if (!params.useCap) AddLoft(node, topLeft, topRight, columns, rows, wall);
    AddLoft(node, topRight, bottomRight, 2, rows, wall);
    AddLoft(node, bottomLeft, topLeft, 2, rows, wall);
    if (!closed) AddEndFaces(node, topLeft, topRight, bottomLeft, bottomRight, columns, wall);
    if (!params.useCap) return;

    const float overhang = params.capOverhang;
    std::vector<Vec3> capLeft = topLeft, capRight = topRight;
    for (size_t i = 0; i < samples; ++i) {
        const Vec3 across = (topRight[i] - topLeft[i]).Normalized();
        capLeft[i] = capLeft[i] - across * overhang;
        capRight[i] = capRight[i] + across * overhang;
    }
    if (!closed) {
        ExtendEnd(capLeft.front(), capRight.front(), topLeft[1] - topLeft[0], overhang);
        ExtendEnd(capLeft.back(), capRight.back(), topLeft[samples - 2] - topLeft[samples - 1], overhang);
    }
    std::vector<Vec3> capTopLeft = capLeft, capTopRight = capRight;
    for (Vec3& p : capTopLeft) p.y += params.capThickness;
    for (Vec3& p : capTopRight) p.y += params.capThickness;
    const int sideRows = CapSideRows(params.capThickness);

    AddLoft(node, capTopLeft, capTopRight, columns, rows, cap);
    AddLoft(node, capTopRight, capRight, sideRows, rows, cap);
    AddLoft(node, capLeft, capTopLeft, sideRows, rows, cap);
    if (overhang > 0.0f) AddLoft(node, capRight, capLeft, columns, rows, cap);
    if (!closed) AddEndFaces(node, capTopLeft, capTopRight, capLeft, capRight, columns, cap);
}
