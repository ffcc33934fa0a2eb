/*
 * Takes the whole node or mesh list when an iterator is made, so that Next merely steps through
 * it. The base constructor calls Use before the derived one reads the tree.
 */
#include "render/ModelIterators.h"

#include "render/Model.h"
#include "render/ModelNode.h"

void CollectModelNodes(ModelNode* node, std::vector<ModelNode*>& out) {
    if (!node) return;
    out.push_back(node);
    for (const auto& child : node->Children()) CollectModelNodes(child.get(), out);
}

template <typename Part>
ModelPartIterator<Part>::ModelPartIterator(Model* model) : mModel(model) {
    if (model) model->Use();
}

// The constructor template is defined in this file, so another Part type needs its own line here
// to link.
template class ModelPartIterator<ModelNode>;
template class ModelPartIterator<Mesh>;

ModelNodeIterator::ModelNodeIterator(Model* model) : ModelPartIterator(model) {
    if (model) CollectModelNodes(model->GetRootNode(), mParts);
}

ModelMeshIterator::ModelMeshIterator(Model* model) : ModelPartIterator(model) {
    if (model) model->GetMeshes(mParts);
}
