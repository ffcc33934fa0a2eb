// Rocks: placed models wearing a rock texture of their own.

#include "objects/Rock.h"

#include <cmath>

#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/math/Units.h"
#include "platform/res/Resources.h"
#include "render/Texture.h"
#include "render/TextureName.h"

namespace {

// Keeps a rock's texture as a name for saving and a reference for drawing, and puts it on the
// meshes whenever a model is set. SetRockTexture changes just the name and the reference; SetModel
// is what dresses the meshes. The tool entry and Load therefore set the texture before the
// accessory part runs, and a texture change from the panel sets the same model again. The panel
// rows are the accessory's, with a texture row slipped in behind the model row.
enum : int {
    kStrRock = 1627,
    kStrWidth = 1704,
    kStrHeight = 1705,
    kStrDepth = 1706,
    kStrRotateX = 1707,
    kStrRotateY = 1708,
    kStrRotateZ = 1709,
    kStrScaleEvenly = 1749,
    kStrMaterial = 1773,
};

// Scale factors at or below this count as unusable when a new model takes over the old scale.
constexpr float kTiny = 1e-6f;

int KindOf(ValueKind kind) { return static_cast<int>(kind); }

// The texture row, right after the model row.
void InsertTextureRow(PropList& list, const std::string& name) {
    PropEntry row(Rock::kPropIdRockTex, name, kPropTexture, res::ResString(kStrMaterial), Rock::kTextureFolder);
    const int model = list.Find(Accessory::kPropIdModel);
    auto& entries = list.Entries();
    // With the model row at index 3 the new row lands at index 4; without a model row it goes to
    // the end.
    entries.insert(model >= 0 ? entries.begin() + model + 1 : entries.end(), std::move(row));
}

}  // namespace

Rock::Rock(int index, std::uint32_t magic) : Accessory(index, magic) { SetRockTexture(kDefaultTexture); }

Rock::~Rock() { mRockTex.Clear(); }

Texture* Rock::RockTexture() const { return mRockTex.As<Texture>(); }

// The name is kept whatever the fetch yields, so Save writes the name that was asked for. Meshes
// already dressed don't change here.
void Rock::SetRockTexture(const std::string& name) {
    mRockTexName = name;
    mRockTex.Set(render::FetchTexture(name));
}

void Rock::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation,
                        const std::string& textureName) {
    SetRockTexture(textureName);
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
}

void Rock::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    DressMeshes(kDetailTexture, false, true, RockTexture());
}

void Rock::Load(Persist& persist) {
    std::string name;
    persist.ReadString("RockTex", name, kDefaultTexture);
    SetRockTexture(name);
    Accessory::Load(persist);
}

void Rock::Save(Persist& persist) {
    persist.WriteString("RockTex", mRockTexName);
    Accessory::Save(persist);
}

void Rock::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    if (id == kPropIdModel) {
        // Read before the base call, which brings in the new model. With a kept scale of 1.5 and a
        // new model 40 wide, the rock becomes 60 wide.
        const Vec3 kept = GetScale();
        Accessory::SetProperty(id, text, raw);
        // A zero, negative or NaN factor on one axis would spoil the new size, so the size the
        // base call left stays instead.
        if (kept.x > kTiny && kept.y > kTiny && kept.z > kTiny) {
            const Vec3& model = ModelSize();
            SetSize(Vec3(model.x * kept.x, model.y * kept.y, model.z * kept.z));
            UpdateTransform();
        }
        return;
    }
    if (id == kPropIdRockTex) {
        SetRockTexture(text);
        // A fresh instance, so that only this rock's meshes change.
        SetModel(ModelName());
        return;
    }
    Accessory::SetProperty(id, text, raw);
}

void Rock::GetProperty(int id, std::string& text, PropRawValues* raw) {
    if (id == kPropIdRockTex) {
        text = mRockTexName;
        return;
    }
    Accessory::GetProperty(id, text, raw);
}

PropList& Rock::PropertyTable() {
    static PropList table;
    return table;
}

void Rock::InitClass() {
    // The row goes in only when the shared table reports a fill, because it is placed relative to
    // the model row found there.
    if (FillSubclassTable(PropertyTable(), kStrRock, kDefaultModel, kModelFolder)) InsertTextureRow(PropertyTable(), kDefaultTexture);
    ClassDefaults::Register(sClassKey, PropertyTable());
}

void Rock::GetProps(PropList& list) {
    GetSubclassProps(list, kStrRock, kModelFolder);
    // Must follow the base rows, since the insertion searches the list for the model row.
    InsertTextureRow(list, mRockTexName);
    const Vec3& size = Size();
    const Vec3& angles = Angles();
    const auto sizeRow = [&](int propId, float value, int label) {
        list.PushBack(PropEntry::InitFloat(propId, KindOf(ValueKind::Length), value, 1, 3.0f, 120.0f, res::ResString(label)));
    };
    const auto angleRow = [&](int propId, float value, int label) {
        list.PushBack(PropEntry::InitFloat(propId, KindOf(ValueKind::Angle), value, 1, 0.0f, 359.0f, res::ResString(label)));
    };
    sizeRow(kPropIdSizeX, size.x, kStrWidth);
    // Depth is the z size and height the y size, so the rows run x, z, y.
    sizeRow(kPropIdSizeZ, size.z, kStrDepth);
    sizeRow(kPropIdSizeY, size.y, kStrHeight);
    angleRow(kPropIdAngleX, angles.x, kStrRotateX);
    angleRow(kPropIdAngleY, angles.y, kStrRotateY);
    angleRow(kPropIdAngleZ, angles.z, kStrRotateZ);
    list.PushBack(PropEntry::InitChoice(kPropIdAspect, Aspect() ? 1 : 0, res::ResString(kStrScaleEvenly), kPropCheckbox));
}
