#pragma once

// A flight of stairs hanging on one edge of a Deck and running down away from it: stringers,
// treads, risers and optional railings whose height, spacing and caps are the deck's.
//
// The stairs hang by an EdgeAttachment (deck, the id of the edge's start point, the place
// along the edge), so they follow the deck's changes, slide only along their own deck's edges
// when moved, and delete themselves once the deck ("Deleting orphaned deck stairs") or the
// edge is gone. Their height is given or found by casting the stairs' slope down to the ground.
//
// Local frame of the geometry (Deck::EdgeFrame): origin on the edge at the deck's surface, y up,
// z into the deck; the stairs run along -z and down.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "structures/EdgeAttachment.h"

class Deck;
class Model;
class Texture;

class DeckStairs : public Object {
public:
    static constexpr int sClassKey = kClassDeckStairs;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdWidth = 4,
        kPropIdRise = 5,
        kPropIdRun = 6,
        kPropIdAutoHeight = 7,
        kPropIdHeight = 8,
        kPropIdLeftRailing = 9,
        kPropIdRightRailing = 10,
    };

    // The least rise a build uses (the panel's minimum; a smaller stored value is kept).
    static constexpr float kMinBuildRise = 4.0f;
    // The most treads a build makes: the auto-height ray reaches 600 steps down.
    static constexpr int kMaxTreads = 600;

    DeckStairs(int index, std::uint32_t magic);
    // Leaves its deck's list and lets go of the model.
    ~DeckStairs() override;

    TW_OBJECT_CLASS(Object, "DeckStairs")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Outside the walkthrough: rebuilt when the deck changed; deletes itself when the deck is
    // gone.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    const BoundingBox& GetBounds() override;
    // Registers with the deck again (after an undo brought the stairs back).
    void OnAddedToScene() override;
    // Leaves the deck's list; the attachment stays for a later return.
    void OnRemovedFromScene() override;
    Object* GetHost() override;
    bool IsAttached() const override { return true; }
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    void EndEdit() override;
    const Matrix* GetMatrix() override;
    // Slides to the nearest point of its own deck's edges (never another deck's).
    void SetMatrix(const Matrix& m) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Own operations -------------------------------------------------------------------------
    // The Add tool's settings, then a rebuild.
    void SetParams(float width, float rise, float run, bool autoHeight, float height, bool leftRailing,
                   bool rightRailing);
    // Hangs the stairs on the nearest deck edge of the scene under the point. Decks are ranked
    // by the distance to their nearest edge itself (not its endless line, which can pass close
    // by a far deck); within the deck the edge is the one whose line passes nearest.
    void AttachToNearestDeck(const Vec3& point);
    // Nothing when the attachment names no deck or no edge of it; otherwise leaves the old
    // deck and hangs on this one (rebuilt when the deck differs).
    void AttachTo(const EdgeAttachment& attachment);
    void Rebuild();
    bool HasDeck() const { return HostDeck() != nullptr; }
    // Null unless the host is a deck.
    const EdgeAttachment* GetAttachment() const { return HasDeck() ? &mAttachment : nullptr; }
    Deck* HostDeck() const;
    Model* GetModel() const;

    float Width() const { return mWidth; }
    float Rise() const { return mRise; }
    float Run() const { return mRun; }
    bool AutoHeight() const { return mAutoHeight; }
    float Height() const { return mHeight; }
    bool LeftRailing() const { return mLeftRailing; }
    bool RightRailing() const { return mRightRailing; }

    // Geometry -------------------------------------------------------------------------------
    // The steps of a flight: n treads, n + 1 equal rises of `stepRise` each, total run.
    struct Steps {
        int treads = 0;
        float stepRise = 0.0f;
        float totalRun = 0.0f;
    };
    // From the height and the largest rise; a rise below kMinBuildRise counts as that, at most
    // kMaxTreads treads. False for a height or run that is not finite or not above 0.
    static bool ComputeSteps(float height, float rise, float run, Steps& out);
    // What a build made, for the tests' sake.
    struct BuildReport {
        Steps steps;
        int railings = 0;
        int balusters = 0;  // per railing
        bool slopedRails = false;
        bool gapBoard = false;
    };
    struct BuildParams {
        float width = 0.0f;
        float rise = 0.0f;
        float run = 0.0f;
        float height = 0.0f;
        bool leftRailing = false;
        bool rightRailing = false;
        // From the deck.
        Texture* texture = nullptr;
        Model* capModel = nullptr;
        float frameHeight = 0.0f;
        float railHeight = 0.0f;
        float railSpacing = 0.0f;
    };
    // Replaces the model's node tree (keeping the root's matrix). False, and an empty model,
    // when the sizes form no stairs.
    static bool Build(Model& model, const BuildParams& params, BuildReport* report = nullptr);
    const BuildReport& LastBuild() const { return mLastBuild; }

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    static void AppendRows(PropList& list, float width, float rise, float run, bool autoHeight, float height,
                           bool left, bool right);
    void Detach();
    void SetRootMatrix(const Matrix& m);
    // The ground (or a deck or house) down the stairs' slope from the frame's origin; false
    // when the ray meets nothing.
    bool FindHeight(const Matrix& frame, Deck& deck, float& height) const;

    ResourceRef mModel;
    ResourceRef mCapModel;  // the deck's cap, whose buffers the stair caps share
    EdgeAttachment mAttachment;
    float mWidth = 0.0f;
    float mRise = 0.0f;
    float mRun = 0.0f;
    bool mAutoHeight = false;
    float mHeight = 0.0f;
    bool mLeftRailing = false;
    bool mRightRailing = false;
    bool mOrphanLogged = false;
    Matrix mMatrix;
    BoundingBox mBounds;
    BuildReport mLastBuild;
};
