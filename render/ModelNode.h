#pragma once

// One node of a model's tree: a name, a matrix relative to its parent, flags, owned child
// nodes and owned meshes; a skinned node also carries the bindings of the bones that deform
// its meshes. Nodes are made by the model reader, by instances (copies sharing the base's
// meshes) and by scene objects that build their geometry in code.
//
// Names carry meaning: "fx_..." marks an invisible attachment point, and a "wind0/1/2" word
// at the start of the name or after an underscore makes the node sway in the wind.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/math/Matrix.h"
#include "platform/window/WinTypes.h"

class DataStream;
class Mesh;
struct BoundingBox;
class Model;
class ModelNode;
class RenderContext;
struct HitQuery;

// One bone deforming a skinned node's meshes.
struct BoneBinding {
    ModelNode* bone = nullptr;  // not owned; null while unbound
    Matrix offset;              // model space to the bone's space
    int paletteIndex = 0;       // 1-based; palette entry 0 is the identity
    int sortKey = -1;           // the bone's position in tree order; -1 until numbered
    std::string boneName;       // as read or bound, so that an unbound binding still saves
};

// A node found by a prefix search, with the accumulated matrix of its parent.
struct NodeMatch {
    ModelNode* node = nullptr;
    Matrix parentMatrix;
};

class ModelNode {
public:
    enum Flag : int {
        kVisible = 0x01,
        kNoHitTest = 0x02,
        kCastsShadows = 0x04,
        kReceivesLighting = 0x08,
        kBone = 0x10,
        kDynamic = 0x20,
        kIgnoredByMode5 = 0x40,  // left out of queries whose mode is 5
    };
    static constexpr int kNewNodeFlags = kVisible | kCastsShadows | kReceivesLighting;

    // What a read collects for binding once the whole tree exists: each skinned node with the
    // names of its bones.
    struct PendingBones {
        ModelNode* node;
        std::vector<std::string> names;
    };
    struct ReadState {
        std::vector<PendingBones> pending;
        int depth = 0;
    };

    // Identity matrix, no children or meshes, flags 13, no wind; then SetName's rules.
    ModelNode(std::string_view name, Model* owner);
    virtual ~ModelNode();
    ModelNode(const ModelNode&) = delete;
    ModelNode& operator=(const ModelNode&) = delete;

    // Applies the name rules ("fx_" hides the node; a wind word sets the sway strength and
    // draws a random phase from the shared generator).
    void SetName(std::string_view name);
    const std::string& GetName() const { return mName; }

    // Sets the local matrix and marks the owning model's bounds out of date.
    Model* SetMatrix(const Matrix& matrix);
    const Matrix& GetMatrix() const { return mMatrix; }
    // The pose the node had in its file (or its base model): what an animation track without
    // keys, or an animation without length, leaves the node in. Nodes built in code start at
    // the identity unless their builder sets it.
    const Matrix& GetRestMatrix() const { return mRestMatrix; }
    void SetRestMatrix(const Matrix& matrix) { mRestMatrix = matrix; }

    // Appends (taking ownership) and marks the bounds out of date.
    void AddChild(std::unique_ptr<ModelNode> child);
    void AddMesh(std::unique_ptr<Mesh> mesh);
    void DeleteChildren();
    void DeleteMeshes();
    // Removes the child (wherever it is below this node) and hands it over; null when absent.
    std::unique_ptr<ModelNode> DetachDescendant(const ModelNode* node);

    // Sets or clears the dynamic flag on the whole subtree.
    void SetDynamic(bool dynamic);
    // Whether this node or one below it is dynamic.
    bool HasDynamicNode() const;

    int GetFlags() const { return mFlags; }
    void SetFlags(int flags) { mFlags = flags; }
    bool IsVisible() const { return (mFlags & kVisible) != 0; }
    // 0, or the sway strength (300, 500, 1000) in the low 16 bits and a phase in bits 16..30.
    std::uint32_t GetWindWord() const { return mWind; }
    void SetWindWord(std::uint32_t word) { mWind = word; }

    Model* GetModel() const { return mModel; }
    const std::vector<std::unique_ptr<ModelNode>>& Children() const { return mChildren; }
    const std::vector<std::unique_ptr<Mesh>>& Meshes() const { return mMeshes; }
    std::vector<BoneBinding>& BoneBindings() { return mBindings; }
    const std::vector<BoneBinding>& BoneBindings() const { return mBindings; }

    // Depth-first helpers behind the Model operations.
    void Draw(RenderContext& rc);
    void HitTest(const Matrix& parent, HitQuery& query);
    bool GetScreenRect(const Matrix& parent, wnd::RECT& rect) const;
    // This node's meshes, then its children's, depth first.
    void GetMeshes(std::vector<Mesh*>& out) const;
    int CountMeshes() const;
    void SetTransparencyMode(int mode);
    ModelNode* FindNode(std::string_view name);
    void FindNodesByPrefix(std::string_view prefix, const Matrix& parent, std::vector<NodeMatch>& out);
    void ExtendBounds(const Matrix& parent, BoundingBox& box) const;
    void BakeTransforms(const Matrix& parent);
    bool WriteLighting(DataStream& stream) const;
    bool ReadLighting(DataStream& stream);

    // One node record with its bones, meshes and children. Every count is checked against
    // the stream's remaining bytes and against each other, and the nesting depth is limited,
    // before anything is allocated.
    bool Read(DataStream& stream, ReadState& state);
    bool Write(DataStream& stream) const;

    // Binds each name to the node of that name in the owning model; a missing one logs
    // "Warning: %s: Unable to bind to bone %s" and stays unbound. Bound nodes become
    // invisible, not hit-tested bones.
    void BindBones(const std::vector<std::string>& names);
    // Numbers the bound bones in tree order and sorts the bindings by it (stable).
    void SortBoneBindings();
    // Fills the palette entries of the bindings whose bone is this node or one below it:
    // entry = offset x accumulated matrix. Bones are matched by node, so an unbound binding
    // or a bone met twice can never shift the others.
    void BuildBonePalette(std::vector<Matrix>& palette, const std::vector<BoneBinding>& bindings, const Matrix& parent) const;

    // Copies matrix, rest pose, flags, wind word, meshes (shared copies) and bone bindings
    // (unbound, with their names collected) from `source`, recursively.
    void CopyFrom(const ModelNode& source, ReadState& state);

private:
    bool MeshesExcluded() const;
    void DrawMeshes(RenderContext& rc);
    void DrawSkinned(RenderContext& rc);

    std::string mName;
    Matrix mMatrix;
    std::vector<std::unique_ptr<ModelNode>> mChildren;
    std::vector<std::unique_ptr<Mesh>> mMeshes;
    int mFlags = kNewNodeFlags;
    Model* mModel;
    std::vector<BoneBinding> mBindings;
    std::uint32_t mWind = 0;
    Matrix mRestMatrix;
};
