#include "terrain/SlopeGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Ground.h"
#include "app/math/Clip.h"
#include "app/math/MathConstants.h"
#include "app/math/Units.h"
#include "terrain/Terrain.h"

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kInchesPerFoot = 12.0f;
// A ramp never reaches further than this many runs from its base point, however sharp the
// bend of the base line.
constexpr float kMaxRampRuns = 4.0f;

float ValueAt(const std::vector<float>& values, size_t i) {
    if (i >= values.size() || !std::isfinite(values[i])) return 0.0f;
    return values[i];
}

// The horizontal unit direction of segment s (from point s to s + 1); false when it has no
// horizontal length (`out` is then left as it was).
bool SegmentDirection(const std::vector<Vec3>& p, size_t s, Vec3& out) {
    Vec3 d(p[s + 1].x - p[s].x, 0.0f, p[s + 1].z - p[s].z);
    if (!std::isfinite(d.x) || !std::isfinite(d.z) || d.Normalize() <= kMathEpsilon) return false;
    out = d;
    return true;
}

// The angle in degrees of a rise over a run: atan2 keeps a run of 0 at 90 (or 0 without rise)
// where the quotient would be infinite or not a number.
float AngleDegrees(float rise, float run) { return std::atan2(rise, run) * kRadToDeg; }

}  // namespace

Vec3 SlopeFallDirection(const Vec3& start, const Vec3& end) {
    Vec3 d(end.x - start.x, 0.0f, end.z - start.z);
    if (!std::isfinite(d.x) || !std::isfinite(d.z) || d.Normalize() <= kMathEpsilon) return Vec3(0.0f, 0.0f, 1.0f);
    return d;
}

void BuildSlopeProfile(const std::vector<Vec3>& basePoints, const std::vector<float>& rise,
                       const std::vector<float>& run, float reach, SlopeProfile& out) {
    const size_t n = basePoints.size();
    out.base.resize(n);
    out.top.resize(n);
    out.far.resize(n);
    if (n == 0) return;
    for (size_t j = 0; j < n; ++j) out.base[j] = Vec3(basePoints[j].x, 0.0f, basePoints[j].z);

    // Segment directions; a segment without length borrows from its nearest neighbour that has
    // one (earlier ones first), so coincident points keep the line's own direction.
    const size_t segments = n > 1 ? n - 1 : 0;
    std::vector<Vec3> dir(std::max<size_t>(segments, 1), Vec3(0.0f, 0.0f, 1.0f));
    std::vector<bool> valid(dir.size(), false);
    for (size_t s = 0; s < segments; ++s) valid[s] = SegmentDirection(out.base, s, dir[s]);
    for (size_t s = 0; s < segments; ++s) {
        if (valid[s]) continue;
        for (size_t k = 1; k < segments; ++k) {
            if (s >= k && valid[s - k]) {
                dir[s] = dir[s - k];
                break;
            }
            if (s + k < segments && valid[s + k]) {
                dir[s] = dir[s + k];
                break;
            }
        }
    }

    // The left normal of each point's segment (the last point uses the previous segment).
    std::vector<Vec3> normal(n);
    for (size_t j = 0; j < n; ++j) {
        const Vec3& d = dir[std::min(j, dir.size() - 1)];
        normal[j] = Vec3(-d.z, 0.0f, d.x);
    }
    for (size_t j = 0; j < n; ++j) {
        const Vec3& before = normal[j == 0 ? 0 : j - 1];
        Vec3 mitre = before + normal[j];
        // Where the line doubles back the two normals cancel: the later one decides.
        if (mitre.Normalize() <= kMathEpsilon) mitre = normal[j];
        const float riseJ = ValueAt(rise, j);
        const float runJ = std::max(0.0f, ValueAt(run, j));
        const float cosine = std::max(before.Dot(mitre), kMathEpsilon);
        const float ramp = std::min({runJ / cosine, kMaxRampRuns * runJ, reach});
        out.top[j] = out.base[j] + mitre * ramp;
        out.top[j].y = riseJ;
        out.far[j] = out.base[j] + mitre * reach;
        out.far[j].y = riseJ;
    }
}

std::string SlopeAngleText(float rise, float run) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f", static_cast<double>(AngleDegrees(rise, run)));
    return std::string(buffer) + kDegreeSign;
}

std::string SlopeGradeText(float rise, float run) {
    if (!(run > 0.0f)) return std::string();
    const double grade = static_cast<double>(rise) / static_cast<double>(run) * 100.0;
    if (!std::isfinite(grade)) return std::string();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.0f%%", grade);
    return buffer;
}

std::string SlopeArrowText(float rise, float run) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "Rise %.1f'\nRun %.1f'\nAngle %.0f", static_cast<double>(rise / kInchesPerFoot),
                  static_cast<double>(run / kInchesPerFoot), static_cast<double>(AngleDegrees(rise, run)));
    return std::string(buffer) + kDegreeSign;
}

bool ClipToLot(std::vector<Vec3>& points, const CellRect& bounds, bool closed) {
    Plane planes[4];
    RectClipPlanes(bounds.left, bounds.top, bounds.right, bounds.bottom, 1.0f, planes);
    // The planes are in cells from the rectangle's corner; the points go there and back.
    for (Vec3& p : points) p = WorldToGrid(p) - Vec3(static_cast<float>(bounds.left), 0.0f, static_cast<float>(bounds.top));
    const bool kept = closed ? ClipPolygon(points, planes, 4) : ClipPolyline(points, planes, 4);
    for (Vec3& p : points) p = GridToWorld(p + Vec3(static_cast<float>(bounds.left), 0.0f, static_cast<float>(bounds.top)));
    return kept;
}
