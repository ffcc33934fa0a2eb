#pragma once

// The tree designer: a scene object that grows a tree from about forty numbers and shows it
// at its position on the terrain. The trunk is swept along a gently curving spine; branches
// come from a branch model ("branch<g>" nodes with "branch<g>_attach<i>" leaf points) and are
// set around the trunk in a climbing spiral; leaf clusters come from a foliage model
// ("foliage<g>" nodes) and sit on the branches' attachment points.
//
// Everything random is drawn from the program's one generator in three streams, seeded from
// TrunkSeed, BranchSeed and FoliageSeed, so that changing one group of parameters leaves the
// random choices of the others alone and the same parameters always grow the same tree. The
// shared sequence is put back after every build.
//
// Parameters are stored as given (a scene file may hold any number); the build holds segment,
// side, branch and cluster counts to the panel's ranges and grows nothing from a trunk height of
// 0 or less, so odd values can neither divide by zero nor overflow a 16-bit index.
//
// The generated model is rebuilt at creation, at load and at the first update after any
// property change (once, however many changed). It is written to no realtime data: loading
// the scene grows it again. Needs the render device (meshes live on it).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Resource.h"
#include "render/Mesh.h"

class Model;
class Texture;

class TreeEditor : public Object {
public:
    static constexpr int sClassKey = kClassTreeEditor;
    static constexpr const char* kDefaultBark = "data\\tree\\bark\\maple.jpg";
    static constexpr const char* kDefaultBranchModel = "data\\tree\\branch\\maple_branch.ism";
    static constexpr const char* kDefaultFoliageModel = "data\\tree\\foliage\\maple_foliage.ism";
    static constexpr int kUpdateOrder = 5;
    // A leaf-cluster mesh is closed as soon as its builder passes this many vertices.
    static constexpr int kClusterMeshVertices = 1024;
    // The node flag the foliage carries (queries of mode 5 leave it out).
    static constexpr int kFoliageNodeFlag = 0x40;

    // The ranges the build holds the counts to (the panel's own ranges; no branch at all is
    // allowed too, as a scene file may ask for it).
    static constexpr int kMinSegments = 1, kMaxSegments = 60;
    static constexpr int kMinSides = 3, kMaxSides = 24;
    static constexpr int kMinBranches = 0, kMaxBranches = 60;
    static constexpr int kMinClusters = 0, kMaxClusters = 99;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdTrunkGroup = 3,
        kPropIdTrunkTex = 4,
        kPropIdTrunkHeight = 5,
        kPropIdTrunkTopDiam = 6,
        kPropIdTrunkBotDiam = 7,
        kPropIdTrunkCurveFactor = 8,
        kPropIdTrunkNumSegs = 9,
        kPropIdTrunkNumSides = 10,
        kPropIdTrunkSeed = 11,
        kPropIdBranchGroup = 12,
        kPropIdBranchModel = 13,
        kPropIdNumBranches = 14,
        kPropIdBranchStartHeight = 15,
        kPropIdBranchEndHeight = 16,
        kPropIdBranchSpacingDist = 17,
        kPropIdBranchSpacingAngle = 18,
        kPropIdBranchMinScaleTop = 19,   // to 22: min/max top, min/max bottom
        kPropIdBranchMinTiltTop = 23,    // to 26
        kPropIdBranchMinRollTop = 27,    // to 30
        kPropIdBranchSeed = 31,
        kPropIdFoliageGroup = 32,
        kPropIdFoliageModel = 33,
        kPropIdFoliageMinTop = 34,       // to 37
        kPropIdFoliageMinTiltTop = 38,   // to 41
        kPropIdFoliageMinRollTop = 42,   // to 45
        kPropIdFoliageSeed = 46,
        kPropIdSave = 52,
    };

    // A top/bottom pair of min/max ranges, in the order the keys and ids list them.
    struct Ranges {
        float minTop = 0.0f, maxTop = 0.0f, minBottom = 0.0f, maxBottom = 0.0f;
    };
    struct CountRanges {
        int minTop = 0, maxTop = 0, minBottom = 0, maxBottom = 0;
    };

    // Every parameter, with the values of a new designer.
    struct Params {
        float trunkHeight = 140.0f;
        float trunkTopDiam = 2.0f;
        float trunkBotDiam = 6.0f;
        float trunkCurveFactor = 13.0f;
        int trunkNumSegs = 16;
        int trunkNumSides = 6;
        int trunkSeed = 0;
        int numBranches = 13;
        float branchStartHeight = 80.0f;
        float branchEndHeight = 140.0f;
        float branchSpacingDist = 4.0f;
        float branchSpacingAngle = 20.0f;
        Ranges branchScale{60.0f, 70.0f, 70.0f, 100.0f};
        Ranges branchTilt{80.0f, 80.0f, 30.0f, 30.0f};
        Ranges branchRoll{90.0f, 90.0f, 50.0f, 100.0f};
        int branchSeed = 0;
        CountRanges foliageCount{5, 5, 5, 5};
        Ranges foliageTilt{0.0f, 0.0f, 0.0f, 0.0f};
        Ranges foliageRoll{80.0f, 100.0f, 80.0f, 100.0f};
        int foliageSeed = 0;
    };

    // One leaf-cluster place on a branch part.
    struct AttachPoint {
        Vec3 position;
        Vec3 normal;
    };
    // A branch or foliage part: the geometry of the node's first mesh (model space) and, for
    // branches, its attachment points.
    struct Part {
        Mesh* mesh = nullptr;  // owned by the part model's instance
        std::vector<MeshVertex> vertices;
        std::vector<std::uint16_t> indices;
        std::vector<AttachPoint> attachments;
    };

    // Picks the file a designed tree is written to; false when cancelled. The program's save
    // dialog for models unless another chooser is set (null puts the dialog back).
    using ModelPathChooser = bool (*)(std::string& path);
    static void SetModelPathChooser(ModelPathChooser chooser);

    // A new empty model "Tree<n>", the default bark and part models, every parameter at its
    // new-designer value, both lightmap passes; nothing is built until placed or loaded.
    TreeEditor(int index, std::uint32_t magic);
    ~TreeEditor() override;

    TW_OBJECT_CLASS(Object, "TreeEditor")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // A pending rebuild first, then a new place in the frame the terrain changed.
    void Update() override;
    // Every key (a missing number reads 0, a missing name ""), then the build.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    int GetUpdateOrder() const override { return kUpdateOrder; }
    const BoundingBox& GetBounds() override;
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    Vec3 GetPosition() override { return mPos; }
    float GetAngle() override { return mAngle; }
    void Translate(const Matrix& start, const Vec3& startPosition, const Vec3& offset) override;
    void Rotate(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, float angle,
                float angleDelta) override;
    // Moves the foot with the scaling; the tree keeps its size.
    void Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
               const Vec3& scaleDelta) override;
    const Matrix* GetMatrix() override;
    void SetMatrix(const Matrix& m) override {}
    // Stores the value and marks a rebuild; unknown ids are ignored.
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The designer -------------------------------------------------------------------------
    // The Add tool's entry: the foot at `position`, built at once.
    void InitFromTool(const Vec3& position);
    // Grows the whole model from the parameters (the generator, objects/TreeBuild.cpp).
    void Build();
    // The root matrix: turned by Angle, the foot on the terrain under Pos.
    void Place();
    // Asks for a path and writes the tree there in its own space (foot at the origin,
    // unturned). False when cancelled or not written (the user is told: error 1101).
    bool SaveModelAs();
    // The same without asking: what the save does once a path was chosen.
    bool SaveModelTo(const std::string& path);

    // Generator parts, public for the tools and tests ---------------------------------------
    // A trunk mesh of horizontal rings, one per point, `sides` faces around; the bark wraps
    // twice around it and repeats every 12 inches up it. Null for fewer than 2 points, fewer
    // than 3 sides, missing radii or more vertices than 16-bit indices reach.
    std::unique_ptr<Mesh> BuildTrunkMesh(const std::vector<Vec3>& points, int sides,
                                         const std::vector<float>& radii);
    void CollectBranchParts(std::vector<Part>& out);
    void CollectFoliageParts(std::vector<Part>& out);
    // Positions by the matrix, normals by its rotation part (renormalised when longer than
    // 1e-6); the same for the attachment points when given.
    static void TransformMeshVertices(Mesh& mesh, const Matrix& matrix, std::vector<AttachPoint>* points);
    static void TransformVertices(std::vector<MeshVertex>& vertices, const Matrix& matrix,
                                  std::vector<AttachPoint>* points);

    // Access ---------------------------------------------------------------------------------
    Model* GetModel() const;
    Params& GetParams() { return mParams; }
    const Params& GetParams() const { return mParams; }
    bool IsDirty() const { return mDirty; }
    int TriangleCount() const { return mTriangleCount; }
    const std::vector<Vec3>& TrunkPoints() const { return mTrunkPoints; }
    const std::vector<float>& TrunkRadii() const { return mTrunkRadii; }
    const Vec3& Pos() const { return mPos; }
    void SetPos(const Vec3& position) { mPos = position; }
    void SetAngle(float radians) { mAngle = radians; }
    std::string TrunkTextureName() const;
    std::string BranchModelName() const;
    std::string FoliageModelName() const;
    void SetTrunkTexture(const std::string& name);
    void SetBranchModel(const std::string& name);
    void SetFoliageModel(const std::string& name);
    // How many builds ran (one per creation, load and batch of property changes).
    int BuildCount() const { return mBuildCount; }

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    void CollectParts(ResourceRef& model, std::string& name, const char* nodeFormat, bool attachments,
                      std::vector<Part>& out);
    // The rows after the title with the given values (the class table and GetProps).
    static void AppendRows(PropList& list, const Params& p, const std::string& bark, const std::string& branch,
                           const std::string& foliage);

    ResourceRef mModel;
    bool mDirty = true;
    Vec3 mPos;
    float mAngle = 0.0f;
    int mTriangleCount = 0;
    ResourceRef mTrunkTex;
    Params mParams;
    std::vector<Vec3> mTrunkPoints;
    std::vector<float> mTrunkRadii;
    ResourceRef mBranchModel;
    ResourceRef mFoliageModel;
    // The names as given: kept when there is no cache to ask (no device or data store).
    std::string mTrunkTexName;
    std::string mBranchModelName;
    std::string mFoliageModelName;
    int mBuildCount = 0;
    BoundingBox mBounds;
    Matrix mIdentity;
};
