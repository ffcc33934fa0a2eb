/*
 * Reads a point and a direction from a node's first mesh. MarkerMesh decides whether the mesh can
 * serve, and ReadMarkerFrame then works on copies of its vertices and indices.
 */
#include "render/ModelMarker.h"

#include <cstdint>
#include <vector>

#include "app/math/Polygon.h"
#include "render/Mesh.h"
#include "render/ModelNode.h"

Mesh* MarkerMesh(const ModelNode& node) {
    if (node.Meshes().empty()) return nullptr;
    Mesh* mesh = node.Meshes().front().get();
    // One vertex keeps the average from dividing by zero; three indices make the first triangle.
    if (mesh->GetIndexCount() < 3 || mesh->GetVertexCount() < 1) return nullptr;
    return mesh;
}

bool ReadMarkerFrame(const ModelNode& node, const Matrix& world, MarkerFrame& out) {
    const Mesh* mesh = MarkerMesh(node);
    if (!mesh) return false;
    const std::vector<MeshVertex> vertices = mesh->CopyVertices();
    const std::vector<std::uint16_t> indices = mesh->CopyIndices();
    Vec3 sum;
    for (const MeshVertex& v : vertices) sum += v.position.Transform(world);
    // Under an identity matrix, vertices (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
    out.centre = sum / static_cast<float>(vertices.size());
    TriangleNormal(out.direction, vertices[indices[0]].position.Transform(world),
                   vertices[indices[1]].position.Transform(world), vertices[indices[2]].position.Transform(world));
    return true;
}
