/*
 * Passes perches on to one installed function, and drops them while none is set.
 */
#include "objects/PerchSeam.h"

namespace {
AddPerchFromMeshHook gAddPerch = nullptr;
}

void SetAddPerchFromMeshHook(AddPerchFromMeshHook hook) { gAddPerch = hook; }

void AddPerchFromMesh(Object* owner, ModelNode* node, const Matrix& parent) {
    if (gAddPerch) gAddPerch(owner, node, parent);
}
