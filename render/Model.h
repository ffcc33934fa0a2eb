#pragma once

// Models: named, lazily loaded resources holding a tree of ModelNodes with their meshes. They
// come from ".ism" files through the data store, are built in code by scene objects (an empty
// model whose root they replace), or are instances that share a base model's meshes while
// owning their own node matrices, so each instance can be posed on its own. Every scene object
// that shows geometry draws, hit-tests and saves its baked lighting through a Model.
//
// Models are owned by the application's model cache (render/ModelCache.h); holders keep them
// through ResourceRefs. Single-threaded.
//
// File layout (".ism", little-endian): header {0x11111111, 102}; then the root node, each node
// written as its 336-byte record (marker, name, matrix, bone, mesh and child counts), its
// 320-byte bone records, its mesh records, then its children, depth first.
//
// Lighting stream (inside the saver's realtime data): per node, depth first from the root:
// u32 child count, u32 mesh count, the children's streams, then each mesh's lighting record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Resource.h"
#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "platform/window/WinTypes.h"
#include "render/ModelNode.h"

class DataStream;
class LightmapBuilder;
class Material;
class Mesh;
class RenderContext;
struct HitQuery;

class Model : public Resource {
public:
    enum Flag : int {
        kFromOwnFile = 0x01,    // loaded from its own file (not the default stand-in)
        kBoundsDirty = 0x02,
        kHasDynamic = 0x04,     // nodes with the dynamic flag decide what the capture skips
        kWhollyDynamic = 0x08,
        kScreenPick = 0x10,     // picked by its screen rectangle
    };
    // What a missing or unreadable model loads instead.
    static constexpr const char* kDefaultPath = ".\\data\\default\\default.ism";

    // Flags 2, no instance source, empty bounds, an empty root named "".
    explicit Model(std::string_view name);
    ~Model() override;

    // Reads the named file, or the default model with "Model %s not found, loading %s"; a
    // default that cannot be read is fatal ("Error opening %s"). An instance whose data was
    // purged is made again from its base model.
    void Load() override;
    // Drops the tree (a new empty root) and the instance source; not loaded.
    void Unload() override;

    // The file from the stream's position into the root. A wrong marker logs "%s is not a
    // valid model", a wrong version "%s: old version number (expected=%u, actual=%u)"; any
    // damage fails. On failure the tree is left empty.
    bool ReadFile(DataStream& stream);
    bool Write(DataStream& stream);
    // Writes the model to a file path ("wb"); false when it could not be written whole or a
    // bone binding has no name to write.
    bool Save(const std::string& path);

    // Unloads, then counts as loaded: a model its owner builds in code.
    void MakeEmpty();
    // This model becomes an instance of `base`: an own node tree sharing the base's meshes.
    void MakeInstance(Model* base);
    // Takes the new root (the old tree is deleted) and marks the bounds out of date.
    void SetRootNode(std::unique_ptr<ModelNode> root);
    ModelNode* GetRootNode();
    // The base model's name for an instance, else its own.
    std::string GetName() const;
    bool IsInstance() const { return !mInstanceBaseName.empty(); }

    int GetFlags() const { return mFlags; }
    void SetScreenPick(bool on);
    void MarkBoundsDirty() { mFlags |= kBoundsDirty; }

    BoundingBox GetBounds();
    void Draw(RenderContext& rc);
    // With `forceScreenPick` (or the screen-pick flag) a query of mode 1 hits the plane
    // facing the camera through the bounds' centre when the query starts inside the screen
    // rectangle. The query's hitObject is left to the calling object; LastHitNode tells the
    // node whose mesh took the last hit (null for a screen pick).
    void HitTest(HitQuery& query, bool forceScreenPick);
    ModelNode* LastHitNode() const { return mLastHitNode; }
    bool GetScreenRect(wnd::RECT& rect);
    // Drawn during the deferred flush, after the farther items.
    void DrawScreenRect(RenderContext& rc, std::uint32_t colour);

    ModelNode* FindNode(std::string_view name);
    void FindNodesByPrefix(std::string_view prefix, std::vector<NodeMatch>& out);
    // Removes the node from the tree and hands it to the caller; null for the root or a node
    // not in the tree.
    std::unique_ptr<ModelNode> DetachNode(ModelNode* node);
    void GetMeshes(std::vector<Mesh*>& out);
    int GetTriangleCount();

    void SetMaterial(const Material& material);
    void SetTransparencyMode(int mode);
    void SetDynamic(bool dynamic, bool whole);
    // Moves every node's matrix into its meshes' vertices; the matrices become identity.
    void BakeTransforms();

    // Baked lighting. One pass of the lightmap bake over the visible nodes (LightmapModelPass,
    // render/LightmapPasses.h).
    void LightmapPass(LightmapBuilder& builder);
    void ClearLightmaps();
    bool WriteLighting(DataStream& stream);
    // False at the first count that differs from this model's tree, or a bad mesh record.
    bool ReadLighting(DataStream& stream);

private:
    friend class ModelNode;
    void ClearTree();
    bool ReadFromStream(DataStream& stream);
    void BindPending(std::vector<ModelNode::PendingBones>& pending, bool sort);
    bool ScreenPick(HitQuery& query);

    int mFlags = kBoundsDirty;
    ResourceRef mInstanceSource;
    std::string mInstanceBaseName;  // kept across unloading, so a purged instance can be rebuilt
    std::unique_ptr<ModelNode> mRoot;
    BoundingBox mBounds;
    ModelNode* mLastHitNode = nullptr;
};
