// The placed model. Sections: construction and the model; placement; transforms; drawing and
// picking; lightmaps; persistence; properties.

#include "objects/Accessory.h"

#include <algorithm>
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
#include "app/math/Plane.h"
#include "app/math/Polygon.h"
#include "platform/res/Resources.h"
#include "render/Model.h"
#include "render/ModelLighting.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/TextureName.h"
#include "terrain/Terrain.h"

namespace {

// Keeps a model standing on the ground. Position, size, angles and elevation are plain fields, and
// UpdateTransform folds them into one matrix on the model's root node, which drawing then uses.
// Edits, drags and loading change the fields first and finish with UpdateTransform, directly or
// through SetModel, so a new way to change a field must do the same. Angles are stored in degrees,
// while the drag calls and GetAngle speak radians. The property rows are built here once and lent
// to subclasses, which swap in their own title, model and folder.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
// Serves two tests: an elevation this close to level counts as level, and a size this small on all
// three axes counts as not given.
constexpr float kTiny = 1e-6f;
// The colour of the selection marks of an object that belongs to no group.
constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;
constexpr std::uint32_t kDefaultColour = 0xFFFFFFFFu;

// The strings of the panel rows.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrAccessory = 1623,
    kStrElevation = 1669,
    kStrAlignToTerrain = 1759,
    kStrModel = 1776,
    kStrOptions = 1810,
};

// Both title strings are formats with a slot for the class name; the subclass tables fill the same
// two with their own name.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrAccessory)); }

std::string IntText(int value) { return std::to_string(value); }

float ParseFloat(const std::string& text) { return static_cast<float>(std::atof(text.c_str())); }

// Returns a reference so that SetProperty and Scale can write one axis in place. An index other
// than 0 or 1 means z.
float& Axis(Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
float AxisOf(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// asin of the y of the unit vector in degrees; 0 within 1e-6 of level.
float ElevationDeg(const Vec3& unit) {
    // Rounding can leave a normalized vector with a y just past 1, for which asin gives NaN. A y
    // of 0.5 comes out as 30 degrees.
    const float y = std::clamp(unit.y, -1.0f, 1.0f);
    if (std::fabs(y) < kTiny) return 0.0f;
    return std::asin(y) * kRadToDeg;
}

// A vector read from a file or a panel whose numbers cannot place anything counts as zero.
Vec3 FiniteOrZero(const Vec3& v) { return IsFiniteVec3(v) ? v : Vec3(); }

// A size whose axes are not all positive and finite would flatten or mirror the model (a zero
// scale leaves nothing to draw or hit): such a size counts as not given, so the model shows
// at its natural size.
Vec3 UsableSize(const Vec3& size) {
    // Infinity would pass the greater-than-zero test below, so finiteness is checked first.
    if (!IsFiniteVec3(size)) return Vec3();
    if (size.x > 0.0f && size.y > 0.0f && size.z > 0.0f) return size;
    return Vec3();
}

// The raw bytes of a multi-selection edit: one vector of three floats.
bool RawVec3(const PropRawValues* raw, Vec3& out) {
    // Fewer than three floats count as no raw value at all, and SetProperty then falls back on the
    // text.
    if (!raw || raw->size() < 3) return false;
    out = Vec3((*raw)[0], (*raw)[1], (*raw)[2]);
    return true;
}

void PutRawVec3(PropRawValues* raw, const Vec3& v) {
    if (raw) *raw = {v.x, v.y, v.z};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and the model

Accessory::Accessory(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
}

Accessory::~Accessory() { mModel.Clear(); }

Model* Accessory::GetModel() const { return mModel.As<Model>(); }

// The name the model itself reports wins over the path that was asked for. Save and the panel both
// go through here, so a path without a model is still kept and written.
std::string Accessory::ModelName() const {
    if (Model* model = GetModel()) return model->GetName();
    return mModelPath;
}

// Takes a model instance, measures it and places it. The other placement fields must be set before
// the call, since it ends in UpdateTransform. When no instance is had, it returns early and the
// earlier model size, centre and object size stay.
void Accessory::SetModel(const std::string& path) {
    mModelPath = path;
    // The content tools write scenes without a data store: there is no model to take then,
    // and the name alone is saved.
    if (!gDataStore) {
        mModel.Clear();
        return;
    }
    mModel.Set(App::GetModelInstance(path, ""));
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    const BoundingBox bounds = model->GetBounds();
    // An empty model has no box: it counts as a unit box at the origin.
    const Vec3 size = bounds.IsValid() ? bounds.Size() : Vec3();
    // Each axis is at least 1, so GetScale and ScaleKeepAspect never divide by a sliver: a flat
    // model of 10 by 0 by 4 is measured as 10 by 1 by 4.
    mModelSize = Vec3(std::max(size.x, 1.0f), std::max(size.y, 1.0f), std::max(size.z, 1.0f));
    // Three zeros mean that no size was given, as UsableSize and a model change in SetProperty
    // leave it. Any other size is kept, and a different model is stretched to fit it.
    if (std::fabs(mSize.x) < kTiny && std::fabs(mSize.y) < kTiny && std::fabs(mSize.z) < kTiny) mSize = mModelSize;
    mModelCentre = bounds.IsValid() ? bounds.Center() : Vec3();
    UpdateTransform();
}

void Accessory::Place(const std::string& path, const Vec3& position, const Vec3& size, const Vec3& anglesDeg,
                      float elevation, bool alignToTerrain, bool aspect) {
    // The fields are cleaned and stored before SetModel, because its UpdateTransform already reads
    // them and a NaN would spread through the whole matrix.
    mPos = FiniteOrZero(position);
    mSize = UsableSize(size);
    mAngles = FiniteOrZero(anglesDeg);
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    mAlignToTerrain = alignToTerrain;
    mAspect = aspect;
    SetModel(path);
}

// ---------------------------------------------------------------------------------------------
// Placement

float Accessory::GroundHeight(bool includeWater) {
    // Through the scene's hit test with every general object left out: the terrain answers,
    // and with water the ponds and streams (which the water flag always admits).
    const std::uint32_t flags = includeWater ? kHitWater : 0u;
    return SurfaceHeightAt(mPos, nullptr, nullptr, nullptr, this, kSurfaceScene, nullptr, flags, kHitObjects);
}

// Lays a plane through the terrain heights under the four corners of the footprint and turns its
// tilt into pitch and roll for the current heading. The heading is only read, but the x and z
// angles are overwritten, so while alignment is on they are results and not settings.
void Accessory::AlignAnglesToTerrain() {
    Model* model = GetModel();
    const BoundingBox bounds = model ? model->GetBounds() : BoundingBox();
    const Vec3 half = bounds.IsValid() ? bounds.Size() * 0.5f : Vec3();
    const float x = mPos.x;
    const float z = mPos.z;
    // Walked this way round, the polygon's normal points up on level ground.
    Vec3 corners[4] = {Vec3(x - half.x, 0.0f, z - half.z), Vec3(x - half.x, 0.0f, z + half.z),
                       Vec3(x + half.x, 0.0f, z + half.z), Vec3(x + half.x, 0.0f, z - half.z)};
    for (Vec3& c : corners) c.y = SurfaceHeightAt(c, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
    Plane plane;
    PolygonPlane(plane, corners, 4);
    const Vec3 n = plane.Normal();
    // f is the heading on level ground, s the sideways direction lying in the slope, and forward
    // the heading laid onto the slope. For ground rising at 45 degrees towards +z and heading 0, s
    // is (1, 0, 0) and forward is (0, 0.707, 0.707), which gives a pitch of 45 and a roll of 0.
    const Vec3 f = Vec3(0.0f, 0.0f, 1.0f).Transform(Matrix::RotationY(mAngles.y * kDegToRad));
    const Vec3 s = n.Cross(f).Normalized();
    const Vec3 forward = s.Cross(n).Normalized();
    mAngles.x = ElevationDeg(forward);
    mAngles.z = ElevationDeg(s);
}

void Accessory::UpdateTransform() {
    // The height is the ground's, to which mElevation is added below; mPos.y itself is not put
    // into the matrix.
    const Vec3 p(mPos.x, GroundHeight(false), mPos.z);
    // Has to come before the rotations, which use the angles it writes.
    if (mAlignToTerrain) AlignAnglesToTerrain();
    const Vec3 scale = GetScale();
    // The model turns about the centre of its box, not its origin. Scaling comes first, so the
    // centre is scaled as well: a centre at height 1 under a scale of 2 is turned about at height
    // 2.
    const Vec3 c(mModelCentre.x * scale.x, mModelCentre.y * scale.y, mModelCentre.z * scale.z);
    Matrix m;
    m.Scale(scale);
    m.Translate(-c);
    m.RotateZ(mAngles.z * kDegToRad);
    // The sign is flipped because a positive pitch means the +z end is raised, while a positive
    // turn about x lowers it.
    m.RotateX(-mAngles.x * kDegToRad);
    m.RotateY(mAngles.y * kDegToRad);
    m.Translate(c);
    m.Translate(p.x, p.y + mElevation, p.z);
    if (Model* model = GetModel()) {
        model->Use();
        if (ModelNode* root = model->GetRootNode()) root->SetMatrix(m);
    }
    // Also reached without a model, since the fields may have changed all the same.
    MarkChanged();
}

// The width leads and the other two axes follow. For a model of 2 by 4 by 6 and a width of 3 the
// ratio is 1.5, which gives 3 by 6 by 9.
void Accessory::ScaleKeepAspect() {
    if (!mAspect) return;
    const float r = mSize.x / (mModelSize.x > 0.0f ? mModelSize.x : 1.0f);
    mSize.y = r * mModelSize.y;
    mSize.z = r * mModelSize.z;
}

void Accessory::Update() {
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The matrix holds the ground height and slope found when it was made, so it is made again
    // once the terrain reports a change. Otherwise no ground is queried here.
    if (terrain && terrain->HasChanged()) UpdateTransform();
}

// ---------------------------------------------------------------------------------------------
// Transforms

Vec3 Accessory::GetScale() {
    // Before a model was taken the model size is zero: the size is then its own scale.
    const auto ratio = [](float size, float model) { return model > 0.0f ? size / model : size; };
    return Vec3(ratio(mSize.x, mModelSize.x), ratio(mSize.y, mModelSize.y), ratio(mSize.z, mModelSize.z));
}

float Accessory::GetAngle() { return mAngles.y * kDegToRad; }

void Accessory::Translate(const Matrix&, const Vec3& startPosition, const Vec3& offset) {
    // Works from the position at the start of the drag, so repeated calls during one drag replace
    // each other instead of adding up.
    mPos = startPosition + offset;
    UpdateTransform();
}

void Accessory::Rotate(const Matrix&, const Vec3& pivot, const Vec3& startPosition, float angle, float angleDelta) {
    mPos = TurnAboutVertical(startPosition, pivot, angleDelta);
    // Both angles arrive in radians, and angle is the heading before the turn. From 0.5 with a
    // delta of 0.25 the stored heading becomes about 43 degrees. It is not wrapped into one full
    // turn.
    mAngles.y = (angle + angleDelta) * kRadToDeg;
    UpdateTransform();
}

void Accessory::Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
                      const Vec3& scaleDelta) {
    mPos = ScaleAbout(startPosition, pivot, scaleDelta);
    const Vec3 factor = Vec3(1.0f, 1.0f, 1.0f) + scaleDelta;
    for (int axis = 0; axis < 3; ++axis) {
        // Built from the model's size and the scale passed in, not from the current mSize, so
        // calls do not compound. A model axis of 2 at scale 1.5 with a delta of 0.5 gives 2 * 1.5
        // * 1.5 = 4.5; a delta of -1 gives 0 and ends at the floor.
        const float wanted = AxisOf(mModelSize, axis) * AxisOf(scale, axis) * AxisOf(factor, axis);
        // Written so that a NaN from a degenerate drag also ends at the floor.
        Axis(mSize, axis) = wanted > kMinScaledSize ? wanted : kMinScaledSize;
    }
    UpdateTransform();
}

const Matrix* Accessory::GetMatrix() { return modelobject::RootMatrix(GetModel(), &mIdentity); }

// ---------------------------------------------------------------------------------------------
// Drawing and picking

const BoundingBox& Accessory::GetBounds() { return mBounds = modelobject::GetBounds(GetModel()); }

bool Accessory::GetScreenRect(wnd::RECT* out) { return modelobject::GetScreenRect(GetModel(), out); }

void Accessory::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, IsSelected()); }

void Accessory::Render(RenderContext& rc) {
    Model* model = GetModel();
    if (modelobject::DrawSimplified(model, *this, rc, kDefaultColour)) return;
    // Only the live view thins out distant models. Recorded movie frames and views that are not
    // realtime draw them in full.
    if (gScene && gScene->IsRealtime() && !gScene->IsRecordingMovie()) {
        RenderFaded(rc);
    } else {
        model->Draw(rc);
    }
    // A member of a group gets no marks of its own. The marks are drawn even when RenderFaded has
    // left the model out for its distance.
    if (IsSelected() && GroupHandle().IsEmpty()) model->DrawScreenRect(rc, kSelectionColour);
}

// Narrows small and medium models as they recede, until they are dropped at the far distance. The
// largest extent of the box picks the distance pair, and anything from kMediumExtent up is drawn
// in full at any distance.
void Accessory::RenderFaded(RenderContext& rc) {
    Model* model = GetModel();
    if (!model) return;
    model->Use();
    const BoundingBox bounds = model->GetBounds();
    if (!bounds.IsValid()) return;
    const Vec3 size = bounds.Size();
    const float extent = std::max({size.x, size.y, size.z});
    float nearDistance = 0.0f, farDistance = 0.0f;
    if (extent < kSmallExtent) {
        nearDistance = kSmallNear;
        farDistance = kSmallFar;
    } else if (extent < kMediumExtent) {
        nearDistance = kMediumNear;
        farDistance = kMediumFar;
    } else {
        model->Draw(rc);
        return;
    }
    // Squared distances settle the two plain cases, so the square root is taken only inside the
    // fading band.
    const float d2 = bounds.Center().DistanceSquared(rc.GetEyePos());
    if (d2 > farDistance * farDistance) return;
    if (d2 <= nearDistance * nearDistance) {
        model->Draw(rc);
        return;
    }
    // Falls from 1 at the near distance to 0 at the far one: with a near of 100 and a far of 200,
    // a model 150 away gets 0.5. At 0.01 or less it is skipped rather than drawn as a sliver.
    const float f = 1.0f - (std::sqrt(d2) - nearDistance) / (farDistance - nearDistance);
    if (f <= 0.01f) return;
    ModelNode* root = model->GetRootNode();
    if (!root) return;
    const Matrix saved = root->GetMatrix();
    // The factor stands before the saved matrix, so it acts in the model's own axes: width and
    // depth shrink while the height stays. The saved matrix must go back after drawing, because it
    // is the object's real placement.
    root->SetMatrix(Matrix::Scaling(f, 1.0f, f) * saved);
    model->Draw(rc);
    root->SetMatrix(saved);
}

// ---------------------------------------------------------------------------------------------
// Lightmaps

void Accessory::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void Accessory::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void Accessory::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool Accessory::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Persistence

void Accessory::Load(Persist& persist) {
    Object::Load(persist);
    std::string path;
    float elevation = 0.0f;
    // Read into locals, not into the fields, so that every value passes Place's checks. A file
    // without a size gives zeros, hence the model's natural size.
    Vec3 pos, size, angles;
    bool align = false, aspect = false;
    // The keys are read in the order Save writes them; a new key belongs in both lists.
    persist.ReadString("Path", path, "");
    persist.ReadFloat("Elevation", elevation, 0.0f);
    persist.ReadVec3("Pos", pos, Vec3());
    persist.ReadVec3("Size", size, Vec3());
    persist.ReadVec3("Angles", angles, Vec3());
    persist.ReadBool("AlignToTerrain", align, false);
    persist.ReadBool("Aspect", aspect, false);
    Place(path, pos, size, angles, elevation, align, aspect);
}

void Accessory::Save(Persist& persist) {
    Object::Save(persist);
    persist.WriteString("Path", ModelName());
    persist.WriteFloat("Elevation", mElevation);
    persist.WriteVec3("Pos", mPos);
    // Without a model a size that was never given is saved as zeros, and still means the natural
    // size when the scene is next loaded with one.
    persist.WriteVec3("Size", mSize);
    persist.WriteVec3("Angles", mAngles);
    persist.WriteBool("AlignToTerrain", mAlignToTerrain);
    persist.WriteBool("Aspect", mAspect);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Accessory::PropertyTable() {
    static PropList table;
    return table;
}

// Shared by InitClass, which passes the defaults, and GetProps, which passes the object's values,
// so both lists show the same rows in the same order.
void Accessory::AppendOptionRows(PropList& list, const std::string& model, bool align, float elevation) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdModel, model, kPropModel, res::ResString(kStrModel), kModelFolder));
    list.PushBack(PropEntry::InitChoice(kPropIdAlignToTerrain, align ? 1 : 0, res::ResString(kStrAlignToTerrain), kPropCheckbox));
    list.PushBack(PropEntry::InitFloat(kPropIdElevation, 1, elevation, 0, -120.0f, 600.0f, res::ResString(kStrElevation), 0.0f, 120.0f));
}

void Accessory::AppendSubclassRows(PropList& list, const PropList& rows, const std::string& model, const char* folder) {
    // The callers have put their own title in the list already, so a leading title row is dropped.
    const int first = rows.Size() > 0 && rows[0].type == kPropTitle ? 1 : 0;
    for (int i = first; i < rows.Size(); ++i) {
        const PropEntry& row = rows[i];
        // Subclass panels do not offer terrain alignment. The model row is rebuilt in its old
        // place, with the subclass's model and folder.
        if (row.id == kPropIdAlignToTerrain) continue;
        if (row.id == kPropIdModel) {
            list.PushBack(PropEntry(kPropIdModel, model, kPropModel, res::ResString(kStrModel), folder));
            continue;
        }
        list.PushBack(row);
    }
}

// Fills a subclass's table once. True comes back only from the call that filled it, so a caller
// can tell whether to add rows of its own.
bool Accessory::FillSubclassTable(PropList& table, int nameString, const char* model, const char* folder) {
    // Must run first, as it fills the table whose rows are copied below.
    Accessory::InitClass();
    if (!table.Empty()) return false;
    table.PushBack(PropEntry(kPropIdSubclassTitle, res::FormatResString(kStrAdd, res::ResString(nameString)), kPropTitle));
    AppendSubclassRows(table, PropertyTable(), model, folder);
    return true;
}

void Accessory::GetSubclassProps(PropList& list, int nameString, const char* folder) {
    if (list.Empty()) {
        list.PushBack(PropEntry(kPropIdSubclassTitle, res::FormatResString(kStrEdit, res::ResString(nameString)), kPropTitle));
    }
    // Starts empty, so GetProps puts the Accessory title at its head, which AppendSubclassRows
    // then drops.
    PropList own;
    Accessory::GetProps(own);
    AppendSubclassRows(list, own, ModelName(), folder);
}

// Changes the materials of the object's own meshes in place. A detail texture that could not be
// fetched leaves the present one, whereas with replaceColour set, colour is handed on even when
// null; that is why the flag is separate.
void Accessory::DressMeshes(const char* detailTexture, bool resetLighting, bool replaceColour, Texture* colour) {
    Model* model = GetModel();
    if (!model) return;
    Texture* detail = render::FetchTexture(detailTexture);
    std::vector<Mesh*> meshes;
    model->GetMeshes(meshes);
    for (Mesh* mesh : meshes) {
        if (resetLighting) mesh->ResetLighting();
        Material& material = mesh->GetMaterial();
        if (detail) material.SetNearDetailTexture(detail);
        if (replaceColour) material.SetDiffuseTexture(colour);
    }
}

void Accessory::InitClass() {
    // The base rows must exist before they are copied below, without their first row, whose place
    // the title above takes.
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendOptionRows(t, kDefaultModel, false, 0.0f);
    }
    // Runs on every call, while the rows are built only on the first.
    ClassDefaults::Register(sClassKey, t);
}

void Accessory::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendOptionRows(list, ModelName(), mAlignToTerrain, mElevation);
}

// Applies one edit, from the raw floats where a row takes them and they are given, otherwise from
// the text. A refused value returns at once with the object untouched; the cases that break share
// the UpdateTransform at the end.
void Accessory::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    Vec3 bytes;
    const bool hasRaw = RawVec3(raw, bytes);
    switch (id) {
        case kPropIdModel:
            // Zeros make SetModel take the new model's natural size instead of stretching it to
            // the old one's.
            mSize = Vec3();
            SetModel(text);
            return;  // SetModel placed the object
        case kPropIdAlignToTerrain:
            mAlignToTerrain = std::atoi(text.c_str()) > 0;
            if (hasRaw) {
                // GetProperty hands out the angles as this row's raw value, so putting them back
                // also restores the tilt that alignment had overwritten. Without them the tilt is
                // cleared, and UpdateTransform works it out anew if alignment is now on.
                mAngles = FiniteOrZero(bytes);
            } else {
                mAngles.x = 0.0f;
                mAngles.z = 0.0f;
            }
            break;
        case kPropIdElevation: {
            const float value = ParseFloat(text);
            if (!std::isfinite(value)) return;
            mElevation = value;
            break;
        }
        case kPropIdSizeX:
        case kPropIdSizeY:
        case kPropIdSizeZ: {
            if (hasRaw) {
                const Vec3 size = UsableSize(bytes);
                // UsableSize answers either three positive axes or three zeros, so looking at x is
                // enough.
                if (size.x <= 0.0f) return;
                mSize = size;
                break;
            }
            // Relies on the three size ids being consecutive in x, y, z order; the angle rows and
            // GetProperty do too.
            const int axis = id - kPropIdSizeX;
            const float value = ParseFloat(text);
            // A size of zero or less (or no number) would make the model vanish or turn inside
            // out: the edit is refused.
            if (!(value > 0.0f) || !std::isfinite(value)) return;
            Axis(mSize, axis) = value;
            if (mAspect) {
                const float along = AxisOf(mModelSize, axis);
                // An edited height or depth is first turned into the matching width, from which
                // ScaleKeepAspect derives the rest. For a model of 2 by 4 by 6, a height of 8
                // gives a width of 4 and so 4 by 8 by 12.
                if (axis != 0 && along > 0.0f) mSize.x = value / along * mModelSize.x;
                ScaleKeepAspect();
            }
            break;
        }
        case kPropIdAngleX:
        case kPropIdAngleY:
        case kPropIdAngleZ: {
            const float value = ParseFloat(text);
            if (!std::isfinite(value)) return;
            Axis(mAngles, id - kPropIdAngleX) = value;
            break;
        }
        case kPropIdAspect:
            mAspect = std::atoi(text.c_str()) > 0;
            // Switching the aspect on can change the height and depth, so the raw value carries
            // the whole size to put back. Switching it off by text leaves the size alone.
            if (hasRaw) {
                const Vec3 size = UsableSize(bytes);
                if (size.x > 0.0f) mSize = size;
            } else if (mAspect) {
                ScaleKeepAspect();
            }
            break;
        default:
            return;
    }
    UpdateTransform();
}

// The counterpart of SetProperty: text holds the one value shown, and raw, where filled, holds the
// whole vector the edit could alter. An unknown id leaves both as they were.
void Accessory::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdModel:
            text = ModelName();
            break;
        case kPropIdAlignToTerrain:
            text = IntText(mAlignToTerrain ? 1 : 0);
            PutRawVec3(raw, mAngles);
            break;
        case kPropIdElevation:
            text = FloatText(mElevation);
            break;
        case kPropIdSizeX:
        case kPropIdSizeY:
        case kPropIdSizeZ:
            text = FloatText(AxisOf(mSize, id - kPropIdSizeX));
            PutRawVec3(raw, mSize);
            break;
        case kPropIdAngleX:
        case kPropIdAngleY:
        case kPropIdAngleZ:
            text = FloatText(AxisOf(mAngles, id - kPropIdAngleX));
            break;
        case kPropIdAspect:
            text = IntText(mAspect ? 1 : 0);
            PutRawVec3(raw, mSize);
            break;
        default:
            break;
    }
}
