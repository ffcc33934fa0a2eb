// The lightmap passes of meshes and models.

#include "render/LightmapPasses.h"

#include <vector>

#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"

namespace {

// Feeds one mesh to the shadow grid. Positions go to light space once for the whole mesh, and the
// index list is then handed over in one piece or as one range per chart, all ranges sharing that
// position array.
void CastShadows(Mesh& mesh, const Matrix& matrix, LightmapBuilder& builder) {
    const int triangles = mesh.GetTriangleCount();
    if (triangles == 0) return;
    std::vector<MeshVertex> vertices = mesh.CopyVertices();
    const std::vector<std::uint16_t> indices = mesh.CopyIndices();
    // Three indices are read per triangle, so 10 triangles need 30; a mesh with a shorter list
    // casts nothing rather than being read past its end.
    if (indices.size() < static_cast<std::size_t>(triangles) * 3) return;
    // The order matters: the mesh's matrix takes a vertex to world space first, which is what the
    // shadow matrix expects as input.
    const Matrix toLight = matrix * builder.ShadowMatrix();
    std::vector<Vec3> positions(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) positions[i] = vertices[i].position.Transform(toLight);
    const std::vector<LightmapChart>* charts = mesh.GetLightmapCharts();
    if (!charts || charts->empty()) {
        builder.AddShadowCasters(positions.data(), indices.data(), triangles);
        return;
    }
    // Chart by chart, each from its first triangle to the next one's.
    for (std::size_t i = 0; i < charts->size() && !builder.IsCancelled(); ++i) {
        const int first = std::min<int>((*charts)[i].firstTriangle, triangles);
        // With charts starting at triangles 0 and 10 in a mesh of 30, the ranges are 0 to 10 and
        // 10 to 30, the second beginning at index 30. Charts must therefore be in ascending
        // triangle order.
        const int end = i + 1 < charts->size() ? std::min<int>((*charts)[i + 1].firstTriangle, triangles) : triangles;
        if (end > first) builder.AddShadowCasters(positions.data(), indices.data() + static_cast<std::size_t>(first) * 3, end - first);
    }
}

// Depth first, children before the node's own meshes. A hidden node, or one without the flag this
// pass wants, cuts off its whole subtree, whatever flags its children carry.
void WalkNode(ModelNode& node, const Matrix& parent, LightmapBuilder& builder) {
    if (!node.IsVisible() || builder.IsCancelled()) return;
    const int wanted = builder.IsCasterPass() ? ModelNode::kCastsShadows : ModelNode::kReceivesLighting;
    if ((node.GetFlags() & wanted) == 0) return;
    // The counts do not depend on where the node is.
    const Matrix matrix = builder.IsCountingPass() ? Matrix() : node.GetMatrix() * parent;
    for (const std::unique_ptr<ModelNode>& child : node.Children()) WalkNode(*child, matrix, builder);
    for (const std::unique_ptr<Mesh>& mesh : node.Meshes()) {
        if (builder.IsCancelled()) return;
        mesh->LightmapPass(matrix, builder);
    }
}

}  // namespace

// The tests in pass 1 must stay the same as those in the lighting pass, or the expected work no
// longer matches what is done. Charts win over a colour buffer; a mesh with neither is not lit.
void LightmapMeshPass(Mesh& mesh, const Matrix& matrix, LightmapBuilder& builder) {
    const std::vector<LightmapChart>* charts = mesh.GetLightmapCharts();
    const bool charted = charts && !charts->empty();
    switch (builder.Pass()) {
        case 0:
            builder.AddExpected(0, 0, mesh.GetTriangleCount());
            break;
        case 1:
            if (charted) {
                builder.AddExpected(mesh.GetTriangleCount(), 0, 0);
            } else if (mesh.GetColourBuffer()) {
                builder.AddExpected(0, mesh.GetVertexCount(), 0);
            }
            break;
        case 2:
            CastShadows(mesh, matrix, builder);
            break;
        default:
            if (charted) {
                builder.LightMeshTriangles(mesh, matrix);
                mesh.GetMaterial().SetShader(Device::LightmapShader(mesh.GetMaterial().GetShader()));
            } else if (mesh.GetColourBuffer()) {
                LightmapMeshVertices(mesh, matrix, builder);
            }
            break;
    }
}

void LightmapMeshVertices(Mesh& mesh, const Matrix& matrix, LightmapBuilder& builder) {
    const std::vector<MeshVertex> vertices = mesh.CopyVertices();
    if (vertices.empty()) return;
    std::vector<Vec3> positions(vertices.size());
    BoundingBox box;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        positions[i] = vertices[i].position.Transform(matrix);
        box.Extend(positions[i]);
    }
    // Must come before the first LightVertex call, which sums only the lights selected here; hence
    // the separate loop that completes the world-space box.
    builder.SelectLights(box);
    std::vector<std::uint32_t> colours(vertices.size(), 0);
    for (std::size_t i = 0; i < vertices.size() && !builder.IsCancelled(); ++i) {
        // Normalised again because a scaling matrix changes the normal's length.
        colours[i] = builder.LightVertex(positions[i], TransformNormal(vertices[i].normal, matrix).Normalized(), false,
                                         LightmapBuilder::kDefaultSamples);
    }
    mesh.EnableVertexColours();
    if (gpu::VertexBuffer* buffer = mesh.GetColourBuffer()) {
        BufferLock lock(buffer, false);
        if (auto* out = lock.As<std::uint32_t>()) std::copy(colours.begin(), colours.end(), out);
    }
    mesh.GetMaterial().SetShader(Device::VertexLitShader(mesh.GetMaterial().GetShader()));
}

// The root starts from the identity, so its own matrix is the first one applied; a model without a
// root adds nothing.
void LightmapModelPass(Model& model, LightmapBuilder& builder) {
    if (ModelNode* root = model.GetRootNode()) WalkNode(*root, Matrix(), builder);
}
