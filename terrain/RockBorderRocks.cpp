/*
 * Repeats a template's rocks along a polyline and merges the copies into meshes of the target
 * model. PlaceRocks first reduces the template to records sorted along x, then walks the path from
 * one rock centre to the next, wrapping to the first record after the last, and adds each
 * transformed rock to one builder. FlushBuilder empties that builder into the root node when it
 * grows past the limit and once more at the end.
 */
#include "terrain/RockBorderRocks.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/math/Matrix.h"
#include "app/math/Polygon.h"
#include "app/math/Scalar.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/Texture.h"
#include "render/TextureName.h"

namespace rockborder {

namespace {

struct RockRecord {
    ModelNode* part = nullptr;
    Matrix partMatrix;
    float centreX = 0.0f;
    float fraction = 0.0f;
};

std::vector<Mesh*> NodeMeshes(const ModelNode* node) {
    std::vector<Mesh*> meshes;
    for (const auto& mesh : node->Meshes()) meshes.push_back(mesh.get());
    return meshes;
}

void FlushBuilder(MeshBuilder& builder, const Material& material, ModelNode* root) {
    root->AddMesh(builder.CreateMesh(material, true));
    builder.Clear();
}

}  // namespace

int PlaceRocks(Model* target, Texture* rockTexture, const std::vector<Vec3>& path, float rockSize, bool smooth,
               bool clearFirst) {
    if (!target) return 0;
    target->Use();
    ModelNode* root = target->GetRootNode();
    if (!root) return 0;
    // Clearing comes before the checks on the path and the template, so a call that then places
    // nothing still leaves the root empty.
    if (clearFirst) {
        root->DeleteChildren();
        root->DeleteMeshes();
    }
    // The first heading comes from the path's first segment.
    if (path.size() < 2) return 0;

    Model* strip = App::GetModelInstance(smooth ? kSmoothTemplate : kRoughTemplate, "");
    if (!strip) return 0;
    strip->Use();
    const BoundingBox templateBox = strip->GetBounds();
    const float length = templateBox.IsValid() ? templateBox.max.x - templateBox.min.x : 0.0f;

    std::vector<NodeMatch> parts;
    strip->FindNodesByPrefix("rock", parts);
    std::vector<RockRecord> records;
    Material material;
    bool haveMaterial = false;
    for (const NodeMatch& match : parts) {
        if (!match.node || match.node->Meshes().empty()) continue;
        RockRecord record;
        record.part = match.node;
        // The parent's matrix is included, so rocks under different parents are measured in one
        // space.
        record.partMatrix = match.node->GetMatrix() * match.parentMatrix;
        BoundingBox box;
        for (const auto& mesh : match.node->Meshes()) mesh->ExtendBounds(box, record.partMatrix);
        // Each part with meshes overwrites this, so the last one's first material serves all the
        // rocks.
        material = match.node->Meshes().front()->GetMaterial();
        haveMaterial = true;
        if (!box.IsValid()) continue;
        record.centreX = (box.min.x + box.max.x) * 0.5f;
        record.fraction = length != 0.0f ? record.centreX / length : 0.0f;
        records.push_back(record);
    }
    if (records.empty() || !haveMaterial) return 0;
    std::stable_sort(records.begin(), records.end(),
                     [](const RockRecord& a, const RockRecord& b) { return a.centreX < b.centreX; });

    material.SetNearDetailTexture(render::FetchTexture(kDetailTexture));
    material.SetDiffuseTexture(rockTexture);

    const float total = PolylineLength(path, false);
    // A twelfth of the rock size: 12 gives a scale of 1, 6 gives 0.5.
    const float scale = rockSize * 0.083333336f;
    Vec3 direction = path[1] - path[0];
    Vec3 previous;
    bool havePrevious = false;
    MeshBuilder builder(true);

    // One template length along the path: each turn of the strip advances the walk by it.
    // Without a positive one (a rock size of 0, or a template without length) the walk would
    // never reach the path's end: the first rock is placed and the walk ends.
    const float period = scale * length;
    const bool advances = period > 0.0f && std::isfinite(period);
    float walked = scale * records.front().fraction * length;
    int segment = 0;
    float segmentStart = 0.0f;
    size_t i = 0;
    int placed = 0;
    for (;;) {
        // Preset to the path's end in case the lookup sets no point. The segment and its start are
        // kept across turns, so a lookup can resume where the last one ended.
        Vec3 p = path.back();
        PolylinePointAtDistance(path, walked, p, segment, segmentStart, false);
        // From the second rock on, the heading follows the chord from the previous rock, not the
        // path segment under this one.
        if (havePrevious) direction = p - previous;
        const float heading = HeadingAngle(direction);
        previous = p;
        havePrevious = true;

        const RockRecord& r = records[i];
        // Applied left to right: centre the rock on x = 0, scale, turn, then move it to the path
        // point. Turned before it is centred, it would swing around the template's origin.
        const Matrix placement = r.partMatrix * Matrix::Translation(Vec3(-r.centreX, 0.0f, 0.0f)) *
                                 Matrix::Scaling(scale, scale, scale) * Matrix::RotationY(heading) *
                                 Matrix::Translation(p);
        builder.AddMeshes(NodeMeshes(r.part), &placement);
        ++placed;
        if (builder.GetVertexCount() > kMeshVertexLimit) FlushBuilder(builder, material, root);

        // With fractions 0.1, 0.5 and 0.8 the steps are 0.4, 0.3 and, on wrapping, 1 - 0.8 + 0.1 =
        // 0.3, so a round adds up to one template length.
        const size_t j = (i + 1) % records.size();
        const float step = j != 0 ? records[j].fraction - records[i].fraction
                                  : 1.0f - records[i].fraction + records[0].fraction;
        if (!advances) break;
        walked += step * scale * length;
        i = j;
        // Written as a negation so that a NaN distance also ends the walk.
        if (!(walked <= total)) break;
    }
    if (builder.GetVertexCount() > 0) FlushBuilder(builder, material, root);
    return placed;
}

}  // namespace rockborder
