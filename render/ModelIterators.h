#pragma once

// Walks over a model's nodes or its mesh parts (wildlife finds its bones and parts this way).
// An iterator holds the model (a counted reference, so the purge leaves it loaded), loads it
// when it is not loaded and stamps its use, and takes the list when it is made: the model's
// tree must not change while an iterator of it is in use. A null model yields nothing.

#include <cstddef>
#include <vector>

#include "app/Resource.h"

class Mesh;
class Model;
class ModelNode;

// Every node below and including `node`, depth first, each node before its children.
void CollectModelNodes(ModelNode* node, std::vector<ModelNode*>& out);

// The shared part: the held model and the list taken from it.
template <typename Part>
class ModelPartIterator {
public:
    // The next part, null at the end.
    Part* Next() { return mIndex < mParts.size() ? mParts[mIndex++] : nullptr; }

protected:
    explicit ModelPartIterator(Model* model);
    std::vector<Part*> mParts;

private:
    ResourceRef mModel;
    std::size_t mIndex = 0;
};

// Every node, each before its children.
class ModelNodeIterator : public ModelPartIterator<ModelNode> {
public:
    explicit ModelNodeIterator(Model* model);
};

// Every mesh part in node order (a node's meshes before its children's).
class ModelMeshIterator : public ModelPartIterator<Mesh> {
public:
    explicit ModelMeshIterator(Model* model);
};
