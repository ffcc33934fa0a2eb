#pragma once

// One model file placed on the terrain: a bridge, a bench, a statue, a lamp. It is also the
// base of every scene object that shows one loaded model at one position (plants, trees,
// rocks, lamps and the water features), which change the model folder, the ground query and
// the loaded model's materials, and add keys and property rows of their own.
//
// The object owns the placement: position in plan, elevation above the ground, per-axis size,
// three rotation angles in degrees, optional tilting to follow the terrain and a keep-
// proportions switch. From these it builds its model's root matrix, again whenever the terrain
// changes. The model is always a private instance of the named file, so each object carries
// its own root matrix and its own baked lighting; the persisted name is the file's.
//
// Subclass contract: constructors run this one first; Load and Save call these; SetModel
// overrides call the base first and then adjust the loaded model; UpdateTransform overrides
// call the base and may then mark their own dependants dirty; property tables start with the
// subclass's own title row and copy this class's rows after its title.

#include <cstdint>
#include <string>

#include "app/Object.h"
#include "app/Resource.h"

class Model;
class Texture;

class Accessory : public Object {
public:
    static constexpr int sClassKey = kClassAccessory;
    static constexpr const char* kDefaultModel = "data\\accessory\\bridge1.ism";
    static constexpr const char* kModelFolder = "data\\accessory\\";

    // Property ids. 7 to 13 have no rows in this class's table; callers reach them by id.
    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdModel = 4,
        kPropIdAlignToTerrain = 5,
        kPropIdElevation = 6,
        kPropIdSizeX = 7,
        kPropIdSizeY = 8,
        kPropIdSizeZ = 9,
        kPropIdAngleX = 10,
        kPropIdAngleY = 11,
        kPropIdAngleZ = 12,
        kPropIdAspect = 13,
        // The title row of every placed-model subclass's table.
        kPropIdSubclassTitle = 14,
    };

    // In the walkthrough, small models shrink towards their vertical axis between these eye
    // distances and vanish beyond the far one; models this large or larger always draw.
    static constexpr float kSmallExtent = 24.0f;
    static constexpr float kMediumExtent = 72.0f;
    static constexpr float kSmallNear = 360.0f;
    static constexpr float kSmallFar = 720.0f;
    static constexpr float kMediumNear = 720.0f;
    static constexpr float kMediumFar = 960.0f;
    // The scale tool never lets an axis of the size fall below this.
    static constexpr float kMinScaledSize = 4.0f;

    // Every placement field zero, both lightmap passes, aspect on.
    Accessory(int index, std::uint32_t magic);
    // Drops the model's use count before the Object part goes.
    ~Accessory() override;

    TW_OBJECT_CLASS(Object, "Accessory")

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Placed again in the frame the scene's terrain changed.
    void Update() override;
    // The group handle, the seven keys, then Place.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    // The model's world-space bounds (empty without a model).
    const BoundingBox& GetBounds() override;
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    Vec3 GetPosition() override { return mPos; }
    // Size over the model size, per axis.
    Vec3 GetScale() override;
    // The heading in radians.
    float GetAngle() override;
    void Translate(const Matrix& start, const Vec3& startPosition, const Vec3& offset) override;
    void Rotate(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, float angle,
                float angleDelta) override;
    void Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
               const Vec3& scaleDelta) override;
    // The model root's matrix (identity without a model).
    const Matrix* GetMatrix() override;
    // No matrix can be imposed: the placement fields make it.
    void SetMatrix(const Matrix& m) override {}
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Placement ------------------------------------------------------------------------------
    // Builds the model's root matrix from the placement; with AlignToTerrain the x and z
    // angles follow the terrain under the model first.
    virtual void UpdateTransform();
    // The ground under Pos, the object itself excluded: the terrain, and with `includeWater`
    // also the water of ponds and streams; 0 when nothing is there.
    virtual float GroundHeight(bool includeWater);
    // Takes a private instance of the model file and places the object again. A size not yet
    // given (every axis below 1e-6) becomes the model's natural size.
    virtual void SetModel(const std::string& path);

    // The one entry of every creation: stores the placement, then SetModel (the most derived).
    void Place(const std::string& path, const Vec3& position, const Vec3& size, const Vec3& anglesDeg,
               float elevation, bool alignToTerrain, bool aspect);
    // With Aspect on, y and z of Size follow x in the model's proportions.
    void ScaleKeepAspect();
    // The walkthrough's drawing: full, shrunk towards the vertical axis, or skipped by distance.
    void RenderFaded(RenderContext& rc);

    Model* GetModel() const;
    // The persisted model name: the instance's source file.
    std::string ModelName() const;
    float Elevation() const { return mElevation; }
    void SetElevation(float inches) { mElevation = inches; }
    const Vec3& Pos() const { return mPos; }
    void SetPos(const Vec3& position) { mPos = position; }
    const Vec3& Angles() const { return mAngles; }
    void SetAngles(const Vec3& degrees) { mAngles = degrees; }
    const Vec3& Size() const { return mSize; }
    void SetSize(const Vec3& inches) { mSize = inches; }
    const Vec3& ModelSize() const { return mModelSize; }
    const Vec3& ModelCentre() const { return mModelCentre; }
    bool AlignToTerrain() const { return mAlignToTerrain; }
    void SetAlignToTerrain(bool on) { mAlignToTerrain = on; }
    bool Aspect() const { return mAspect; }
    void SetAspect(bool on) { mAspect = on; }

    // Class defaults ------------------------------------------------------------------------
    static PropList& PropertyTable();
    static void InitClass();

protected:
    // The rows the placed-model subclasses take over from this class: `rows` (this class's
    // table or GetProps) after its title, without the align-to-terrain row, the model row
    // naming `model` in the subclass's browser `folder`.
    static void AppendSubclassRows(PropList& list, const PropList& rows, const std::string& model, const char* folder);
    // A subclass's class-default table while it is empty: its title row (id 14, "Add %s" with
    // the display name of string `nameString`), then the subclass rows with its default model.
    // Answers whether it filled the table (the subclass then adds its own rows and registers).
    static bool FillSubclassTable(PropList& table, int nameString, const char* model, const char* folder);
    // A subclass's current rows: its title row (id 14, "Edit %s") when the list is empty, then
    // the subclass rows with the current model.
    void GetSubclassProps(PropList& list, int nameString, const char* folder);
    // The subclasses' dressing of a freshly loaded model, over every mesh: with
    // `resetLighting` the baked lighting goes (plain white vertex colours); the near-detail
    // texture becomes `detailTexture`; with `replaceColour` the colour texture becomes `colour`.
    // Textures are taken only where a device can hold them.
    void DressMeshes(const char* detailTexture, bool resetLighting, bool replaceColour, Texture* colour);

private:
    // Rows 3 to 6 with the given values (the class table and GetProps share them).
    static void AppendOptionRows(PropList& list, const std::string& model, bool align, float elevation);
    // The tilt angles of AlignToTerrain from the terrain at the four corners of the bounds.
    void AlignAnglesToTerrain();

    ResourceRef mModel;
    // The name given to SetModel; saved when there is no model to ask (the content tools run
    // without a data store).
    std::string mModelPath;
    float mElevation = 0.0f;
    Vec3 mPos;
    Vec3 mAngles;
    Vec3 mSize;
    Vec3 mModelSize;
    Vec3 mModelCentre;
    bool mAlignToTerrain = false;
    bool mAspect = true;
    BoundingBox mBounds;
    Matrix mIdentity;
};
