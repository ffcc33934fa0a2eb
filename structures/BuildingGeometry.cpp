// The house's geometry from its outline: walls lofted along the outline, corner boards, a flat
// or pitched roof with its overhang, underside and fascia, gable walls and a floor for a raised
// house. Runs in the editor and at scene load, never per frame. Lengths in inches, y up.

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/SceneQueries.h"
#include "app/math/Intersect.h"
#include "app/math/Polygon.h"
#include "render/Material.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "structures/Building.h"
#include "structures/RoofFace.h"

namespace {

// Below this pitch (degrees, as stored) the roof is flat.
constexpr float kFlatPitch = 0.0174533f;
// Pitches are stored in degrees, while the slopes given to BuildRoof are in radians.
constexpr float kDegToRad = 0.017453292f;
constexpr float kSimplifyTolerance = 2.0f;
constexpr float kWallTextureScale = 0.020833334f;  // one repeat every 48 inches
// Used for the roof and floor caps, the corner boards and the fascia; in BuildCap it makes one
// repeat every 50 inches.
constexpr float kTextureScale = 0.02f;
constexpr float kCornerTrimAngle = 0.34906584f;  // 20 degrees
constexpr float kCornerTrimThickness = 0.5f;
// Taken off the overhang, in inches, so that a shortened edge keeps some length.
constexpr float kOverhangMargin = 0.1f;
constexpr float kTiny = 1e-6f;
constexpr float kNoLimit = 9999999.0f;
const Vec3 kUp(0.0f, 1.0f, 0.0f);

// Drops the height, so that directions and normals are worked out in plan.
Vec3 Horizontal(const Vec3& v) { return Vec3(v.x, 0.0f, v.z); }

// The outward normal of an edge running from a to b (the outline runs so that it points out).
Vec3 EdgeNormal(const Vec3& a, const Vec3& b) { return Horizontal(b - a).Normalized().Cross(kUp).Normalized(); }

Vec3 Raised(const Vec3& p, float y) { return Vec3(p.x, p.y + y, p.z); }

void AddMeshIfAny(ModelNode& node, const MeshBuilder& builder, const Material& material) {
    // A builder that received no polygons must not leave an empty mesh in the node.
    if (builder.GetIndexCount() == 0) return;
    node.AddMesh(builder.CreateMesh(material, false));
}

// A polygon of the outline seen from above (roof) or below (floor), mapped from above.
void BuildCap(ModelNode& node, float height, const std::vector<Vec3>& outline, const Material& material,
              const Vec3& normal) {
    // The texture is centred on the outline's bounding box. The mapping moves that centre to the
    // origin, turns the ground plane into the texture plane and scales it, so a point 50 inches
    // from the centre lies one repeat away.
    BoundingBox box;
    box.AddPoints(outline);
    Vec3 centre = box.Center();
    centre.y = 0.0f;
    Matrix mapping = Matrix::Translation(-centre);
    mapping.RotateX(-1.5707964f);
    mapping.Scale(kTextureScale, kTextureScale, 1.0f);
    MeshBuilder builder(true);
    builder.AddConcavePoly(outline, normal, mapping);
    // The polygon stays at the height of the given points, which Build has set to 0, and the
    // node's matrix lifts it into place.
    node.SetMatrix(Matrix::Translation(Vec3(0.0f, height, 0.0f)));
    if (builder.GetIndexCount() > 0) node.AddMesh(builder.CreateMesh(material, false));
}

}  // namespace

bool Building::Build(Model& model, Shape& outline, const BuildParams& params, float& baseHeight) {
    const bool flat = params.roofPitchDeg < kFlatPitch;
    // Keeps the slope above zero even when the roof counts as flat.
    const float pitchDeg = flat ? kFlatPitch : params.roofPitchDeg;

    // The new root goes into the model before anything can fail, so an unusable outline leaves an
    // empty model and not the previous house. The model owns the root; the plain pointer is only
    // for adding children at the end.
    auto rootOwner = std::make_unique<ModelNode>("", &model);
    ModelNode* root = rootOwner.get();
    model.SetRootNode(std::move(rootOwner));
    auto walls = std::make_unique<ModelNode>("Walls", &model);
    auto roof = std::make_unique<ModelNode>("Roof", &model);

    std::vector<Vec3> points = outline.WorldPoints();
    // The plan is worked out at height 0. Ground height, elevation and wall height are added
    // afterwards, so uneven terrain under the corners cannot tilt walls or roof.
    for (Vec3& p : points) p.y = 0.0f;

    const int count = static_cast<int>(points.size());
    // Slope i belongs to the edge from point i to point i + 1. This pairing has to survive the
    // simplifying and the reversal below, or gables would turn up on the wrong walls.
    std::vector<double> slopes(static_cast<size_t>(count), static_cast<double>(pitchDeg * kDegToRad));
    const bool hasGables = outline.GetChannelCount() > kGableChannel;
    bool allGables = count > 0 && hasGables;
    for (int i = 0; i < count; ++i) {
        const bool gable = hasGables && outline.GetChannel(kGableChannel).values[static_cast<size_t>(i)] > 0.0f;
        if (gable) slopes[static_cast<size_t>(i)] = kGableSlope;
        allGables = allGables && gable;
    }
    // A roof of gables alone would be walls meeting nowhere: the first edge slopes.
    if (allGables) slopes[0] = static_cast<double>(pitchDeg * kDegToRad);

    // Points that hardly bend the outline are dropped, and their slopes go with them. When point i
    // goes, the edge from i - 1 runs on to i + 1 and keeps the slope it had.
    std::vector<int> removed;
    SimplifyPolygon(points, &removed, kSimplifyTolerance);
    for (int index : removed) {
        if (index >= 0 && index < static_cast<int>(slopes.size())) slopes.erase(slopes.begin() + index);
    }
    // Two points enclose no area, and differing counts would mean that slopes and edges no longer
    // match.
    if (points.size() <= 2 || slopes.size() != points.size()) {
        App::Log("Invalid building shape");
        return false;
    }

    // EdgeNormal points out of the house only if the plane of the outline faces up, so the
    // direction is settled before any geometry is made.
    Plane plane;
    PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
    if (plane.Normal().y < 0.0f) {
        // Reversing the points reverses every edge; the slope of the edge that now starts at
        // point k belonged to the point after it, hence the turn by one.
        std::reverse(points.begin(), points.end());
        // With four points, slopes s0 s1 s2 s3 belong to edges 0-1, 1-2, 2-3 and 3-0. The points
        // now run 3 2 1 0, so the edges need s2 s1 s0 s3. Reversing gives s3 s2 s1 s0, and the
        // turn by one puts them right.
        std::reverse(slopes.begin(), slopes.end());
        std::rotate(slopes.begin(), slopes.begin() + 1, slopes.end());
    }

    const ColorValue white(1.0f, 1.0f, 1.0f, 1.0f);
    Material roofMaterial(white, params.roofTexture, 0, false, false);
    Material wallMaterial(white, params.wallTexture, 0, false, false);
    wallMaterial.SetNearDetailTexture(render::FetchTexture(kWallDetailTexture));
    Material trimMaterial(ColorValue::FromArgb(params.trimColor), nullptr, 0, true, false);
    trimMaterial.SetNearDetailTexture(render::FetchTexture(kTrimDetailTexture));

    // These heights are the ones the caller has draped on the terrain; the flattened points above
    // no longer have them.
    const std::vector<Vec3>& curve = outline.Curve();
    float lowest = 0.0f;
    if (!curve.empty()) {
        // Starts from a real height, since starting from 0 would win over ground that lies wholly
        // above it: heights from 30 to 42 must give 30.
        lowest = curve[0].y;
        for (const Vec3& c : curve) lowest = std::min(lowest, c.y);
    }
    // With lowest ground at 30, an elevation of 24 and walls of 120, the walls stand at 54 and end
    // at 174.
    baseHeight = lowest + params.elevation;
    const float base = baseHeight;
    const float wallTop = base + params.wallHeight;

    BuildWalls(*walls, base, params.wallHeight, points, wallMaterial);
    if (params.cornerTrimWidth > kTiny) {
        BuildCornerTrim(*walls, base, params.cornerTrimWidth, params.wallHeight, points, trimMaterial);
    }

    // A pitched roof that fails only sets this to false. The walls, an empty roof node and the
    // floor still go into the model, and the caller learns of the failure from the result.
    bool built = true;
    if (flat) {
        BuildFlatRoof(*roof, wallTop, points, roofMaterial);
    } else {
        std::vector<RoofFace> faces;
        built = BuildRoof(faces, points, slopes);
        if (built) {
            // The faces are moved out before either builder reads them, so that the roof skin,
            // underside and fascia share the same edges.
            if (params.overhang > 0.0f) OffsetRoofFaces(faces, params.overhang);
            BuildRoofFaces(*roof, *walls, faces, roofMaterial, wallMaterial, wallTop);
            BuildRoofEdges(*roof, faces, params.fasciaWidth, trimMaterial);
            // The underside lies one fascia width below the roof skin. With the wall top at 174
            // and a fascia of 4, the skin is based at 178, which brings the underside down to the
            // wall top.
            roof->SetMatrix(Matrix::Translation(Vec3(0.0f, wallTop + params.fasciaWidth, 0.0f)));
        }
    }

    root->AddChild(std::move(walls));
    root->AddChild(std::move(roof));
    // A house raised by an inch or less, or sunk by a negative elevation, gets no floor.
    if (params.elevation > 1.0f) {
        auto floor = std::make_unique<ModelNode>("Floor", &model);
        BuildFloor(*floor, base, points, trimMaterial);
        root->AddChild(std::move(floor));
    }
    // The outline is drawn at the foot of the walls.
    outline.SetHeights(kSurfaceOwnHeight, base, -1);
    return built;
}

void Building::BuildWalls(ModelNode& node, float base, float wallHeight, const std::vector<Vec3>& outline,
                          const Material& wallMaterial) {
    const int n = static_cast<int>(outline.size());
    // Each wall is a loft of its own between two bottom and two top points. The remainder closes
    // the ring: with four points, step 4 joins point 3 to point 0.
    for (int i = 1; i <= n; ++i) {
        const Vec3& a = outline[static_cast<size_t>(i - 1)];
        const Vec3& b = outline[static_cast<size_t>(i % n)];
        const std::vector<Vec3> bottom = {Vec3(a.x, base, a.z), Vec3(b.x, base, b.z)};
        const std::vector<Vec3> top = {Vec3(a.x, base + wallHeight, a.z), Vec3(b.x, base + wallHeight, b.z)};
        std::unique_ptr<Mesh> mesh = BuildLoftMesh(bottom, top, 2, 2, kWallTextureScale, wallMaterial, false, true);
        // A wall that yields no triangles is left out.
        if (mesh && mesh->GetTriangleCount() > 0) node.AddMesh(std::move(mesh));
    }
}

void Building::BuildCornerTrim(ModelNode& node, float base, float width, float wallHeight,
                               const std::vector<Vec3>& outline, const Material& trimMaterial) {
    const int n = static_cast<int>(outline.size());
    // A corner needs two different neighbours, so fewer than three points get no boards.
    if (n < 3) return;
    // Wraps in both directions, because a remainder in C++ can be negative: with four points, -1
    // becomes 3.
    const auto at = [&](int i) -> const Vec3& { return outline[static_cast<size_t>((i % n + n) % n)]; };
    std::vector<Vec3> normals(static_cast<size_t>(n));
    // Normal j belongs to the edge that leaves corner j; the edge arriving there has normal j - 1.
    for (int j = 0; j < n; ++j) normals[static_cast<size_t>(j)] = EdgeNormal(at(j), at(j + 1));

    MeshBuilder builder(true);
    const float top = base + wallHeight;
    // One vertical quad from a to b (plan points), bottom-top-top-bottom.
    const auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& normal, const Matrix& frame) {
        // The plan points supply x and z only; every board runs the full height of the wall.
        const std::vector<Vec3> corners = {Vec3(a.x, base, a.z), Vec3(a.x, top, a.z), Vec3(b.x, top, b.z),
                                           Vec3(b.x, base, b.z)};
        builder.AddConcavePoly(corners, normal, frame);
    };
    for (int j = 0; j < n; ++j) {
        const Vec3& p = at(j);
        const Vec3& prev = at(j - 1);
        const Vec3& next = at(j + 1);
        Vec3 turn;
        TriangleNormal(turn, p, next, prev);
        if (turn.y < 0.0f) continue;  // reflex corner: the walls meet inside
        const Vec3& nPrev = normals[static_cast<size_t>((j - 1 + n) % n)];
        const Vec3& nNext = normals[static_cast<size_t>(j)];
        // Rounding can push the dot product of two unit vectors just past 1, for which acos has no
        // answer; hence the clamp.
        const float angle = std::acos(std::clamp(nPrev.Dot(nNext), -1.0f, 1.0f));
        // Walls that turn by less than 20 degrees run on almost straight and get no board.
        if (angle < kCornerTrimAngle) continue;

        const Vec3 dNext = (next - p).Normalized();
        const Vec3 dPrev = (prev - p).Normalized();
        const Vec3 mitreDir = (nPrev + nNext).Normalized();
        // The outer corner must stand half an inch off both walls, so the shift along the mitre is
        // the thickness divided by this cosine. At a square corner the cosine is 0.707 and the
        // shift 0.707. If the walls fold back on each other the cosine nears 0, and no shift is
        // used.
        const float along = mitreDir.Dot(nNext);
        const Vec3 mitre = std::fabs(along) > kTiny ? mitreDir * (kCornerTrimThickness / along) : Vec3();
        // The board is an L in plan. t0, t1 and t2 lie on the walls, with t1 at the corner itself;
        // t5, t4 and t3 are the same places moved out by the thickness.
        const Vec3 t0 = p + dNext * width;
        const Vec3 t1 = p;
        const Vec3 t2 = p + dPrev * width;
        const Vec3 t3 = t2 + nPrev * kCornerTrimThickness;
        const Vec3 t4 = p + mitre;
        const Vec3 t5 = t0 + nNext * kCornerTrimThickness;

        Matrix frame;
        // Four upright quads follow: the outer face along the next wall, the one along the
        // previous wall, and the two narrow ends. Top and bottom stay open.
        MatrixPlanarMapping(frame, t1, t0, nNext, kTextureScale);
        quad(t5, t4, nNext, frame);
        MatrixPlanarMapping(frame, t2, t1, nPrev, kTextureScale);
        quad(t4, t3, nPrev, frame);
        // Points along the next wall, away from the corner. The previous wall runs towards the
        // corner, not away from it, so its end below needs no minus sign.
        const Vec3 endNext = -(nNext.Cross(kUp));
        MatrixPlanarMapping(frame, t5, t0, endNext, kTextureScale);
        quad(t0, t5, endNext, frame);
        const Vec3 endPrev = nPrev.Cross(kUp);
        MatrixPlanarMapping(frame, t2, t3, endPrev, kTextureScale);
        quad(t3, t2, endPrev, frame);
    }
    AddMeshIfAny(node, builder, trimMaterial);
}

void Building::BuildFlatRoof(ModelNode& node, float height, const std::vector<Vec3>& outline,
                             const Material& roofMaterial) {
    BuildCap(node, height, outline, roofMaterial, kUp);
}

void Building::BuildFloor(ModelNode& node, float height, const std::vector<Vec3>& outline,
                          const Material& trimMaterial) {
    BuildCap(node, height, outline, trimMaterial, Vec3(0.0f, -1.0f, 0.0f));
}

void Building::BuildRoofFaces(ModelNode& roof, ModelNode& walls, const std::vector<RoofFace>& faces,
                              const Material& roofMaterial, const Material& wallMaterial, float wallTop) {
    MeshBuilder roofBuilder(true);
    MeshBuilder gableBuilder(true);
    for (const RoofFace& face : faces) {
        // Gable faces are walls: they take the wall material and go into the walls node. That node
        // is not lifted as the roof node is, so their points are raised to the wall top here,
        // while the sloping faces stay relative to the roof node.
        if (face.gableId != 0) {
            std::vector<Vec3> raised = face.points;
            for (Vec3& p : raised) p = Raised(p, wallTop);
            gableBuilder.AddConcavePoly(raised, face.normal, face.textureFrame);
        } else {
            roofBuilder.AddConcavePoly(face.points, face.normal, face.textureFrame);
        }
    }
    // All sloping faces end up in one mesh and all gables in another.
    AddMeshIfAny(roof, roofBuilder, roofMaterial);
    AddMeshIfAny(walls, gableBuilder, wallMaterial);
}

void Building::BuildRoofEdges(ModelNode& roof, const std::vector<RoofFace>& faces, float fasciaWidth,
                              const Material& trimMaterial) {
    MeshBuilder builder(true);
    // Points upwards despite its name; it is subtracted wherever something has to go down.
    const Vec3 down(0.0f, fasciaWidth, 0.0f);
    for (const RoofFace& face : faces) {
        if (face.gableId != 0) continue;
        const int n = static_cast<int>(face.points.size());
        if (n < 3) continue;
        // The underside is the same face seen from below: the points run backwards, the normal is
        // turned round, and the whole is lowered by the fascia width.
        std::vector<Vec3> underside(face.points.rbegin(), face.points.rend());
        for (Vec3& p : underside) p = p - down;
        builder.AddConcavePoly(underside, -face.normal, face.textureFrame);

        for (int e = 0; e < n; ++e) {
            // Edge 0 is the eave and always gets a board. Another edge gets one only if its
            // neighbour is a gable; a missing neighbour entry counts as 0 and means none.
            const int id = e < static_cast<int>(face.neighbourIds.size()) ? face.neighbourIds[static_cast<size_t>(e)] : 0;
            if (e != 0 && id == 0) continue;
            Vec3 normal;
            if (e == 0) {
                normal = Horizontal(face.points[1] - face.points[0]).Normalized().Cross(kUp);
                // If the first two points coincide in plan there is no edge direction, so a fixed
                // horizontal normal stands in.
                if (normal.Length() < kTiny) {
                    normal = Vec3(0.0f, 0.0f, 1.0f);
                } else {
                    normal.Normalize();
                }
            } else {
                const auto gable = std::find_if(faces.begin(), faces.end(),
                                                [id](const RoofFace& f) { return f.gableId == id; });
                // Where two sloping faces meet, no gable has the neighbour's id, and the shared
                // edge stays without a board.
                if (gable == faces.end()) continue;
                normal = gable->normal;
            }
            const Vec3& a = face.points[static_cast<size_t>(e)];
            const Vec3& b = face.points[static_cast<size_t>((e + 1) % n)];
            Matrix frame;
            MatrixPlanarMapping(frame, a, b, normal, kTextureScale);
            // The board drops from the edge by the fascia width, so its lower side meets the
            // underside made above.
            builder.AddConcavePoly({b, a, a - down, b - down}, normal, frame);
        }
    }
    AddMeshIfAny(roof, builder, trimMaterial);
}

float Building::OverhangLimit(const std::vector<RoofFace>& faces, float overhang) {
    float limit = kNoLimit;
    for (const RoofFace& face : faces) {
        if (face.gableId != 0) continue;
        const int n = static_cast<int>(face.points.size());
        if (n < 2 || static_cast<int>(face.directions.size()) != n) continue;
        for (int j = 0; j < n; ++j) {
            // Takes the edge from the point before j to j; for j = 0 that is the last point.
            const int i = (j - 1 + n) % n;
            const Vec3& oldA = face.points[static_cast<size_t>(i)];
            const Vec3& oldB = face.points[static_cast<size_t>(j)];
            const Vec3 movedA = oldA + face.directions[static_cast<size_t>(i)] * overhang;
            const Vec3 movedB = oldB + face.directions[static_cast<size_t>(j)] * overhang;
            // The edge shrinks to nothing where the paths of its two ends meet. The paths may pass
            // each other in space without touching, so the middle between their closest points is
            // used.
            Vec3 pa, pb;
            float ta = 0.0f, tb = 0.0f;
            if (!ClosestPointsOfLines(oldA, movedA, oldB, movedB, &pa, &pb, &ta, &tb)) continue;
            // Only a meeting within the requested overhang matters: behind the start there is no
            // movement, and beyond the end the roof never gets there. The upper bound leaves room
            // for rounding.
            if (!(ta > kTiny && ta <= 1.000001f && tb > kTiny && tb <= 1.000001f)) continue;
            const Vec3 mid = (pa + pb) * 0.5f;
            const Vec3 travel = mid - oldA;
            const float length = travel.Length();
            // A meeting at the starting point leaves no room at all, and the division below would
            // fail.
            if (length < kTiny) {
                limit = std::min(limit, 0.0f);
                continue;
            }
            const Vec3 normal = EdgeNormal(oldA, oldB);
            // The way to the meeting point is measured square to the edge, as the overhang is.
            // Take an edge of 10 whose ends both move out and inwards at 45 degrees: they meet 5
            // out from its middle. The path is 7.07 long, but the limit is 5.
            limit = std::min(limit, length * std::fabs((travel * (1.0f / length)).Dot(normal)));
        }
    }
    return limit;
}

// One distance is used for the whole roof, so that faces sharing an edge move together. An
// overhang of 12 moves the edges by 11.9 when nothing collapses, by 4.9 at a limit of 5, and by 0
// at a limit of 0.05.
void Building::OffsetRoofFaces(std::vector<RoofFace>& faces, float overhang) {
    // The margin keeps the cut edge from collapsing to a point; a limit already below it must
    // not turn the overhang round and pull the eaves in over the walls.
    const float t = std::max(0.0f, std::min(overhang, OverhangLimit(faces, overhang)) - kOverhangMargin);
    for (RoofFace& face : faces) {
        // Gable faces are moved as well, as far as they have directions; points without one stay
        // put.
        const size_t n = std::min(face.points.size(), face.directions.size());
        for (size_t k = 0; k < n; ++k) face.points[k] += face.directions[k] * t;
    }
}
