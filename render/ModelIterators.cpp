#include "render/ModelIterators.h"

#include "render/Model.h"
#include "render/ModelNode.h"

void CollectModelNodes(ModelNode* node, std::vector<ModelNode*>& out) {
    if (!node) return;
    out.push_back(node);
    for (const auto& child : node->Children()) CollectModelNodes(child.get(), out);
}

ModelNodeIterator::ModelNodeIterator(Model* model) : mModel(model) {
    if (!model) return;
    model->Use();
    CollectModelNodes(model->GetRootNode(), mNodes);
}

ModelNode* ModelNodeIterator::Next() { return mIndex < mNodes.size() ? mNodes[mIndex++] : nullptr; }

ModelMeshIterator::ModelMeshIterator(Model* model) : mModel(model) {
    if (model) model->GetMeshes(mMeshes);  // loads and stamps the model first
}

Mesh* ModelMeshIterator::Next() { return mIndex < mMeshes.size() ? mMeshes[mIndex++] : nullptr; }
