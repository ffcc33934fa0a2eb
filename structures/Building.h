#pragma once

// A house drawn as a closed outline: walls of a given height stand on it, raised by an
// elevation above the lowest ground under the outline, with corner boards, a flat or pitched
// roof with overhang, fascia and underside, gable walls where an edge is marked "Gable roof",
// and a floor when the house is raised. Doors, windows and house lights hang on its walls and
// are listed here by handle; they follow every rebuild.
//
// The geometry is made from scratch by Build on every rebuild into the building's own model
// ("Building%d"), whose root is replaced each time. The outline's data channel 0 holds the
// gable flag of each edge (the value of point i belongs to the edge from point i to i + 1).

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "app/Shape.h"
#include "render/ModelObject.h"

class Material;
class Model;
class ModelNode;
class Texture;
struct RoofFace;

// Where an attached object hangs on a building: the building, the stable id of the outline
// point at which its wall starts, and the position along that wall (0 at its start point, 1
// at its end; beyond either end on the wall's line).
struct WallSpot {
    Object* building = nullptr;
    int pointId = 0;
    float fraction = 0.0f;
};

class Building : public Object {
public:
    static constexpr int sClassKey = kClassBuilding;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdRoofTexture = 4,
        kPropIdWallTexture = 5,
        kPropIdWallHeight = 6,
        kPropIdElevation = 7,
        kPropIdRoofPitch = 8,
        kPropIdTrimColor = 9,
        kPropIdEditPoints = 10,
        kPropIdGableRoof = 11,
    };

    static constexpr const char* kDefaultRoofTexture = "data\\building\\roof\\roof46.jpg";
    static constexpr const char* kDefaultWallTexture = "data\\building\\wall\\wall1.tga";
    static constexpr const char* kRoofFolder = "data\\building\\roof\\";
    static constexpr const char* kWallFolder = "data\\building\\wall\\";
    static constexpr const char* kWallDetailTexture = "data\\building\\wall\\detail\\wall_detail.jpg";
    static constexpr const char* kTrimDetailTexture = "data\\building\\wall\\detail\\trim_detail.jpg";
    static constexpr std::uint32_t kDefaultTrimColor = 0xFFFFD2A6u;
    static constexpr float kDefaultWallHeight = 120.0f;
    static constexpr float kDefaultRoofPitch = 45.0f;
    static constexpr float kOverhang = 12.0f;
    static constexpr float kFasciaWidth = 4.0f;
    static constexpr float kCornerTrimWidth = 4.0f;
    static constexpr int kGableChannel = 0;
    static constexpr int kUpdateOrder = 5;
    static constexpr int kRenderPriority = 0x06000000;

    // Defaults, the model "Building%d" and the textures of the class defaults.
    Building(int index, std::uint32_t magic);
    // Lets go of the list of wall objects (they find themselves orphaned later), the textures
    // and the model.
    ~Building() override;

    TW_OBJECT_CLASS(Object, "Building")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Outside the walkthrough: rebuilt in the frame the terrain changed.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    int GetUpdateOrder() const override { return kUpdateOrder; }
    int GetRenderPriority() const override { return kRenderPriority; }
    const BoundingBox& GetBounds() override;
    // With -1 (the whole house): the wall objects hanging on it that are in the scene.
    void CollectDependents(std::vector<Object*>& list, int pointIndex) override;
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    void BeginEdit(int kind) override;
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    // The old geometry follows the new placement at once, then the house is rebuilt. A
    // placement that cannot be inverted is refused (logged); the previous one stays.
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override { Rebuild(); }
    void InsertPointRecord(int pointIndex, const ShapePointRecord& record, bool notify) override;
    int InsertPoint(const Vec3& world, int value) override;
    bool DeletePoint(int pointIndex, bool notify) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Own operations -----------------------------------------------------------------------
    // The Add House tool's creation: a closed outline through the points, no gables, the
    // settings, then a rebuild.
    void InitFromTool(const std::vector<Vec3>& points, float wallHeight, float elevation, float roofPitch,
                      const std::string& roofTexture, const std::string& wallTexture, std::uint32_t trimColor);
    // Sharp corners, the outline draped on the terrain, the geometry made again, then every
    // attached wall object re-placed in the same frame.
    void Rebuild();
    // Every attached wall object snaps again to its nearest wall (after points came or went).
    void ReplaceWallObjects();
    void AttachWallObject(Object* wallObject);
    void DetachWallObject(Object* wallObject);
    // Live attached objects, in attachment order.
    std::vector<Object*> AttachedWallObjects() const;
    const std::vector<ObjectHandle>& AttachedHandles() const { return mAttached; }

    // The wall nearest the line through `point` and `second` (callers pass a point and the
    // point an inch above it: the horizontal distance to the wall's line). Answers that
    // distance, 9999999 when the outline has no wall; `out` gets the wall and the line
    // parameter of the nearest point on it (not limited to the wall).
    float NearestWallPoint(const Vec3& point, const Vec3& second, WallSpot& out);
    // The placement of an object hanging at `spot` at `height` above the foot of the wall:
    // its +z points into the house. False when the outline has no point with the spot's id.
    bool WallFrame(Matrix& out, const WallSpot& spot, float height);

    // The "Gable roof" state of the points an edit affects: the no-selection sentinel when
    // none is, the no-value sentinel when they differ, else 1 or 0.
    int GetGableFlagState() const;

    // Fields the wall objects and tests read.
    float WallHeight() const { return mWallHeight; }
    float Elevation() const { return mElevation; }
    float RoofPitch() const { return mRoofPitch; }
    float BaseHeight() const { return mBaseHeight; }
    std::uint32_t TrimColor() const { return mTrimColor; }
    // Whether the wall starting at the point with this id carries a gable.
    bool IsGableWall(int pointId) const;
    // The outline's control points in world space (placement applied).
    std::vector<Vec3> OutlinePoints() const { return mShape.WorldPoints(); }
    const std::string& RoofTextureName() const { return mRoofTextureName; }
    const std::string& WallTextureName() const { return mWallTextureName; }
    Model* GetModel() const;
    // The result of the last build.
    bool LastBuildSucceeded() const { return mBuilt; }

    // Geometry (the house's model from its outline and settings) -----------------------------
    struct BuildParams {
        float roofPitchDeg = kDefaultRoofPitch;
        Texture* roofTexture = nullptr;
        Texture* wallTexture = nullptr;
        std::uint32_t trimColor = kDefaultTrimColor;
        float wallHeight = kDefaultWallHeight;
        float elevation = 0.0f;
        float overhang = kOverhang;
        float fasciaWidth = kFasciaWidth;
        float cornerTrimWidth = kCornerTrimWidth;
    };
    // Replaces the model's node tree. False for an outline of fewer than three usable points
    // (empty model) or a roof that cannot be built (walls without roof); `baseHeight` gets the
    // foot of the walls either way.
    static bool Build(Model& model, Shape& outline, const BuildParams& params, float& baseHeight);
    static void BuildWalls(ModelNode& node, float base, float wallHeight, const std::vector<Vec3>& outline,
                           const Material& wallMaterial);
    static void BuildCornerTrim(ModelNode& node, float base, float width, float wallHeight,
                                const std::vector<Vec3>& outline, const Material& trimMaterial);
    static void BuildFlatRoof(ModelNode& node, float height, const std::vector<Vec3>& outline,
                              const Material& roofMaterial);
    static void BuildFloor(ModelNode& node, float height, const std::vector<Vec3>& outline,
                           const Material& trimMaterial);
    static void BuildRoofFaces(ModelNode& roof, ModelNode& walls, const std::vector<RoofFace>& faces,
                               const Material& roofMaterial, const Material& wallMaterial, float wallTop);
    static void BuildRoofEdges(ModelNode& roof, const std::vector<RoofFace>& faces, float fasciaWidth,
                               const Material& trimMaterial);
    // Moves the roof's eaves and rakes out by the overhang, cut short (never inwards) where a
    // face edge would collapse first.
    static void OffsetRoofFaces(std::vector<RoofFace>& faces, float overhang);
    // The overhang at which the first roof-face edge would collapse; 9999999 when none does.
    static float OverhangLimit(const std::vector<RoofFace>& faces, float overhang);

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    // Rows 3 to 11 with the given values (the class table and GetProps share them).
    static void AppendRows(PropList& list, const std::string& roof, const std::string& wall, float wallHeight,
                           float elevation, float pitch, std::uint32_t trim, int gable);
    void SetRoofTexture(const std::string& name);
    void SetWallTexture(const std::string& name);
    // The outline's channel 0 as the gable channel (range 0 to 1, per segment).
    void InitGableChannel();

    Shape mShape;
    float mWallHeight = kDefaultWallHeight;
    float mElevation = 0.0f;
    float mRoofPitch = kDefaultRoofPitch;
    float mBaseHeight = 0.0f;
    std::uint32_t mTrimColor = kDefaultTrimColor;
    bool mCornerTrim = true;
    ResourceRef mModel;
    ResourceRef mRoofTexture;
    ResourceRef mWallTexture;
    std::string mRoofTextureName;
    std::string mWallTextureName;
    std::vector<ObjectHandle> mAttached;
    int mEditKind = -1;
    modelobject::BuiltPlacement mPlacement;
    BoundingBox mBounds;
    bool mBuilt = false;
};
