#pragma once

// A model mounted on a house wall: the common base of doors, windows and building lights.
//
// The object hangs on one wall of one Building (its EdgeAttachment): whenever it is moved it
// snaps to the nearest wall of that building, facing into the house, at its mounting height
// (the requested Elevation, kept between the foot and the top of the wall). It follows the
// building when the building is rebuilt, paints the trim of its textures in the building's trim
// colour, and deletes itself ("Deleting orphaned wall object") once its building is gone.
//
// Tinted textures are shared copies in the texture cache named after their source with the
// colour ("door1__FFFFD2A6__.tga"), so every object of one texture and one trim colour uses one.
//
// The class is abstract and has no class key of its own: "is a wall object" is asked with
// WallObject::From, never with IsKindOf(0), which every control passes.

#include <cstdint>
#include <string>

#include "app/Object.h"
#include "app/Resource.h"
#include "structures/EdgeAttachment.h"

class Building;
class Model;
class Texture;

class WallObject : public Object {
public:
    enum PropId : int {
        kPropIdTitle = 2,
        kPropIdGroup = 3,
        kPropIdModel = 4,
        kPropIdElevation = 5,
    };
    static constexpr const char* kDefaultModel = "data\\default\\default.ism";
    // No wall is this far away: the answer of a search that found none.
    static constexpr float kNoWall = 9999999.0f;

    // Lightmap pass 1 and 3 only (building lights add the other); no model, no attachment.
    WallObject(int index, std::uint32_t magic);
    // Leaves its building's list and lets go of the model.
    ~WallObject() override;

    // The wall object behind a control, or null.
    static WallObject* From(Control* control);

    const char* GetClassName() const override { return "WallObject"; }

    // Control / Object ---------------------------------------------------------------------
    void Render(RenderContext& rc) override;
    // Outside the walkthrough: follows a changed building, or deletes itself when the building
    // is gone.
    void Update() override;
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    void HitTest(HitQuery& query) override;
    bool GetScreenRect(wnd::RECT* out) override;
    const BoundingBox& GetBounds() override;
    // Registers with the building again (after an undo brought the object back).
    void OnAddedToScene() override;
    // Leaves the building's list; the attachment stays for a later return.
    void OnRemovedFromScene() override;
    Object* GetHost() override;
    bool IsAttached() const override { return true; }
    void AddToLightmap(LightmapContext& context) override;
    void ClearLightmap() override;
    void SaveLightmap(DataStream& stream) override;
    bool LoadLightmap(DataStream& stream) override;
    const Matrix* GetMatrix() override { return &mMatrix; }
    // Snaps to the nearest wall of its own building (never another building's), then places
    // the model.
    void SetMatrix(const Matrix& m) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;

    // Own operations -------------------------------------------------------------------------
    // The placement tools' entry: the requested height, then the model at `position`.
    virtual void PlaceOnWall(const std::string& path, const Vec3& position, float elevation);
    // A fresh private instance of the model file, placed by `matrix` (snapped to the wall);
    // on a building, its textures tinted with the trim colour.
    virtual void SetModel(const std::string& path, const Matrix& matrix);

    // Hangs the object on that wall: false (nothing changed) when the host is no building or
    // has no wall starting at the attachment's point.
    bool AttachTo(const EdgeAttachment& attachment);
    // Hangs the object on the nearest wall of the nearest building of the scene; nothing when
    // the scene has none. Buildings are ranked by the distance to their nearest wall itself
    // (not its endless line, which can pass close by a far house); within the building the
    // wall is the one whose line passes nearest.
    void AttachToNearestWall(const Vec3& point);
    // Leaves the building: the attachment loses its host and point.
    void Detach();
    bool HasHost() const { return HostBuilding() != nullptr; }
    // Null unless the host is a building.
    const EdgeAttachment* GetAttachment() const { return HasHost() ? &mAttachment : nullptr; }
    // The height above the foot of the wall at which the model's origin hangs: Elevation,
    // lowered so that the model's top stays under the top of the wall (twice as high on a
    // gable wall) and raised so that its bottom stays above the foot; the raise wins.
    float GetMountHeight();

    // The building the attachment names, when it still exists and is one.
    Building* HostBuilding() const;
    Model* GetModel() const;
    // The persisted model name: the instance's source file, never the instance's own name.
    std::string ModelName() const;
    float Elevation() const { return mElevation; }
    std::uint32_t TintColour() const { return mTintColour; }

    // Texel changes of the trim tint, by the texel's alpha: up to 0x20 cut away, unchanged;
    // 0x21 to 0x9F glass, alpha 0xFF on the software device and 0x50 on the hardware one;
    // 0xA0 to 0xEF trim, its brightness times the colour, opaque; 0xF0 and above unchanged.
    static std::uint32_t TintTexel(std::uint32_t texel, std::uint32_t colour, bool softwareDevice);
    // Every texel of level 0, then the texture counts as having alpha.
    static void TintTexture(Texture* texture, std::uint32_t colour);
    // The shared copy's name: "<drive><folder><name>__<COLOUR>__<extension>".
    static std::string TintedTextureName(const std::string& source, std::uint32_t colour);

    // Class defaults: the rows 2 to 5 the subclasses copy.
    static PropList& PropertyTable();
    static void InitPropertyTable();

protected:
    // The title id of the concrete wall objects' tables (this class's own title is id 2).
    static constexpr int kPropIdFixtureTitle = 6;

    // Rows 3 to 5 with the given values (the class tables and GetProps share them).
    static void AppendOptionRows(PropList& list, const std::string& model, float elevation);
    // A concrete class's default table: its title ("Add <name>"), this class's rows after its
    // title with the model row naming `model` and browsing `folder`, the Elevation row's value
    // `elevation` when it is not 0.
    static void InitFixtureTable(PropList& table, int nameStringId, const char* model, const char* folder, float elevation);
    // A concrete class's rows for this object: its title ("Edit <name>") when the list is
    // empty, then this class's rows with the model row browsing `folder`.
    void GetFixtureProps(PropList& list, int nameStringId, const char* folder);
    // A fresh instance of the model file, placed by `matrix`; no tint (the building light's
    // SetModel shares this).
    void TakeModel(const std::string& path, const Matrix& matrix);
    void SetRootMatrix(const Matrix& m);

private:
    // The trim tint of every loaded diffuse texture of the model (shared copies).
    void TintModel(std::uint32_t colour);

    ResourceRef mModel;
    // The name given last; saved when there is no model (the content tools run without data).
    std::string mModelPath;
    EdgeAttachment mAttachment;
    float mElevation = 0.0f;
    std::uint32_t mTintColour = 0;
    Matrix mMatrix;
    BoundingBox mBounds;
    bool mOrphanLogged = false;
};
