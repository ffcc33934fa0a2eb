// The jumping jet. Sections: construction; the rebuild and the arc; the rings and the timer;
// drawing and picking; persistence and properties.

#include "objects/JumpingJet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/PropEntry.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/FileHelpers.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/Polygon.h"
#include "app/math/Random.h"
#include "app/math/Units.h"
#include "platform/res/Resources.h"
#include "render/Device.h"
#include "render/Effect.h"
#include "render/Mesh.h"
#include "render/MeshBuilder.h"
#include "render/Model.h"
#include "render/ModelMarker.h"
#include "render/ModelNode.h"
#include "render/ParticleEmitter.h"
#include "render/RenderContext.h"
#include "render/SoundEffect.h"
#include "render/TextureName.h"
#include "terrain/Terrain.h"
#include "terrain/water/WaterRipple.h"

namespace {

// String resource ids. The "add" form titles the class table's rows and the "edit" form titles
// those of a placed jet; TitleText puts the jet's own name into either.
enum : int {
    kStrEdit = 1618,
    kStrAdd = 1619,
    kStrJumpingJet = 1630,
    kStrElevation = 1669,
    kStrFlowRate = 1717,
    kStrAngle = 1723,
    kStrOnTime = 1725,
    kStrOffTime = 1726,
    kStrStartDelay = 1728,
    kStrTravelTime = 1729,
};

constexpr float kEveningAlpha = 0.35f;
// Height limit of the flight in both directions. The terrain box bounds only x and z, so this is
// what ends an arc that falls past the ground without hitting it.
constexpr float kWorldLimit = 1200.0f;
// Vertices per ring of the tube: the sides and the seam column.
constexpr int kRingVertices = JumpingJet::kTubeSides + 1;

std::string TitleText(int formatId) { return res::FormatResString(formatId, res::ResString(kStrJumpingJet)); }

// A number read from a file or a panel that is not finite counts as 0.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

bool IsRealtime() { return gScene && gScene->IsRealtime(); }

// Draws the whole jet in the deferred pass, farthest first with the other transparent items.
class JetItem final : public RenderItem {
public:
    explicit JetItem(const JumpingJet* jet) : mJet(jet) {}
    void Render(RenderContext& rc) override {
        // The jet is looked up again when the deferred pass runs, because it may have been deleted
        // after the item was queued.
        auto* jet = static_cast<JumpingJet*>(mJet.Resolve());
        if (!jet) return;
        if (gDevice) gDevice->SetWaterAlpha(0.9f);
        // The base version is called by name: a virtual call would reach JumpingJet::Render, which
        // queues another item instead of drawing.
        jet->Accessory::Render(rc);
    }

private:
    ObjectHandle mJet;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

JumpingJet::JumpingJet(int index, std::uint32_t magic) : Accessory(index, magic) {
    // The first lightmap pass only.
    RemoveFlags(kFlagLightmapEven);
    AddFlags(kFlagLightmapOdd);
    mBumpTexture.Set(render::FetchTexture(kBumpTexture));
}

JumpingJet::~JumpingJet() {
    // Must run while all members still exist. mArcMesh is destroyed before mWaves, which would
    // otherwise still refer to it, and the model node's copy shares its buffers.
    DropArc();
    mBumpTexture.Clear();
}

void JumpingJet::InitFromTool(const Vec3& position, float angleDeg, float elevation, float onTime, float offTime,
                              float startDelay, float flowRate) {
    Place(kDefaultModel, position, Vec3(), Vec3(angleDeg, 0.0f, 0.0f), elevation, false, true);
    mOnTime = onTime;
    mOffTime = offTime;
    mStartDelay = startDelay;
    mFlowRate = flowRate;
    // Comes last because the arc starts from the placed model's marker and takes its launch speed
    // from mFlowRate, while the start time comes from mStartDelay.
    Rebuild();
}

void JumpingJet::UpdateTransform() {
    Accessory::UpdateTransform();
    // The arc is computed in world coordinates, so it cannot simply move with the model. The flag
    // leaves the work to the next Update, so several changes in one frame cost one rebuild.
    mRebuildPending = true;
}

void JumpingJet::OnRemovedFromScene() {
    if (gScene) gScene->RemoveEffectsOf(this);
}

void JumpingJet::PrepareRealtime() {
    // Rebuilds at once instead of waiting for Update. Land makes no effects outside the
    // walkthrough, so an arc built in the editor has none to switch on.
    mRebuildPending = true;
    Rebuild();
}

void JumpingJet::BeginEdit(int kind) {
    Accessory::BeginEdit(kind);
    // The landing effects belong to the old landing point. They stay away during the edit, and the
    // rebuild requested by EndEdit makes them again where needed.
    if (gScene) gScene->RemoveEffectsOf(this);
}

void JumpingJet::EndEdit() {
    Accessory::EndEdit();
    mRebuildPending = true;
}

void JumpingJet::Scale(const Matrix&, const Vec3& pivot, const Vec3& startPosition, const Vec3&,
                       const Vec3& scaleDelta) {
    // Scales the distance from the pivot, not the jet. With pivot x 10, start x 14 and a delta of
    // 0.5, the factor is 1.5 and the new x is 10 + 4 * 1.5 = 16. Working from the start position
    // keeps repeated calls in one drag from adding up.
    const Vec3 factor = Vec3(1.0f, 1.0f, 1.0f) + scaleDelta;
    const Vec3 offset = startPosition - pivot;
    SetPos(pivot + Vec3(offset.x * factor.x, offset.y * factor.y, offset.z * factor.z));
    UpdateTransform();
}

// ---------------------------------------------------------------------------------------------
// The rebuild and the arc

void JumpingJet::DropArc() {
    // The node's copy shares the arc's buffers: it goes first.
    if (Model* model = GetModel(); model && !mArcNodeName.empty()) {
        if (ModelNode* node = model->FindNode(mArcNodeName)) node->DeleteMeshes();
    }
    // The waves let go of the mesh before it is freed on the next line.
    mWaves.Init(nullptr, -0.5f);
    mArcMesh.reset();
    mArcNodeName.clear();
    mArcPoints.clear();
    mRingCount = 0;
    mTravelTime = 0.0f;
    mRingWater.clear();
}

void JumpingJet::Rebuild() {
    // The old arc goes while the old model and its node can still be found by name; SetModel below
    // replaces them. The old effects must also go before BuildArc, since Land creates new ones
    // with the same owner.
    DropArc();
    if (gScene) gScene->RemoveEffectsOf(this);
    mSplashEffect.Clear();
    mSplashSound.Clear();
    mSplashRipple.Clear();
    const std::string name = ModelName();
    // Only the part before the first '|' is the model's file; without a '|', find gives npos and
    // the whole name is used.
    SetModel(name.substr(0, name.find('|')));

    if (Model* model = GetModel()) {
        model->Use();
        std::vector<NodeMatch> markers;
        model->FindNodesByPrefix("fx_", markers);
        for (const NodeMatch& m : markers) {
            MarkerFrame frame;
            // The search takes every "fx_" node, so the name is narrowed here, ignoring case:
            // "fx_jet01" passes, "fx_light" does not. A marker whose frame cannot be read is
            // skipped and the next one tried.
            if (!StartsWithNoCase(m.node->GetName(), kMarker) ||
                !ReadMarkerFrame(*m.node, m.node->GetMatrix() * m.parentMatrix, frame)) {
                continue;
            }
            // Done only after the frame has been read. Later entries in the list may be children
            // deleted here, so the loop must not go on after this marker.
            m.node->DeleteChildren();
            BuildArc(m.node, frame.centre, frame.direction, m.parentMatrix);
            break;
        }
    }

    mRunning = true;
    // Cleared even when no model, marker or arc came out; otherwise Update would rebuild in every
    // frame.
    mRebuildPending = false;
    // All three clocks start at the end of the delay. At time 10 with a delay of 2 they read 12,
    // and Update leaves the rings alone until then.
    mNextStart = mLastSwitch = mLastShift = gTime + mStartDelay;
    // With the clocks not yet due this shifts nothing, but it writes the empty rings into the
    // colour buffer and switches the landing effects off, so the jet does not show a full tube
    // during its start delay.
    if (IsRealtime()) UpdateRings();
    if (Model* model = GetModel()) model->SetTransparencyMode(Mesh::kNeverDeferred);
}

void JumpingJet::Land(const Vec3& point, Object* water, int extra) {
    // In the editor the arc is drawn without landing effects.
    if (!IsRealtime() || !gScene) return;
    const Vec3 direction(RandomFloat(-2.0f, 2.0f), RandomFloat(1.0f, 2.0f), RandomFloat(-2.0f, 2.0f));
    Effect* splash = gScene->CreateEffect(kSplashEffect, point, direction, this);
    if (splash && splash->IsKindOf(kClassParticleEmitter)) {
        auto* emitter = static_cast<ParticleEmitter*>(splash);
        // The size is a percentage: the initial 50 gives a factor of 0.5.
        emitter->ScaleSizes(mSplashSize * 0.01f);
        mSplashEffect = ObjectHandle(emitter);
        if (gSettings && gSettings->timeOfDay == AppSettings::kEveningPreset) {
            emitter->SetAlpha(emitter->Alpha() * kEveningAlpha);
        }
    }
    // Set by the ray test for water that can carry ripples; landing on anything else gives only
    // the splash and the sound.
    if (extra == 1) {
        if (Effect* ripple = CreateWaterRipple(point, ripple::kJetStrength, ripple::kJetRate, water, this)) {
            mSplashRipple = ObjectHandle(ripple);
        }
    }
    Effect* sound = gScene->CreateEffect(kSplashSound, point, Vec3(), this);
    if (sound && sound->IsKindOf(kClassSoundEffect)) mSplashSound = ObjectHandle(sound);
}

void JumpingJet::BuildArc(ModelNode* node, const Vec3& start, const Vec3& direction, const Matrix& parent) {
    node->SetFlags((node->GetFlags() | ModelNode::kVisible) & ~(ModelNode::kCastsShadows | ModelNode::kReceivesLighting));
    node->SetDynamic(true);
    // Flow rate 50 gives a factor of 200; with a direction of length 1 that is 200 units per
    // second, or 5 units in the first step.
    const Vec3 velocity = direction * (mFlowRate * kSpeedPerFlow);
    // Without a launch speed every point of the flight would repeat the start, and a tube
    // through repeated points has no direction to build its rings from.
    if (!IsFiniteVec3(velocity) || velocity.LengthSquared() < 1e-12f) return;

    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    const BoundingBox box = terrain ? terrain->GetBounds() : BoundingBox();
    Object* hitWater = nullptr;
    int hitExtra = 0;
    const auto hitTest = [&](const Vec3& from, const Vec3& to, Vec3& hit) {
        // The water object and the extra value are filled by the ray test as a side result. After
        // a landing they describe the hit that ended the flight, and Land receives them.
        return RaycastScene(from, to, &hit, nullptr, &hitWater, this, &hitExtra, kHitWater, 0);
    };
    const auto inside = [&](const Vec3& p) {
        // Without a terrain no point counts as inside, so the flight ends after its first step
        // unless that step hits something.
        return terrain && p.x >= box.min.x && p.x <= box.max.x && p.z >= box.min.z && p.z <= box.max.z &&
               p.y >= -kWorldLimit && p.y <= kWorldLimit;
    };
    bool landed = false;
    // Gravity first shows in the third step, because each step moves before the speed drops. Fired
    // straight up at 200 units per second, the heights run 0, 5, 10, 14.76. On a landing the last
    // point is the hit itself.
    const int steps = FlyArc(start, velocity, hitTest, inside, mArcPoints, landed);
    if (landed) Land(mArcPoints.back(), hitWater, hitExtra);
    if (mArcPoints.size() <= 2) {
        // An empty list, no mesh and a ring count of 0 together mean "no arc"; Update and
        // UpdateRings then leave early.
        mArcPoints.clear();
        return;
    }

    mRingCount = static_cast<int>(mArcPoints.size());
    // A landing counts as a full step even if the hit lies partway along it: 40 steps give 1
    // second and 41 points.
    mTravelTime = static_cast<float>(steps) * kStepSeconds;
    mRingWater.assign(static_cast<size_t>(mRingCount), 0);
    Material material(ColorValue(1.0f, 1.0f, 1.0f, 1.0f),
                      gSettings ? static_cast<Texture*>(gSettings->EnvironmentTexture()) : nullptr, 9, false, true);
    const std::vector<float> radii(mArcPoints.size(), kTubeRadius);
    mArcMesh = BuildTubeMesh(mArcPoints, kTubeSides, radii, material);
    // The points are already in world coordinates. Giving the node the inverse of its parent's
    // matrix cancels that matrix, so the arc is not transformed a second time.
    Matrix inverse = parent;
    if (!inverse.TryInvert()) inverse = Matrix::Identity();
    node->SetMatrix(inverse);
    // The marker's own meshes go, so that the arc is the node's first mesh, which is the one
    // UpdateRings colours.
    node->DeleteMeshes();
    auto shown = std::make_unique<Mesh>(*mArcMesh);
    shown->EnableVertexColours();
    node->AddMesh(std::move(shown));
    mArcNodeName = node->GetName();
    // The waves work on the jet's own mesh; the shown copy follows because it shares the vertices.
    mWaves.Init(mArcMesh.get(), -0.5f);
}

// ---------------------------------------------------------------------------------------------
// The rings and the timer

void JumpingJet::UpdateRings() {
    Model* model = GetModel();
    ModelNode* node = model && !mArcNodeName.empty() ? model->FindNode(mArcNodeName) : nullptr;
    if (!node || node->Meshes().empty() || mRingCount < 1) return;
    Mesh* shown = node->Meshes().front().get();
    if (!shown->GetColourBuffer()) return;
    if (gTime - mLastShift >= kStepSeconds) {
        // The factor 40 is 1 / kStepSeconds. After 0.06 s this gives 2 steps; mLastShift moves on
        // by 0.05 and the remaining 0.01 counts towards the next frame. The cap limits one shift
        // after a long frame, and the time not used is made up in later frames.
        const int steps = std::min(static_cast<int>((gTime - mLastShift) * 40.0f), mRingCount - 1);
        if (steps > 0) {
            const auto n = static_cast<std::ptrdiff_t>(steps);
            // The front entry is the landing point and the back entry the nozzle. Moving
            // everything towards the front carries the water along the arc, and the freed entries
            // at the back take the jet's present state.
            std::move(mRingWater.begin() + n, mRingWater.end(), mRingWater.begin());
            std::fill(mRingWater.end() - n, mRingWater.end(), mRunning ? 0xFF : 0x00);
            mLastShift += static_cast<float>(steps) * kStepSeconds;
        }
    }
    {
        BufferLock lock(shown->GetColourBuffer(), false);
        auto* colours = lock.As<std::uint32_t>();
        const int vertexCount = shown->GetVertexCount();
        for (int ring = 0; ring < mRingCount; ++ring) {
            // The mesh counts its rings from the nozzle, the water list from the landing point,
            // hence the reversed index. Ring 0 of a 40-ring arc reads entry 39.
            const std::uint32_t alpha = static_cast<std::uint32_t>(mRingWater[static_cast<size_t>(mRingCount - 1 - ring)])
                                        << 24;
            for (int k = 0; k < kRingVertices; ++k) {
                // Each ring has five vertices, four sides and the seam, so ring 2 covers indices
                // 10 to 14. Only the top byte, the alpha, is replaced; the colour stays.
                const int index = ring * kRingVertices + k;
                if (index >= vertexCount) break;
                colours[index] = (colours[index] & 0x00FFFFFFu) | alpha;
            }
        }
    }
    // The effects lag behind the timer by the flight time: with 40 rings, water entering at the
    // back needs 39 more shifts, about 0.98 s, to get here, and the splash goes on as long after
    // the jet stops.
    const bool landing = mRingWater.front() != 0;
    if (auto* splash = static_cast<Effect*>(mSplashEffect.Resolve())) splash->SetEnabled(landing);
    if (auto* sound = static_cast<SoundEffect*>(mSplashSound.Resolve())) sound->SetVolume(landing ? mSoundVolume : 0);
    if (auto* ripple = static_cast<Effect*>(mSplashRipple.Resolve())) ripple->SetEnabled(landing);
}

void JumpingJet::RunTimer() {
    const float elapsed = gTime - mLastSwitch;
    if (mRunning) {
        // An off time of 0 keeps the jet running without a pause. With an on time of 0 and a
        // positive off time it stops almost at once and stays off, since the branch below needs a
        // positive on time.
        if (elapsed > mOnTime && mOffTime > 0.0f) {
            mRunning = false;
            mLastSwitch = gTime;
        }
    } else if (elapsed >= mOffTime && mOnTime > 0.0f) {
        mRunning = true;
        mLastSwitch = gTime;
    }
}

void JumpingJet::Update() {
    Accessory::Update();
    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    // A changed terrain can move the landing point, so it calls for a new arc just as an edit
    // does.
    if ((terrain && terrain->HasChanged()) || mRebuildPending) Rebuild();
    if (!IsRealtime() || !mArcMesh) return;
    if (mNextStart > 0.0f) {
        if (gTime < mNextStart) return;
        mNextStart = 0.0f;
        // The clocks restart at the actual frame time, so a start noticed late does not push
        // several rings of water in at once.
        mLastSwitch = mLastShift = gTime;
    }
    UpdateRings();
    mWaves.Animate(mBumpTexture.As<Texture>(), mLayerA, mLayerB, -gTime, false);
    // Runs after UpdateRings, so the time just passed is filled with the state the jet was in, and
    // a switch shows only from the next shift on.
    RunTimer();
}

// ---------------------------------------------------------------------------------------------
// Drawing and picking

void JumpingJet::Render(RenderContext& rc) {
    const BoundingBox& bounds = GetBounds();
    if (!bounds.IsValid() || !rc.IsVisible(bounds)) return;
    auto* item = new JetItem(this);
    // The deferred pass sorts by this distance; the whole jet counts as one point, the centre of
    // its bounds.
    item->distance = bounds.Center().Distance(rc.GetEyePos());
    rc.AddDeferred(item);
}

void JumpingJet::HitTest(HitQuery& query) {
    if (query.mode != 1) return;
    Accessory::HitTest(query);
}

// ---------------------------------------------------------------------------------------------
// Persistence and properties

void JumpingJet::Load(Persist& persist) {
    Accessory::Load(persist);
    persist.ReadFloat("OnTime", mOnTime, 0.0f);
    persist.ReadFloat("OffTime", mOffTime, 0.0f);
    persist.ReadFloat("StartDelay", mStartDelay, 0.0f);
    persist.ReadFloat("FlowRate", mFlowRate, 0.0f);
    // A start delay that is not a number would make mLastShift one too; every comparison with it
    // fails, and the rings would never move.
    for (float* value : {&mOnTime, &mOffTime, &mStartDelay, &mFlowRate}) *value = FiniteOrZero(*value);
    Rebuild();
}

// The travel time is not written, because it follows from the arc that Load builds again.
void JumpingJet::Save(Persist& persist) {
    Accessory::Save(persist);
    persist.WriteFloat("OnTime", mOnTime);
    persist.WriteFloat("OffTime", mOffTime);
    persist.WriteFloat("StartDelay", mStartDelay);
    persist.WriteFloat("FlowRate", mFlowRate);
}

void JumpingJet::SetProperty(int id, const std::string& text, const PropRawValues* raw) {
    // Text that does not begin with a number gives 0. The value is not clamped here; the limits
    // appear only in the property rows.
    const float value = FiniteOrZero(static_cast<float>(std::atof(text.c_str())));
    switch (id) {
        case kPropIdAngle: {
            Vec3 angles = Angles();
            angles.x = value;
            SetAngles(angles);
            UpdateTransform();
            break;
        }
        case kPropIdElevation:
        case kPropIdElevation2:
            SetElevation(value);
            UpdateTransform();
            break;
        case kPropIdStartDelay: mStartDelay = value; break;
        case kPropIdOnTime: mOnTime = value; break;
        case kPropIdOffTime: mOffTime = value; break;
        case kPropIdFlowRate: mFlowRate = value; break;
        default:
            // The base class's own properties return here without asking for a new arc.
            Accessory::SetProperty(id, text, raw);
            return;
    }
    // The timing values also lead to a rebuild, which empties the tube and restarts the cycle with
    // the new times.
    mRebuildPending = true;
}

void JumpingJet::GetProperty(int id, std::string& text, PropRawValues* raw) {
    switch (id) {
        case kPropIdAngle: text = FloatText(Angles().x); break;
        case kPropIdElevation2: text = FloatText(Elevation()); break;
        case kPropIdStartDelay: text = FloatText(mStartDelay); break;
        case kPropIdOnTime: text = FloatText(mOnTime); break;
        case kPropIdOffTime: text = FloatText(mOffTime); break;
        case kPropIdFlowRate: text = FloatText(mFlowRate); break;
        case kPropIdTravelTime: text = FloatText(mTravelTime); break;
        default: Accessory::GetProperty(id, text, raw); break;
    }
}

PropList& JumpingJet::PropertyTable() {
    static PropList table;
    return table;
}

namespace {

// The accessory's rows after its title, without the model, terrain alignment and elevation
// rows, then the jet's own rows with these values.
void AppendJetRows(PropList& out, const PropList& accessoryRows, float angle, float elevation, float flowRate,
                   float startDelay, float onTime, float offTime) {
    // The title is left out because callers put their own first, and elevation because it is added
    // again below with the jet's own limits.
    for (int i = 0; i < accessoryRows.Size(); ++i) {
        const int id = accessoryRows[i].id;
        if (id == Accessory::kPropIdTitle || id == Accessory::kPropIdModel || id == Accessory::kPropIdAlignToTerrain ||
            id == Accessory::kPropIdElevation) {
            continue;
        }
        out.PushBack(accessoryRows[i]);
    }
    const auto kind = [](ValueKind k) { return static_cast<int>(k); };
    out.PushBack(PropEntry::InitFloat(JumpingJet::kPropIdAngle, kind(ValueKind::Angle), angle, 2, -89.0f, 90.0f,
                                      res::ResString(kStrAngle), 40.0f, 80.0f));
    out.PushBack(PropEntry::InitFloat(Accessory::kPropIdElevation, kind(ValueKind::Length), elevation, 0, 0.0f, 360.0f,
                                      res::ResString(kStrElevation), 0.0f, 120.0f));
    out.PushBack(PropEntry::InitFloat(JumpingJet::kPropIdFlowRate, kind(ValueKind::Number), flowRate, 0, 25.0f, 100.0f,
                                      res::ResString(kStrFlowRate), 25.0f, 100.0f));
    out.PushBack(PropEntry::InitFloat(JumpingJet::kPropIdStartDelay, kind(ValueKind::Seconds), startDelay, 2, 0.0f,
                                      60.0f, res::ResString(kStrStartDelay), 0.0f, 60.0f));
    out.PushBack(PropEntry::InitFloat(JumpingJet::kPropIdOnTime, kind(ValueKind::Seconds), onTime, 2, 0.0f, 60.0f,
                                      res::ResString(kStrOnTime), 0.0f, 60.0f));
    out.PushBack(PropEntry::InitFloat(JumpingJet::kPropIdOffTime, kind(ValueKind::Seconds), offTime, 2, 0.0f, 60.0f,
                                      res::ResString(kStrOffTime), 0.0f, 60.0f));
}

}  // namespace

void JumpingJet::InitClass() {
    // Must come first: the rows below are copied from the accessory's table.
    Accessory::InitClass();
    PropList& t = PropertyTable();
    // A second call finds the table filled and does not add the rows again.
    if (t.Empty()) {
        t.PushBack(PropEntry(kPropIdTitle, TitleText(kStrAdd), kPropTitle));
        AppendJetRows(t, Accessory::PropertyTable(), 60.0f, 0.0f, 50.0f, 0.0f, 1.0f, 1.0f);
    }
    ClassDefaults::Register(sClassKey, t);
}

void JumpingJet::GetProps(PropList& list) {
    PropList own;
    // Collected in a separate list, since some of the accessory's rows have to be dropped before
    // the rest reach the caller's list.
    Accessory::GetProps(own);
    if (list.Empty()) list.PushBack(PropEntry(kPropIdTitle, TitleText(kStrEdit), kPropTitle));
    AppendJetRows(list, own, Angles().x, Elevation(), mFlowRate, mStartDelay, mOnTime, mOffTime);
    // For display only: the value comes from the last rebuild and is 0 when the jet has no arc.
    // SetProperty has no case of its own for it.
    list.PushBack(PropEntry(kPropIdTravelTime, FormatValue(ValueKind::Seconds, mTravelTime, 2), kPropStatic,
                            res::ResString(kStrTravelTime)));
}
