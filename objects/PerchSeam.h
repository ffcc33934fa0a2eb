#pragma once

// Where the water features hand their bird perches ("fx_bird" markers) to the wildlife. The
// birds come later; until they install the hook a perch is dropped.

struct Matrix;
class ModelNode;
class Object;

using AddPerchFromMeshHook = void (*)(Object* owner, ModelNode* node, const Matrix& parent);

void SetAddPerchFromMeshHook(AddPerchFromMeshHook hook);
// The node's first mesh, placed by `parent`, becomes a perch of `owner` (nothing without a hook).
void AddPerchFromMesh(Object* owner, ModelNode* node, const Matrix& parent);
