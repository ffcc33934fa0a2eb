#pragma once

// A wooden deck drawn as a closed outline: a level board surface at the highest ground under
// the outline plus an elevation, a rim of the frame height around it, support posts down to
// the ground and a railing with posts and caps along the edges marked "Railing" (the outline's
// channel 0: the value of point i belongs to the edge from point i to i + 1).
//
// Deck stairs hang on its edges and are listed here by handle: the deck opens its railing where
// they stand, carries them along while it is dragged and rebuilds them with itself.
//
// Changes only mark the deck; the geometry is made again in its next Update (outside the
// walkthrough), so a burst of edits costs one build.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "app/Shape.h"
#include "render/ModelObject.h"
#include "structures/EdgeAttachment.h"

class Material;
class Model;
class ModelNode;
class Texture;

class Deck : public Object {
public:
    static constexpr int sClassKey = kClassDeck;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdTexture = 4,
        kPropIdElevation = 5,
        kPropIdBoardDir = 6,
        kPropIdCapStyle = 7,
        kPropIdEditPoints = 8,
        kPropIdRailing = 9,
        kPropIdFrameHeight = 11,
        kPropIdRailHeight = 12,
        kPropIdRailSpacing = 13,
    };

    static constexpr const char* kDefaultTexture = "data\\deck_fence\\wood12.jpg";
    static constexpr const char* kTextureFolder = "data\\deck_fence\\";
    static constexpr const char* kDetailTexture = "data\\deck_fence\\board\\board_detail.jpg";
    static constexpr const char* kCapSquare = "data\\deck_fence\\fence_model\\fence_cap_square.ism";
    static constexpr const char* kCapRound = "data\\deck_fence\\fence_model\\fence_cap_round.ism";
    static constexpr const char* kCapPoint = "data\\deck_fence\\fence_model\\fence_cap_point.ism";
    static constexpr int kRailingChannel = 0;
    static constexpr int kUpdateOrder = 5;
    static constexpr float kDefaultFrameHeight = 9.5f;
    static constexpr float kDefaultRailHeight = 36.0f;
    static constexpr float kDefaultRailSpacing = 4.0f;
    // No edge is this far away: the answer of a search that found none.
    static constexpr float kNoEdge = 9999999.0f;

    Deck(int index, std::uint32_t magic);
    // Lets go of the stair list (the stairs find themselves orphaned later), the textures, the
    // outline and the models.
    ~Deck() override;

    TW_OBJECT_CLASS(Object, "Deck")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Outside the walkthrough: rebuilds when marked, or when a stair or the terrain changed.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    int GetUpdateOrder() const override { return kUpdateOrder; }
    const BoundingBox& GetBounds() override;
    // With -1 (the whole deck): its stairs that are in the scene.
    void CollectDependents(std::vector<Object*>& list, int pointIndex) override;
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    void BeginEdit(int kind) override;
    // The end of a drag makes the geometry again.
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    // The old geometry follows the new placement at once; the deck is rebuilt at its next
    // update. A placement that cannot be inverted is refused (logged); the previous one stays.
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override { mNeedsRebuild = true; }
    void InsertPointRecord(int pointIndex, const ShapePointRecord& record, bool notify) override;
    int InsertPoint(const Vec3& world, int value) override;
    bool DeletePoint(int pointIndex, bool notify) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Own operations -----------------------------------------------------------------------
    // The Add Deck tool's creation: a closed outline through the points, railing on every edge
    // or none, the settings, then a rebuild.
    void InitFromTool(const std::vector<Vec3>& points, const std::string& texture, float elevation, float boardDir,
                      int capStyle, bool railings);
    // Sharp corners, the outline draped on the terrain; during a drag only the stairs follow by
    // their matrices, otherwise the geometry is made again and every stair rebuilt with it.
    void Rebuild();
    bool NeedsRebuild() const { return mNeedsRebuild; }
    // The texture of frame, posts and railings; the boards use its "board\<name>_boards" twin
    // when that file exists, else the texture itself.
    void SetTexture(const std::string& name);
    // The board twin's name of a texture name.
    static std::string BoardTextureName(const std::string& name);
    // The post cap of the cap style (null for none), its transforms baked.
    Model* GetCapModel();

    void AttachStairs(Object* stairs);
    void DetachStairs(Object* stairs);
    // Every stair takes its own placement again, which snaps it to the nearest edge (after
    // points came or went).
    void RefreshStairs();
    // Live stairs whose attachment names a deck, in list order.
    std::vector<Object*> AttachedStairs() const;
    const std::vector<ObjectHandle>& StairHandles() const { return mStairs; }

    // The placement of a stair at the attachment: origin on the edge at deck height, y up, z
    // across the edge into the deck, x = y x z. False (and the identity) when the outline has
    // no point with the attachment's id.
    bool EdgeFrame(Matrix& out, const EdgeAttachment& attachment);
    // The edge whose line passes nearest the line through the two points: the distance, and
    // `out` names this deck, the edge's start point and the line parameter (not limited to
    // 0..1). kNoEdge (and `out` unchanged) when no edge qualifies.
    float NearestEdgePoint(const Vec3& start, const Vec3& end, EdgeAttachment& out);

    // The "Railing" state of the edges an edit affects: the no-selection sentinel when none is,
    // the no-value sentinel when they differ, else 1 or 0.
    int GetRailingState() const;

    float Elevation() const { return mElevation; }
    float FrameHeight() const { return mFrameHeight; }
    float BoardDir() const { return mBoardDir; }
    float RailHeight() const { return mRailHeight; }
    float RailSpacing() const { return mRailSpacing; }
    float DeckHeight() const { return mDeckHeight; }
    int CapStyle() const { return mCapStyle; }
    const std::string& TextureName() const { return mTextureName; }
    Texture* GetTexture() const;
    Texture* GetBoardTexture() const;
    Model* GetModel() const;

    // Geometry -------------------------------------------------------------------------------
    // Where the railing of an edge stops or starts again, as a fraction along it.
    struct RailingCut {
        int edge = 0;
        float fraction = 0.0f;
        std::uint8_t flag = 0;  // railing on the part of the edge after this point
    };
    // A stair opening on an edge, as its width and its place along the edge.
    struct StairOpening {
        int edge = 0;
        float fraction = 0.0f;
        float width = 0.0f;
    };
    // What a build made, for the stairs' and the tests' sake.
    struct BuildReport {
        struct Railing {
            Vec3 start, end;
            int balusters = 0;
        };
        std::vector<Railing> railings;
        std::vector<Vec3> posts;          // railing posts, at deck height
        std::vector<Vec3> supportPosts;   // at the underside
        int caps = 0;
    };
    struct BuildParams {
        Model* capModel = nullptr;
        Texture* texture = nullptr;
        Texture* boardTexture = nullptr;
        float elevation = 0.0f;
        float frameHeight = kDefaultFrameHeight;
        float boardDirDeg = 0.0f;
        float railHeight = kDefaultRailHeight;
        float railSpacing = kDefaultRailSpacing;
        std::vector<StairOpening> openings;
    };
    // Replaces the model's node tree; `deckHeight` gets the surface's height.
    static void Build(Model& model, Shape& outline, const BuildParams& params, float& deckHeight,
                      BuildReport* report = nullptr);
    const BuildReport& LastBuild() const { return mLastBuild; }
    // Inserts the openings' points into the closed outline (points with the flag of the edge
    // that starts at each). Openings that overlap on an edge make one; an opening within a
    // post's width of an edge's end leaves no railing between it and that end.
    static void OpenRailings(std::vector<Vec3>& points, std::vector<std::uint8_t>& flags,
                             const std::vector<StairOpening>& openings);
    // Balusters of a railing of length L: int(L / (G + 1)), a negative or non-finite spacing
    // counting as 0.
    static int BalusterCount(float length, float spacing);

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    static void AppendRows(PropList& list, const std::string& texture, float elevation, float boardDir, int capStyle,
                           int railing);
    void InitRailingChannel();
    std::vector<StairOpening> CollectOpenings();

    ResourceRef mModel;
    ResourceRef mCapModel;
    Shape mShape;
    ResourceRef mBoardTexture;
    ResourceRef mTexture;
    std::string mTextureName;
    float mElevation = 0.0f;
    float mFrameHeight = kDefaultFrameHeight;
    float mBoardDir = 0.0f;
    float mRailHeight = kDefaultRailHeight;
    float mRailSpacing = kDefaultRailSpacing;
    float mDeckHeight = 0.0f;
    int mCapStyle = 1;
    std::vector<ObjectHandle> mStairs;
    bool mNeedsRebuild = true;
    int mEditKind = -1;
    modelobject::BuiltPlacement mPlacement;
    BoundingBox mBounds;
    BuildReport mLastBuild;
};
