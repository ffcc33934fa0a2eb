#pragma once

// The point and direction a marker node ("fx_...") of a model stands for: the average of its
// first mesh's vertices and the unit normal of that mesh's first triangle, placed by the node's
// accumulated matrix. Water features, lamps and perches read their markers this way.

#include "app/math/Matrix.h"
#include "app/math/Vec3.h"

class Mesh;
class ModelNode;

struct MarkerFrame {
    Vec3 centre;
    Vec3 direction;
};

// The node's first mesh when it holds a whole triangle to read a direction from; a mesh with
// fewer than three indices counts as no mesh. Null otherwise.
Mesh* MarkerMesh(const ModelNode& node);

// The frame of a marker node placed by `world` (the node's own matrix times its parent's
// accumulated one); false, and `out` untouched, when the node has no marker mesh.
bool ReadMarkerFrame(const ModelNode& node, const Matrix& world, MarkerFrame& out);
