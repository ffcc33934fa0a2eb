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

class ModelNodeIterator {
public:
    explicit ModelNodeIterator(Model* model);
    // The next node, null at the end.
    ModelNode* Next();

private:
    ResourceRef mModel;
    std::vector<ModelNode*> mNodes;
    std::size_t mIndex = 0;
};

class ModelMeshIterator {
public:
    explicit ModelMeshIterator(Model* model);
    // The next mesh part in node order (a node's meshes before its children's), null at the end.
    Mesh* Next();

private:
    ResourceRef mModel;
    std::vector<Mesh*> mMeshes;
    std::size_t mIndex = 0;
};
