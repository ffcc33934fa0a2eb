// The fence as a scene object. Sections: construction and textures; style files; rebuilding;
// drawing, picking and lightmaps; edits and transforms; persistence; properties. The geometry
// is in FenceGeometry.cpp.

#include "structures/Fence.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/TextSink.h"
#include "app/math/HitQuery.h"
#include "platform/res/Resources.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "render/Device.h"
#include "render/Model.h"
#include "render/ModelLighting.h"
#include "render/ModelObject.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/Terrain.h"

namespace {

// Keeps a fence's outline, style values and switches, and turns them into a model along one path:
// the outline is draped on the terrain, then Rebuild makes the geometry from the current values.
// Creation, loading, terrain changes, transforms and accepted property edits all end in that pair.
// While an edit of a nonzero kind is open the rebuild is put off, and EndEdit makes up for it. The
// scene stores the path of the style file rather than its numbers, so tuned numbers outlive a
// reload only if SaveStyle has written them to a file.
constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;

enum : int {
    kStrErrorOpening = 1100,
    kStrFence = 1612,
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrEditPoints = 1652,
    kStrStyle = 1685,
    kStrStepped = 1688,
    kStrSwitchSides = 1694,
    kStrMaterial = 1773,
    kStrOptions = 1810,
};

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrFence)); }

// A texture name from a scene or style file: one that would reach outside the data folder, or
// none at all, gives the default material.
std::string SafeTextureName(const std::string& name) {
    return render::SafeTextureName(name, FenceStyle::kDefaultTexture, "Fence", render::EmptyTextureName::kFallback);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and textures

const char* Fence::BoardModelPath(int boardStyle) {
    // Style 0 and any unknown number give the square board, so a path comes back for every value a
    // style file may hold.
    switch (boardStyle) {
        case 1:
            return "data\\deck_fence\\fence_model\\fence_board_round.ism";
        case 2:
            return "data\\deck_fence\\fence_model\\fence_board_dogear.ism";
        case 3:
            return "data\\deck_fence\\fence_model\\fence_board_gothic.ism";
        case 4:
            return "data\\deck_fence\\fence_model\\fence_board_frenchgothic.ism";
        default:
            return "data\\deck_fence\\fence_model\\fence_board_square.ism";
    }
}

const char* Fence::CapModelPath(int capStyle) {
    // Style 0 gets the square cap's path here as well; it is Rebuild that leaves the caps out for
    // 0.
    switch (capStyle) {
        case 2:
            return "data\\deck_fence\\fence_model\\fence_cap_round.ism";
        case 3:
            return "data\\deck_fence\\fence_model\\fence_cap_point.ism";
        default:
            return "data\\deck_fence\\fence_model\\fence_cap_square.ism";
    }
}

Fence::Fence(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
    mShape.SetClosed(false);
    char name[32];
    std::snprintf(name, sizeof name, "Fence%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    // The class default wins when the table has a texture row. Before InitClass has filled the
    // table, the built-in name is used.
    std::string texture = FenceStyle::kDefaultTexture;
    if (const PropEntry* e = PropertyTable().FindEntry(kPropIdTexture)) texture = e->value;
    SetTexture(texture);
}

Fence::~Fence() {
    mTexture.Clear();
    mBoardModel.Clear();
    mCapModel.Clear();
    mPostModel.Clear();
    mRailModel.Clear();
    mModel.Clear();
}

Model* Fence::GetModel() const { return mModel.As<Model>(); }

void Fence::SetTexture(const std::string& name) {
    // The name is kept beside the resource because saving, the property panel and WriteStyle all
    // work with the name.
    mTextureName = name;
    mTexture.Set(render::FetchTexture(name));
}

void Fence::InitFromTool(const std::vector<Vec3>& points, const std::string& texture, const std::string& styleFile,
                         float elevation, bool stepped, bool switchSides) {
    // One value per point, all of them sharp.
    const std::vector<float> sharpness(points.size(), 1.0f);
    mShape.Set(Matrix(), points, sharpness, false, nullptr);
    mStylePath = styleFile;
    mSwitchSides = switchSides;
    // A NaN or infinite elevation is stored as 0, the same rule that Load applies.
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    mStepped = stepped;
    // Has to come before the texture is chosen, since an empty texture argument takes the one
    // named by the style just read. If the file does not open, mStyle still holds what it had
    // before.
    LoadStyle();
    SetTexture(texture.empty() ? SafeTextureName(mStyle.texture) : texture);
    Drape();
    RebuildUnlessDragging();
}

// ---------------------------------------------------------------------------------------------
// Style files

void Fence::LoadStyle() {
    // Without a data store, or when the file does not open, the error is shown and mStyle is left
    // untouched.
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(mStylePath) : nullptr;
    if (!stream) {
        App::Error(kStrErrorOpening, mStylePath);
        return;
    }
    Persist persist(stream.get());
    std::string className;
    // The class line comes first in the file and is read past before the values; the name itself
    // is not used.
    persist.ReadString("[Class]", className, "");
    ReadStyle(persist);
    stream->Close();
}

FenceStyle Fence::ReadStyleValues(Persist& persist) {
    // A missing number reads as 0, not as the default in FenceStyle. A file without PostSpacing
    // therefore gives 0 rather than 96, and it is left to the builder's limits to make that
    // usable. The order of the keys must stay the same as in WriteStyleValues.
    FenceStyle s;
    persist.ReadFloat("PostHeight", s.postHeight, 0.0f);
    persist.ReadFloat("BoardWidth", s.boardWidth, 0.0f);
    persist.ReadFloat("BoardHeight", s.boardHeight, 0.0f);
    persist.ReadFloat("BoardSpacing", s.boardSpacing, 0.0f);
    persist.ReadFloat("BoardOffset", s.boardOffset, 0.0f);
    persist.ReadFloat("PostSpacing", s.postSpacing, 0.0f);
    persist.ReadFloat("RailOffset", s.railOffset, 0.0f);
    persist.ReadInt("RailStyle", s.railStyle, 0);
    persist.ReadInt("BoardStyle", s.boardStyle, 0);
    persist.ReadInt("CapStyle", s.capStyle, 0);
    persist.ReadInt("NumRails", s.numRails, 0);
    persist.ReadString("Texture", s.texture, FenceStyle::kDefaultTexture);
    return s;
}

void Fence::WriteStyleValues(Persist& persist, const FenceStyle& style) {
    // ReadStyleValues expects the keys in this order, so a new key has to go in at the same place
    // in both methods.
    persist.WriteString("[Class]", "Fence");
    persist.WriteFloat("PostHeight", style.postHeight);
    persist.WriteFloat("BoardWidth", style.boardWidth);
    persist.WriteFloat("BoardHeight", style.boardHeight);
    persist.WriteFloat("BoardSpacing", style.boardSpacing);
    persist.WriteFloat("BoardOffset", style.boardOffset);
    persist.WriteFloat("PostSpacing", style.postSpacing);
    persist.WriteFloat("RailOffset", style.railOffset);
    persist.WriteInt("RailStyle", style.railStyle);
    persist.WriteInt("BoardStyle", style.boardStyle);
    persist.WriteInt("CapStyle", style.capStyle);
    persist.WriteInt("NumRails", style.numRails);
    persist.WriteString("Texture", style.texture);
}

bool Fence::ReadStyle(Persist& persist) {
    // The values are kept as read, so that the file writes back as it was; the builder takes
    // only usable ones (UsableStyle).
    mStyle = ReadStyleValues(persist);
    return true;
}

void Fence::WriteStyle(Persist& persist) const {
    // Works on a copy: a material picked for the fence changes mTextureName and not
    // mStyle.texture, so the current name is put in for writing and mStyle stays as it was read.
    FenceStyle style = mStyle;
    style.texture = mTextureName;
    WriteStyleValues(persist, style);
}

bool Fence::SaveStyle(const std::string& path) {
    // The whole style is composed in memory first, so the disk is not touched until the text is
    // complete.
    TextSink sink;
    Persist persist(&sink);
    WriteStyle(persist);
    std::string error;
    // The tests run left to right, so a failed write to the sink or an empty path stops before any
    // file is written. In those cases error stays empty and nothing is logged, but the user still
    // sees the message below.
    const bool written = !persist.WriteFailed() && !path.empty() &&
                         platform::WriteFileAtomically(platform::ToNativePath(MakeAbsolutePath(path)), sink.text, &error);
    if (!written) {
        if (!error.empty()) App::Log("Fence: %s", error.c_str());
        // The fence goes on naming the style it had: the new name would be a file that is not there.
        App::Error(kStrErrorOpening, path);
        return false;
    }
    mStylePath = path;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Rebuilding

void Fence::Drape() {
    // Every corner sharp, whatever points an edit-points selection holds: a fence has no
    // rounded corners.
    mShape.SetAllSharpness(1.0f);
    // mElevation plays no part here. It reaches the geometry through BuildParams, so draping again
    // and again never adds it to the outline.
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
}

void Fence::RebuildUnlessDragging() {
    // -1 means that no edit is open, and kind 0 rebuilds as it goes. Under any other kind the call
    // does nothing and EndEdit does the work once.
    if (mEditKind == -1 || mEditKind == 0) Rebuild();
}

void Fence::Rebuild() {
    // Paired with EndWaitCursor at the end; a return added in between would leave the wait cursor
    // on.
    if (gApp) gApp->BeginWaitCursor();
    // Meshes live in device buffers: without a device (the scene generator) the outline is all
    // there is to keep.
    Model* model = GetModel();
    if (model && gDevice) {
        mBoardModel.Set(App::GetModel(BoardModelPath(mStyle.boardStyle)));
        mCapModel.Set(App::GetModel(CapModelPath(mStyle.capStyle)));
        mPostModel.Set(App::GetModel(kPostModel));
        mRailModel.Set(App::GetModel(kRailModel));
        // The order is board, cap, post, rail, and the Build call below picks the parts by these
        // positions. A part that is null is skipped in the loop but still handed to Build as null.
        Model* parts[] = {mBoardModel.As<Model>(), mCapModel.As<Model>(), mPostModel.As<Model>(), mRailModel.As<Model>()};
        for (Model* part : parts) {
            if (!part) continue;
            part->Use();
            part->BakeTransforms();
        }
        BuildParams params;
        params.style = mStyle;
        params.elevation = mElevation;
        params.stepped = mStepped;
        params.switchSides = mSwitchSides;
        params.texture = mTexture.As<Texture>();
        // Asks for the terrain alone, the same surface that Drape uses, so the ground under the
        // posts and the outline's heights agree.
        const GroundHeight ground = [](const Vec3& p) {
            return SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
        };
        // Cap style 0 means no caps: the square cap was fetched above, but null is passed in its
        // place.
        Build(*model, parts[0], mStyle.capStyle == 0 ? nullptr : parts[1], parts[2], parts[3], mShape, params, ground);
    }
    // Comes after the build, because it records the placement this geometry belongs to, which
    // SetMatrix later works from. It also runs when there is no device and nothing was built.
    mPlacement.Built(*this, mShape);
    if (gApp) gApp->EndWaitCursor();
}

void Fence::Update() {
    // During the walkthrough the terrain is not even looked at, so no rebuild starts from here. A
    // null gScene passes this test and ends at the null terrain below.
    if (gScene && gScene->IsRealtime()) return;
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    if (terrain && terrain->HasChanged()) OnShapeChanged();
}

void Fence::OnShapeChanged() {
    // The outline must have its new heights before Build reads it.
    Drape();
    RebuildUnlessDragging();
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and lightmaps

void Fence::Render(RenderContext& rc) { modelobject::Draw(GetModel(), *this, rc, kDefaultColour, &mShape, kDefaultColour); }

void Fence::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, false); }

// Taken from the outline and not from the model, so it does not depend on built geometry.
bool Fence::GetScreenRect(wnd::RECT* out) { return mShape.GetScreenRect(out); }

const BoundingBox& Fence::GetBounds() {
    // Worked out afresh on every call and kept in a member so that a reference can be returned;
    // the next call overwrites what an earlier caller still refers to.
    mBounds = modelobject::GetBounds(GetModel());
    return mBounds;
}

void Fence::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void Fence::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void Fence::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool Fence::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Edits and transforms

void Fence::BeginEdit(int kind) {
    Object::BeginEdit(kind);
    // Remembered until EndEdit, because it decides whether changes made in between rebuild at
    // once.
    mEditKind = kind;
}

void Fence::EndEdit() {
    Object::EndEdit();
    // Kind 0 has rebuilt all along and needs nothing more. For kind 2, say, deferred is true,
    // mEditKind goes back to -1, and OnShapeChanged then really rebuilds. If the kind were reset
    // after that call, RebuildUnlessDragging would skip the work again.
    const bool deferred = mEditKind != 0;
    mEditKind = -1;
    if (deferred) OnShapeChanged();
}

void Fence::SetMatrix(const Matrix& m) {
    // A refused placement changes nothing, so there is nothing to drape. After an accepted one the
    // outline lies over other ground and needs new heights, even while a drag holds back the
    // rebuild.
    if (!mPlacement.Place(*this, mShape, GetModel(), m)) return;
    Drape();
    RebuildUnlessDragging();
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Fence::Save(Persist& persist) {
    Object::Save(persist);
    // Load reads these keys in the same order. Of the style just the path is written, while the
    // texture is the fence's own and may differ from the style's.
    persist.WriteString("Style", mStylePath);
    persist.WriteString("Texture", mTextureName);
    persist.WriteFloat("Elevation", mElevation);
    persist.WriteBool("Stepped", mStepped);
    persist.WriteBool("SwitchSides", mSwitchSides);
    mShape.Save(persist);
}

void Fence::Load(Persist& persist) {
    Object::Load(persist);
    // Read into a local first, since the name has to pass SafeTextureName before the fence takes
    // it.
    std::string texture;
    float elevation = 0.0f;
    persist.ReadString("Style", mStylePath, "");
    persist.ReadString("Texture", texture, "");
    persist.ReadFloat("Elevation", elevation, 0.0f);
    persist.ReadBool("Stepped", mStepped, false);
    persist.ReadBool("SwitchSides", mSwitchSides, false);
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    SetTexture(SafeTextureName(texture));
    mShape.Load(persist);
    // A fence stays open whatever the stored outline says.
    mShape.SetClosed(false);
    // The style values always come from the style file, never from the scene.
    LoadStyle();
    // The outline's heights are taken anew from the terrain as it is now. The style just loaded
    // does not change the material, which was set above from the scene's own name.
    Drape();
    RebuildUnlessDragging();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Fence::PropertyTable() {
    // Created on first use and shared by the constructor, which reads its default texture here,
    // and InitClass, which fills it.
    static PropList table;
    return table;
}

void Fence::AppendRows(PropList& list, const std::string& style, const std::string& texture, int stepped,
                       int switchSides) {
    // Used for both the class table and a live fence, so the two list the same rows in the same
    // order. Post, rail and board numbers have no row here, though SetProperty and GetProperty
    // handle their ids.
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdStyle, style, kPropStyle, res::ResString(kStrStyle), kStyleFolder));
    list.PushBack(PropEntry(kPropIdTexture, texture, kPropTexture, res::ResString(kStrMaterial), kTextureFolder));
    list.PushBack(PropEntry::InitChoice(kPropIdStepped, stepped, res::ResString(kStrStepped), kPropCheckbox));
    list.PushBack(PropEntry::InitChoice(kPropIdSwitchSides, switchSides, res::ResString(kStrSwitchSides), kPropCheckbox));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
}

void Fence::InitClass() {
    // Object's table must be filled before its rows are copied below.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at 1 to pass over Object's own title, as the fence has just added one. Of a table
        // with four rows, rows 1 to 3 are copied.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendRows(t, kDefaultStyle, FenceStyle::kDefaultTexture, 0, 0);
    }
    // Runs on every call, even when the table was filled earlier.
    ClassDefaults::Register(sClassKey, t);
}

void Fence::GetProps(PropList& list) {
    // The title is added only to an empty list, so rows gathered before this call are not followed
    // by a second one.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, mStylePath, mTextureName, mStepped ? 1 : 0, mSwitchSides ? 1 : 0);
}

void Fence::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    FenceStyle& s = mStyle;
    // A break leads to the drape and rebuild at the end, while a return leaves without either.
    // That is how unchanged, unreadable and unknown input avoids a costly rebuild.
    switch (id) {
        case kPropIdStyle:
            // The same path in other letter case counts as unchanged. Reading the file again would
            // throw away numbers tuned since it was loaded.
            if (strcasecmp(text.c_str(), mStylePath.c_str()) == 0) return;
            mStylePath = text;
            // Replaces the style numbers but not the fence's material, which changes only through
            // its own property.
            LoadStyle();
            break;
        case kPropIdStepped:
            // Text that is not a number reads as 0 and so switches this off; any positive number
            // switches it on.
            mStepped = std::atoi(text.c_str()) > 0;
            break;
        case kPropIdSwitchSides:
            mSwitchSides = std::atoi(text.c_str()) > 0;
            break;
        case kPropIdTexture:
            SetTexture(text);
            break;
        case kPropIdRailStyle:
            s.railStyle = std::atoi(text.c_str());
            break;
        case kPropIdPostHeight:
            if (!ParseFiniteFloat(text, s.postHeight)) return;
            break;
        case kPropIdPostSpacing:
            if (!ParseFiniteFloat(text, s.postSpacing)) return;
            break;
        case kPropIdRailOffset:
            if (!ParseFiniteFloat(text, s.railOffset)) return;
            // Rails may move inwards by at most half the height the rails themselves leave free.
            // With posts of 72 and two rails of 3.5 that is (72 - 7) * 0.5 = 32.5, so 40 becomes
            // 32.5 and 8 stays 8.
            s.railOffset = std::min(s.railOffset, (s.postHeight - kPostThickness * static_cast<float>(s.numRails)) * 0.5f);
            break;
        case kPropIdElevation:
            if (!ParseFiniteFloat(text, mElevation)) return;
            break;
        case kPropIdNumRails:
            s.numRails = std::atoi(text.c_str());
            break;
        case kPropIdCapStyle:
            s.capStyle = std::atoi(text.c_str());
            break;
        case kPropIdBoardStyle:
            s.boardStyle = std::atoi(text.c_str());
            break;
        case kPropIdBoardWidth:
            if (!ParseFiniteFloat(text, s.boardWidth)) return;
            break;
        case kPropIdBoardHeight:
            if (!ParseFiniteFloat(text, s.boardHeight)) return;
            // The value being edited gives way, not the other one: with an offset of 4, a height
            // of 2 becomes 4. The boards' top thus never falls below their bottom.
            if (s.boardHeight <= s.boardOffset) s.boardHeight = s.boardOffset;
            break;
        case kPropIdBoardSpacing:
            if (!ParseFiniteFloat(text, s.boardSpacing)) return;
            break;
        case kPropIdBoardOffset:
            if (!ParseFiniteFloat(text, s.boardOffset)) return;
            // The mirror of the height rule: with a height of 72, an offset of 80 becomes 72.
            if (s.boardOffset >= s.boardHeight) s.boardOffset = s.boardHeight;
            break;
        default:
            // Titles, groups and the edit-points toggle end here, as they carry no value to store.
            return;
    }
    OnShapeChanged();
}

void Fence::GetProperty(int id, std::string& text, PropRawValues* raw) {
    const FenceStyle& s = mStyle;
    switch (id) {
        case kPropIdStyle:
            text = mStylePath;
            break;
        case kPropIdStepped:
            // Written as 1 or 0, which SetProperty reads back with its greater-than-zero test.
            text = std::to_string(mStepped ? 1 : 0);
            break;
        case kPropIdSwitchSides:
            text = std::to_string(mSwitchSides ? 1 : 0);
            break;
        case kPropIdTexture:
            // The fence's own material, which can differ from the texture in its style.
            text = mTextureName;
            break;
        case kPropIdRailStyle:
            text = std::to_string(s.railStyle);
            break;
        case kPropIdPostHeight:
            text = PropFloatText(s.postHeight);
            break;
        case kPropIdPostSpacing:
            text = PropFloatText(s.postSpacing);
            break;
        case kPropIdRailOffset:
            text = PropFloatText(s.railOffset);
            break;
        case kPropIdElevation:
            text = PropFloatText(mElevation);
            break;
        case kPropIdNumRails:
            text = std::to_string(s.numRails);
            break;
        case kPropIdCapStyle:
            text = std::to_string(s.capStyle);
            break;
        case kPropIdBoardStyle:
            text = std::to_string(s.boardStyle);
            break;
        case kPropIdBoardWidth:
            text = PropFloatText(s.boardWidth);
            break;
        case kPropIdBoardHeight:
            text = PropFloatText(s.boardHeight);
            break;
        case kPropIdBoardSpacing:
            text = PropFloatText(s.boardSpacing);
            break;
        case kPropIdBoardOffset:
            text = PropFloatText(s.boardOffset);
            break;
        default:
            // An id without a value leaves text exactly as the caller passed it.
            break;
    }
}
