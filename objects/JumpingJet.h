#pragma once

// A placed nozzle that shoots a thin arc of water from its "fx_jet" marker: the ballistic path
// of one water particle, computed once when the jet is built, turned into a four-sided tube,
// animated by WaterWaves and, in the walkthrough, filled and emptied ring by ring (one ring per
// 0.025 s, the flight time between two arc points) as the jet runs for OnTime seconds and
// pauses for OffTime seconds after StartDelay. Where the arc lands it splashes, plays its
// splash sound and, on pond or stream water, starts a ripple emitter; the three run only
// while water reaches the landing point.
//
// The arc mesh belongs to the jet; the marker node shows a copy sharing its vertices, with a
// colour buffer of its own whose alpha carries the rings' water. The whole jet is drawn as one
// deferred transparent item.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "objects/Accessory.h"
#include "terrain/water/WaterWaves.h"

class Mesh;
class ModelNode;

class JumpingJet : public Accessory {
public:
    static constexpr int sClassKey = kClassJumpingJet;
    static constexpr const char* kDefaultModel = "data\\jumpingjet\\jumping_jet.ism";
    static constexpr const char* kBumpTexture = "data\\effect\\waterfallbump.jpg";
    static constexpr const char* kSplashEffect = "jumpingjet_splash";
    static constexpr const char* kSplashSound = "sound_jumpingjet_splash";
    static constexpr const char* kMarker = "fx_jet";

    // The arc's integration: one step per ring.
    static constexpr float kStepSeconds = 0.025f;
    static constexpr float kGravityPerStep = 9.6f;  // 384 units per second squared
    static constexpr int kMaxSteps = 2399;
    static constexpr float kTubeRadius = 0.8f;
    static constexpr int kTubeSides = 4;
    static constexpr float kSpeedPerFlow = 4.0f;

    enum PropId : int {
        kPropIdTitle = 14,
        kPropIdAngle = 15,
        kPropIdElevation2 = 16,
        kPropIdStartDelay = 17,
        kPropIdOnTime = 18,
        kPropIdOffTime = 19,
        kPropIdFlowRate = 20,
        kPropIdTravelTime = 21,
    };

    JumpingJet(int index, std::uint32_t magic);
    ~JumpingJet() override;

    TW_OBJECT_CLASS(Accessory, "JumpingJet")

    // Queues the jet as one deferred item when its bounds are in view.
    void Render(RenderContext& rc) override;
    void Update() override;
    // Accessory's keys, then the four timing keys, then the rebuild.
    void Load(Persist& persist) override;
    void Save(Persist& persist) override;
    // Only a screen-point pick (query mode 1) can take the jet: rays pass through it.
    void HitTest(HitQuery& query) override;
    int GetUpdateOrder() const override { return 21; }
    void OnAddedToScene() override { mRebuildPending = true; }
    void OnRemovedFromScene() override;
    void PrepareRealtime() override;
    void StopRealtime() override { mRebuildPending = true; }
    void BeginEdit(int kind) override;
    void EndEdit() override;
    // Moves the jet with the scale tool, never resizing it.
    void Scale(const Matrix& start, const Vec3& pivot, const Vec3& startPosition, const Vec3& scale,
               const Vec3& scaleDelta) override;
    void SetProperty(int id, const std::string& text, const PropRawValues* raw) override;
    void GetProperty(int id, std::string& text, PropRawValues* raw) override;
    void GetProps(PropList& list) override;
    void UpdateTransform() override;

    // The add tool's entry: the jet model placed with the launch angle, then built.
    void InitFromTool(const Vec3& position, float angleDeg, float elevation, float onTime, float offTime,
                      float startDelay, float flowRate);
    // Drops the arc and the landing effects and builds them again from the model's marker.
    void Rebuild();
    // Advances the rings by the time passed, shows their water and lets the landing effects
    // follow whether water reaches the landing point.
    void UpdateRings();

    // The arc's points from a start point and a launch velocity, up to the first thing hit
    // (`hitTest`: previous, current, hit point out) or the end of the flight. Answers the
    // number of steps flown; `landed` tells whether the flight ended on a hit.
    template <class HitFn, class InsideFn>
    static int FlyArc(const Vec3& start, Vec3 velocity, HitFn&& hitTest, InsideFn&& inside, std::vector<Vec3>& points,
                      bool& landed);

    float OnTime() const { return mOnTime; }
    float OffTime() const { return mOffTime; }
    float StartDelay() const { return mStartDelay; }
    float FlowRate() const { return mFlowRate; }
    float TravelTime() const { return mTravelTime; }
    bool RebuildPending() const { return mRebuildPending; }
    int RingCount() const { return mRingCount; }
    bool Running() const { return mRunning; }
    const std::vector<std::uint8_t>& RingWater() const { return mRingWater; }
    Mesh* ArcMesh() const { return mArcMesh.get(); }
    const std::vector<Vec3>& ArcPoints() const { return mArcPoints; }
    const ObjectHandle& SplashEffect() const { return mSplashEffect; }
    const ObjectHandle& SplashSound() const { return mSplashSound; }
    const ObjectHandle& SplashRipple() const { return mSplashRipple; }

    static PropList& PropertyTable();
    static void InitClass();

private:
    void DropArc();
    void BuildArc(ModelNode* node, const Vec3& start, const Vec3& direction, const Matrix& parent);
    void Land(const Vec3& point, Object* water, int extra);
    void RunTimer();

    float mOnTime = 0.0f;
    float mOffTime = 0.0f;
    float mStartDelay = 0.0f;
    float mFlowRate = 50.0f;
    float mTransparency = 10.0f;
    float mSplashSize = 50.0f;
    int mSoundVolume = 100;
    ResourceRef mBumpTexture;
    WaveLayer mLayerA{1.0f, 1.0f, 2.0f, 0.3f};
    WaveLayer mLayerB{1.25f, 4.0f, 2.0f, 0.3f};
    bool mRebuildPending = true;
    WaterWaves mWaves;
    std::unique_ptr<Mesh> mArcMesh;
    // The marker that shows the arc (its name, since a rebuild makes the model again).
    std::string mArcNodeName;
    std::vector<Vec3> mArcPoints;
    float mTravelTime = 0.0f;
    int mRingCount = 0;
    bool mRunning = true;
    float mNextStart = 0.0f;
    float mLastSwitch = 0.0f;
    std::vector<std::uint8_t> mRingWater;
    float mLastShift = 0.0f;
    ObjectHandle mSplashEffect;
    ObjectHandle mSplashSound;
    ObjectHandle mSplashRipple;
};

template <class HitFn, class InsideFn>
int JumpingJet::FlyArc(const Vec3& start, Vec3 velocity, HitFn&& hitTest, InsideFn&& inside, std::vector<Vec3>& points,
                       bool& landed) {
    points.assign(1, start);
    landed = false;
    Vec3 previous = start;
    Vec3 current = start + velocity * kStepSeconds;
    int steps = 0;
    while (steps < kMaxSteps) {
        ++steps;
        Vec3 hit;
        if (hitTest(previous, current, hit)) {
            points.push_back(hit);
            landed = true;
            break;
        }
        if (!inside(current)) break;
        points.push_back(current);
        previous = current;
        current += velocity * kStepSeconds;
        velocity.y -= kGravityPerStep;
    }
    return steps;
}
