// Wall objects. Sections: construction and the model; the wall (snapping, attaching, mounting
// height); the trim tint; update, drawing and picking; lightmaps; persistence; properties.

#include "structures/WallObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "platform/res/Resources.h"
#include "platform/gpu/TextureLoad.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelLighting.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "structures/Building.h"
#include "app/PropEntry.h"

namespace {

constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr std::uint32_t kBoxColour = 0xFFFFFFFFu;
constexpr const char* kNearDetailTexture = "data\\default\\default_near_detail.jpg";
// Query mode of the screen-point picks, the only queries wall objects answer.
constexpr int kScreenPointMode = 1;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrElevation = 1669,
    kStrModel = 1776,
    kStrOptions = 1810,
};

// Null and controls of another kind both give null, so callers need a single test.
Building* AsBuilding(Control* control) {
    return control && control->IsKindOf(kClassBuilding) ? static_cast<Building*>(control) : nullptr;
}

// An attachment reaches its building through a reference that has to be resolved; a spot carries
// the plain pointer for use within one call. A host that does not resolve to a building leaves the
// pointer null.
WallSpot SpotOf(const EdgeAttachment& attachment) {
    WallSpot spot;
    spot.building = AsBuilding(attachment.host.Resolve());
    spot.pointId = attachment.pointId;
    spot.fraction = attachment.fraction;
    return spot;
}

EdgeAttachment AttachmentOf(const WallSpot& spot) {
    EdgeAttachment a;
    if (spot.building) a.host.Set(spot.building);
    a.pointId = spot.pointId;
    a.fraction = spot.fraction;
    return a;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the model

WallObject::WallObject(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd);
    RemoveFlags(kFlagLightmapEven);
}

WallObject::~WallObject() {
    // The building was handed this pointer by AttachWallObject, so it has to be told before the
    // object goes.
    Detach();
    mModel.Clear();
}

WallObject* WallObject::From(Control* control) { return dynamic_cast<WallObject*>(control); }

Model* WallObject::GetModel() const { return mModel.As<Model>(); }

// The stored path stands in when no model is loaded, so saving without a data store still writes
// the name.
std::string WallObject::ModelName() const {
    if (Model* model = GetModel()) return model->GetName();
    return mModelPath;
}

Building* WallObject::HostBuilding() const { return AsBuilding(mAttachment.host.Resolve()); }

Object* WallObject::GetHost() { return HostBuilding(); }

// Keeps the object's matrix and the model's root in step without any snapping; SetMatrix is the
// one that looks for the wall.
void WallObject::SetRootMatrix(const Matrix& m) {
    mMatrix = m;
    if (Model* model = GetModel()) {
        model->Use();
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
    }
    MarkChanged();
}

void WallObject::TakeModel(const std::string& path, const Matrix& matrix) {
    mModelPath = path;
    // The content tools write scenes without a data store: the name alone is kept then.
    if (gDataStore) {
        mModel.Set(App::GetModelInstance(path, ""));
        if (Model* model = GetModel()) {
            model->Use();
            model->SetTransparencyMode(Mesh::kNeverDeferred);
        }
    } else {
        mModel.Clear();
    }
    // Placed last, because snapping measures the new model to find its mounting height.
    SetMatrix(matrix);
}

void WallObject::SetModel(const std::string& path, const Matrix& matrix) {
    TakeModel(path, matrix);
    if (Building* building = HostBuilding()) {
        // The colour used is remembered so that Update can tell when the house's trim has changed.
        // Without a host the model stays untinted.
        mTintColour = building->TrimColor();
        TintModel(mTintColour);
    }
}

void WallObject::PlaceOnWall(const std::string& path, const Vec3& position, float elevation) {
    // Set before the model, since the snapping inside SetModel already reads mElevation. A value
    // that is not finite becomes 0, and such a position becomes the origin.
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    SetModel(path, Matrix::Translation(IsFiniteVec3(position) ? position : Vec3()));
}

// ---------------------------------------------------------------------------------------------
// The wall

float WallObject::GetMountHeight() {
    Building* building = HostBuilding();
    // The result is the height that fits, while mElevation keeps the height asked for and is not
    // overwritten here. Without a building there is nothing to fit, and the wish is returned as it
    // stands.
    if (!building) return mElevation;
    float wallHeight = building->WallHeight();
    // A gable wall reaches above the eaves, so twice the wall height is allowed there.
    if (building->IsGableWall(mAttachment.pointId)) wallHeight *= 2.0f;
    float minY = 0.0f, maxY = 0.0f;
    if (Model* model = GetModel()) {
        model->Use();
        // Measured in the model's own space: the placement is taken off for the measurement.
        if (ModelNode* root = model->GetRootNode()) {
            const Matrix saved = root->GetMatrix();
            root->SetMatrix(Matrix::Identity());
            const BoundingBox bounds = model->GetBounds();
            root->SetMatrix(saved);
            if (bounds.IsValid()) {
                minY = bounds.min.y;
                maxY = bounds.max.y;
            }
        }
    }
    // A model from y = 0 to 80 in a 96 inch wall, asked to sit at 30, gets min(30, 16) = 16. The
    // floor wins if both limits clash: a model 120 high gives min(30, -24) = -24, raised to 0.
    return std::max(-minY, std::min(mElevation, wallHeight - maxY));
}

void WallObject::SetMatrix(const Matrix& m) {
    Matrix placed = m;
    if (Building* building = HostBuilding()) {
        const Vec3 at = m.GetTranslation();
        WallSpot spot;
        // Snaps only to walls of the current host. If none is found, the attachment stays and the
        // matrix is used as given.
        if (building->NearestWallPoint(at, at + Vec3(0.0f, 1.0f, 0.0f), spot) < kNoWall) {
            spot.building = building;
            // Stored before the frame is asked for, because GetMountHeight looks up the gable test
            // by the attachment's point.
            mAttachment = AttachmentOf(spot);
            Matrix frame;
            if (building->WallFrame(frame, spot, GetMountHeight())) placed = frame;
        }
    }
    SetRootMatrix(placed);
}

bool WallObject::AttachTo(const EdgeAttachment& attachment) {
    Building* building = AsBuilding(attachment.host.Resolve());
    if (!building) return false;
    WallSpot spot = SpotOf(attachment);
    Matrix frame;
    // Tried before anything is changed, so a failure leaves the old attachment in place. The
    // height is still the one for the old wall; SetModel below snaps again and measures against
    // the new one.
    if (!building->WallFrame(frame, spot, GetMountHeight())) return false;
    // The object's own attachment may be the one passed (re-attaching after an undo): kept
    // before Detach clears it.
    const EdgeAttachment taken = attachment;
    Detach();
    mAttachment = taken;
    building->AttachWallObject(this);
    // Setting the model anew, rather than only moving it, also applies the new building's trim
    // colour.
    SetModel(ModelName(), frame);
    return true;
}

// Works in two steps: the building whose outline is nearest in plan, then the nearest spot on that
// building's walls. With no scene, no building or no wall found, the object stays as it was.
void WallObject::AttachToNearestWall(const Vec3& point) {
    if (!gScene) return;
    Building* nearest = nullptr;
    float best = kNoWall;
    for (Object* o : gScene->GetObjectList().Objects()) {
        Building* building = AsBuilding(o);
        if (!building) continue;
        const float d = PlanDistanceToOutline(building->OutlinePoints(), point, kNoWall);
        // Starting from kNoWall with a strict comparison, a building without a usable distance is
        // not chosen, and the first of two equally near ones wins.
        if (d < best) {
            best = d;
            nearest = building;
        }
    }
    if (!nearest) return;
    WallSpot spot;
    if (nearest->NearestWallPoint(point, point + Vec3(0.0f, 1.0f, 0.0f), spot) >= kNoWall) return;
    spot.building = nearest;
    AttachTo(AttachmentOf(spot));
}

void WallObject::Detach() {
    if (Building* building = HostBuilding()) building->DetachWallObject(this);
    mAttachment.host.Clear();
    mAttachment.pointId = 0;
}

void WallObject::OnAddedToScene() { AttachTo(mAttachment); }

// Unlike Detach this keeps mAttachment, so OnAddedToScene can put the object back on the same spot
// when a removal is undone.
void WallObject::OnRemovedFromScene() {
    if (Building* building = HostBuilding()) building->DetachWallObject(this);
}

// ---------------------------------------------------------------------------------------------
// The trim tint

std::uint32_t WallObject::TintTexel(std::uint32_t texel, std::uint32_t colour, bool softwareDevice) {
    // Alpha picks the treatment. Up to 0x20 and from 0xF0 the texel is kept; 0x21 to 0x9F keeps
    // its colour and gets a fixed alpha; 0xA0 to 0xEF is recoloured and made opaque. A second pass
    // changes nothing, since 0x50 maps to itself and 0xFF is kept.
    const std::uint32_t alpha = texel >> 24;
    if (alpha <= 0x20u || alpha >= 0xF0u) return texel;
    if (alpha < 0xA0u) return (texel & 0x00FFFFFFu) | (softwareDevice ? 0xFF000000u : 0x50000000u);
    const std::uint32_t r = (texel >> 16) & 0xFFu, g = (texel >> 8) & 0xFFu, b = texel & 0xFFu;
    // The weights add up to 254, so l is at most 254 x 255 = 64770 and fits in 16 bits. White
    // under a full colour channel gives 64770 x 255 >> 16 = 252.
    const std::uint32_t l = 76u * r + 150u * g + 28u * b;
    const std::uint32_t tr = (l * ((colour >> 16) & 0xFFu)) >> 16;
    const std::uint32_t tg = (l * ((colour >> 8) & 0xFFu)) >> 16;
    const std::uint32_t tb = (l * (colour & 0xFFu)) >> 16;
    return 0xFF000000u | tr << 16 | tg << 8 | tb;
}

void WallObject::TintTexture(Texture* texture, std::uint32_t colour) {
    if (!texture) return;
    const bool software = gDevice && gDevice->IsSoftware();
    {
        // The block releases the lock before the texture is used any further. If locking fails,
        // the texels and the transparency flag are left alone.
        TextureLock lock(texture, Texture::kLockReadWrite);
        if (!lock.Bits()) return;
        for (int y = 0; y < texture->Height(); ++y) {
            std::uint32_t* row = lock.Row(y);
            for (int x = 0; x < texture->Width(); ++x) row[x] = TintTexel(row[x], colour, software);
        }
    }
    texture->SetTransparent(true);
}

// The colour is part of the name, so each tint has its own cache entry: "oak" with 0xFF804020
// becomes "oak__FF804020__" before the extension. %X does not pad, so leading zeros are missing.
std::string WallObject::TintedTextureName(const std::string& source, std::uint32_t colour) {
    const PathParts parts = SplitPath(source);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", colour);
    return parts.drive + parts.folder + parts.name + "__" + hex + "__" + parts.extension;
}

namespace {

// The tinted copy of `source`, shared through the texture cache; null when it cannot be made.
Texture* TintedCopy(Texture* source, std::uint32_t colour) {
    const std::string name = WallObject::TintedTextureName(source->Name(), colour);
    Texture* copy = render::FindTexture(name);
    // A cached entry that is not loaded falls through and is filled again under the same name.
    if (copy && copy->IsLoaded()) return copy;
    const int width = source->Width(), height = source->Height();
    if (width <= 0 || height <= 0) return nullptr;
    // A full mip chain, so that the tinted picture is filtered at a distance like its source.
    if (copy) {
        copy->Create(width, height, 0, gpu::FMT_A8R8G8B8);
    } else {
        copy = render::CreateTexture(name, width, height, gpu::FMT_A8R8G8B8, 0);
    }
    gpu::Texture* from = source->GetGpuTexture();
    gpu::Texture* to = copy ? copy->GetGpuTexture() : nullptr;
    if (!from || !to) return nullptr;
    gpu::Ref<gpu::Surface> fromLevel, toLevel;
    if (gpu::Failed(from->GetSurfaceLevel(0, fromLevel)) || gpu::Failed(to->GetSurfaceLevel(0, toLevel))) return nullptr;
    // Both surfaces have the same size, so no filter is needed. The copy is A8R8G8B8 whatever the
    // source is, the layout TintTexel reads.
    CheckDxResult(gpu::LoadSurfaceFromSurface(toLevel.Get(), nullptr, fromLevel.Get(), nullptr, gpu::FILTER_NONE, 0));
    WallObject::TintTexture(copy, colour);
    // Made after the tint, because the tint depends on alpha bands: averaging 0x00 and 0xFF first
    // would give about 0x7F, which falls into the band with a fixed alpha.
    copy->GenerateMips(gpu::FILTER_LINEAR);
    return copy;
}

}  // namespace

void WallObject::TintModel(std::uint32_t colour) {
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    std::vector<Mesh*> meshes;
    model->GetMeshes(meshes);
    for (Mesh* mesh : meshes) {
        Material& material = mesh->GetMaterial();
        Texture* source = material.GetDiffuseTexture();
        if (!source) continue;
        source->Use();
        // Tested after Use. A mesh whose texture is missing, not loaded or cannot be copied keeps
        // its material as it is.
        if ((source->Flags() & Texture::kLoaded) == 0) continue;
        Texture* copy = TintedCopy(source, colour);
        if (!copy) continue;
        material.SetShader(shaderid::kModelEnv);
        // From here on the mesh shows the tinted copy, whose recoloured texels are opaque and
        // would not take another colour. A new trim colour therefore goes through SetModel.
        material.SetDiffuseTexture(copy);
        material.SetNearDetailTexture(render::GetTexture(kNearDetailTexture));
    }
}

// ---------------------------------------------------------------------------------------------
// Update, drawing and picking

void WallObject::Update() {
    if (gScene && gScene->IsRealtime()) return;
    Building* building = HostBuilding();
    if (!building) {
        if (mOrphanLogged) return;
        // Set first, so that further updates neither log nor delete again.
        mOrphanLogged = true;
        App::Log("Deleting orphaned wall object");
        // The object may be gone after this call, so the method returns without touching a member.
        if (gScene) gScene->DeleteObject(this, false);
        return;
    }
    if (!building->HasChanged()) return;
    Matrix frame;
    // The wall's start point is gone: the object keeps its place until it is snapped again.
    if (!building->WallFrame(frame, SpotOf(mAttachment), GetMountHeight())) return;
    // Placed from the stored point and fraction, not snapped to the nearest wall, so the object
    // travels with its own wall when that moves.
    SetRootMatrix(frame);
    // The model is set anew only for a changed trim colour; for a moved wall the root matrix is
    // enough.
    if (building->TrimColor() != mTintColour) SetModel(ModelName(), frame);
}

void WallObject::Render(RenderContext& rc) {
    Model* model = GetModel();
    if (modelobject::DrawSimplified(model, *this, rc, kBoxColour)) return;
    // Doors and windows reflect the flat sky picture; the frame goes back to the cube after.
    if (gDevice && gSettings) gDevice->SetEnvMap(static_cast<Texture*>(gSettings->EnvironmentTexture()));
    model->Draw(rc);
    modelobject::DrawSelection(model, *this, rc, nullptr, kSelectionColour);
    if (gDevice && gSettings) {
        if (auto* cube = static_cast<CubeTexture*>(gSettings->EnvironmentCubeTexture())) {
            cube->Use();
            if (cube->IsLoadedFromFile()) gDevice->SetEnvCubeMap(cube);
        }
    }
}

void WallObject::HitTest(HitQuery& query) {
    if (query.mode != kScreenPointMode) return;
    modelobject::HitTest(GetModel(), this, query, IsSelected());
}

bool WallObject::GetScreenRect(wnd::RECT* out) { return modelobject::GetScreenRect(GetModel(), out); }

const BoundingBox& WallObject::GetBounds() {
    // Measured afresh on each call; the returned reference shows the new values after the next
    // one.
    mBounds = modelobject::GetBounds(GetModel());
    return mBounds;
}

// ---------------------------------------------------------------------------------------------
// Lightmaps

void WallObject::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void WallObject::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void WallObject::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool WallObject::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Persistence

void WallObject::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("Path", ModelName());
    persist.WriteMatrix("Xform", mMatrix);
    // The height asked for is saved, not the fitted one, so it can apply again on a higher wall.
    persist.WriteFloat("Elevation", mElevation);
    mAttachment.Write(persist);
}

void WallObject::Load(Persist& persist) {
    Object::Load(persist);
    std::string path;
    Matrix xform;
    float elevation = 0.0f;
    persist.ReadString("Path", path, "");
    persist.ReadMatrix("Xform", xform, Matrix::Identity());
    persist.ReadFloat("Elevation", elevation, 0.0f);
    // Read before placing, because PlaceOnWall snaps and tints only when the host is known.
    mAttachment.Read(persist);
    // Only the position of the stored placement counts: placing snaps to the wall again.
    const Vec3 at = xform.GetTranslation();
    PlaceOnWall(path, at, elevation);
    if (Building* building = HostBuilding()) {
        // Placing does not register the object with its building, so that is done here.
        // AttachToNearestWall does it through AttachTo when the stored host is not found.
        building->AttachWallObject(this);
    } else {
        AttachToNearestWall(IsFiniteVec3(at) ? at : Vec3());
    }
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& WallObject::PropertyTable() {
    static PropList table;
    return table;
}

// Serves both the class defaults and a live object's list, so the two show the same rows in the
// same order.
void WallObject::AppendOptionRows(PropList& list, const std::string& model, float elevation) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdModel, model, kPropModel, res::ResString(kStrModel)));
    list.PushBack(PropEntry::InitFloat(kPropIdElevation, 1, elevation, 0, 0.0f, 360.0f, res::ResString(kStrElevation), 0.0f, 240.0f));
}

void WallObject::InitPropertyTable() {
    PropList& t = PropertyTable();
    // Filled once; InitFixtureTable calls this for each fixture class, and later calls must not
    // add the rows again.
    if (!t.Empty()) return;
    t.PushBack(PropEntry(kPropIdTitle, "", kPropTitle));
    AppendOptionRows(t, kDefaultModel, 0.0f);
}

void WallObject::InitFixtureTable(PropList& table, int nameStringId, const char* model, const char* folder, float elevation) {
    InitPropertyTable();
    if (!table.Empty()) return;
    table.PushBack(PropEntry(kPropIdFixtureTitle, res::FormatResString(kStrAdd, res::ResString(nameStringId)), kPropTitle));
    // Row 0 is the base title, already replaced by the fixture's own, so copying begins at row 1.
    table.Append(PropertyTable(), 1, PropertyTable().Size() - 1);
    if (PropEntry* row = table.FindEntry(kPropIdModel)) *row = PropEntry(kPropIdModel, model, kPropModel, res::ResString(kStrModel), folder);
    // The copied row already holds 0, so only another default height has to be written.
    if (PropEntry* row = table.FindEntry(kPropIdElevation); row && elevation != 0.0f) row->value = FloatText(elevation);
}

void WallObject::GetFixtureProps(PropList& list, int nameStringId, const char* folder) {
    // The title goes in before the base call, which adds its own title only to an empty list.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdFixtureTitle, res::FormatResString(kStrEdit, res::ResString(nameStringId)), kPropTitle));
    WallObject::GetProps(list);
    if (PropEntry* row = list.FindEntry(kPropIdModel)) row->extra = folder;
}

void WallObject::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, "", kPropTitle));
    AppendOptionRows(list, ModelName(), GetMountHeight());
}

void WallObject::SetProperty(int id, const std::string& text, const PropRawValues*) {
    switch (id) {
        case kPropIdModel:
            // Keeps the place, but snaps again because the new model may need another mounting
            // height.
            SetModel(text, mMatrix);
            break;
        case kPropIdElevation: {
            const float value = static_cast<float>(std::atof(text.c_str()));
            // Text without a number reads as 0, while "nan" and "inf" do parse and are turned away
            // here.
            if (!std::isfinite(value)) return;
            mElevation = value;
            // Snapping again turns the new wish into a fitted height and moves the model there.
            SetMatrix(mMatrix);
            break;
        }
        default:
            break;
    }
}

void WallObject::GetProperty(int id, std::string& text, PropRawValues*) {
    switch (id) {
        case kPropIdModel:
            text = ModelName();
            break;
        case kPropIdElevation:
            // Answers the fitted height, which can differ from the value set: with the 80 inch
            // model in a 96 inch wall, 30 reads back as 16.
            text = FloatText(GetMountHeight());
            break;
        default:
            break;
    }
}
