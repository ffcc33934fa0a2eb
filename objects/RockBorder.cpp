// Rock borders. Sections: construction; the rocks; drawing, picking and lightmaps;
// persistence; properties.

#include "objects/RockBorder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/DataStore.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Units.h"
#include "platform/res/Resources.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelLighting.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/RockBorderRocks.h"
#include "terrain/Terrain.h"

namespace {

// Turns an outline on the ground into rocks inside one generated model. The tool entry, Load, a
// new placement, an accepted property change and a terrain change all end in Rebuild, which drapes
// the outline, takes its curve as the path and lays the rocks afresh. The setters store values
// without touching the rocks, so texture, size, smoothing and outline must be in place before
// Rebuild runs. Drawing, picking and lightmaps hand the finished model to shared helpers.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrRockBorder = 1636,
    kStrEditPoints = 1652,
    kStrCornerSharpness = 1653,
    kStrClosed = 1654,
    kStrMaterial = 1773,
    kStrRockSize = 1779,
    kStrSmoother = 1780,
    kStrOptions = 1810,
};

constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrRockBorder)); }

// Shared by the class table, which passes the defaults, and by GetProps, which passes the current
// values, so both panels show the same rows in the same order.
void AppendRows(PropList& list, const std::string& texture, bool closed, bool smooth, float size, float sharpness) {
    list.PushBack(PropEntry(RockBorder::kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(RockBorder::kPropIdRockTex, texture, kPropTexture, res::ResString(kStrMaterial),
                            RockBorder::kTextureFolder));
    list.PushBack(PropEntry::InitChoice(RockBorder::kPropIdClosed, closed ? 1 : 0, res::ResString(kStrClosed), kPropCheckbox));
    list.PushBack(PropEntry::InitChoice(RockBorder::kPropIdSmooth, smooth ? 1 : 0, res::ResString(kStrSmoother), kPropCheckbox));
    list.PushBack(PropEntry::InitFloat(RockBorder::kPropIdSize, static_cast<int>(ValueKind::Length), size, 1, 6.0f, 60.0f,
                                       res::ResString(kStrRockSize), 6.0f, 60.0f));
    list.PushBack(PropEntry(RockBorder::kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(PropEntry::InitFloat(RockBorder::kPropIdSharpness, 0, sharpness, 0, 0.0f, 100.0f,
                                       res::ResString(kStrCornerSharpness), 0.0f, 100.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

RockBorder::RockBorder(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
    // Matches the unticked closed box in the class table.
    mShape.SetClosed(false);
    char name[32];
    // The longest name is 10 letters plus 11 characters for an int and the terminator, 22 in all,
    // so 32 is enough.
    std::snprintf(name, sizeof name, "RockBorder%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    SetRockTexture(kDefaultTexture);
}

RockBorder::~RockBorder() {
    mRockTex.Clear();
    mModel.Clear();
}

Model* RockBorder::GetModel() const { return mModel.As<Model>(); }

// Rocks already laid keep their old texture until the next Rebuild passes the new one on.
void RockBorder::SetRockTexture(const std::string& name) {
    mRockTexName = name;
    mRockTex.Set(render::FetchTexture(name));
}

void RockBorder::InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& sharpness, float rockSize,
                              bool smooth, bool closed, const std::string& textureName) {
    SetRockTexture(textureName);
    mSize = rockSize;
    mSmooth = smooth;
    std::vector<float> corners = sharpness;
    // Brings the list to one sharpness per point: with 5 points and 3 values the last two corners
    // get 0, and surplus values are cut off.
    corners.resize(points.size(), 0.0f);
    // The placement is the identity, so the points are taken as world positions.
    mShape.Set(Matrix(), points, corners, closed, nullptr);
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// The rocks

int RockBorder::PlaceRocks(Model* target, Texture* rockTexture, const std::vector<Vec3>& path, float rockSize,
                           bool smooth, bool clearFirst) {
    return rockborder::PlaceRocks(target, rockTexture, path, rockSize, smooth, clearFirst);
}

void RockBorder::Rebuild() {
    // Draping comes first, because the curve read next has to follow the new heights.
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    mLastPath = mShape.Curve();
    // Repeats the first point so that the walk also covers the closing edge: A B C D becomes A B C
    // D A. The empty test is needed because front() on an empty vector is undefined.
    if (mShape.IsClosed() && !mLastPath.empty()) mLastPath.push_back(mLastPath.front());
    // The scene tools write scenes without a data store: there are no templates to lay then.
    if (!gDataStore) return;
    // The final true clears the rocks of the previous rebuild; otherwise each rebuild would add
    // another set on top. The path is stored before this point, so LastPath is current even when
    // no rocks can be laid.
    PlaceRocks(GetModel(), mRockTex.As<Texture>(), mLastPath, mSize, mSmooth, true);
    MarkChanged();
}

void RockBorder::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // Asked on each update; a scene without terrain, or no scene at all, leaves the rocks as they
    // are.
    if (terrain && terrain->HasChanged()) Rebuild();
}

void RockBorder::SetMatrix(const Matrix& m) {
    mShape.SetPlacement(m);
    // The moved outline lies over other ground, so its heights and rocks have to be worked out
    // again.
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and lightmaps

const BoundingBox& RockBorder::GetBounds() { return mBounds = modelobject::GetBounds(GetModel()); }

void RockBorder::Render(RenderContext& rc) { modelobject::Draw(GetModel(), *this, rc, kDefaultColour, &mShape, kSelectionColour); }

void RockBorder::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, false); }

// The lightmap calls work on whatever meshes the last Rebuild left in the model.
void RockBorder::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void RockBorder::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void RockBorder::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool RockBorder::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Persistence

void RockBorder::Load(Persist& persist) {
    Object::Load(persist);
    std::string texture;
    persist.ReadString("RockTex", texture, kDefaultTexture);
    // A file without "Size" reads 0: the placement then lays a single rock rather than
    // walking forever.
    persist.ReadFloat("Size", mSize, 0.0f);
    // An infinite or NaN size from a file is treated like a missing one.
    if (!std::isfinite(mSize)) mSize = 0.0f;
    persist.ReadBool("Smooth", mSmooth, false);
    SetRockTexture(texture);
    mShape.Load(persist);
    // Runs once, after texture, size, smoothing and outline have all been read.
    Rebuild();
}

// The rocks themselves are not written; Load lays them again from these values and the outline.
void RockBorder::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("RockTex", mRockTexName);
    persist.WriteFloat("Size", mSize);
    persist.WriteBool("Smooth", mSmooth);
    mShape.Save(persist);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& RockBorder::PropertyTable() {
    static PropList table;
    return table;
}

void RockBorder::InitClass() {
    // The base table has to be filled before its rows are copied below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The table is static, so a second call must not append the rows again.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Leaves out the base table's row 0, as this class has put its own title first; of 6 base
        // rows, 5 are copied.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendRows(t, kDefaultTexture, false, false, kDefaultSize, 0.0f);
    }
    ClassDefaults::Register(sClassKey, t);
}

void RockBorder::GetProps(PropList& list) {
    // A list that already holds rows keeps its heading and just gains the option rows.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, mRockTexName, mShape.IsClosed(), mSmooth, mSize, mShape.GetSharpnessPercent());
}

// Accepted changes break out of the switch and share the Rebuild at the end; refused values and
// unknown ids return early and leave the rocks alone.
void RockBorder::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    switch (id) {
        case kPropIdRockTex:
            SetRockTexture(text);
            break;
        case kPropIdSize: {
            const float value = static_cast<float>(std::atof(text.c_str()));
            // atof also accepts words such as "inf" and "nan"; those keep the old size. Text that
            // is no number reads as 0.
            if (!std::isfinite(value)) return;
            mSize = value;
            break;
        }
        case kPropIdSmooth:
            // "1" switches it on; "0", negative numbers and text that is no number switch it off.
            mSmooth = std::atoi(text.c_str()) > 0;
            break;
        case kPropIdClosed:
            mShape.SetClosed(std::atoi(text.c_str()) > 0);
            break;
        case kPropIdSharpness:
            if (!mShape.SetSharpnessProperty(text, raw)) return;
            break;
        default:
            return;
    }
    Rebuild();
}

void RockBorder::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdRockTex:
            text = mRockTexName;
            break;
        case kPropIdSize:
            text = FloatText(mSize);
            break;
        case kPropIdSmooth:
            // Written as 1 or 0, the form SetProperty reads back.
            text = std::to_string(mSmooth ? 1 : 0);
            break;
        case kPropIdClosed:
            text = std::to_string(mShape.IsClosed() ? 1 : 0);
            break;
        case kPropIdSharpness:
            mShape.GetSharpnessText(text, raw);
            break;
        default:
            break;
    }
}
