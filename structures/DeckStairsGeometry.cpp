// The stairs' geometry in the deck edge's frame (y up, z into the deck, the flight running down
// along -z): stringers, the underside, the board closing the gap under the deck's rim, treads,
// risers, and the railings with a foot post, its cap, sloped rails and balusters.

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/math/MathConstants.h"
#include "app/math/Polygon.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"

namespace {

constexpr float kPostWidth = 3.5f;
// Half of kPostWidth; change both together, or the cap and the rails' lower ends leave the post's
// centre.
constexpr float kPostHalf = 1.75f;
constexpr float kPostTopAboveRail = 2.5f;
constexpr float kRailWidth = 3.25f;
constexpr float kRailThickness = 1.5f;
constexpr float kRailInset = 0.125f;
constexpr float kLowerRail = 4.0f;
constexpr float kBalusterHalf = 0.5f;
constexpr float kBalusterFoot = 4.75f;
constexpr float kBalusterTopBelowRail = 0.75f;
constexpr float kTreadThickness = 1.0f;
constexpr float kBoxScale = 0.08f;
constexpr float kTreadScale = 0.03f;

// A flat face whose normal is turned to the side of `outward`, planar-mapped.
void AddFace(MeshBuilder& builder, std::vector<Vec3> points, const Vec3& outward) {
    // Callers may list the points in either winding: the normal is compared with outward, and both
    // are flipped together when they disagree. Only the sign of the dot product matters, so
    // outward need not have unit length.
    Vec3 normal;
    PolygonNormal(normal, points);
    if (normal.Dot(outward) < 0.0f) {
        std::reverse(points.begin(), points.end());
        normal = -normal;
    }
    // Mapped after the flip, because the first two points and the normal together fix the
    // texture's direction.
    Matrix mapping;
    MatrixPlanarMapping(mapping, points[0], points[1], normal, kBoxScale);
    builder.AddConcavePoly(points, normal, mapping);
}

// The railing on one side; x is the outer face of its posts and rails.
int AddRailing(MeshBuilder& builder, ModelNode& root, Model& model, const std::vector<Mesh*>& capMeshes,
               const Material& material, float x, float height, float stepRise, float totalRun, float railHeight,
               float spacing, DeckStairs::BuildReport* report) {
    // Rail heights at the foot are measured from the level of the lowest step, stepRise - height.
    // With a height of 36 and steps of 6 that is -30, and the post ends 2.5 above the upper rail's
    // start.
    const float postTop = stepRise - height + railHeight + kPostTopAboveRail;
    builder.AddBox(BoundingBox(Vec3(x - kPostWidth, -height, -totalRun), Vec3(x, postTop, kPostWidth - totalRun)),
                   Matrix(), kBoxScale, false, true);
    if (!capMeshes.empty()) {
        auto cap = std::make_unique<ModelNode>("Cap", &model);
        cap->SetMatrix(Matrix::Translation(Vec3(x - kPostHalf, postTop, kPostHalf - totalRun)));
        for (Mesh* mesh : capMeshes) {
            // A copy is given the stairs' material, so the deck's cap model keeps its own.
            auto copy = std::make_unique<Mesh>(*mesh);
            copy->SetMaterial(material);
            cap->AddMesh(std::move(copy));
        }
        root.AddChild(std::move(cap));
    }
    // Too short a flight for a slope from the foot post to the deck.
    const float slopeRun = totalRun - kPostHalf;
    // A flight without treads has totalRun 0 and so a slopeRun of -1.75: it keeps its post and cap
    // but gets no rails. The test also keeps the division below away from zero.
    if (!(slopeRun > 0.0f)) return 0;
    if (report) report->slopedRails = true;
    // The rails climb from the foot post's centre to the deck edge at z 0. For a height of 36,
    // steps of 6 and a total run of 35, they rise 30 over 33.25: about 42 degrees and a length of
    // about 44.8.
    const float angle = std::atan((height - stepRise) / slopeRun);
    const float length = slopeRun / std::cos(angle);
    const BoundingBox rail(Vec3(-kRailWidth, 0.0f, 0.0f), Vec3(0.0f, length, kRailThickness));
    for (float y : {stepRise - height + railHeight, stepRise - height + kLowerRail}) {
        // The box is long in y, so it is tilted from upright towards the deck by the rest of the
        // right angle, and then moved to the post.
        Matrix m = Matrix::RotationX(kPi * 0.5f - angle);
        m.SetTranslation(x - kRailInset, y, kPostHalf - totalRun);
        builder.AddBox(rail, m, kBoxScale, false, true);
    }
    const int m = Deck::BalusterCount(totalRun, spacing);
    if (m < 1) return 0;
    // Together with the box below, the offset of -0.75 makes a baluster reach from 4, the lower
    // rail's height, to railHeight - 1.5 above the slope line.
    const Vec3 p0(x - 1.625f, -kBalusterTopBelowRail, 0.0f);
    const Vec3 v(0.0f, stepRise - height, kPostHalf - totalRun);
    const BoundingBox baluster(Vec3(-kBalusterHalf, kBalusterFoot, -kBalusterHalf),
                               Vec3(kBalusterHalf, railHeight - kBalusterTopBelowRail, kBalusterHalf));
    // The line is cut into m + 1 equal parts and its ends are left out, since the deck edge and
    // the foot post are there. Four balusters stand at 0.2, 0.4, 0.6 and 0.8 of the way down.
    for (int k = 1; k <= m; ++k) {
        const Vec3 p = p0 + v * (static_cast<float>(k) / static_cast<float>(m + 1));
        builder.AddBox(baluster, Matrix::Translation(p), kBoxScale, false, true);
    }
    return m;
}

}  // namespace

bool DeckStairs::ComputeSteps(float height, float rise, float run, Steps& out) {
    out = Steps();
    // The output is reset first, so a refusal leaves zeros. A run of 0 is accepted, a negative one
    // is not.
    if (!std::isfinite(height) || height <= 0.0f || !std::isfinite(run) || run < 0.0f) return false;
    // A rise of 0 (the read default) would make endless treads.
    const float r = std::isfinite(rise) && rise >= kMinBuildRise ? rise : kMinBuildRise;
    // The 0.01 keeps an exact multiple from gaining a tread: a height of 35 with a rise of 7 gives
    // 4 treads and 5 rises of 7, where a plain division would give 5 treads.
    const float treads = std::floor((height - 0.01f) / r);
    // Clamped while still a float, because converting a value too large for int is undefined. A
    // height below 0.01 gives -1 here and ends as 0 treads.
    out.treads = static_cast<int>(std::clamp(treads, 0.0f, static_cast<float>(kMaxTreads)));
    out.stepRise = height / static_cast<float>(out.treads + 1);
    out.totalRun = static_cast<float>(out.treads) * run;
    return true;
}

bool DeckStairs::Build(Model& model, const BuildParams& params, BuildReport* report) {
    model.Use();
    Matrix placement;
    // The placement is read before SetRootNode replaces the old root. The swap comes before the
    // size check, so refused sizes leave an empty model that still has its place.
    if (ModelNode* old = model.GetRootNode()) placement = old->GetMatrix();
    auto rootOwner = std::make_unique<ModelNode>("", &model);
    ModelNode* root = rootOwner.get();
    model.SetRootNode(std::move(rootOwner));
    root->SetMatrix(placement);

    Steps steps;
    // Run and tread count may each be finite while their product overflows, so the product is
    // tested as well.
    if (!ComputeSteps(params.height, params.rise, params.run, steps) || !std::isfinite(params.width) ||
        !std::isfinite(static_cast<float>(std::max(steps.treads, 1)) * params.run)) {
        return false;
    }
    if (report) report->steps = steps;
    const float h = params.height;
    const float s = steps.stepRise;
    const float run = params.run;
    const float totalRun = steps.totalRun;
    // At least one step is drawn even when ComputeSteps finds no treads. In that case foot is one
    // run while totalRun stays 0.
    const int n = std::max(steps.treads, 1);
    const float foot = static_cast<float>(n) * run;
    const float half = params.width * 0.5f;

    auto stairsOwner = std::make_unique<ModelNode>("Stairs", &model);
    ModelNode* stairs = stairsOwner.get();
    root->AddChild(std::move(stairsOwner));
    const Material material(ColorValue(1.0f, 1.0f, 1.0f, 1.0f), params.texture, 0, false, false);
    MeshBuilder structure(true);
    MeshBuilder treads(true);

    // Stringers: the stepped profile in (y, z), on both sides.
    std::vector<Vec3> profile = {Vec3(0.0f, -h, -foot), Vec3(0.0f, -h, run - foot), Vec3(0.0f, -2.0f * s, 0.0f)};
    // Each step adds its inner and outer corner. With 5 treads, steps of 6 and a run of 7, the
    // corners go from (-6, 0) and (-6, -7) to (-30, -28) and (-30, -35), and the outline closes
    // down to (-36, -35). The lower edge from (-36, -28) to (-12, 0) runs parallel to the steps.
    for (int k = 0; k < n; ++k) {
        profile.emplace_back(0.0f, -static_cast<float>(k + 1) * s, -static_cast<float>(k) * run);
        profile.emplace_back(0.0f, -static_cast<float>(k + 1) * s, -static_cast<float>(k + 1) * run);
    }
    for (const float x : {-half, half}) {
        std::vector<Vec3> side = profile;
        for (Vec3& p : side) p.x = x;
        AddFace(structure, side, Vec3(x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f));
    }

    // Underside, the foot and the face against the deck.
    AddFace(structure, {Vec3(-half, -h, run - foot), Vec3(half, -h, run - foot), Vec3(half, -2.0f * s, 0.0f),
                        Vec3(-half, -2.0f * s, 0.0f)},
            Vec3(0.0f, -1.0f, 1.0f));
    AddFace(structure, {Vec3(-half, -h, -foot), Vec3(half, -h, -foot), Vec3(half, -h, run - foot),
                        Vec3(-half, -h, run - foot)},
            Vec3(0.0f, -1.0f, 0.0f));
    AddFace(structure, {Vec3(-half, -s, 0.0f), Vec3(half, -s, 0.0f), Vec3(half, -2.0f * s, 0.0f),
                        Vec3(-half, -2.0f * s, 0.0f)},
            Vec3(0.0f, 0.0f, 1.0f));

    // The gap between the deck's rim and a first step lower than it.
    if (s - 1.0f > params.frameHeight) {
        // The first tread's upper face lies at 1 - s. With steps of 12 and a frame height of 8,
        // the board fills from -8 down to -11.
        const std::vector<Vec3> board = {Vec3(-half, -params.frameHeight, 0.0f), Vec3(half, -params.frameHeight, 0.0f),
                                         Vec3(half, 1.0f - s, 0.0f), Vec3(-half, 1.0f - s, 0.0f)};
        // The same points are added twice with opposite directions, so the board has a face on
        // both sides.
        AddFace(structure, board, Vec3(0.0f, 0.0f, 1.0f));
        AddFace(structure, board, Vec3(0.0f, 0.0f, -1.0f));
        if (report) report->gapBoard = true;
    }

    for (int k = 0; k < n; ++k) {
        const float top = -static_cast<float>(k + 1) * s;
        const float front = -static_cast<float>(k) * run;
        // The box rests on the stringer's step and overhangs it by 1 at the front. The first one,
        // with steps of 6 and a run of 7, spans y -6 to -5 and z -8 to 0.
        treads.AddBox(BoundingBox(Vec3(-half, top, front - run - kTreadThickness), Vec3(half, top + kTreadThickness, front)),
                      Matrix(), kTreadScale, true, true);
        const float z = -static_cast<float>(k + 1) * run;
        // The riser hangs from the tread's outer edge down to the next level. The last of 5
        // reaches from -30 to -36, the foot of the flight.
        AddFace(structure, {Vec3(-half, top, z), Vec3(half, top, z), Vec3(half, top - s, z), Vec3(-half, top - s, z)},
                Vec3(0.0f, 0.0f, -1.0f));
    }

    std::vector<Mesh*> capMeshes;
    if (params.capModel) {
        params.capModel->Use();
        params.capModel->GetMeshes(capMeshes);
    }
    // AddRailing builds from x - 3.5 to x, so both railings stand just outside the width: a width
    // of 36 puts the posts at -21.5 to -18 and at 18 to 21.5.
    for (const auto& [on, x] : {std::pair{params.leftRailing, -half}, std::pair{params.rightRailing, half + kPostWidth}}) {
        if (!on) continue;
        const int balusters = AddRailing(structure, *root, model, capMeshes, material, x, h, s, totalRun,
                                         params.railHeight, params.railSpacing, report);
        if (report) {
            ++report->railings;
            // Assigned and not summed: both sides are built from the same sizes and so have the
            // same count.
            report->balusters = balusters;
        }
    }

    // The railings went into the structure builder too, so its mesh can only be made after them.
    stairs->AddMesh(structure.CreateMesh(material, false));
    stairs->AddMesh(treads.CreateMesh(material, false));
    return true;
}
