// The fountain. Sections: construction; the rebuild and its markers; spray meshes; drawing and
// updating; persistence and properties.

#include "objects/Fountain.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/FileHelpers.h"
#include "app/ImageFilters.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Polygon.h"
#include "app/math/Random.h"
#include "app/math/Spline.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelMarker.h"
#include "render/ModelNode.h"
#include "render/ModelObject.h"
#include "render/ParticleEmitter.h"
#include "render/RenderContext.h"
#include "render/SoundEffect.h"
#include "render/TextureName.h"
#include "terrain/Terrain.h"
#include "objects/wildlife/PerchList.h"
#include "terrain/water/WaterRipple.h"

namespace {

// String resource ids. TitleText puts the kStrFountain text into the Add or Edit format string.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrFountain = 1629,
    kStrModel = 1776,
};

// Both grid counts stay within 32 to 64, so the divisions by columns - 1 and rows - 1 in
// BuildSpray never meet a zero.
constexpr int kMinGrid = 32;
constexpr int kMaxGrid = 64;
constexpr int kPathSamples = 32;
// A spray's ripples stand at least this far apart.
constexpr float kRippleSpacing = 6.0f;
// Multiplies the alpha that splash and marker emitters already have, so an emitter at 0.8 drops to
// 0.28 in the evening preset.
constexpr float kEveningAlpha = 0.35f;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrFountain)); }

Texture* TextureOf(const ResourceRef& ref) { return ref.As<Texture>(); }

bool IsRealtime() { return gScene && gScene->IsRealtime(); }

bool IsEvening() { return gSettings && gSettings->timeOfDay == AppSettings::kEveningPreset; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Does not clamp `t`; SprayLayers keeps it within 0 to 1 before calling.
WaveLayer LerpLayer(const WaveLayer& low, const WaveLayer& high, float t) {
    return WaveLayer{Lerp(low.scaleU, high.scaleU, t), Lerp(low.scaleV, high.scaleV, t), Lerp(low.speed, high.speed, t),
                     Lerp(low.amplitude, high.amplitude, t)};
}

// A number read from a file that is not finite counts as missing.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Rounds to the nearest whole number before clamping: 37.7 gives 38 columns, while 12 is raised to
// 32.
int GridCount(float value) { return std::clamp(static_cast<int>(std::lround(value)), kMinGrid, kMaxGrid); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

Fountain::Fountain(int index, std::uint32_t magic) : Accessory(index, magic) {
    mBumpTexture.Set(render::FetchTexture(kBumpTexture));
    mMaskTexture.Set(render::FetchTexture(kMaskTexture));
    mScrollTexture.Set(render::FetchTexture(kScrollTexture));
}

Fountain::~Fountain() {
    mBumpTexture.Clear();
    mMaskTexture.Clear();
    mScrollTexture.Clear();
    FreeSprays();
}

// Drops only the animation records. The spray meshes hang in the model's node tree and are not
// touched here.
void Fountain::FreeSprays() { mSprays.clear(); }

// Builds at once instead of leaving the pending flag for the next Update.
void Fountain::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation) {
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
    Rebuild();
}

void Fountain::SetModel(const std::string& path) {
    Accessory::SetModel(path);
    Model* model = GetModel();
    if (!model) return;
    ModelNode* root = model->GetRootNode();
    if (!root) return;
    // The unplaced model decides: its own base, not where the fountain stands.
    const Matrix placed = root->GetMatrix();
    // The bounds are measured under an identity root and the placed matrix is put back afterwards,
    // so a base at model height 3 counts as on water even for a fountain standing at 200. Without
    // a model or a root the old mOnWater stays; invalid bounds make it false.
    root->SetMatrix(Matrix::Identity());
    const BoundingBox bounds = model->GetBounds();
    root->SetMatrix(placed);
    mOnWater = bounds.IsValid() && bounds.min.y < kOnWaterHeight;
}

// Splashes, ripples and marker effects are created at world positions, so they cannot follow a
// move and have to be made again.
void Fountain::UpdateTransform() {
    Accessory::UpdateTransform();
    mRebuildPending = true;
}

// Effects are created with this fountain as their owner, which is how the scene can find them
// here.
void Fountain::OnRemovedFromScene() {
    if (gScene) gScene->RemoveEffectsOf(this);
}

// Rebuild reads IsRealtime itself, so the sprays get animation records and splashes only if the
// scene already reports realtime when this is called.
void Fountain::PrepareRealtime() {
    mRebuildPending = true;
    Rebuild();
}

// Clears away what the markers produced for the length of the edit. A Rebuild during the edit
// stops before the markers, and EndEdit marks the one that brings the water back.
void Fountain::BeginEdit(int kind) {
    Accessory::BeginEdit(kind);
    if (gScene) gScene->RemoveEffectsOf(this);
    FreeSprays();
}

void Fountain::EndEdit() {
    Accessory::EndEdit();
    mRebuildPending = true;
}

// ---------------------------------------------------------------------------------------------
// The rebuild and its markers

void Fountain::Rebuild() {
    // The records go before SetModel touches the model, because each holds waves initialised on a
    // mesh that the model owns.
    FreeSprays();
    if (gScene) gScene->RemoveEffectsOf(this);
    const std::string name = ModelName();
    // Only the part of the name before the first '|' is passed on; with no '|' in it, find returns
    // npos and substr keeps the whole name.
    SetModel(name.substr(0, name.find('|')));
    Model* model = GetModel();
    if (!model) {
        // Cleared on this way out too, otherwise Update would try again every frame for a model
        // that is not there.
        mRebuildPending = false;
        return;
    }
    model->Use();
    // Taken before preview nodes and markers leave the tree and before spray meshes join it. The
    // sound is placed at the centre of this box.
    const BoundingBox modelBounds = model->GetBounds();

    std::vector<NodeMatch> found;
    // Comes before the editing test below, so the preview nodes are gone from a fountain under
    // edit as well.
    model->FindNodesByPrefix("preview", found);
    for (const NodeMatch& m : found) model->DetachNode(m.node);
    found.clear();
    model->FindNodesByPrefix("Nozzle", found);
    // Has to be done before any marker is handled, since BuildSpray casts its rays while the
    // markers are being worked through.
    for (const NodeMatch& m : found) m.node->SetFlags(m.node->GetFlags() | ModelNode::kNoHitTest);

    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // While the fountain or the terrain is being edited the markers stay in the tree unhandled and
    // no water is made. The flag is still cleared; EndEdit or a terrain change leads to the next
    // rebuild.
    if (IsEditing() || (terrain && terrain->IsEditing())) {
        mRebuildPending = false;
        return;
    }

    const bool realtime = IsRealtime();
    std::vector<NodeMatch> markers;
    model->FindNodesByPrefix("fx_", markers);
    // Sheets are built in the walkthrough, or in the design view when the model also has a bell or
    // trumpet marker. This must be settled before the first marker is handled, because handled
    // markers leave the tree and could no longer be counted.
    bool buildSheets = realtime;
    for (const NodeMatch& m : markers) {
        if (!MarkerMesh(*m.node)) continue;
        if (StartsWithNoCase(m.node->GetName(), "fx_bell") || StartsWithNoCase(m.node->GetName(), "fx_trumpet")) {
            buildSheets = true;
        }
    }

    // Every handled marker leaves the tree (a marker below another goes with it), so the
    // search is made again for each; markers without a usable mesh stay where they are.
    bool handled = false;
    for (;;) {
        markers.clear();
        model->FindNodesByPrefix("fx_", markers);
        const auto next = std::find_if(markers.begin(), markers.end(),
                                       [](const NodeMatch& m) { return MarkerMesh(*m.node) != nullptr; });
        if (next == markers.end()) break;
        // The node's own matrix times its parent's gives the marker's world placement, which the
        // frame's centre and direction are read from.
        HandleMarker(next->node, next->node->GetMatrix() * next->parentMatrix, buildSheets, realtime);
        handled = true;
    }

    // One sound for the whole fountain, however many markers it has, and none if no marker was
    // handled.
    if (realtime && handled && gScene) {
        Effect* sound = gScene->CreateEffect(kSoundEffect, modelBounds.Center(), Vec3(), this);
        if (sound && sound->IsKindOf(kClassSoundEffect)) static_cast<SoundEffect*>(sound)->SetVolume(mSoundVolume);
    }
    mRebuildPending = false;
}

// Turns one marker into its spray, perch, ripple or effect. Prefixes are compared without regard
// to case. Outside the walkthrough only the spray markers can produce anything; the others are
// just taken out of the tree.
void Fountain::HandleMarker(ModelNode* node, const Matrix& world, bool buildSheets, bool realtime) {
    Model* model = GetModel();
    MarkerFrame frame;
    if (!ReadMarkerFrame(*node, world, frame)) return;
    const Vec3& centre = frame.centre;
    const Vec3& direction = frame.direction;
    const std::string& name = node->GetName();
    if (StartsWithNoCase(name, "fx_bell")) {
        BuildSpray(kBell, node, centre, realtime);
        return;
    }
    if (StartsWithNoCase(name, "fx_trumpet")) {
        BuildSpray(kTrumpet, node, centre, realtime);
        return;
    }
    if (StartsWithNoCase(name, "fx_waterfall")) {
        // With `buildSheets` false the waterfall marker falls through to the DetachNode at the end
        // and leaves no mesh behind.
        if (buildSheets) {
            BuildSpray(kSheet, node, centre, realtime);
            return;
        }
    } else if (realtime && gScene) {
        if (StartsWithNoCase(name, "fx_bird")) {
            if (PerchList* perches = gScene->GetPerchList()) perches->AddPerch(this, centre);
        } else if (StartsWithNoCase(name, "fx_ripple")) {
            StartMarkerRipple(centre);
        } else {
            // The effect's name is what follows "fx_", so a marker "fx_mist" asks for "mist". A
            // null result is accepted by ScaleMarkerEffect.
            ScaleMarkerEffect(gScene->CreateEffect(name.substr(3), centre, direction, this));
        }
    }
    // Sprays return earlier because BuildSpray detaches its own marker. A marker left in the tree
    // would be found again by the search in Rebuild.
    model->DetachNode(node);
}

// Looks for water from 60 units above the marker to 24 below it, so the marker need not sit
// exactly on the surface. A hit starts a ripple only when `extra` is 1, the same test the spray
// columns use for theirs.
void Fountain::StartMarkerRipple(const Vec3& centre) {
    Vec3 point;
    Object* water = nullptr;
    int extra = 0;
    if (!RaycastScene(centre + Vec3(0.0f, 60.0f, 0.0f), centre - Vec3(0.0f, 24.0f, 0.0f), &point, nullptr, &water, this,
                      &extra, kHitWater, 0)) {
        return;
    }
    if (extra == 1) CreateWaterRipple(point, ripple::kMarkerStrength, ripple::kMarkerRate, water, this);
}

// Example: size (20, 10, 20) on a model of (10, 10, 10) has a largest ratio of 2; flow 20 gives 1
// + 2 * 10 / 90 = 1.22, so the factor is 2.44. The flow's share is 1 at flow 10 and 3 at 100, and
// is not clamped: flow 0 gives 0.78. A result that is not finite becomes 1.
float Fountain::EffectScale(const Vec3& size, const Vec3& modelSize, float flowRate) {
    // An axis on which the model is flat tells nothing about how much it was scaled.
    float largest = 0.0f;
    bool any = false;
    const float sizes[3] = {size.x, size.y, size.z};
    const float models[3] = {modelSize.x, modelSize.y, modelSize.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (!(std::fabs(models[axis]) > 1e-6f)) continue;
        const float ratio = sizes[axis] / models[axis];
        if (!any || ratio > largest) largest = ratio;
        any = true;
    }
    if (!any || !std::isfinite(largest)) largest = 1.0f;
    const float f = largest * (1.0f + 2.0f * (flowRate - 10.0f) / 90.0f);
    return std::isfinite(f) ? f : 1.0f;
}

// Velocity, acceleration and particle size take the same factor, so the effect grows as a whole
// and its paths keep their shape. Null and effects of other kinds are left alone.
void Fountain::ScaleMarkerEffect(Effect* effect) {
    if (!effect || !effect->IsKindOf(kClassParticleEmitter)) return;
    auto* emitter = static_cast<ParticleEmitter*>(effect);
    const float f = EffectScale(Size(), ModelSize(), mFlowRate);
    emitter->SetBaseVelocity(emitter->BaseVelocity() * f);
    emitter->SetAcceleration(emitter->Acceleration() * f);
    emitter->ScaleSizes(f);
    if (IsEvening()) emitter->SetAlpha(emitter->Alpha() * kEveningAlpha);
}

// ---------------------------------------------------------------------------------------------
// Spray meshes

// What one spray's columns share while they are built: the splash and ripple spacing and the
// points already used, so that a spray thins its own splashes and ripples.
struct Fountain::SprayBuilder {
    Fountain& fountain;
    float splashSize;
    float splashSpacing;
    float flowRate;
    bool realtime;
    std::vector<Vec3> splashes;
    std::vector<Vec3> ripples;

    void Splash(const Vec3& point) {
        // A spray size of zero turns splashes off altogether instead of creating emitters with
        // particles of no size.
        if (!realtime || splashSize < 1e-6f || !gScene) return;
        for (const Vec3& p : splashes) {
            if (p.DistanceSquared(point) < splashSpacing * splashSpacing) return;
        }
        const Vec3 direction(RandomFloat(-2.0f, 2.0f), RandomFloat(1.0f, 2.0f), RandomFloat(-2.0f, 2.0f));
        Effect* effect = gScene->CreateEffect(kSplashEffect, point, direction, &fountain);
        if (!effect || !effect->IsKindOf(kClassParticleEmitter)) return;
        auto* emitter = static_cast<ParticleEmitter*>(effect);
        emitter->ScaleSizes(splashSize);
        // Recorded only once an emitter exists, so a failed creation does not keep a neighbouring
        // column from splashing near the same point.
        splashes.push_back(point);
        if (IsEvening()) emitter->SetAlpha(emitter->Alpha() * kEveningAlpha);
    }

    void Ripple(const Vec3& point, Object* water) {
        if (!realtime) return;
        for (const Vec3& p : ripples) {
            if (p.DistanceSquared(point) < kRippleSpacing * kRippleSpacing) return;
        }
        // As with splashes, only a ripple that was really created blocks others within 6 units.
        if (CreateWaterRipple(point, flowRate * ripple::kSprayStrengthPerFlow, ripple::kSprayRate, water, &fountain)) ripples.push_back(point);
    }

    // The path of one column from the centre out and down to the ground.
    void ColumnPath(int type, const Vec3& centre, const Vec3& outer, const BoundingBox& b, std::vector<Vec3>& path) {
        const Vec3 ground(outer.x, b.min.y, outer.z);
        if (type != kSheet) {
            // The middle control point shapes the arc. With centre (0, 10, 0), outer (8, 10, 0)
            // and base 0, ground is (8, 0, 0) and q is (5, 8.75, 0), so a bell droops from the
            // start. A trumpet adds half the drop, 5, which lifts q to 13.75, above the centre,
            // and the water rises before it falls.
            Vec3 q = (centre + (ground - centre) * 0.25f + outer) * 0.5f;
            if (type == kTrumpet) q.y += (centre.y - b.min.y) * 0.5f;
            const std::vector<Vec3> controls = {centre, centre, q, ground, ground};
            const float tensions[5] = {1.0f, 1.0f, 0.0f, 1.0f, 1.0f};
            SampleSpline(controls, tensions, path, false, nullptr, kGroundNone, kPathSamples);
            return;
        }
        // The sheet runs over whatever lies below it; pond and stream water are not floors.
        std::vector<Vec3> dropped;
        // Height of the floor found by the last sample. Each ray reaches 12 units below it, and a
        // miss drops the full 12, so over a void a sheet starting at 50 goes to 38, 26, 14 and on.
        float previous = centre.y;
        for (int k = 0; k < kPathSamples; ++k) {
            Vec3 p = centre + (outer - centre) * (static_cast<float>(k) / static_cast<float>(kPathSamples - 1));
            Vec3 hit;
            if (RaycastScene(Vec3(p.x, centre.y + 6.0f, p.z), Vec3(p.x, previous - 12.0f, p.z), &hit, nullptr, nullptr,
                             nullptr, nullptr, 0, 0)) {
                p.y = hit.y;
            } else {
                p.y = previous - 12.0f;
            }
            // Stored before the offset is added; otherwise the offset would build up from sample
            // to sample wherever the rays miss.
            previous = p.y;
            p.y += realtime ? -0.2f : 0.5f;
            dropped.push_back(p);
        }
        SampleSpline(dropped, nullptr, path, false, nullptr, kGroundNone, kPathSamples);
    }
};

// Builds one grid mesh whose columns stand around the centre and whose rows follow each column's
// path downwards, then hangs it under the model's root. The marker is used up in the process.
void Fountain::BuildSpray(int type, ModelNode* marker, const Vec3& centre, bool realtime) {
    const auto started = std::chrono::steady_clock::now();
    Model* model = GetModel();
    ModelNode* root = model->GetRootNode();
    // The marker is made visible and the bounds marked dirty so that the box takes the marker in;
    // it is detached only after the box has been read.
    marker->SetFlags(marker->GetFlags() | ModelNode::kVisible);
    model->MarkBoundsDirty();
    BoundingBox b = model->GetBounds();
    if (type != kSheet) {
        const Vec3 size = b.Size();
        const float w = std::max(size.x, size.z);
        // Limits the fall of a tall, narrow box to its width plus 4: 10 wide and 30 tall gives a
        // base 14 below the top. Sheets are exempt, as they find their own floor.
        if (w + 4.0f < size.y) b.min.y = b.max.y - (w + 4.0f);
    }
    model->DetachNode(marker);

    Material material(ColorValue(1.0f, 1.0f, 1.0f, 1.0f),
                      gSettings ? static_cast<Texture*>(gSettings->EnvironmentTexture()) : nullptr, 10, false, true);
    // Ties the material to this object by handle, so that drawing it reaches OnDrawMaterial.
    material.SetDrawHook(Handle());
    auto mesh = std::make_unique<Mesh>();

    const Vec3 size = b.Size();
    // Half the wider side plus 6, and 12 more for a sheet: a box 24 wide gives 18, or 30 for a
    // sheet. The grid aims at a cell about 2 units in size, so radius 18 makes 57 columns, and a
    // height of 40 asks for 20 rows and gets the minimum of 32.
    const float radius = std::max(size.x, size.z) * 0.5f + 6.0f + (type == kSheet ? 12.0f : 0.0f);
    const int columns = GridCount(radius * 6.28f / 2.0f);
    const int rows = GridCount(size.y / 2.0f);
    // The percentages become a size factor and a spacing: size 50 scales splashes by 0.5, and
    // density 0, 50 and 100 keep them 6, 4.5 and 3 units apart.
    SprayBuilder builder{*this, mSpraySize * 0.01f, 6.0f - 3.0f * mSprayDensity * 0.01f, mFlowRate, realtime,
                         {}, {}};
    if (mesh->CreateGrid(columns, rows, material)) {
        mesh->EnableVertexColours();
        std::vector<Vec3> path;
        {
            // The inner scope releases both locks before UpdateBounds and ComputeNormals work on
            // the mesh.
            BufferLock vertexLock(mesh->GetVertexBuffer(), false);
            BufferLock colourLock(mesh->GetColourBuffer(), false);
            auto* vertices = vertexLock.As<MeshVertex>();
            auto* colours = colourLock.As<std::uint32_t>();
            for (int i = 0; i < columns; ++i) {
                // Runs from 0 to a full turn inclusive, so the last column lies on the first and
                // closes the ring, while u still reaches 1 there.
                const float theta = static_cast<float>(i) / static_cast<float>(columns - 1) * kTwoPi;
                const Vec3 d = Vec3(0.0f, 0.0f, 1.0f).Transform(Matrix::RotationY(theta));
                builder.ColumnPath(type, centre, centre + d * radius, b, path);
                const float length = PolylineLength(path, false);
                // These two are kept from row to row of one column and start again at zero for the
                // next, since each column has a path of its own.
                int segment = 0;
                float walked = 0.0f;
                bool ended = false;
                float lowest = 0.0f;
                Vec3 previous;
                for (int j = 0; j < rows; ++j) {
                    Vec3 p;
                    PolylinePointAtDistance(path, length * static_cast<float>(j) / static_cast<float>(rows - 1), p,
                                            segment, walked, false);
                    if (j == 0) lowest = p.y;
                    // Row 0 has no earlier point to cast from. In the design view nothing ends a
                    // column, so it stays opaque down to its last row.
                    if (realtime && j > 0 && !ended) {
                        Vec3 hit;
                        Object* water = nullptr;
                        int extra = 0;
                        // The fountain's own basin catches its spray; its nozzles never do.
                        const bool struck =
                            RaycastScene(previous, p, &hit, nullptr, &water, nullptr, &extra, kHitWater, 0);
                        // A sheet lies on the floor, so striking solid ground does not end it;
                        // only water does, or a climb of more than 2 above its lowest point so
                        // far. A bell or trumpet column ends at whatever it strikes, and ripples
                        // only if that is water.
                        if (type == kSheet) {
                            if (struck && extra == 1) {
                                builder.Splash(p);
                                builder.Ripple(hit, water);
                                ended = true;
                            } else if (p.y > lowest + 2.0f) {
                                ended = true;
                            }
                        } else if (struck) {
                            builder.Splash(p);
                            if (extra == 1) builder.Ripple(p, water);
                            ended = true;
                        }
                    }
                    lowest = std::min(lowest, p.y);
                    // Vertices are stored row by row. An ended column still gets all its
                    // positions, as the grid needs them, but they are fully transparent from the
                    // row that struck onwards.
                    const int index = j * columns + i;
                    vertices[index].position = p;
                    vertices[index].u = static_cast<float>(i) / static_cast<float>(columns - 1);
                    vertices[index].v = static_cast<float>(j) / static_cast<float>(rows - 1);
                    colours[index] = ended ? 0x00FFFFFFu : 0xFFFFFFFFu;
                    previous = p;
                }
            }
            // Softens the jump from opaque to clear where columns end. It works on the locked
            // colours, so it has to run inside this scope.
            BlurAlpha32(colours, TexelSize{columns, rows}, 16, 255);
        }
        mesh->UpdateBounds();
        mesh->ComputeNormals(true);
    }
    mesh->SetTransparencyMode(Mesh::kAlwaysDeferred);
    // The mesh moves into the node below; this pointer stays good because only ownership changes
    // hands, and the wave record needs it.
    Mesh* built = mesh.get();

    auto node = std::make_unique<ModelNode>("WaterMesh", model);
    // The vertices are in world space, but the node hangs under the root, whose matrix would place
    // them a second time. The inverse cancels that: with the root at x = 100, a vertex at 103
    // becomes 3 and is drawn at 103 again.
    Matrix inverse = root->GetMatrix();
    if (!inverse.TryInvert()) inverse = Matrix::Identity();
    node->SetMatrix(inverse);
    node->SetFlags((node->GetFlags() | ModelNode::kVisible) &
                   ~(ModelNode::kCastsShadows | ModelNode::kReceivesLighting));
    node->AddMesh(std::move(mesh));
    node->SetDynamic(true);
    root->AddChild(std::move(node));

    // Without a record Render has nothing to animate, so a spray in the design view keeps its
    // built shape.
    if (realtime) {
        auto record = std::make_unique<SprayRecord>();
        record->type = type;
        record->waves.Init(built, -0.25f);
        mSprays.push_back(std::move(record));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    App::Log("Fountain build time: %d ms", static_cast<int>(elapsed.count()));
}

// ---------------------------------------------------------------------------------------------
// Drawing and updating

void Fountain::SprayLayers(int type, float flowRate, WaveLayer& a, WaveLayer& b) {
    // Flow 55 gives t = 0.5, so the first layer of a bell gets scales 1.75 and 0.75, speed 0.425
    // and amplitude 0.875.
    const float t = std::clamp((flowRate - 10.0f) / 90.0f, 0.0f, 1.0f);
    if (type == kSheet) {
        a = LerpLayer({1.0f, 0.5f, 0.5f, 0.25f}, {1.0f, 0.5f, 0.85f, 2.0f}, t);
        b = LerpLayer({1.5f, 1.0f, 0.5f, 0.35f}, {2.5f, 1.0f, 1.2f, 2.25f}, t);
        return;
    }
    a = LerpLayer({1.0f, 0.5f, 0.1f, 0.5f}, {2.5f, 1.0f, 0.75f, 1.25f}, t);
    b = LerpLayer({2.5f, 1.0f, 1.0f, 0.5f}, {2.5f, 1.0f, 2.0f, 1.25f}, t);
}

void Fountain::Update() {
    Accessory::Update();
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The terrain test ignores editing, so a change of ground rebuilds during an edit too, though
    // Rebuild then stops before the markers.
    if ((terrain && terrain->HasChanged()) || (mRebuildPending && !IsEditing())) Rebuild();
}

void Fountain::Render(RenderContext& rc) {
    Model* model = GetModel();
    if (modelobject::DrawSimplified(model, *this, rc, 0xFFFFFFFFu)) return;
    if (!rc.IsVisible(model->GetBounds())) return;
    // Waves are worked out only for a fountain that passed the visibility test, and before
    // Accessory::Render draws. The layers are computed anew each time, so a changed flow rate
    // shows in the waves at once, while splashes, ripples and effects keep the old one until the
    // next rebuild.
    if (IsRealtime()) {
        for (const auto& spray : mSprays) {
            WaveLayer a, b;
            SprayLayers(spray->type, mFlowRate, a, b);
            spray->waves.Animate(TextureOf(mBumpTexture), a, b, -gTime, false);
        }
    }
    Accessory::Render(rc);
}

void Fountain::OnDrawMaterial(RenderContext& rc, Material& material) {
    if (!gDevice) return;
    gDevice->SetTexture2(TextureOf(mMaskTexture));
    gDevice->SetTexture3(TextureOf(mScrollTexture));
    // Transparency is a percentage: 10 gives an alpha of 0.9. It is read at each draw, so a change
    // needs no rebuild.
    gDevice->SetWaterAlpha(1.0f - mTransparency * 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Persistence and properties

void Fountain::Load(Persist& persist) {
    Accessory::Load(persist);
    // Values missing from the file come out as 0, not as the defaults a newly made fountain starts
    // with.
    persist.ReadFloat("FlowRate", mFlowRate, 0.0f);
    persist.ReadFloat("Transparency", mTransparency, 0.0f);
    persist.ReadFloat("SpraySize", mSpraySize, 0.0f);
    persist.ReadFloat("SprayDensity", mSprayDensity, 0.0f);
    persist.ReadInt("SoundVolume", mSoundVolume, 0);
    for (float* value : {&mFlowRate, &mTransparency, &mSpraySize, &mSprayDensity}) *value = FiniteOrZero(*value);
    // The sprays depend on the values just read, so they wait for the next Update.
    mRebuildPending = true;
}

// The keys must stay the same as those in Load, or saved values would read back as 0.
void Fountain::Save(Persist& persist) {
    Accessory::Save(persist);
    persist.WriteFloat("FlowRate", mFlowRate);
    persist.WriteFloat("Transparency", mTransparency);
    persist.WriteFloat("SpraySize", mSpraySize);
    persist.WriteFloat("SprayDensity", mSprayDensity);
    persist.WriteInt("SoundVolume", mSoundVolume);
}

// One table for the class, created at the first call and filled by InitClass.
PropList& Fountain::PropertyTable() {
    static PropList table;
    return table;
}

namespace {

// The accessory's rows after its title, without the terrain alignment, with the fountain's
// model row in place of the accessory's.
void AppendFountainRows(PropList& out, const PropList& accessoryRows, const std::string& model) {
    for (int i = 0; i < accessoryRows.Size(); ++i) {
        const PropEntry& row = accessoryRows[i];
        if (row.id == Accessory::kPropIdTitle || row.id == Accessory::kPropIdAlignToTerrain) continue;
        if (row.id == Accessory::kPropIdModel) {
            // Takes the accessory row's place in the order. The caller chooses the text: the
            // default model for the class table, the current one for a placed fountain.
            out.PushBack(PropEntry(Accessory::kPropIdModel, model, kPropModel, res::ResString(kStrModel),
                                   Fountain::kModelFolder));
            continue;
        }
        out.PushBack(row);
    }
}

}  // namespace

void Fountain::InitClass() {
    // The base goes first because its table is copied from below. The Empty test keeps a second
    // call from adding the rows twice.
    Accessory::InitClass();
    PropList& t = PropertyTable();
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        AppendFountainRows(t, Accessory::PropertyTable(), kDefaultModel);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Fountain::GetProps(PropList& list) {
    // The accessory's rows are gathered in a list of their own so that its title and alignment
    // rows can be left out. The Edit title is added only to an empty list; one that already has
    // rows keeps its beginning.
    PropList own;
    Accessory::GetProps(own);
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendFountainRows(list, own, ModelName());
}
