#pragma once

// A retaining wall: solid masonry along a drawn outline, open or closed, over the terrain.
// Every outline point carries its own width (data channel 0) and height (channel 1), so a
// wall can taper and step. The faces are lofted between smooth border curves; the top follows
// the ground along the centre line (upright), is held level over the whole wall (level), or
// leans with the ground under each side (neither). An optional cap of another material
// overhangs the top.
//
// Every change rebuilds the wall's own model ("RetWall%d") at once: there is no drag-time
// shortcut. `Edging` is the same object with smaller ranges, its own material and no cap.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Resource.h"
#include "app/Shape.h"

class Material;
class Model;
class ModelNode;
class Texture;

class RetWall : public Object {
public:
    static constexpr int sClassKey = kClassRetWall;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdTexture = 4,
        kPropIdCapTexture = 5,
        kPropIdClosed = 6,
        kPropIdLevel = 7,
        kPropIdEditPoints = 8,
        kPropIdWidth = 9,
        kPropIdSharpness = 10,
        kPropIdHeight = 11,
    };

    static constexpr int kWidthChannel = 0;
    static constexpr int kHeightChannel = 1;
    static constexpr float kMinWidth = 6.0f;
    static constexpr float kMaxWidth = 60.0f;
    static constexpr float kMinHeight = 1.0f;
    static constexpr float kMaxHeight = 360.0f;
    static constexpr float kDefaultWidth = 6.0f;
    static constexpr float kDefaultHeight = 36.0f;
    static constexpr float kDefaultCapOverhang = 1.0f;
    static constexpr float kDefaultCapThickness = 2.0f;
    static constexpr const char* kDefaultTexture = "data\\retwall\\brick19.jpg";
    static constexpr const char* kDefaultCapTexture = "data\\retwall\\brick7.jpg";
    static constexpr const char* kTextureFolder = "data\\retwall\\";

    // The texture of the class default (row 4 of the class's table), the cap texture of row 5
    // and a new empty model "RetWall%d".
    RetWall(int index, std::uint32_t magic);
    ~RetWall() override;

    TW_OBJECT_CLASS(Object, "RetWall")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Rebuilt in the frame the terrain changed.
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
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    // The new placement, then a full rebuild.
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override { ApplyRebuildRule(); }
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Own operations -----------------------------------------------------------------------
    // The Add tool's creation: the outline through the points with identity placement and
    // fresh ids, its width and height channels (ranges 6..60 and 1..360), the flags, then a
    // rebuild.
    void InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                      const std::vector<float>& widths, const std::vector<float>& heights, bool upright, bool level,
                      bool useCap);
    // Level forces upright on; the outline is draped on the terrain; the model is made again.
    void ApplyRebuildRule();
    // The model made again from the outline and the settings as they are.
    void Rebuild();

    bool IsUpright() const { return mUpright; }
    bool IsLevel() const { return mLevel; }
    bool UsesCap() const { return mUseCap; }
    const std::string& TextureName() const { return mTextureName; }
    const std::string& CapTextureName() const { return mCapTextureName; }
    Model* GetModel() const;

    // Geometry ----------------------------------------------------------------------------
    struct BuildParams {
        bool upright = true;
        bool level = false;
        bool useCap = true;
        float capOverhang = kDefaultCapOverhang;
        float capThickness = kDefaultCapThickness;
    };
    // The loft densities: columns across the widest point, rows along the outline's control
    // polygon, each at one per terrain cell (6 inches) within the builder's limits.
    static int ColumnsAcross(float largestWidth);
    static int RowsAlong(float length);
    static int CapSideRows(float capThickness);
    // Adds the wall's meshes (and the cap's) to `node`. An outline without both channels or
    // with fewer than 2 points adds nothing.
    static void Build(ModelNode& node, const Shape& outline, const BuildParams& params, const Material& wall,
                      const Material& cap);

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    // The table filled once, without registering it (the edging's table is made from it).
    static PropList& BuildPropertyTable();
    static void InitClass();

protected:
    // What a row set differs in between the wall and the edging.
    struct RowStyle {
        bool level = true;      // the "Level" row
        bool capTexture = true; // the "Cap material" row
        int textureLabel = 0;   // string id of the material row's label
        float minWidth = kMinWidth, maxWidth = kMaxWidth;
        float minHeight = kMinHeight, maxHeight = kMaxHeight;
    };
    static RowStyle WallRowStyle();
    static std::string TableValue(PropList& table, int id, const char* fallback);
    // Rows 3 to 11 with the given values, in table order (closed < 0: no "Closed" row).
    static void AppendRows(PropList& list, const RowStyle& style, const std::string& texture,
                           const std::string& capTexture, int closed, int level, float width, float height,
                           float sharpness);
    void AppendCurrentRows(PropList& list, const RowStyle& style);
    // The outline's two channels, with these ranges (values kept; missing channels added).
    void SetChannelRanges(float minWidth, float maxWidth, float minHeight, float maxHeight);
    void SetTexture(const std::string& name);
    void SetCapTexture(const std::string& name);

private:
    Shape mShape;
    ResourceRef mTexture;
    ResourceRef mModel;
    bool mUpright = true;
    bool mLevel = false;
    bool mUseCap = true;
    float mCapOverhang = kDefaultCapOverhang;
    float mCapThickness = kDefaultCapThickness;
    ResourceRef mCapTexture;
    std::string mTextureName;
    std::string mCapTextureName;
    BoundingBox mBounds;
};
