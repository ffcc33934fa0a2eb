// The retaining wall as a scene object. Sections: construction and textures; rebuilding;
// drawing, picking and lightmaps; persistence; properties. The geometry is in
// RetWallGeometry.cpp.

#include "structures/RetWall.h"

#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Material.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/ModelLighting.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/Terrain.h"

namespace {

constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrRetWall = 1621,
    kStrWidth = 1650,
    kStrHeight = 1651,
    kStrEditPoints = 1652,
    kStrSharpness = 1653,
    kStrClosed = 1654,
    kStrLevel = 1656,
    kStrWallMaterial = 1772,
    kStrCapMaterial = 1775,
    kStrOptions = 1810,
};

constexpr int kKindNumber = 0;
constexpr int kKindLength = 1;

// The edit and add strings are formats that take the object's name, so one name string serves both
// panel titles.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrRetWall)); }

}  // namespace

// The value of a row of a class-default table (the Add tool's panel edits them), or the
// construction default while the class is not initialised.
std::string RetWall::TableValue(PropList& table, int id, const char* fallback) {
    const PropEntry* e = table.FindEntry(id);
    return e ? e->value : std::string(fallback);
}

// ---------------------------------------------------------------------------------------------
// Construction and textures

RetWall::RetWall(int index, std::uint32_t magic) : Object(index, magic) {
    // Gives the new outline both channels before anything can read them.
    SetChannelRanges(kMinWidth, kMaxWidth, kMinHeight, kMaxHeight);
    SetTexture(TableValue(PropertyTable(), kPropIdTexture, kDefaultTexture));
    char name[32];
    std::snprintf(name, sizeof name, "RetWall%d", render::NextNameNumber());
    // The number keeps model names apart. The model gets no meshes here; the first rebuild comes
    // from InitFromTool, Load or a later change.
    mModel.Set(App::CreateModel(name));
    SetCapTexture(TableValue(PropertyTable(), kPropIdCapTexture, kDefaultCapTexture));
}

RetWall::~RetWall() {
    mTexture.Clear();
    mModel.Clear();
    mCapTexture.Clear();
}

Model* RetWall::GetModel() const { return mModel.As<Model>(); }

void RetWall::SetTexture(const std::string& name) {
    // The name is kept as given, whatever the fetch yields, because Save and GetProperty answer
    // from it. Neither setter rebuilds, so the caller must follow with ApplyRebuildRule for the
    // meshes to show the new texture.
    mTextureName = name;
    mTexture.Set(render::FetchTexture(name));
}

void RetWall::SetCapTexture(const std::string& name) {
    mCapTextureName = name;
    mCapTexture.Set(render::FetchTexture(name));
}

void RetWall::SetChannelRanges(float minWidth, float maxWidth, float minHeight, float maxHeight) {
    if (mShape.GetChannelCount() <= kHeightChannel) {
        // A file without the two channels: keep the channels it has and add the missing ones
        // (values 0), so that the builder and the panel always find both.
        std::vector<ShapeChannel> kept;
        // The channels are copied out before the resize and put back after it, so their contents
        // do not depend on how the resize treats them. An outline with only a width gets channel 0
        // back and a new channel 1 for the height.
        for (int c = 0; c < mShape.GetChannelCount(); ++c) kept.push_back(mShape.GetChannel(c));
        mShape.SetChannelCount(kHeightChannel + 1);
        for (size_t c = 0; c < kept.size(); ++c) mShape.GetChannel(static_cast<int>(c)) = kept[c];
    }
    // The null stands where InitFromTool passes its values: here only the range is set.
    mShape.SetChannelInfo(kWidthChannel, minWidth, maxWidth, nullptr, false);
    mShape.SetChannelInfo(kHeightChannel, minHeight, maxHeight, nullptr, false);
}

void RetWall::InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& sharpness, bool closed,
                           const std::vector<float>& widths, const std::vector<float>& heights, bool upright,
                           bool level, bool useCap) {
    // The outline comes first, since the channel values that follow belong to its points.
    mShape.Set(Matrix(), points, sharpness, closed, nullptr);
    mShape.SetChannelCount(2);
    mShape.SetChannelInfo(kWidthChannel, kMinWidth, kMaxWidth, &widths, false);
    mShape.SetChannelInfo(kHeightChannel, kMinHeight, kMaxHeight, &heights, false);
    // The flags must be in place before ApplyRebuildRule, which reads mLevel and may turn mUpright
    // on.
    mUpright = upright;
    mLevel = level;
    mUseCap = useCap;
    ApplyRebuildRule();
}

// ---------------------------------------------------------------------------------------------
// Rebuilding

void RetWall::ApplyRebuildRule() {
    // This changes the stored flag, not just the build: switching level off later leaves the wall
    // upright, and Save writes it so.
    if (mLevel) mUpright = true;
    // Draping has to come before Rebuild, which takes the point heights from the outline as they
    // are.
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    Rebuild();
}

// Empties the existing root node and fills it again, so the model and its node stay the same
// objects across rebuilds. It neither drapes the outline nor enforces the level rule; code that
// changed the shape or a flag should go through ApplyRebuildRule.
void RetWall::Rebuild() {
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    ModelNode* root = model->GetRootNode();
    if (!root) return;
    // Done before the device check, so without a device the node is left empty rather than holding
    // meshes of an earlier outline.
    root->DeleteMeshes();
    // Meshes live in device buffers: without a device (the scene generator) the outline is
    // all there is to keep.
    if (gDevice) {
        const ColorValue white = ColorValue::FromArgb(0xFFFFFFFFu);
        const Material wall(white, mTexture.As<Texture>(), 0, false, false);
        const Material cap(white, mCapTexture.As<Texture>(), 0, false, false);
        // The parameters carry the settings across because Build is static and sees nothing of the
        // object but its outline.
        BuildParams params;
        params.upright = mUpright;
        params.level = mLevel;
        params.useCap = mUseCap;
        params.capOverhang = mCapOverhang;
        params.capThickness = mCapThickness;
        Build(*root, mShape, params, wall, cap);
    }
    // Needed even when nothing was built, as the old meshes are gone and GetBounds answers from
    // the model.
    model->MarkBoundsDirty();
}

void RetWall::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // Runs the full rule and not just Rebuild, because the outline's points must be draped on the
    // changed ground first. With no scene or no terrain the wall stays as it is.
    if (terrain && terrain->HasChanged()) ApplyRebuildRule();
}

void RetWall::SetMatrix(const Matrix& m) {
    // Moving the wall puts other ground under its points, so a new placement needs draping as well
    // as new meshes.
    mShape.SetPlacement(m);
    ApplyRebuildRule();
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and lightmaps

void RetWall::Render(RenderContext& rc) { modelobject::Draw(GetModel(), *this, rc, kDefaultColour, &mShape, kDefaultColour); }

void RetWall::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, false); }

bool RetWall::GetScreenRect(wnd::RECT* out) { return mShape.GetScreenRect(out); }

const BoundingBox& RetWall::GetBounds() {
    // Kept in a member because a reference is returned. The next call overwrites it, so a caller
    // that needs the old bounds must copy them.
    mBounds = modelobject::GetBounds(GetModel());
    return mBounds;
}

void RetWall::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void RetWall::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void RetWall::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool RetWall::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Persistence

void RetWall::Save(Persist& persist) {
    // The keys here must match those in Load. Cap overhang and thickness are not written, so a
    // loaded wall keeps the values it was constructed with.
    Object::Save(persist);
    persist.WriteBool("Upright", mUpright);
    persist.WriteBool("Level", mLevel);
    persist.WriteString("Texture", mTextureName);
    persist.WriteBool("UseCap", mUseCap);
    persist.WriteString("CapTexture", mCapTextureName);
    mShape.Save(persist);
}

void RetWall::Load(Persist& persist) {
    Object::Load(persist);
    // A missing key turns the flag off, although a newly constructed wall starts upright and with
    // a cap. Data without "UseCap" therefore loads as a wall without one.
    persist.ReadBool("Upright", mUpright, false);
    persist.ReadBool("Level", mLevel, false);
    std::string texture, capTexture;
    persist.ReadString("Texture", texture, kDefaultTexture);
    persist.ReadBool("UseCap", mUseCap, false);
    persist.ReadString("CapTexture", capTexture, kDefaultCapTexture);
    SetTexture(texture);
    SetCapTexture(capTexture);
    mShape.Load(persist);
    // Only an outline lacking a channel gets the wall's standard ranges; otherwise those that came
    // with the shape stay.
    if (mShape.GetChannelCount() <= kHeightChannel) SetChannelRanges(kMinWidth, kMaxWidth, kMinHeight, kMaxHeight);
    // Comes last, when flags, textures and outline are all in place. It drapes the outline again,
    // so the wall follows the present terrain and not the heights it was saved with.
    ApplyRebuildRule();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& RetWall::PropertyTable() {
    // One table for the class, created on the first call, so it can be used whatever the order of
    // static initialisation. Callers get a reference and share any change made to it.
    static PropList table;
    return table;
}

RetWall::RowStyle RetWall::WallRowStyle() {
    // The ranges and optional rows come from RowStyle's own initialisers, which describe the wall;
    // only the label has to be filled in.
    RowStyle style;
    style.textureLabel = kStrWallMaterial;
    return style;
}

void RetWall::AppendRows(PropList& list, const RowStyle& style, const std::string& texture,
                         const std::string& capTexture, int closed, int level, float width, float height,
                         float sharpness) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(
        PropEntry(kPropIdTexture, texture, kPropTexture, res::ResString(style.textureLabel), kTextureFolder));
    if (style.capTexture) {
        list.PushBack(
            PropEntry(kPropIdCapTexture, capTexture, kPropTexture, res::ResString(kStrCapMaterial), kTextureFolder));
    }
    // Takes three states: 0 and 1 add the row unticked or ticked, and a negative value leaves it
    // out. The class table passes -1, a placed wall its real state.
    if (closed >= 0) list.PushBack(PropEntry::InitChoice(kPropIdClosed, closed, res::ResString(kStrClosed), kPropCheckbox));
    if (style.level) list.PushBack(PropEntry::InitChoice(kPropIdLevel, level, res::ResString(kStrLevel), kPropCheckbox));
    // Carries no value: SetProperty and GetProperty both leave this id to their default case.
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(PropEntry::InitFloat(kPropIdWidth, kKindLength, width, 0, style.minWidth, style.maxWidth,
                                       res::ResString(kStrWidth)));
    // Height has id 11 but stands before sharpness with id 10, so rows must be looked up by id and
    // not by position.
    list.PushBack(PropEntry::InitFloat(kPropIdHeight, kKindLength, height, 0, style.minHeight, style.maxHeight,
                                       res::ResString(kStrHeight)));
    list.PushBack(PropEntry::InitFloat(kPropIdSharpness, kKindNumber, sharpness, 0, 0.0f, 100.0f,
                                       res::ResString(kStrSharpness)));
}

PropList& RetWall::BuildPropertyTable() {
    // The base table must be filled before its rows are copied below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // Filling only an empty table lets this be called repeatedly without doubling the rows or
    // losing edited defaults.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Copies all base rows but the first, whose place the title above has taken.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendRows(t, WallRowStyle(), kDefaultTexture, kDefaultCapTexture, -1, 0, kDefaultWidth, kDefaultHeight,
                   0.0f);
    }
    return t;
}

void RetWall::InitClass() { ClassDefaults::Register(sClassKey, BuildPropertyTable()); }

void RetWall::AppendCurrentRows(PropList& list, const RowStyle& style) {
    AppendRows(list, style, mTextureName, mCapTextureName, mShape.IsClosed() ? 1 : 0, mLevel ? 1 : 0,
               mShape.GetChannelValue(kWidthChannel), mShape.GetChannelValue(kHeightChannel),
               mShape.GetSharpnessPercent());
}

void RetWall::GetProps(PropList& list) {
    // A list that already has rows keeps its own title, and the wall's rows are added after them.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendCurrentRows(list, WallRowStyle());
}

// A `break` leads to the rebuild at the end, while a `return` skips it, so an unknown id or a
// refused number costs nothing. A new property that affects the geometry must leave its case by
// `break`.
void RetWall::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    switch (id) {
        case kPropIdTexture:
            SetTexture(text);
            break;
        case kPropIdCapTexture:
            SetCapTexture(text);
            break;
        case kPropIdClosed:
            // Text that is not a number reads as 0 and so means off, as does a negative number.
            mShape.SetClosed(std::atoi(text.c_str()) > 0);
            break;
        case kPropIdLevel:
            mLevel = std::atoi(text.c_str()) > 0;
            break;
        case kPropIdWidth:
            if (!mShape.SetChannelProperty(kWidthChannel, text, raw)) return;
            break;
        case kPropIdHeight:
            if (!mShape.SetChannelProperty(kHeightChannel, text, raw)) return;
            break;
        case kPropIdSharpness:
            if (!mShape.SetSharpnessProperty(text, raw)) return;
            break;
        default:
            return;
    }
    ApplyRebuildRule();
}

// Unknown ids leave `text` as the caller had it. The raw values are passed on only for width,
// height and sharpness; the flags answer "1" or "0", which SetProperty reads back unchanged.
void RetWall::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdTexture:
            text = mTextureName;
            break;
        case kPropIdCapTexture:
            text = mCapTextureName;
            break;
        case kPropIdClosed:
            text = mShape.IsClosed() ? "1" : "0";
            break;
        case kPropIdLevel:
            text = mLevel ? "1" : "0";
            break;
        case kPropIdWidth:
            mShape.GetChannelText(kWidthChannel, text, raw);
            break;
        case kPropIdHeight:
            mShape.GetChannelText(kHeightChannel, text, raw);
            break;
        case kPropIdSharpness:
            mShape.GetSharpnessText(text, raw);
            break;
        default:
            break;
    }
}
