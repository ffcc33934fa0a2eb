// The lamp helpers: the light source made from a lamp model's marker, and the night tint.

#include "render/LightSources.h"

#include <vector>

#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/ColorValue.h"
#include "app/math/Polygon.h"
#include "render/Device.h"
#include "render/LightEffect.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

constexpr const char* kMarkerPrefix = "light_";
constexpr const char* kGlassWord = "glass";

// Lamps light up only under a time of day that does not show the sun. Without settings (the
// content tools) there is no time of day, and lamps stay as they are by day.
bool SunShown() { return !gSettings || gSettings->CurrentPreset().sunShown; }

// Where and which way the light of a marker mesh shines, in model space. False when the mesh
// cannot say: no vertices, or fewer than three indices that name vertices of the mesh.
bool MarkerPlacement(const Mesh& mesh, const Matrix& matrix, Vec3& centre, Vec3& direction) {
    const int vertexCount = mesh.GetVertexCount();
    if (vertexCount <= 0 || mesh.GetIndexCount() < 3) return false;
    if (!mesh.GetVertexBuffer() || !mesh.GetIndexBuffer()) return false;
    BufferLock vertexLock(mesh.GetVertexBuffer(), true);
    BufferLock indexLock(mesh.GetIndexBuffer(), true);
    const auto* vertices = vertexLock.As<MeshVertex>();
    const auto* indices = indexLock.As<std::uint16_t>();
    if (!vertices || !indices) return false;
    for (int i = 0; i < 3; ++i) {
        if (indices[i] >= vertexCount) return false;
    }
    std::vector<Vec3> placed(static_cast<size_t>(vertexCount));
    Vec3 sum;
    for (int i = 0; i < vertexCount; ++i) {
        placed[static_cast<size_t>(i)] = vertices[i].position.Transform(matrix);
        sum += placed[static_cast<size_t>(i)];
    }
    centre = sum * (1.0f / static_cast<float>(vertexCount));
    TriangleNormal(direction, placed[indices[0]], placed[indices[1]], placed[indices[2]]);
    return true;
}

void MakeLight(Object* owner, const std::string& name, const Vec3& centre, const Vec3& direction, std::uint32_t colour) {
    if (!gScene || !gScene->IsRealtime() || SunShown()) return;
    Effect* effect = gScene->CreateEffect(name, centre, direction, owner);
    if (!effect || !effect->IsKindOf(kClassLightEffect)) return;
    auto* light = static_cast<LightEffect*>(effect);
    const ColorValue c = ColorValue::FromArgb(colour);
    light->SetColour(Vec3(c.r, c.g, c.b));
    if (owner) light->SetExcludedObject(ObjectHandle(owner));
}

}  // namespace

std::uint32_t LampNodeColour(std::uint32_t c, bool glass) {
    if (glass) return 0xFF000000u | ((c >> 17) & 0x7Fu) << 16 | ((c >> 9) & 0x7Fu) << 8 | ((c >> 1) & 0x7Fu);
    return 0xFF000000u | ((c >> 18) & 0x3Fu) << 16 | ((c >> 10) & 0x3Fu) << 8 | ((c >> 2) & 0x3Fu);
}

void CreateLightSources(Object* owner, Model* model, std::uint32_t colour) {
    if (!model) return;
    std::vector<NodeMatch> markers;
    model->FindNodesByPrefix(kMarkerPrefix, markers);
    if (markers.empty()) return;
    ModelNode* marker = markers.front().node;
    std::vector<Mesh*> meshes;
    marker->GetMeshes(meshes);
    if (meshes.empty()) return;
    const Matrix matrix = marker->GetMatrix() * markers.front().parentMatrix;
    Vec3 centre, direction;
    // A marker too broken to place a light makes none, but is still never drawn.
    if (MarkerPlacement(*meshes.front(), matrix, centre, direction)) {
        MakeLight(owner, marker->GetName(), centre, direction, colour);
    }
    model->DetachNode(marker);
}

void TintLightModel(Model* model, std::uint32_t colour) {
    if (!model || SunShown()) return;
    std::vector<NodeMatch> nodes;
    model->FindNodesByPrefix("", nodes);
    for (const NodeMatch& match : nodes) {
        const bool glass = FindNoCase(match.node->GetName(), kGlassWord) != std::string::npos;
        const std::uint32_t value = LampNodeColour(colour, glass);
        for (const std::unique_ptr<Mesh>& mesh : match.node->Meshes()) {
            mesh->ResetLighting();
            Material& material = mesh->GetMaterial();
            material.SetShader(Device::VertexLitShader(material.GetShader()));
            if (!mesh->GetColourBuffer() || mesh->GetVertexCount() <= 0) continue;
            BufferLock lock(mesh->GetColourBuffer(), false);
            auto* colours = lock.As<std::uint32_t>();
            if (!colours) continue;
            for (int i = 0; i < mesh->GetVertexCount(); ++i) colours[i] = value;
        }
    }
}
