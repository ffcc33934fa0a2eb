#pragma once

// A row of rocks laid along an outline drawn on the ground: the edging of a bed, a dry stream
// bank, a ring of stones. A template strip of rocks is repeated along the outline's curve,
// every rock turned to the curve and scaled to the border's rock size, and all rocks are
// merged into a few large meshes of the border's own generated model.
//
// The outline is draped on the terrain; the rocks are placed again whenever the outline, its
// placement, a property or the terrain under it changes.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Object.h"
#include "app/Resource.h"
#include "app/Shape.h"

class Model;
class Texture;

class RockBorder : public Object {
public:
    static constexpr int sClassKey = kClassRockBorder;
    static constexpr const char* kDefaultTexture = "data\\rock\\rock30.jpg";
    static constexpr const char* kTextureFolder = "data\\rock\\";
    static constexpr float kDefaultSize = 18.0f;

    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdRockTex = 4,
        kPropIdSize = 5,
        kPropIdSmooth = 6,
        kPropIdClosed = 7,
        kPropIdEditPoints = 8,
        kPropIdSharpness = 9,
    };

    // An empty open outline, a new empty model "RockBorder%d", rock size 18, the rock texture.
    RockBorder(int index, std::uint32_t magic);
    ~RockBorder() override;

    TW_OBJECT_CLASS(Object, "RockBorder")

    void Render(RenderContext& rc) override;
    // Placed again in the frame the scene's terrain changed.
    void Update() override;
    // "RockTex", "Size", "Smooth", then the outline; the rocks are placed at once.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override { return mShape.GetScreenRect(out); }
    const BoundingBox& GetBounds() override;
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    const Matrix* GetMatrix() override { return &mShape.Placement(); }
    void SetMatrix(const Matrix& m) override;
    Shape* GetShape() override { return &mShape; }
    void OnShapeChanged() override { Rebuild(); }
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // The rock-border Add tool's entry: texture, size and smoothing, the outline through the
    // points (fresh ids, identity placement), then the rocks.
    void InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& sharpness, float rockSize,
                      bool smooth, bool closed, const std::string& textureName);
    // Drapes the outline on the terrain and lays the rocks along its curve (a closed outline
    // walks back to its first point).
    void Rebuild();

    // Lays the template's rocks along `path` into `target` (see rockborder::PlaceRocks, which
    // the pond's rocky shore shares). Answers the number of rocks placed.
    static int PlaceRocks(Model* target, Texture* rockTexture, const std::vector<Vec3>& path, float rockSize,
                          bool smooth, bool clearFirst);

    Model* GetModel() const;
    float Size() const { return mSize; }
    bool Smooth() const { return mSmooth; }
    const std::string& RockTextureName() const { return mRockTexName; }
    void SetRockTexture(const std::string& name);
    // The path of the last rebuild, as handed to the placement.
    const std::vector<Vec3>& LastPath() const { return mLastPath; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    Shape mShape;
    ResourceRef mModel;
    float mSize = kDefaultSize;
    bool mSmooth = false;
    ResourceRef mRockTex;
    // Saved as it is: the scene tools and device-less tests keep the name alone.
    std::string mRockTexName = kDefaultTexture;
    std::vector<Vec3> mLastPath;
    BoundingBox mBounds;
};
