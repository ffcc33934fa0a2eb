// The house as a scene object. Sections: construction and textures; rebuilding; wall objects
// and their host operations; drawing, picking and lightmaps; edits and transforms;
// persistence; properties. The geometry is in BuildingGeometry.cpp.

#include "structures/Building.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/MathConstants.h"
#include "app/math/Polygon.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/ModelLighting.h"
#include "render/ModelObject.h"
#include "render/RenderContext.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "app/ColourText.h"
#include "app/PropEntry.h"
#include "terrain/Terrain.h"

namespace {

// Returned by NearestWallPoint when no edge gives a distance. Its square, about 1e14, still fits a
// float; the found flag, not this value, decides whether a wall was met.
constexpr float kNoWall = 9999999.0f;
constexpr std::uint32_t kSelectionColour = 0xFFFFFFFFu;

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrHouse = 1622,
    kStrEditPoints = 1652,
    kStrPitch = 1665,
    kStrGableRoof = 1667,
    kStrHeight = 1668,
    kStrElevation = 1669,
    kStrTrimColor = 1770,
    kStrRoofMaterial = 1771,
    kStrWallMaterial = 1772,
    kStrOptions = 1810,
};

// Value kinds of the number rows.
constexpr int kKindLength = 1;
constexpr int kKindAngle = 2;

// Fills the house string into a title format, so the "Add" and "Edit" titles share one word for
// the object.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrHouse)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and textures

Building::Building(int index, std::uint32_t magic) : Object(index, magic) {
    AddFlags(kFlagLightmapOdd | kFlagLightmapEven);
    mShape.SetClosed(true);
    InitGableChannel();
    // Every rebuild replaces the root node of the model, so a house needs a model of its own; the
    // number sets its name apart.
    char name[32];
    std::snprintf(name, sizeof name, "Building%d", render::NextNameNumber());
    mModel.Set(App::CreateModel(name));
    // The constants are only a fallback for a class table that is still empty, as it is before
    // InitClass. Only the two textures come from the table here; height, pitch and trim colour
    // start from the member initialisers.
    std::string roof = kDefaultRoofTexture, wall = kDefaultWallTexture;
    PropList& defaults = PropertyTable();
    if (const PropEntry* e = defaults.FindEntry(kPropIdRoofTexture)) roof = e->value;
    if (const PropEntry* e = defaults.FindEntry(kPropIdWallTexture)) wall = e->value;
    SetRoofTexture(roof);
    SetWallTexture(wall);
}

Building::~Building() {
    mAttached.clear();
    mRoofTexture.Clear();
    mWallTexture.Clear();
    mModel.Clear();
}

Model* Building::GetModel() const { return mModel.As<Model>(); }

// The name is kept beside the resource because Save and GetProperty hand out names. Nothing is
// rebuilt here: the model shows the new texture only after the caller runs Rebuild, which passes
// it on to Build. SetWallTexture works the same way.
void Building::SetRoofTexture(const std::string& name) {
    mRoofTextureName = name;
    mRoofTexture.Set(render::FetchTexture(name));
}

void Building::SetWallTexture(const std::string& name) {
    mWallTextureName = name;
    mWallTexture.Set(render::FetchTexture(name));
}

void Building::InitGableChannel() {
    // An outline that already has a channel keeps its count; only one without gets the channel
    // added. That lets Load call this after the shape has been read.
    if (mShape.GetChannelCount() < 1) mShape.SetChannelCount(1);
    mShape.SetChannelInfo(kGableChannel, 0.0f, 1.0f, nullptr, true);
}

void Building::InitFromTool(const std::vector<Vec3>& points, float wallHeight, float elevation, float roofPitch,
                            const std::string& roofTexture, const std::string& wallTexture,
                            std::uint32_t trimColor) {
    // The outline wants one sharpness value for each point, and 1 is the value Rebuild gives to
    // all corners too.
    const std::vector<float> sharpness(points.size(), 1.0f);
    mShape.Set(Matrix(), points, sharpness, true, nullptr);
    mShape.SetChannelCount(1);
    InitGableChannel();
    // The settings go straight into the fields, so the single Rebuild at the end sees all of them
    // at once. Going through SetProperty would build the house again for each value.
    mWallHeight = wallHeight;
    mElevation = elevation;
    mRoofPitch = roofPitch;
    mTrimColor = trimColor;
    SetRoofTexture(roofTexture);
    SetWallTexture(wallTexture);
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Rebuilding

void Building::Rebuild() {
    // Every corner sharp, whatever points an edit-points selection holds: a house has no
    // rounded corners, and a partial selection must not leave some of them rounded.
    mShape.SetAllSharpness(1.0f);
    // The draping has to come before Build on every pass. Build takes the lowest height of the
    // outline as the ground and then lifts the outline to the foot of the walls. With ground at 0
    // and an elevation of 24 the outline is left at 24; without a new draping the next rebuild
    // would start from there and put the house at 48.
    mShape.SetHeights(kSurfaceTerrain, 0.0f, -1);
    // Meshes live in device buffers: without a device (the scene generator) the outline is
    // all there is to keep.
    Model* model = GetModel();
    // Without a model or device, mBuilt and mBaseHeight keep the values of the last build.
    if (model && gDevice) {
        BuildParams params;
        params.roofPitchDeg = mRoofPitch;
        params.roofTexture = mRoofTexture.As<Texture>();
        params.wallTexture = mWallTexture.As<Texture>();
        params.trimColor = mTrimColor;
        params.wallHeight = mWallHeight;
        params.elevation = mElevation;
        // A width of 0 is how the boards are switched off: Build skips the corner trim for it.
        params.cornerTrimWidth = mCornerTrim ? kCornerTrimWidth : 0.0f;
        mBuilt = Build(*model, mShape, params, mBaseHeight);
    }
    mPlacement.Built(*this, mShape);
    // The house counts as changed only while its wall objects update. Their own marks are cleared
    // one by one in the loop and the house's mark after it, so the change is dealt with inside
    // this call.
    MarkChanged();
    for (Object* wallObject : AttachedWallObjects()) {
        wallObject->Update();
        wallObject->ClearChanged();
    }
    ClearChanged();
}

void Building::Update() {
    // The base height depends on the lowest ground under the outline, so a terrain change calls
    // for a full rebuild, not just a shift. Without a scene there is no terrain and nothing
    // happens.
    if (gScene && gScene->IsRealtime()) return;
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    if (terrain && terrain->HasChanged()) Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Wall objects and their host operations

std::vector<Object*> Building::AttachedWallObjects() const {
    // The result is a fresh list of pointers, so the loops in Rebuild and ReplaceWallObjects are
    // not disturbed if a wall object attaches or detaches itself while it is being updated.
    std::vector<Object*> out;
    for (const ObjectHandle& h : mAttached) {
        Control* c = h.Resolve();
        // A handle that no longer resolves is passed over but stays in mAttached, so
        // AttachedHandles can be longer than this list.
        if (!c || !c->IsObject()) continue;
        auto* o = static_cast<Object*>(c);
        if (o->IsAttached()) out.push_back(o);
    }
    return out;
}

// Records the object on the house's side only. Attaching the same object twice leaves one entry at
// its first position, and null is ignored.
void Building::AttachWallObject(Object* wallObject) {
    if (!wallObject) return;
    const ObjectHandle h(wallObject);
    if (std::find(mAttached.begin(), mAttached.end(), h) == mAttached.end()) mAttached.push_back(h);
}

void Building::DetachWallObject(Object* wallObject) {
    if (!wallObject) return;
    const ObjectHandle h(wallObject);
    // Erases the handle wherever it stands; an object that was not in the list changes nothing.
    mAttached.erase(std::remove(mAttached.begin(), mAttached.end(), h), mAttached.end());
}

void Building::ReplaceWallObjects() {
    for (Object* wallObject : AttachedWallObjects()) {
        // Setting an object's own matrix again looks idle, but it is what makes the object look
        // for its nearest wall. The matrix is copied first because GetMatrix gives a pointer,
        // which could refer to the very matrix being set.
        const Matrix m = *wallObject->GetMatrix();
        wallObject->SetMatrix(m);
    }
}

void Building::CollectDependents(std::vector<Object*>& list, int pointIndex) {
    // Moving a single outline point brings no dependents along; only the whole house does.
    if (pointIndex != -1) return;
    for (Object* wallObject : AttachedWallObjects()) {
        // Being listed here is not enough: the object must also name this house as its host and be
        // in the scene. The search below keeps out objects that the caller's list already holds.
        if (wallObject->GetHost() != this) continue;
        if (!gScene || !gScene->Contains(wallObject)) continue;
        if (std::find(list.begin(), list.end(), wallObject) == list.end()) list.push_back(wallObject);
    }
}

float Building::NearestWallPoint(const Vec3& point, const Vec3& second, WallSpot& out) {
    const std::vector<Vec3> p = mShape.WorldPoints();
    const int n = static_cast<int>(p.size());
    // Squared distances are compared, and the root is taken once at the end.
    float best = kNoWall * kNoWall;
    bool found = false;
    for (int j = 0; j < n; ++j) {
        Vec3 a, b;
        float ta = 0.0f, tb = 0.0f;
        // Both are treated as endless lines, and an edge for which no closest points can be found
        // is skipped. The index wraps, so the last point pairs with the first.
        if (!ClosestPointsOfLines(point, second, p[j], p[(j + 1) % n], &a, &b, &ta, &tb)) continue;
        const float d2 = a.DistanceSquared(b);
        // On a tie the earlier wall stays. The spot is written only when a wall wins, so without
        // any wall the caller's value is left as it was.
        if (!found || d2 < best) {
            best = d2;
            found = true;
            out.building = this;
            out.pointId = mShape.GetPointId(j);
            // For a wall from x = 0 to x = 120 and an upright probe at x = 30, 5 inches off the
            // wall, this gives 0.25 and the distance is 5. A probe at x = -12 gives -0.1.
            out.fraction = tb;
        }
    }
    return found ? std::sqrt(best) : kNoWall;
}

bool Building::WallFrame(Matrix& out, const WallSpot& spot, float height) {
    // The spot stores the id of a point, not its index, so it is looked up again here; an id that
    // is gone leaves the output untouched.
    const int j = mShape.FindPointById(spot.pointId);
    if (j < 0) return false;
    const std::vector<Vec3> p = mShape.WorldPoints();
    const int n = static_cast<int>(p.size());
    Vec3 s = p[static_cast<size_t>(j)];
    Vec3 e = p[static_cast<size_t>((j + 1) % n)];
    // Both ends go to the foot of the walls, so the height argument counts from there whatever
    // height the outline points have.
    s.y = e.y = mBaseHeight;
    const Vec3 inward = (s - e).Normalized().Cross(Vec3(0.0f, 1.0f, 0.0f)).Normalized();
    // The frame has its origin at the end point of the wall, +z along the computed inward
    // direction and +x back towards the start point. That is why the shift below uses 1 -
    // fraction: on a wall of 120, a fraction of 0.25 moves 90 from the end, which is 30 from the
    // start.
    Matrix frame;
    MatrixPlaceFacing(frame, e, e + inward, Vec3(0.0f, 1.0f, 0.0f));
    Vec3 normal;
    PolygonNormal(normal, p);
    Matrix local;
    // For an outline that runs the other way round, the direction called inward points out of the
    // house. A half turn about the upright axis, applied before the shift, makes +z face inside
    // again.
    if (normal.y < 0.0f) local = Matrix::RotationY(kPi);
    local.Translate(s.Distance(e) * (1.0f - spot.fraction), height, 0.0f);
    out = local * frame;
    return true;
}

bool Building::IsGableWall(int pointId) const {
    const int j = mShape.FindPointById(pointId);
    // An unknown id or an outline without the gable channel counts as no gable.
    if (j < 0 || mShape.GetChannelCount() <= kGableChannel) return false;
    return mShape.GetChannel(kGableChannel).values[static_cast<size_t>(j)] > 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and lightmaps

void Building::Render(RenderContext& rc) {
    Model* model = GetModel();
    if (model) {
        model->Use();
        model->Draw(rc);
    }
    // The outline at the foot of the walls, with its points while they are being edited.
    if (IsSelected() && GroupHandle().IsEmpty()) {
        // Points are shown only in the scene's edit-points mode. A house that belongs to a group
        // gets no outline of its own.
        mShape.Draw(rc, gScene && gScene->IsEditPoints(), true, kSelectionColour);
    }
}

void Building::HitTest(HitQuery& query) { modelobject::HitTest(GetModel(), this, query, false); }

bool Building::GetScreenRect(wnd::RECT* out) { return mShape.GetScreenRect(out); }

const BoundingBox& Building::GetBounds() {
    // The result is stored in a member because the function returns a reference, which must
    // outlive the call.
    mBounds = modelobject::GetBounds(GetModel());
    return mBounds;
}

void Building::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(GetModel(), context); }

void Building::ClearLightmap() { modellighting::ClearLightmap(GetModel()); }

void Building::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(GetModel(), stream); }

bool Building::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(GetModel(), stream); }

// ---------------------------------------------------------------------------------------------
// Edits and transforms

void Building::BeginEdit(int kind) {
    Object::BeginEdit(kind);
    // EndEdit reads this to decide whether the edit needs a rebuild.
    mEditKind = kind;
}

void Building::EndEdit() {
    Object::EndEdit();
    // An edit of kind 0 ends without a rebuild. The idle value -1 is not 0, so an EndEdit without
    // a BeginEdit rebuilds as well.
    if (mEditKind != 0) Rebuild();
    mEditKind = -1;
}

void Building::SetMatrix(const Matrix& m) {
    // When the placement is refused there is nothing new to build, so the geometry stays.
    if (!mPlacement.Place(*this, mShape, GetModel(), m)) return;
    Rebuild();
}

void Building::InsertPointRecord(int pointIndex, const ShapePointRecord& record, bool notify) {
    // The outline must change first: the wall objects look for their nearest wall on the outline
    // as it stands when they are placed.
    Object::InsertPointRecord(pointIndex, record, notify);
    ReplaceWallObjects();
}

int Building::InsertPoint(const Vec3& world, int value) {
    const int index = Object::InsertPoint(world, value);
    // A new point splits a wall, so old fractions no longer fit. An object at 0.75 of a 120 inch
    // wall hangs at 90; after a point is put in at 60, that fraction of the first half would mean
    // 45. Snapping again gives it the new point's id and a fraction of 0.5.
    ReplaceWallObjects();
    return index;
}

bool Building::DeletePoint(int pointIndex, bool notify) {
    const bool deleted = Object::DeletePoint(pointIndex, notify);
    // Runs even when no point was deleted; the objects then search the same walls again.
    ReplaceWallObjects();
    return deleted;
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Building::Save(Persist& persist) {
    // The base height is not written, since Rebuild works it out again from the terrain and the
    // elevation.
    Object::Save(persist);
    persist.WriteString("RoofTexture", mRoofTextureName);
    persist.WriteString("WallTexture", mWallTextureName);
    persist.WriteFloat("WallHeight", mWallHeight);
    persist.WriteFloat("Elevation", mElevation);
    persist.WriteFloat("RoofPitch", mRoofPitch);
    persist.WriteUInt("TrimColor", mTrimColor);
    mShape.Save(persist);
}

void Building::Load(Persist& persist) {
    Object::Load(persist);
    std::string roof, wall;
    persist.ReadString("RoofTexture", roof, kDefaultRoofTexture);
    persist.ReadString("WallTexture", wall, kDefaultWallTexture);
    // A value missing from the data reads as 0, not as the class default, so a house without a
    // stored pitch gets a flat roof.
    float wallHeight = 0.0f, elevation = 0.0f, pitch = 0.0f;
    persist.ReadFloat("WallHeight", wallHeight, 0.0f);
    persist.ReadFloat("Elevation", elevation, 0.0f);
    persist.ReadFloat("RoofPitch", pitch, 0.0f);
    std::uint32_t trim = 0;
    persist.ReadUInt("TrimColor", trim, 0u);
    // A value that is not finite would spread into every vertex, so it becomes 0.
    mWallHeight = std::isfinite(wallHeight) ? wallHeight : 0.0f;
    mElevation = std::isfinite(elevation) ? elevation : 0.0f;
    mRoofPitch = std::isfinite(pitch) ? pitch : 0.0f;
    mTrimColor = trim;
    SetRoofTexture(render::SafeTextureName(roof, kDefaultRoofTexture, "Building"));
    SetWallTexture(render::SafeTextureName(wall, kDefaultWallTexture, "Building"));
    mShape.Load(persist);
    // The walls are built as a closed ring, so the outline is closed whatever was stored, and it
    // gets the gable channel if it came without one. Rebuild comes last because it needs the
    // shape, settings and textures together.
    mShape.SetClosed(true);
    if (mShape.GetChannelCount() < 1) mShape.SetChannelCount(1);
    InitGableChannel();
    Rebuild();
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Building::PropertyTable() {
    // Created on first use and empty until InitClass fills it, so readers such as the constructor
    // must cope with an empty table.
    static PropList table;
    return table;
}

// Adds no title row; both callers put that in front themselves. The gable argument is an int
// because it can carry a sentinel from GetGableFlagState as well as 0 or 1.
void Building::AppendRows(PropList& list, const std::string& roof, const std::string& wall, float wallHeight,
                          float elevation, float pitch, std::uint32_t trim, int gable) {
    list.PushBack(PropEntry(kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(kPropIdRoofTexture, roof, kPropTexture, res::ResString(kStrRoofMaterial), kRoofFolder));
    list.PushBack(PropEntry(kPropIdWallTexture, wall, kPropTexture, res::ResString(kStrWallMaterial), kWallFolder));
    list.PushBack(PropEntry::InitFloat(kPropIdWallHeight, kKindLength, wallHeight, 0, 12.0f, 600.0f,
                                       res::ResString(kStrHeight), 12.0f, 360.0f));
    list.PushBack(PropEntry::InitFloat(kPropIdElevation, kKindLength, elevation, 0, -600.0f, 600.0f,
                                       res::ResString(kStrElevation), 0.0f, 360.0f));
    list.PushBack(PropEntry::InitFloat(kPropIdRoofPitch, kKindAngle, pitch, 0, 0.0f, 70.0f,
                                       res::ResString(kStrPitch)));
    list.PushBack(PropEntry::InitUnsigned(kPropIdTrimColor, trim, kPropColor, res::ResString(kStrTrimColor)));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(kStrEditPoints), kPropToggle));
    list.PushBack(PropEntry::InitChoice(kPropIdGableRoof, gable, res::ResString(kStrGableRoof), kPropCheckbox));
}

void Building::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The rows are filled in once; a second call only registers the table again.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        // Starts at row 1 of the base table, leaving out its first row, because the title has just
        // been added.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendRows(t, kDefaultRoofTexture, kDefaultWallTexture, kDefaultWallHeight, 0.0f, kDefaultRoofPitch,
                   kDefaultTrimColor, 0);
    }
    ClassDefaults::Register(sClassKey, t);
}

int Building::GetGableFlagState() const {
    if (mShape.GetChannelCount() <= kGableChannel) return kPropNoSelectionInt;
    const float value = mShape.GetChannelValue(kGableChannel);
    // The sentinels must be tested before the comparison with 0 below, which would turn them into
    // a plain yes or no.
    if (value == kPropNoSelectionFloat) return kPropNoSelectionInt;
    if (value == kPropNoValueFloat) return kPropNoValueInt;
    return value > 0.0f ? 1 : 0;
}

void Building::GetProps(PropList& list) {
    // A list that already has rows keeps them and its title; the house's rows are added behind.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, mRoofTextureName, mWallTextureName, mWallHeight, mElevation, mRoofPitch, mTrimColor,
               GetGableFlagState());
}

void Building::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    // A case that ends in break goes on to the Rebuild at the bottom; one that returns skips it.
    // Text that cannot be parsed and ids without a case, such as the edit-points row, therefore
    // cost no rebuild.
    switch (id) {
        case kPropIdRoofTexture:
            SetRoofTexture(text);
            break;
        case kPropIdWallTexture:
            SetWallTexture(text);
            break;
        case kPropIdWallHeight:
            if (!ParseFiniteFloat(text, mWallHeight)) return;
            break;
        case kPropIdElevation:
            if (!ParseFiniteFloat(text, mElevation)) return;
            break;
        case kPropIdRoofPitch:
            if (!ParseFiniteFloat(text, mRoofPitch)) return;
            break;
        case kPropIdTrimColor:
            if (!ParseColourText(text, mTrimColor)) return;
            break;
        case kPropIdGableRoof:
            if (mShape.GetChannelCount() <= kGableChannel) return;
            if (!mShape.SetChannelProperty(kGableChannel, text, raw)) return;
            break;
        default:
            return;
    }
    Rebuild();
}

void Building::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdRoofTexture:
            text = mRoofTextureName;
            break;
        case kPropIdWallTexture:
            text = mWallTextureName;
            break;
        case kPropIdWallHeight:
            text = FloatText(mWallHeight);
            break;
        case kPropIdElevation:
            text = FloatText(mElevation);
            break;
        case kPropIdRoofPitch:
            text = FloatText(mRoofPitch);
            break;
        case kPropIdTrimColor:
            // Written as a plain decimal number: the default trim colour 0xFFFFD2A6 becomes
            // 4294955686.
            text = std::to_string(mTrimColor);
            break;
        case kPropIdGableRoof:
            // Without the channel the caller's text stays as it was, as it does for an unknown id.
            if (mShape.GetChannelCount() > kGableChannel) mShape.GetChannelText(kGableChannel, text, raw);
            break;
        default:
            break;
    }
}
