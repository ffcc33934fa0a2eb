/*
 * Turns the marker nodes of a rock model into running water, then draws, hit-tests and ripples it.
 * Rebuild is the centre: it drops the earlier water, sets the model afresh, makes pools from the
 * pool markers and hands each complete set of corners to BuildSheet, which hangs a generated mesh
 * node under the model's root. Edits and moves only set mRebuildPending, and the next Update turns
 * however many requests came in into one Rebuild. mSheets and mSheetNodes point into the model, so
 * both must be emptied before the model is set again.
 */
#include "objects/Waterfall.h"

#include <algorithm>
#include <chrono>
#include <span>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/FileHelpers.h"
#include "app/ImageFilters.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Plane.h"
#include "app/math/Random.h"
#include "objects/wildlife/PerchList.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/ParticleEmitter.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/Texture.h"
#include "terrain/water/WaterRipple.h"
#include "terrain/Terrain.h"
#include "terrain/water/WaterfallSheet.h"

namespace {

enum StringId : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrWaterfall = 1628,
    kStrElevation = 1669,
    kStrModel = 1776,
    kStrOptions = 1810,
};

constexpr int kWaterShader = 9;
// What the downward probe under falling water may land on: water, terrain or objects.
constexpr std::uint32_t kSheetProbeFlags = kHitWater | kHitTerrain | kHitObjects;

// The Add and Edit titles differ only in their format string; the waterfall's name is inserted
// into either.
std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrWaterfall)); }

// The accessory's option rows without terrain alignment, for the waterfall's model folder.
void AppendRows(PropList& list, const std::string& model, float elevation) {
    list.PushBack(PropEntry(Accessory::kPropIdGroup, res::ResString(kStrOptions), kPropGroup));
    list.PushBack(PropEntry(Accessory::kPropIdModel, model, kPropModel, res::ResString(kStrModel), Waterfall::kModelFolder));
    list.PushBack(PropEntry::InitFloat(Accessory::kPropIdElevation, 1, elevation, 0, -120.0f, 600.0f,
                                       res::ResString(kStrElevation), 0.0f, 120.0f));
}

// Detaches (and so deletes) matched nodes, those listed later first: a search lists a node
// before the nodes below it, so none is named after the node above it has taken it away.
void DetachDeepestFirst(Model& model, const std::vector<NodeMatch>& nodes) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) model.DetachNode(it->node);
}

// Puts the alpha in the top byte over plain white, so 128 gives 0x80FFFFFF and the vertex colour
// changes only how opaque the sheet is.
std::uint32_t AlphaColour(std::uint8_t alpha) { return (static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu; }

}  // namespace

Waterfall::Waterfall(int index, std::uint32_t magic) : Accessory(index, magic) {}

Waterfall::~Waterfall() {
    // The animations hold the sheet meshes of the model: they go first.
    mSheets.clear();
    mPools.clear();
}

PropList& Waterfall::PropertyTable() {
    static PropList table;
    return table;
}

void Waterfall::InitClass() {
    Object::InitPropertyTable();
    PropList& t = PropertyTable();
    // The table is static and shared by the class, so it is filled on the first call only; a
    // second fill would double every row.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdWaterfallTitle, TitleText(kStrAdd), kPropTitle));
        // Entry 0 of the base table is left out because the waterfall's own title already stands
        // at the front.
        t.Append(Object::PropertyTable(), 1, Object::PropertyTable().Size() - 1);
        AppendRows(t, kDefaultModel, 0.0f);
    }
    ClassDefaults::Register(sClassKey, t);
}

void Waterfall::GetProps(PropList& list) {
    // The title goes in only when nothing is in the list yet, so a list that already has rows
    // keeps its own heading.
    if (list.Empty()) list.PushBack(PropEntry(kPropIdWaterfallTitle, TitleText(kStrEdit), kPropTitle));
    AppendRows(list, ModelName(), Elevation());
}

void Waterfall::InitFromTool(const std::string& modelPath, const Vec3& position, float elevation) {
    Place(modelPath, position, Vec3(), Vec3(), elevation, false, true);
    Rebuild();
}

void Waterfall::Load(Persist& persist) {
    Accessory::Load(persist);
    Rebuild();
}

void Waterfall::OnRemovedFromScene() {
    // The sound and the spray belong to the scene, with this object as their owner. They have to
    // be removed here, or they would go on playing for a waterfall that is no longer there.
    if (gScene) gScene->RemoveEffectsOf(this);
}

void Waterfall::PrepareRealtime() {
    mRebuildPending = true;
    // Rebuilds at once instead of waiting for the next Update.
    Rebuild();
}

void Waterfall::BeginEdit(int kind) {
    Accessory::BeginEdit(kind);
    if (gScene) gScene->RemoveEffectsOf(this);
}

void Waterfall::EndEdit() {
    Accessory::EndEdit();
    // A Rebuild that runs during an edit stops at the bare model and clears the flag, so the water
    // comes back only because the flag is set again here.
    mRebuildPending = true;
}

void Waterfall::UpdateTransform() {
    Accessory::UpdateTransform();
    mRebuildPending = true;
}

void Waterfall::Update() {
    Accessory::Update();
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // The sheets follow the ground they were probed against, so a terrain change makes them stale
    // even when nothing asked for a rebuild.
    if ((terrain && terrain->HasChanged()) || mRebuildPending) Rebuild();
}

void Waterfall::Render(RenderContext& rc) {
    Model* model = GetModel();
    if (!model) return;
    // Simplified drawing shows the model without animating sheets or drawing pools; a selected
    // waterfall is still drawn in full.
    if (gSettings && gSettings->SimplifiedDrawing() && !IsSelected()) {
        Accessory::Render(rc);
        return;
    }
    if (!rc.IsVisible(model->GetBounds())) return;
    // Wave height grows with the flow but never reaches zero: a flow of 30 gives 0.4, and a flow
    // of 0 still leaves 0.1.
    const float c = mFlowRate * 0.01f + 0.1f;
    if (!mSheets.empty()) {
        if (!mBumpTexture.Get() && gDevice) mBumpTexture.Set(render::GetTexture(kBumpTexture));
        auto* bump = static_cast<Texture*>(mBumpTexture.Get());
        // The layers are constants of the class, so they are copied before their amplitude is
        // scaled for this frame.
        WaveLayer a = kLayerA;
        WaveLayer b = kLayerB;
        a.amplitude *= c;
        b.amplitude *= c;
        // The scroll offset is flow times the clock: at a flow of 30 it moves by 0.3 a second, and
        // the minus sign sets its direction.
        for (const auto& sheet : mSheets) sheet->Animate(bump, a, b, -(mFlowRate * 0.01f * gTime), false);
    }
    // Transparency is a percentage, so 10 gives an alpha of 0.9. Pools and sheets share this
    // value.
    const float alpha = 1.0f - mTransparency * 0.01f;
    for (const auto& pool : mPools) {
        if (WaterSurface* surface = pool->Surface()) {
            surface->SetAlpha(alpha);
            surface->Render(rc);
        }
    }
    // The sheets are nodes of the model, drawn by the base call below, so the device must have the
    // water alpha before that call.
    if (gDevice) gDevice->SetWaterAlpha(alpha);
    Accessory::Render(rc);
}

WaterSurface* Waterfall::FindWaterSurface(std::uint32_t generation) {
    for (const auto& pool : mPools) {
        WaterSurface* surface = pool->Surface();
        // A pool can be without a surface, hence the null check before the generation is compared.
        if (surface && surface->Generation() == generation) return surface;
    }
    return nullptr;
}

WaterRippleEmitter* Waterfall::CreateRipple(const Vec3& point, float strength, float rate, Object* owner) {
    std::vector<WaterPool> pools;
    pools.reserve(mPools.size());
    for (const auto& pool : mPools) pools.push_back(WaterPool{pool->Surface(), pool->Box()});
    // The leading :: picks the free function, which the member of the same name would otherwise
    // hide. The span looks into the local vector, so it is good only for the length of this call.
    return ::CreateRipple(this, std::span<const WaterPool>(pools), point, strength, rate, owner);
}

void Waterfall::Rebuild() {
    // The order matters: the animations hold meshes of the model and the node pointers lead into
    // it, so they go before SetModel. Removing the effects here keeps a second sound or spray from
    // piling up on the first.
    mSheets.clear();
    mPools.clear();
    mSheetNodes.clear();
    if (gScene) gScene->RemoveEffectsOf(this);

    std::string path = ModelName();
    // Only the part before a bar names the file to load: "a.ism|b" loads "a.ism". A name without a
    // bar is used whole.
    if (const size_t bar = path.find('|'); bar != std::string::npos) path.resize(bar);
    SetModel(path);
    // SetModel places the model again, which asks for another rebuild: this one is it.
    mRebuildPending = false;
    // While editing or outside realtime the work ends here, with the markers still in the tree and
    // no water built.
    if (IsEditing() || !gScene || !gScene->IsRealtime()) return;
    Model* model = GetModel();
    if (!model) return;
    model->Use();

    SceneHost* sceneHost = gScene->Host();
    // Paired with EndWaitCursor at the end of the function. Nothing in between returns early, and
    // a new return there would leave the wait cursor on.
    if (sceneHost) sceneHost->BeginWaitCursor();
    std::vector<NodeMatch> previews;
    model->FindNodesByPrefix("preview", previews);
    DetachDeepestFirst(*model, previews);

    // Every marker is read while the tree is whole (a marker may hang below another, and goes
    // with it when that one leaves); the handled ones leave the tree only after the last read.
    waterfall::SheetCorners corners;
    std::vector<NodeMatch> markers;
    std::vector<NodeMatch> handled;
    model->FindNodesByPrefix("fx_", markers);
    for (const NodeMatch& m : markers) {
        const std::string& name = m.node->GetName();
        // Node matrix first, then the parent's: this takes the marker's mesh into world space,
        // where corners, pools and sheets are all worked out.
        const Matrix world = m.node->GetMatrix() * m.parentMatrix;
        Mesh* first = m.node->Meshes().empty() ? nullptr : m.node->Meshes().front().get();
        if (waterfall::IsCornerMarker(name)) {
            const std::optional<waterfall::CornerName> corner = waterfall::ParseCornerName(name);
            // A corner marker whose name can't be parsed is not added to the handled list, so it
            // stays in the model.
            if (!corner) continue;
            // A marker without a mesh, or with a corner number outside 0 to 3, sets no corner but
            // is still taken out of the tree below.
            if (first && corner->corner >= 0 && corner->corner < 4) {
                BoundingBox box;
                first->ExtendBounds(box, world);
                // The centre of the marker's world box is the corner point, so the shape of the
                // marker mesh hardly matters.
                corners.SetCorner(corner->sheet, corner->corner, box.Center());
            }
            handled.push_back(m);
        } else if (StartsWithNoCase(name, "fx_pool")) {
            if (first) {
                BoundingBox box;
                first->ExtendBounds(box, world);
                std::vector<Vec3> points;
                for (const MeshVertex& v : first->CopyVertices()) points.push_back(v.position.Transform(world));
                // The pool gets its outline as world positions with the mesh's own indices, so it
                // no longer needs the marker once that is detached.
                auto pool = std::make_unique<WaterfallPool>(box, std::move(points), first->CopyIndices());
                pool->BuildWater(this);
                mPools.push_back(std::move(pool));
            }
            handled.push_back(m);
        } else if (StartsWithNoCase(name, "fx_bird")) {
            if (PerchList* perches = gScene ? gScene->GetPerchList() : nullptr) {
                perches->AddPerchFromMesh(this, m.node, m.parentMatrix);
            }
            handled.push_back(m);
        }
    }
    DetachDeepestFirst(*model, handled);

    // Pools are complete by now, which lets the probes in BuildSheet meet this waterfall's own
    // water through HitTest.
    for (const auto& [sheet, points] : corners.Sheets()) {
        if (waterfall::SheetCorners::IsComplete(points)) {
            BuildSheet(sheet, points);
        } else {
            App::Log("%s: Ignoring incomplete waterfall", model->GetName().c_str());
        }
    }
    // One sound serves all sheets, placed at the centre of the model, and none is made when no
    // sheet was built.
    if (!mSheetNodes.empty()) gScene->CreateEffect("sound_waterfall_slow", model->GetBounds().Center(), Vec3(), this);
    if (sceneHost) sceneHost->EndWaitCursor();
}

void Waterfall::BuildSheet(int sheet, const std::vector<Vec3>& c) {
    const auto started = std::chrono::steady_clock::now();
    Model* model = GetModel();
    ModelNode* root = model ? model->GetRootNode() : nullptr;
    if (!root) return;
    const bool realtime = gScene && gScene->IsRealtime();

    waterfall::SheetParams params;
    params.realtime = realtime;
    params.splashSize = mSpraySize * 0.01f;
    // Denser spray means closer splashes: density 0 gives a spacing of 6, 50 gives 4.5 and 100
    // gives 3.
    params.splashSpacing = 6.0f - 3.0f * mSprayDensity * 0.01f;
    params.flow = mFlowRate * 0.01f;
    waterfall::SheetHost host;
    host.probe = [](const Vec3& from) {
        waterfall::GroundProbe g;
        if (!gScene) return g;
        // Looks straight down from the point to a height of -1200. With no scene or no hit, the
        // default probe result is returned.
        HitQuery query(from, Vec3(from.x, -1200.0f, from.z), kSheetProbeFlags);
        gScene->HitTest(query);
        if (!query.HasHit()) return g;
        g.hit = true;
        g.height = query.hitPoint.y;
        // An extra of 1 marks a water surface, the same value this class passes to AddHit for its
        // pools. Only then is the object reported as water to ripple.
        if (query.hitExtra == 1) g.water = query.hitObject;
        return g;
    };
    host.splash = [this](const Vec3& p) { return Splash(p); };
    // params is captured by reference, so this callback must not be called after BuildSheet
    // returns.
    host.ripple = [this, &params](const Vec3& p, Object* water) {
        return CreateWaterRipple(p, params.flow * 0.5f, 2.0f, water, this) != nullptr;
    };
    host.random = [](float lo, float hi) { return RandomFloat(lo, hi); };
    waterfall::SheetBuilder builder(params, host);
    const waterfall::SheetGrid grid = builder.Build(c[0], c[1], c[2], c[3]);

    Material material;
    material.SetColour(ColorValue(1.0f, 1.0f, 1.0f, 1.0f));
    if (gSettings) material.SetDiffuseTexture(static_cast<Texture*>(gSettings->EnvironmentTexture()));
    material.SetShader(kWaterShader);
    material.SetSolidColour(false);
    material.SetPassThrough(true);
    auto mesh = std::make_unique<Mesh>();
    if (!mesh->CreateGrid(grid.columns, grid.rows, material)) return;
    mesh->EnableVertexColours();
    {
        // Both buffers stay locked only within this block, so the locks are gone before bounds and
        // normals are computed from the mesh.
        BufferLock vertices(mesh->GetVertexBuffer(), false);
        BufferLock colours(mesh->GetColourBuffer(), false);
        auto* v = vertices.As<MeshVertex>();
        auto* col = colours.As<std::uint32_t>();
        for (size_t i = 0; i < grid.positions.size(); ++i) {
            // The upward normal is a placeholder that ComputeNormals replaces below. Positions, u,
            // v and alpha are read by one index, so the grid's arrays must be equally long.
            v[i] = MeshVertex(grid.positions[i], Vec3(0, 1, 0), grid.u[i], grid.v[i]);
            col[i] = AlphaColour(grid.alpha[i]);
        }
        const TexelSize size{grid.columns, grid.rows};
        GrowTransparency32(col, size, 1, 0, 0);
        // The blur reaches half the sheet's width but at least 4: 6 columns give 4, 20 columns
        // give 10.
        BlurAlpha32(col, size, std::max(grid.columns / 2, 4), 1);
    }
    mesh->UpdateBounds();
    mesh->ComputeNormals(true);
    // The water writes no depth: drawn in the model's own order, the rock behind the sheet
    // (drawn after it) covered it and the falls showed as a dark slot. It waits for the
    // deferred pass, after everything opaque, as the fountains' water does.
    mesh->SetTransparencyMode(Mesh::kAlwaysDeferred);

    auto node = std::make_unique<ModelNode>("waterfall" + std::to_string(sheet), model);
    // Moving water takes no baked light and casts no baked shadow: the bake would light the
    // sheet's colour stream, which carries its alpha, and the water would draw in the colour
    // of that light (near black at night) and opaque to its very edges.
    node->SetFlags((node->GetFlags() | ModelNode::kDynamic | ModelNode::kNoHitTest) &
                   ~(ModelNode::kCastsShadows | ModelNode::kReceivesLighting));
    node->AddMesh(std::move(mesh));
    // The vertices are already in world space, so the node takes the inverse of the root's matrix;
    // the two cancel out and the sheet stays where it was built. Once the root moves this no
    // longer holds, which is why UpdateTransform asks for a rebuild.
    Matrix inverse = root->GetMatrix();
    inverse.Invert();
    node->SetMatrix(inverse);
    // The pointer is taken before the move, since the root owns the node from then on and the
    // local one is empty.
    ModelNode* added = node.get();
    root->AddChild(std::move(node));
    mSheetNodes.push_back(added);
    if (realtime) {
        auto waves = std::make_unique<WaterWaves>();
        waves->Init(added->Meshes().front().get(), 0.0f);
        mSheets.push_back(std::move(waves));
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    App::Log("Waterfall build time: %d ms", static_cast<int>(ms.count()));
}

// Makes one spray at the landing point and returns true only if the effect turned out to be a
// particle emitter that could be adjusted.
bool Waterfall::Splash(const Vec3& point) {
    if (!gScene) return false;
    // The vertical part lies between 1 and 2, so spray is always thrown upward, with a random
    // sideways drift.
    const Vec3 direction(RandomFloat(-2.0f, 2.0f), RandomFloat(1.0f, 2.0f), RandomFloat(-2.0f, 2.0f));
    Effect* effect = gScene->CreateEffect("waterfall_spray_sm", point, direction, this);
    if (!effect || !effect->IsKindOf(kClassParticleEmitter)) return false;
    auto* spray = static_cast<ParticleEmitter*>(effect);
    spray->ScaleSizes(mSpraySize * 0.01f);
    // The evening preset cuts the spray's opacity to 35 percent of what the effect came with.
    if (gSettings && gSettings->timeOfDay == AppSettings::kEveningPreset) spray->SetAlpha(spray->Alpha() * 0.35f);
    return true;
}

// Adds the pools' water to what the rock model itself reports, and only when the query asks for
// water and accepts this object.
void Waterfall::HitTest(HitQuery& query) {
    Accessory::HitTest(query);
    if (!(query.flags & kHitWater) || !query.WantsObject(this, false, true)) return;
    for (const auto& pool : mPools) {
        BoundingBox box = pool->Box();
        // The box is stretched far up and down so that this first test rejects by plan position;
        // the exact height comes from the plane below.
        box.min.y = -1200.0f;
        box.max.y = 1200.0f;
        if (!IntersectRayBox(box, query.from, query.direction, query.length, nullptr)) continue;
        Vec3 point;
        if (!IntersectSegmentPlane(query.from, query.to, Plane(Vec3(0, 1, 0), -pool->Level()), &point)) continue;
        const int vertex = pool->VertexAt(point);
        // The point must lie on the water grid, over the pool's own mesh and where the water is
        // not almost fully transparent (alpha below 2); otherwise the ray passes on to the next
        // pool.
        if (vertex < 0 || pool->AlphaAt(vertex) < 2 || !pool->OverPool(point)) continue;
        query.AddHit(this, point, Vec3(0, 1, 0), (point - query.from).Length(), -1, 1);
    }
}
