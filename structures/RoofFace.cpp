/*
 * Turns a roof outline with one slope per edge into face polygons. BuildRoof drops repeated
 * points, has the straight skeleton solved in doubles relative to the outline's origin, and walks
 * the collected lines once per outline edge to get that edge's face in world coordinates. Two
 * passes over the faces follow: the first sets normals, gable ids and texture frames, the second
 * finds the gables beside each roof face and its overhang directions. The second needs the first
 * finished, because it reads the ids and normals of other faces.
 */
#include "structures/RoofFace.h"

#include <cmath>

#include "app/App.h"
#include "app/math/Polygon.h"
#include "structures/skeleton/StraightSkeleton.h"

namespace {

constexpr float kRoofTextureScale = 0.02f;
// Faces meet along an edge when its ends agree this closely in every coordinate (inches).
constexpr float kSharedEdgeTolerance = 0.5f;

// The test is per axis, so two points half an inch apart on all three axes, about 0.87 inches in a
// straight line, still count as one.
bool NearlyEqual(const Vec3& a, const Vec3& b) {
    return std::fabs(a.x - b.x) <= kSharedEdgeTolerance && std::fabs(a.y - b.y) <= kSharedEdgeTolerance &&
           std::fabs(a.z - b.z) <= kSharedEdgeTolerance;
}

// normalise(normalise(horizontal(to - from)) x up): out of the building for an outline edge.
Vec3 OutwardNormal(const Vec3& from, const Vec3& to) {
    // Height is dropped first, so a sloping rake edge also gets a horizontal normal. An edge along
    // +x gives (1,0,0) x (0,1,0) = (0,0,1).
    Vec3 d(to.x - from.x, 0.0f, to.z - from.z);
    d.Normalize();
    Vec3 n = d.Cross(Vec3(0.0f, 1.0f, 0.0f));
    n.Normalize();
    return n;
}

Vec3 Direction(const Vec3& from, const Vec3& to) {
    Vec3 d = to - from;
    d.Normalize();
    return d;
}

SkelPoint ToSkel(const RoofOutline::Offset& p) { return {p.x, 0.0, p.z}; }

// Repeated neighbours (the last point counting as the first's neighbour) make edges of no
// length, which have no face; each kept point takes the slope of the edge leaving its run.
void DropRepeatedPoints(RoofOutline& outline, std::vector<double>& slopes) {
    std::vector<RoofOutline::Offset>& offsets = outline.offsets;
    // After an erase i stays put, because the point that moved into its place may equal its new
    // neighbour too. Points A, A, B lose index 0 and keep the second A's slope; A, B, A lose index
    // 2 through the wrap to index 0.
    for (size_t i = 0; offsets.size() > 1 && i < offsets.size();) {
        const size_t next = (i + 1) % offsets.size();
        if (SkelPointsEqual(ToSkel(offsets[i]), ToSkel(offsets[next]))) {
            const auto at = static_cast<std::ptrdiff_t>(i);
            // The three arrays are read by one index later on, so each must lose the same entry.
            offsets.erase(offsets.begin() + at);
            outline.points.erase(outline.points.begin() + at);
            slopes.erase(slopes.begin() + at);
        } else {
            ++i;
        }
    }
}

// The face of one outline edge, walked in the solver's coordinates and put back in the world's;
// its first two points are the edge's own.
bool TraceFace(const std::vector<SkelLine>& lines, const RoofOutline& outline, size_t edge, std::vector<Vec3>& points) {
    const size_t next = (edge + 1) % outline.offsets.size();
    std::vector<SkelPoint> walked;
    const bool closed =
        StraightSkeleton::WalkFace(lines, ToSkel(outline.offsets[edge]), ToSkel(outline.offsets[next]), walked);
    points.clear();
    for (const SkelPoint& p : walked) {
        points.emplace_back(static_cast<float>(outline.originX + p.x), static_cast<float>(p.height),
                            static_cast<float>(outline.originZ + p.z));
    }
    // The edge's ends are copied from the outline instead of rebuilt from origin plus offset, so
    // they match the walls exactly and keep their own y. The other corners keep the solver's
    // height.
    if (points.size() >= 2) {
        points[0] = outline.points[edge];
        points[1] = outline.points[next];
    }
    return closed;
}

bool Fail() {
    App::Log("Invalid shape -- cannot build roof");
    return false;
}

}  // namespace

// Unlike TraceFace this adds no origin: the lines and the edge must already share one coordinate
// system, and all points come from the walk.
bool TraceRoofFace(const std::vector<SkelLine>& lines, const Vec3& edgeStart, const Vec3& edgeEnd,
                   std::vector<Vec3>& points) {
    std::vector<SkelPoint> walked;
    const bool closed = StraightSkeleton::WalkFace(lines, {edgeStart.x, 0.0, edgeStart.z},
                                                   {edgeEnd.x, 0.0, edgeEnd.z}, walked);
    points.clear();
    for (const SkelPoint& p : walked)
        points.emplace_back(static_cast<float>(p.x), static_cast<float>(p.height), static_cast<float>(p.z));
    return closed;
}

RoofOutline RoofOutline::FromPoints(const std::vector<Vec3>& points) {
    RoofOutline outline;
    outline.points = points;
    if (!points.empty()) {
        outline.originX = points[0].x;
        outline.originZ = points[0].z;
    }
    // The subtraction is done in doubles: x = 1900.25 with an origin of 1900 gives 0.25.
    for (const Vec3& p : points) outline.offsets.push_back({p.x - outline.originX, p.z - outline.originZ});
    return outline;
}

bool BuildRoof(std::vector<RoofFace>& faces, const std::vector<Vec3>& outline,
               const std::vector<double>& slopes) {
    return BuildRoof(faces, RoofOutline::FromPoints(outline), slopes);
}

bool BuildRoof(std::vector<RoofFace>& faces, const RoofOutline& outline, const std::vector<double>& slopes) {
    faces.clear();
    if (outline.points.size() != slopes.size() || outline.offsets.size() != slopes.size()) return Fail();
    RoofOutline kept = outline;
    std::vector<double> edgeSlopes = slopes;
    DropRepeatedPoints(kept, edgeSlopes);
    if (kept.offsets.size() < 3) return Fail();

    std::vector<SkelInputPoint> polygon;
    polygon.reserve(kept.offsets.size());
    for (size_t i = 0; i < kept.offsets.size(); ++i) {
        polygon.push_back({kept.offsets[i].x, 0.0, kept.offsets[i].z, edgeSlopes[i]});
    }
    std::vector<SkelLine> lines;
    {
        // Only the collected lines are needed for the walks, so the skeleton is gone by the end of
        // this block.
        StraightSkeleton skeleton;
        skeleton.Compute(polygon);
        skeleton.Collect(lines, polygon);
    }
    if (lines.empty()) return Fail();

    const size_t n = kept.offsets.size();
    faces.resize(n);
    for (size_t k = 0; k < n; ++k) {
        if (!TraceFace(lines, kept, k, faces[k].points)) return Fail();
    }

    int gableCount = 0;
    for (size_t k = 0; k < n; ++k) {
        RoofFace& face = faces[k];
        PolygonNormal(face.normal, face.points);
        const bool gable = std::fabs(edgeSlopes[k] - kGableSlope) < 1e-6;
        face.gableId = gable ? ++gableCount : 0;
        face.neighbourIds.assign(face.points.size(), face.gableId);
        MatrixPlanarMapping(face.textureFrame, face.points[0], face.points[1], face.normal, kRoofTextureScale);
    }

    for (size_t k = 0; k < n; ++k) {
        RoofFace& face = faces[k];
        const size_t count = face.points.size();
        face.directions.assign(count, Vec3());
        // Gable faces keep zero directions and so do not move with the overhang.
        if (face.gableId != 0) continue;
        for (size_t e = 0; e < count; ++e) {
            const Vec3& from = face.points[e];
            const Vec3& to = face.points[(e + 1) % count];
            const Vec3 edgeNormal = OutwardNormal(from, to);
            for (size_t other = 0; other < n; ++other) {
                if (other == k) continue;
                const std::vector<Vec3>& q = faces[other].points;
                bool shares = false;
                // Two adjoining faces run along their common edge in opposite directions, so this
                // edge's end is matched with the other's start.
                for (size_t d = 0; d < q.size() && !shares; ++d)
                    shares = NearlyEqual(q[d], to) && NearlyEqual(q[(d + 1) % q.size()], from);
                if (!shares) continue;
                // A gable counts only if its normal points outward over this edge; otherwise the
                // slot stays 0.
                if (faces[other].gableId != 0 && faces[other].normal.Dot(edgeNormal) > 1e-6f)
                    face.neighbourIds[e] = faces[other].gableId;
                break;
            }
        }
        // Moving a point by t x its direction moves each eave and rake edge out by t in the
        // face's own plane, the corners sliding along the neighbouring face edges.
        for (size_t e = 0; e < count; ++e) {
            // Edge 0 is the eave and moves outward whatever adjoins it; the others move only
            // beside a gable.
            if (e != 0 && face.neighbourIds[e] == 0) continue;
            const Vec3 edgeNormal = OutwardNormal(face.points[e], face.points[(e + 1) % count]);
            const Vec3 a = Direction(face.points[(e + count - 1) % count], face.points[e]);
            const Vec3 b = Direction(face.points[(e + 2) % count], face.points[(e + 1) % count]);
            const float qa = a.x * edgeNormal.x + a.z * edgeNormal.z;
            // Dividing by the outward part makes the step exactly one inch out: at 45 degrees (0,
            // -0.707, 0.707) over 0.707 gives (0, -1, 1). A neighbour nearly parallel to the edge
            // would give a huge step and is skipped. A corner between two moving edges sums both
            // shifts.
            if (std::fabs(qa) > 0.01f) face.directions[e] += a / qa;
            const float qb = b.x * edgeNormal.x + b.z * edgeNormal.z;
            if (std::fabs(qb) > 0.01f) face.directions[(e + 1) % count] += b / qb;
        }
    }
    return true;
}
