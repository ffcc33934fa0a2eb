#pragma once

// A fence run along an open outline on the ground: posts no farther apart than the post
// spacing, rails between them, pickets on one side and optional caps. Its look is a fence
// style: eleven numbers and a material read from a ".sty" file, so that one style serves many
// fences and a tuned fence can be written back as a style. The outline, elevation and the two
// switches (stepped runs, pickets on the other side) belong to the fence itself.
//
// The geometry is copies of four part models (post, rail, board, cap) placed by matrices, one
// mesh per run, into the fence's own model ("Fence%d"), whose root is replaced on every build.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "app/Shape.h"
#include "render/ModelObject.h"

class Model;
class Persist;
class Texture;

// The values of a style file, in file order after "[Class]".
struct FenceStyle {
    static constexpr const char* kDefaultTexture = "data\\deck_fence\\wood11.jpg";

    float postHeight = 72.0f;
    float boardWidth = 6.0f;
    float boardHeight = 72.0f;
    float boardSpacing = 1.0f;
    float boardOffset = 0.0f;
    float postSpacing = 96.0f;
    float railOffset = 8.0f;
    int railStyle = 0;
    int boardStyle = 0;
    int capStyle = 1;
    int numRails = 2;
    std::string texture = kDefaultTexture;

    bool operator==(const FenceStyle&) const = default;
};

// One run between two posts: ground points at both ends and the height a stepped run is held at.
struct FenceSegment {
    Vec3 start;
    Vec3 end;
    float level = 0.0f;
};

class Fence : public Object {
public:
    static constexpr int sClassKey = kClassFence;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdStyle = 4,
        kPropIdStepped = 5,
        kPropIdSwitchSides = 6,
        kPropIdEditPoints = 7,
        kPropIdTexture = 9,
        kPropIdRailStyle = 10,
        kPropIdPostHeight = 11,
        kPropIdPostSpacing = 12,
        kPropIdRailOffset = 13,
        kPropIdElevation = 14,
        kPropIdNumRails = 15,
        kPropIdCapStyle = 16,
        kPropIdBoardStyle = 17,
        kPropIdBoardWidth = 18,
        kPropIdBoardHeight = 19,
        kPropIdBoardSpacing = 20,
        kPropIdBoardOffset = 21,
    };

    static constexpr const char* kStyleFolder = "data\\deck_fence\\fence_style\\";
    static constexpr const char* kDefaultStyle = "data\\deck_fence\\fence_style\\fence style1.sty";
    static constexpr const char* kTextureFolder = "data\\deck_fence\\";
    static constexpr const char* kModelFolder = "data\\deck_fence\\fence_model\\";
    static constexpr const char* kPostModel = "data\\deck_fence\\fence_model\\fence_post.ism";
    static constexpr const char* kRailModel = "data\\deck_fence\\fence_model\\fence_rail.ism";
    static constexpr const char* kDetailTexture = "data\\deck_fence\\board\\board_detail.jpg";
    // Part-model sizes the placement matrices assume.
    static constexpr float kPartLength = 72.0f;
    static constexpr float kPostThickness = 3.5f;
    static constexpr float kBoardModelWidth = 6.0f;
    // An outline point nearer than this (horizontally) to the last post adds no run.
    static constexpr float kShortestRun = 8.0f;
    // Limits on what a style may ask for: more would only make runs too big to draw.
    static constexpr int kMaxRails = 64;
    static constexpr int kMaxBoardsPerRun = 512;

    // The part models by style value (other values: the first board, the square cap).
    static const char* BoardModelPath(int boardStyle);
    static const char* CapModelPath(int capStyle);

    // The construction defaults, an empty open outline and the model "Fence%d".
    Fence(int index, std::uint32_t magic);
    ~Fence() override;

    TW_OBJECT_CLASS(Object, "Fence")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Outside the walkthrough: draped again and rebuilt in the frame the terrain changed.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    const BoundingBox& GetBounds() override;
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    void BeginEdit(int kind) override;
    void EndEdit() override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    // The old geometry follows the new placement at once, then the fence is rebuilt (after a
    // drag, when one is open). A placement that cannot be inverted is refused (logged).
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Own operations -----------------------------------------------------------------------
    // The Add tool's and the wizard's placement: an open outline through the world points, the
    // style file's values, the texture (the style's when `texture` is empty), then draped and
    // built.
    void InitFromTool(const std::vector<Vec3>& points, const std::string& texture, const std::string& styleFile,
                      float elevation, bool stepped, bool switchSides);
    // Reads the style file named by the style path. A file that does not open shows "Error
    // opening %s" and leaves every value as it was.
    void LoadStyle();
    // The style values after "[Class]", strictly in file order (a key out of place takes its
    // missing value and the next key is looked for on the same line). Always true.
    bool ReadStyle(Persist& persist);
    // The style values with the fence's own material, "[Class]" first, as a style file reads
    // them back.
    void WriteStyle(Persist& persist) const;
    // A style file's values after "[Class]" (ReadStyle), and a whole style file.
    static FenceStyle ReadStyleValues(Persist& persist);
    static void WriteStyleValues(Persist& persist, const FenceStyle& style);
    // Writes the current values and texture as a style file at `path` (replaced whole or not at
    // all). On success the fence names that file; on failure "Error opening %s" and the fence
    // keeps naming its previous one.
    bool SaveStyle(const std::string& path);
    // Part models by the style, then the geometry, then the placement the geometry was made for.
    void Rebuild();

    const FenceStyle& Style() const { return mStyle; }
    const std::string& StylePath() const { return mStylePath; }
    const std::string& TextureName() const { return mTextureName; }
    float Elevation() const { return mElevation; }
    bool IsStepped() const { return mStepped; }
    bool SwitchesSides() const { return mSwitchSides; }
    Model* GetModel() const;

    // Geometry (FenceGeometry.cpp) ----------------------------------------------------------
    // The ground height under a point; the build's is the terrain's (surface mode 1).
    using GroundHeight = std::function<float(const Vec3&)>;
    struct BuildParams {
        FenceStyle style;
        float elevation = 0.0f;
        bool stepped = false;
        bool switchSides = false;
        Texture* texture = nullptr;
    };
    // What the last build made, for callers that look at its figures.
    struct BuildResult {
        std::vector<FenceSegment> segments;
        int posts = 0;
        int boards = 0;
        int rails = 0;
    };
    // Style values a builder can use: a post spacing below 1 or not finite becomes 96 (logged),
    // other non-finite values their construction defaults, the rail count at most kMaxRails.
    static FenceStyle UsableStyle(const FenceStyle& style);
    // Replaces the model's node tree with one mesh per run.
    static BuildResult Build(Model& model, Model* board, Model* cap, Model* post, Model* rail, const Shape& outline,
                             const BuildParams& params, const GroundHeight& ground);
    // Runs of at most `postSpacing` along the world points (see kShortestRun); `postSpacing`
    // must be at least 1.
    static std::vector<FenceSegment> CutSegments(const std::vector<Vec3>& points, float postSpacing, bool stepped,
                                                 bool closed, const GroundHeight& ground);
    // The highest ground on the line a..b, one sample an inch from a, and b's own height.
    static float HighestGround(const Vec3& a, const Vec3& b, const GroundHeight& ground);
    // Pickets that fit a run `length` long between the faces of its posts, and the equal gap
    // beside each; none when width + spacing is not positive. At most kMaxBoardsPerRun.
    static int BoardCount(float length, float width, float spacing, float& gap);
    // Heights of the rails above the run's start for posts `postHeight` high.
    static std::vector<float> RailHeights(float postHeight, int count, float railOffset);

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

private:
    static void AppendRows(PropList& list, const std::string& style, const std::string& texture, int stepped,
                           int switchSides);
    void SetTexture(const std::string& name);
    // Corners sharp, heights from the terrain, then a rebuild unless an edit of another kind
    // than 0 is open.
    void Drape();
    void RebuildUnlessDragging();

    Shape mShape;
    ResourceRef mModel;
    float mElevation = 0.0f;
    ResourceRef mTexture;
    std::string mTextureName;
    FenceStyle mStyle;
    bool mStepped = false;
    bool mSwitchSides = false;
    ResourceRef mBoardModel;
    ResourceRef mCapModel;
    ResourceRef mPostModel;
    ResourceRef mRailModel;
    int mEditKind = -1;
    modelobject::BuiltPlacement mPlacement;
    std::string mStylePath;
    BoundingBox mBounds;
};
