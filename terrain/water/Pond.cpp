// The pond. Sections: construction and placement; persistence; properties; the rebuild, the
// rocks and the water; drawing, picking and realtime.

#include "terrain/water/Pond.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/ClassDefaults.h"
#include "app/DataStore.h"
#include "app/ImageFilters.h"
#include "app/ObjectList.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Plane.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelLighting.h"
#include "render/ModelNode.h"
#include "render/Texture.h"
#include "render/TextureName.h"
#include "terrain/RockBorderRocks.h"
#include "terrain/Terrain.h"
#include "terrain/water/Stream.h"

namespace {

enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrPond = 1605,
    kStrRockSize = 1779,
    kStrSmootherRocks = 1780,
    kStrLinerMaterial = 1781,
    kStrRockMaterial = 1782,
    kStrWaterDepth = 1783,
    kStrRockBorder = 1784,
};

// Rim rays ask streams for their water and their objects' geometry.
constexpr std::uint32_t kRimRayFlags = kHitObjects | kHitWater;

// One set of callbacks serves every pond. Each entry is tested before it is called, so a program
// that sets none gets ponds without life.
PondLifeHooks gLifeHooks;

// The format id picks the add or the edit wording, and the pond's name goes in as its argument.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrPond)); }

// Rounds halves away from zero, as the grid sizes are specified.
int RoundAway(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and placement

Pond::Pond(int index, std::uint32_t magic) : Region(index, magic) {
    // The number keeps this pond's model name apart from other ponds' names, because
    // BuildRockBorder empties and refills the model as its own.
    char name[32];
    std::snprintf(name, sizeof name, "RockBorder%d", render::NextNameNumber());
    mRockModel.Set(App::CreateModel(name));
    SetGroundTexture(PropertyTable().GetString(kPropIdTexture, kLinerTexture));
    SetRockTexture(PropertyTable().GetString(kPropIdRockTexture, kRockTexture));
    mRockSize = kDefaultRockSize;
    EnsureRockChannel();
}

// The life object goes back through the hooks that know its type, so it needs DeleteLife and not a
// plain delete.
Pond::~Pond() {
    ReleaseWater();
    DeleteLife();
}

// This replaces the hooks for all ponds at once. Life that already exists is then updated and
// destroyed through the new set, so set the hooks before any pond starts realtime.
void Pond::SetLifeHooks(const PondLifeHooks& hooks) { gLifeHooks = hooks; }

const PondLifeHooks& Pond::LifeHooks() { return gLifeHooks; }

Model* Pond::RockModel() const { return mRockModel.As<Model>(); }

// The name is kept beside the texture because Save and GetProperty hand out the name. Rocks
// already laid are not touched, so a caller that changes the texture of a finished pond must
// follow with BuildRockBorder, as SetProperty does.
void Pond::SetRockTexture(const std::string& name) {
    mRockTextureName = name;
    mRockTexture.Set(render::FetchTexture(name));
}

// Brings the rock channel to exactly one value per shape point and keeps the flags already there.
// With 5 points and stored flags 1, 1, 0 the channel becomes 1, 1, 0, 0, 0: added points carry no
// rocks, and surplus values are cut off.
void Pond::EnsureRockChannel() {
    const int points = mShape.GetPointCount();
    std::vector<float> values;
    if (mShape.GetChannelCount() > kRockChannel) values = mShape.GetChannel(kRockChannel).values;
    values.resize(static_cast<size_t>(points), 0.0f);
    if (mShape.GetChannelCount() < 1) mShape.SetChannelCount(1, points);
    mShape.SetChannelInfo(kRockChannel, 0.0f, 1.0f, &values, true);
}

// A loaded shape may lack the rock channel or hold a different number of values. Region's step
// runs first so that the channel is fitted to the shape it leaves.
void Pond::AfterShapeLoad() {
    Region::AfterShapeLoad();
    EnsureRockChannel();
}

// Sets up a whole pond from the tool's outline. The rock settings, the shape and the depth must
// all be in place before the single Rebuild at the end, which reads them to lay the rocks and the
// water.
void Pond::InitFromTool(const std::vector<Vec3>& points, const std::vector<float>& cornerValues, float depth,
                        float rockSize, bool rockSmooth, const std::string& rockTexture, bool rockBorder) {
    std::vector<float> channel(points.size(), rockBorder ? 1.0f : 0.0f);
    SetRockTexture(rockTexture);
    mRockSize = rockSize;
    mRockSmooth = rockSmooth;
    std::vector<float> sharpness = cornerValues;
    // Points without a corner value get sharpness 0, so the list always matches the point count.
    sharpness.resize(points.size(), 0.0f);
    mShape.Set(Matrix(), points, sharpness, true, nullptr);
    mShape.SetChannelCount(1, static_cast<int>(points.size()));
    mShape.SetChannelInfo(kRockChannel, 0.0f, 1.0f, &channel, true);
    TakeTopPriority();
    // Straight onto the field: a depth of 0 is a flat pond, and only the full rebuild below
    // should run.
    const float d = std::isfinite(depth) ? depth : kDefaultDepth;
    // Depth counts downwards while the region stores a height, so a depth of 24 is kept as -24.
    StoreTopologyHeight(-d);
    Rebuild(kRebuildFull);
}

// ---------------------------------------------------------------------------------------------
// Persistence

void Pond::Save(Persist& persist) {
    // The pond's fields come before the region's data, and Load reads them in the same order under
    // the same names. Change both together.
    persist.WriteString("RockTex", mRockTextureName);
    persist.WriteFloat("RockSize", mRockSize);
    persist.WriteInt("RockSmooth", mRockSmooth ? 1 : 0);
    Region::Save(persist);
}

// The rock settings are read before Region::Load so that they are already in place while the
// region loads its shape.
void Pond::Load(Persist& persist) {
    std::string texture;
    persist.ReadString("RockTex", texture, kRockTexture);
    float size = mRockSize;
    persist.ReadFloat("RockSize", size, mRockSize);
    // A size that is no number would place rocks nowhere; keep the current one.
    if (std::isfinite(size)) mRockSize = size;
    int smooth = mRockSmooth ? 1 : 0;
    // The current value doubles as the fallback, so an absent entry leaves the smoothing as it
    // was.
    persist.ReadInt("RockSmooth", smooth, smooth);
    mRockSmooth = smooth != 0;
    SetRockTexture(texture);
    Region::Load(persist);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropList& Pond::PropertyTable() {
    // Built on the first call and empty until InitClass fills it. A pond made before that gets the
    // texture constants passed as fallbacks in the constructor.
    static PropList table;
    return table;
}

// Turns a list of region rows into pond rows. InitClass passes the defaults and GetProps the live
// values, so both lists show the same rows in the same order.
void Pond::AppendPondRows(PropList& list, const std::string& liner, const std::string& rock, bool smooth,
                          float rockSize, float depth, float sharpness, float rockBorder) {
    // Region's rows as they stand: group, material, height, edit toggle, sharpness.
    for (int i = list.Size() - 1; i >= 0; --i) {
        const int id = list[i].id;
        if (id == kPropIdHeight || id == kPropIdEditPoints || id == kPropIdSharpness) list.Erase(i);
    }
    // The texture row is replaced where it stands, so it keeps its place in the list and only its
    // value and wording become the liner's.
    for (int i = 0; i < list.Size(); ++i) {
        if (list[i].id == kPropIdTexture) {
            list[i] = PropEntry(kPropIdTexture, liner, kPropTexture, res::ResString(kStrLinerMaterial), "data\\region\\");
        }
    }
    list.PushBack(PropEntry(kPropIdRockTexture, rock, kPropTexture, res::ResString(kStrRockMaterial), "data\\rock\\"));
    list.PushBack(PropEntry::InitChoice(kPropIdRockSmooth, smooth ? 1 : 0, res::ResString(kStrSmootherRocks), kPropCheckbox));
    list.PushBack(PropEntry::InitFloat(kPropIdRockSize, 1, rockSize, 1, 6.0f, 60.0f, res::ResString(kStrRockSize), 6.0f, 60.0f));
    list.PushBack(PropEntry::InitFloat(kPropIdDepth, 1, depth, 0, 12.0f, 120.0f, res::ResString(kStrWaterDepth), 12.0f, 60.0f));
    list.PushBack(PropEntry(kPropIdEditPoints, res::ResString(1652), kPropToggle));
    list.PushBack(PropEntry::InitFloat(kPropIdSharpness, 0, sharpness, 0, 0.0f, 100.0f, res::ResString(1653), 0.0f, 100.0f));
    // The border value may be one of two marker floats instead of a flag. They are compared
    // exactly and before the test against 0, since that test would turn a marker into a plain 0 or
    // 1. Ordinary values map as 1.0 to 1 and 0.0 to 0.
    int border = 1;
    if (rockBorder == kPropNoSelectionFloat) {
        border = kPropNoSelectionInt;
    } else if (rockBorder == kPropNoValueFloat) {
        border = kPropNoValueInt;
    } else {
        border = rockBorder > 0.0f ? 1 : 0;
    }
    list.PushBack(PropEntry::InitChoice(kPropIdRockBorder, border, res::ResString(kStrRockBorder), kPropCheckbox));
}

void Pond::InitClass() {
    // Region's table has to be filled first, because the pond's rows are copied from it.
    Region::FillPropertyTable();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        const PropList& base = Region::PropertyTable();
        PropList rows;
        // Copying starts at row 1 because row 0 is the region's title, and the pond has just added
        // its own.
        rows.Append(base, 1, base.Size() - 1);
        AppendPondRows(rows, kLinerTexture, kRockTexture, false, kDefaultRockSize, kDefaultDepth, 0.0f, 1.0f);
        t.Append(rows, 0, rows.Size());
    }
    ClassDefaults::Register(sClassKey, t);
}

void Pond::GetProps(PropList& list) {
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    // The rows are put together in a separate list because AppendPondRows erases and replaces by
    // id throughout the list it gets. Rows the caller already had in its list stay untouched.
    PropList rows;
    AppendRegionRows(rows);
    AppendPondRows(rows, GroundTextureName(), mRockTextureName, mRockSmooth, mRockSize, -TopologyHeight(),
                   mShape.GetSharpnessPercent(), mShape.GetChannelValue(kRockChannel));
    list.Append(rows, 0, rows.Size());
}

// Each rock property stores its value and lays only the rocks again, leaving the water alone.
// Depth goes through the region's height, and ids the pond does not know go to Region.
void Pond::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    switch (id) {
        case kPropIdDepth: {
            const float depth = static_cast<float>(std::atof(text.c_str()));
            // The stored height is the negative depth, so the sum is the change: 24 entered over a
            // stored -24 gives 0 and nothing is rebuilt.
            if (!std::isfinite(depth) || std::fabs(depth + TopologyHeight()) < kHeightEpsilon) return;
            SetTopologyHeight(-depth);
            return;
        }
        case kPropIdRockTexture:
            SetRockTexture(text);
            BuildRockBorder();
            return;
        case kPropIdRockSize: {
            const float size = static_cast<float>(std::atof(text.c_str()));
            if (!std::isfinite(size)) return;
            mRockSize = size;
            BuildRockBorder();
            return;
        }
        case kPropIdRockSmooth:
            mRockSmooth = std::atoi(text.c_str()) > 0;
            BuildRockBorder();
            return;
        case kPropIdRockBorder:
            // The flags live in the shape's channel, and the rocks are laid again only when the
            // shape reports that the value was taken.
            if (mShape.SetChannelProperty(kRockChannel, text, raw)) BuildRockBorder();
            return;
        default:
            Region::SetProperty(id, text, raw);
    }
}

void Pond::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdDepth:
            text = FloatText(-TopologyHeight());
            return;
        case kPropIdRockTexture:
            text = mRockTextureName;
            return;
        case kPropIdRockSize:
            text = FloatText(mRockSize);
            return;
        case kPropIdRockSmooth:
            text = std::to_string(mRockSmooth ? 1 : 0);
            return;
        case kPropIdRockBorder:
            mShape.GetChannelText(kRockChannel, text, raw);
            return;
        default:
            Region::GetProperty(id, text, raw);
    }
}

// ---------------------------------------------------------------------------------------------
// The rebuild, the rocks and the water

int Pond::WaterGridSize(float extent, bool realtime, bool software) {
    // Returns the number of grid vertices along one side. Outside realtime the sheet needs no
    // ripples, so the smallest grid will do. BuildWater divides by this number less one, so
    // kMinWaterSize must be at least 2.
    int size = kMinWaterSize;
    if (realtime && std::isfinite(extent)) {
        // The clamp comes before the rounding so that a huge extent cannot overflow the conversion
        // to int. An extent of 10.5 spacings rounds to 11, which is then held between the two
        // limits.
        const float cells = std::clamp(extent / kWaterSpacing, 0.0f, static_cast<float>(kMaxWaterSize));
        size = std::clamp(RoundAway(cells), kMinWaterSize, kMaxWaterSize);
    }
    if (software) size = std::max(size / 2, kMinWaterSize);
    return size;
}

// The region goes first because rocks and water are both derived from its curve and bounds. The
// old water is dropped in every case, but new water is made only when neither the pond nor the
// terrain is being edited; until then HitTest treats the pond as plain region ground.
void Pond::Rebuild(int mode) {
    Region::Rebuild(mode);
    ReleaseWater();
    BuildRockBorder();
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    if (!IsEditing() && !(terrain && terrain->IsEditing())) BuildWater();
}

// The region must leave edit mode first, because Rebuild leaves out the water while IsEditing
// holds.
void Pond::EndEdit() {
    Region::EndEdit();
    Rebuild(kRebuildFull);
}

// Empties the rock model and fills it again from the channel's flags, so it can be called after
// any change to the rocks or the shape.
void Pond::BuildRockBorder() {
    if (mShape.GetChannelCount() <= kRockChannel) return;
    // The content tools write scenes without a data store: there are no rock strips to lay
    // then, and the rocks come when the scene is opened.
    if (!gDataStore) return;
    Model* model = RockModel();
    if (!model) return;
    model->Use();
    // Without this clearing, each call would add another layer of rocks to the ones already laid.
    if (ModelNode* root = model->GetRootNode()) {
        root->DeleteChildren();
        root->DeleteMeshes();
    }
    // Each run is laid by itself, so the unflagged stretch between two runs stays bare.
    for (const std::vector<Vec3>& run : RockRuns(mShape.GetChannel(kRockChannel).values, mShape.Curve(), mShape.GetPointCount())) {
        rockborder::PlaceRocks(model, mRockTexture.As<Texture>(), run, mRockSize, mRockSmooth, false);
    }
}

// Flag i covers the kSamples curve points from kSamples * i on. Flags 1, 1, 0, 1 give two runs:
// one with the samples of segments 0 and 1, the other with those of segment 3.
std::vector<std::vector<Vec3>> Pond::RockRuns(const std::vector<float>& flags, const std::vector<Vec3>& curve, int points) {
    std::vector<std::vector<Vec3>> runs;
    const int n = std::min(points, static_cast<int>(flags.size()));
    constexpr int kSamples = Shape::kCurveSamples;
    int i = 0;
    while (i < n) {
        // Written as a negated comparison so that a flag that is not a number counts as unflagged.
        if (!(flags[static_cast<size_t>(i)] > 0.0f)) {
            ++i;
            continue;
        }
        // Flagged segments in a row make one run; a run does not wrap from the last segment to
        // the first.
        std::vector<Vec3> run;
        while (i < n && flags[static_cast<size_t>(i)] > 0.0f) {
            for (int k = 0; k < kSamples; ++k) {
                const size_t at = static_cast<size_t>(kSamples * i + k);
                // A curve shorter than the flags suggest only shortens the run; nothing is read
                // past its end.
                if (at < curve.size()) run.push_back(curve[at]);
            }
            ++i;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

void Pond::ReleaseWater() {
    if (!mWater) return;
    mWater->Release();
    mWater.reset();
}

// Finds the height at which the pond would spill: the lowest outline point that no stream covers.
// With points at 10, 8 and 12 and a stream over the 8, the rim is 10; if streams cover all three,
// it is 8. Returns false when no finite height can be had.
bool Pond::FindRimLevel(const Polyline& outline, float& rim) {
    // Streams whose boxes touch the pond's may cover part of its rim.
    std::vector<Object*> streams;
    const BoundingBox& box = GetBounds();
    if (gScene) {
        for (Object* object : gScene->GetObjectList().Objects()) {
            if (!object || object == this || !object->IsKindOf(kClassStream)) continue;
            const BoundingBox& other = object->GetBounds();
            if (!other.IsValid()) continue;
            // The comparisons include equality, so a stream that just touches the pond's box is
            // kept. This cheap test spares the ray tests against streams that are out of reach.
            if (other.min.x <= box.max.x && other.max.x >= box.min.x && other.min.y <= box.max.y &&
                other.max.y >= box.min.y && other.min.z <= box.max.z && other.max.z >= box.min.z) {
                streams.push_back(object);
            }
        }
    }
    rim = kNoRim;
    bool found = false;
    for (const Vec3& p : outline.Points()) {
        // A point no lower than the rim found so far cannot change the result, so it costs no
        // rays.
        if (!(p.y < rim)) continue;
        bool covered = false;
        for (Object* stream : streams) {
            // A vertical line through the rim point, with a fresh query for each stream so that it
            // starts without a hit.
            HitQuery query(Vec3(p.x, kPickHeight, p.z), Vec3(p.x, -kPickHeight, p.z), kRimRayFlags);
            stream->HitTest(query);
            if (query.HasHit()) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            rim = p.y;
            found = true;
        }
    }
    // Every rim point under a stream: the lowest outline point holds the water instead.
    if (!found && !outline.Points().empty()) {
        rim = outline.Points().front().y;
        for (const Vec3& p : outline.Points()) rim = std::min(rim, p.y);
        found = std::isfinite(rim);
    }
    return found;
}

// Makes a rectangular sheet over the pond's bounds and cuts it to the outline through vertex
// alpha. mWater is set only on the last line, so each early return leaves the pond without water,
// which the other methods check for.
void Pond::BuildWater() {
    ReleaseWater();
    const BoundingBox& box = GetBounds();
    const Polyline outline = GetOutline();
    if (!box.IsValid() || outline.Points().size() < 3) return;
    float rim = kNoRim;
    if (!FindRimLevel(outline, rim)) return;

    const bool realtime = gScene && gScene->IsRealtime();
    const bool software = gDevice && gDevice->IsSoftware();
    const float extentX = box.max.x - box.min.x;
    const float extentZ = box.max.z - box.min.z;
    const int width = WaterGridSize(extentX, realtime, software);
    const int height = WaterGridSize(extentZ, realtime, software);
    // A row of vertices has one gap fewer than it has vertices: an extent of 100 with 11 vertices
    // gives steps of 10, and the last vertex lands on the far edge of the box.
    const float dx = extentX / static_cast<float>(width - 1);
    const float dz = extentZ / static_cast<float>(height - 1);

    auto water = std::make_unique<WaterSurface>();
    water->SetOwner(this);
    water->Create(width, height, 0.0f);
    water->sortDistance = WaterSurface::kPondSortDistance;
    if (!water->GetVertexBuffer() || !water->GetColourBuffer()) return;

    // The box the grid was laid over is kept, because VertexAt and CreateRipple must map points
    // with that same box.
    mWaterBox = box;
    mRimLevel = rim;
    // The surface lies one unit below the rim, so a rim of 10 gives water at 9.
    mWaterLevel = rim - 1.0f;
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    {
        BufferLock vertices(water->GetVertexBuffer(), false);
        BufferLock colours(water->GetColourBuffer(), false);
        auto* v = vertices.As<MeshVertex>();
        auto* c = colours.As<std::uint32_t>();
        if (!v || !c) return;
        for (int r = 0; r < height; ++r) {
            const float z = box.min.z + static_cast<float>(r) * dz;
            for (int col = 0; col < width; ++col) {
                const float x = box.min.x + static_cast<float>(col) * dx;
                const int i = r * width + col;
                // Texture coordinates come from the distance along the sheet and not from the
                // vertex number, so the pattern keeps its scale whatever the grid size.
                v[i] = MeshVertex(Vec3(x, mWaterLevel, z), Vec3(0.0f, 1.0f, 0.0f),
                                  static_cast<float>(col) * dx / kTextureTile, static_cast<float>(r) * dz / kTextureTile);
                std::uint32_t alpha = outline.Contains(Vec3(x, 0.0f, z)) ? 255u : 0u;
                // Where the ground rises above the water the sheet all but vanishes.
                if (alpha != 0 && terrain && terrain->HeightAt(Vec3(x, 0.0f, z)) > mWaterLevel) alpha = 1u;
                // Alpha fills the top byte over plain white, so 255 gives 0xFFFFFFFF and 1 gives
                // 0x01FFFFFF.
                c[i] = (alpha << 24) | 0x00FFFFFFu;
            }
        }
        // The blur softens the hard steps of the mask at the shore. It reads neighbouring
        // vertices, so it has to wait until the whole grid is written, and it must run while the
        // colours are still locked.
        BlurAlpha32(c, TexelSize{width, height}, 8, 2);
    }
    mWater = std::move(water);
}

// ---------------------------------------------------------------------------------------------
// Drawing, picking and realtime

bool Pond::RenderGround(RenderContext& rc) {
    if (!Region::RenderGround(rc)) return false;
    // Rocks and fish are drawn before the water, because the sheet is blended over what is already
    // there.
    if (Model* model = RockModel()) model->Draw(rc);
    if (mLife) {
        if (gLifeHooks.update) gLifeHooks.update(mLife);
        if (gLifeHooks.renderFish) gLifeHooks.renderFish(mLife, rc);
    }
    if (mWater) {
        // Transparency is a percentage: 30 gives an alpha of 0.7.
        mWater->SetAlpha(1.0f - mTransparency * 0.01f);
        mWater->Render(rc);
    }
    return true;
}

// Without a request for water, or without a sheet, the pond is picked as ordinary region ground.
// Otherwise the rocks and the water surface are tested and the region's own test is skipped.
void Pond::HitTest(HitQuery& query) {
    if (!(query.flags & kHitWater) || !mWater) {
        Region::HitTest(query);
        return;
    }
    if (!query.WantsObject(this, false, true) || !RayMeetsPickBox(query)) return;
    if (Model* model = RockModel()) {
        // The model records its hit in the query itself. A shorter distance afterwards shows that
        // a rock is now the nearest hit, which is then credited to the pond.
        const float before = query.hitDistance;
        model->HitTest(query, false);
        if (query.hitDistance < before) query.SetHitObject(this);
    }
    const Plane plane(0.0f, 1.0f, 0.0f, -mWaterLevel);
    Vec3 point;
    if (!IntersectSegmentPlane(query.from, query.to, plane, &point)) return;
    // Only rays from above the water find it.
    if (!(query.from.y - mWaterLevel > -1e-6f)) return;
    // The plane has no edges, so the outline decides whether the point really lies on the pond.
    if (!GetOutline().Contains(point)) return;
    query.AddHit(this, point, Vec3(0.0f, 1.0f, 0.0f), (point - query.from).Length(), -1, 1);
}


// Gives -1 when there is no water. Callers must test for a result of 0 or more before they use
// mWater, as DisturbWater and WaterHeightAt do.
int Pond::VertexAt(const Vec3& point) const { return mWater ? mWater->VertexAt(mWaterBox, point) : -1; }

void Pond::DisturbWater(const Vec3& point, float amount) {
    const int vertex = VertexAt(point);
    if (vertex >= 0) mWater->Disturb(vertex, amount);
}

float Pond::WaterHeightAt(const Vec3& point) const {
    const int vertex = VertexAt(point);
    return vertex >= 0 ? mWater->HeightAtVertex(vertex) : 0.0f;
}

// Rebuild replaces the surface, so a user of it should keep the generation number and ask again.
// Null means that the water is gone or is no longer the one with that number.
WaterSurface* Pond::FindWaterSurface(std::uint32_t generation) {
    return mWater && mWater->Generation() == generation ? mWater.get() : nullptr;
}

// The leading :: picks the free function; without it the member's own name would hide it.
WaterRippleEmitter* Pond::CreateRipple(const Vec3& point, float strength, float rate, Object* owner) {
    return ::CreateRipple(this, mWater.get(), mWaterBox, point, strength, rate, owner);
}

// Clearing the pointer makes a second call do nothing and stops RenderGround from using life that
// is gone.
void Pond::DeleteLife() {
    if (mLife && gLifeHooks.destroy) gLifeHooks.destroy(mLife);
    mLife = nullptr;
}

// Any earlier life is destroyed first, so starting twice does not leave two behind. Without a
// create hook mLife stays null.
void Pond::StartRealtime() {
    DeleteLife();
    if (gLifeHooks.create) mLife = gLifeHooks.create(this);
}

// The water sheet stays and is only reset, while the life is removed until the next start.
void Pond::StopRealtime() {
    if (mWater) mWater->Reset();
    DeleteLife();
}

// Only the rock model takes part in the pond's lightmap, here and in saving and loading, so the
// three must keep working on the same model.
void Pond::AddToLightmap(LightmapContext& context) { modellighting::AddToLightmap(RockModel(), context); }

void Pond::SaveLightmap(DataStream& stream) { modellighting::SaveLightmap(RockModel(), stream); }

bool Pond::LoadLightmap(DataStream& stream) { return modellighting::LoadLightmap(RockModel(), stream); }
