#pragma once

// A small bird of the walkthrough: it shows up in the distance, flies in along a curved path
// to a perch of a fountain or waterfall, idles there, takes off along another path, shrinks
// away and comes back later to a perch of its choice. Walking close to a perched bird or
// hitting it with a pellet makes it leave at once.

#include <cstdint>
#include <string>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/Resource.h"
#include "objects/wildlife/Actor.h"

class Animation;
class PerchList;
struct Perch;

class Bird : public Actor {
public:
    static constexpr int sClassKey = kClassBird;

    enum State : int { kAway = 0, kArriving = 1, kPerched = 2, kDeparting = 3 };
    enum Slot : int { kIdle0 = 0, kTakeOff = 6, kFly = 7, kGlide = 8, kPrepareToLand = 9, kLand = 10, kSlotCount = 11 };

    static constexpr const char* kFolder = "data\\wildlife\\bird\\";
    static constexpr const char* kSpeciesNames[3] = {"jay", "robin", "sparrow"};
    static constexpr float kSpeciesScales[3] = {0.06f, 0.05f, 0.04f};
    static constexpr const char* kAnimationNames[kSlotCount] = {
        "bird_idle0.isa", "bird_idle1.isa", "bird_idle2.isa", "bird_idle3.isa",   "bird_idle4.isa",   "bird_idle5.isa",
        "bird_takeoff.isa", "fly.isa",      "glide.isa",      "bird_prepland.isa", "bird_land.isa"};

    static constexpr float kCruiseSpeed = 105.6f;
    static constexpr float kSlowSpeed = 1.76f;  // at take-off and touch-down
    static constexpr float kSpeedUpDistance = 18.0f;
    static constexpr float kLandingDistance = 14.0f;
    static constexpr float kLookAhead = 12.0f;
    static constexpr float kTurnRate = 3.14159265f;  // radians per second, yaw and pitch
    static constexpr float kPitchLimit = 0.7853982f;
    static constexpr float kNearEye = 36.0f;
    static constexpr float kLowEye = 192.0f;
    static constexpr float kNever = 9999999.0f;
    static constexpr int kSamplesPerSegment = 32;

    // Species drawn at random.
    Bird(int index, std::uint32_t magic);
    ~Bird() override;

    TW_OBJECT_CLASS(Actor, "Bird")

    void Update() override;
    // Nothing while away.
    void Render(RenderContext& rc) override;
    // Only a flying pellet's ray meets a bird that is here; it scares the bird.
    void HitTest(HitQuery& query) override;

    // The species' model and the eleven animations; the bird starts away.
    void LoadAssets();

    // The template climb out of a perch, in inches (x always 0).
    static const std::vector<Vec3>& FlightTemplate();
    // Speed at distance d of a flight of length l (arriving slows over the last 14 inches,
    // departing speeds up over the first 18).
    static float FlightSpeed(bool arriving, float d, float l);
    // Drawing size at distance d of a flight of length l: a departure shrinks over its last
    // quarter, an arrival stays whole.
    static float FlightSize(bool arriving, float d, float l);
    // One turn step from `from` towards `to`, the short way round, at most `step` radians.
    static float TurnToward(float from, float to, float step);

    int Species() const { return mSpecies; }
    void SetSpecies(int species) { mSpecies = species; }
    State GetState() const { return mState; }
    const Vec3& Position() const { return mPosition; }
    float Yaw() const { return mYaw; }
    float Pitch() const { return mPitch; }
    float SizeFactor() const { return mSizeFactor; }
    float NextEvent() const { return mNextEvent; }
    float Distance() const { return mDistance; }
    float PathLength() const { return mPathLength; }
    const std::vector<Vec3>& FlightPath() const { return mPath; }
    const Perch* GetPerch() const { return mPerch; }
    bool Scared() const { return mScared; }
    Object* Ripple() const;
    Animation* GetAnimation(int slot) const;

    // The states; public so the walkthrough's pieces can be driven one at a time.
    void Hide();
    void Arrive();
    void Land();
    void TakeOff();
    void MakeFlightPath(bool arriving);
    bool FlightStep(bool arriving);
    bool IsNearEye();

private:
    void ArrivingStep();
    void PerchedStep();
    void DepartingStep();
    void UpdateTransform();
    void Turn(float dt);
    void PlayAnim(int slot, bool loop, float blend, float tMin, float tMax);
    void PlayRandomIdle();
    void RemoveRipple();
    PerchList* Perches() const;

    Vec3 mPosition;
    float mYaw = 0.0f;
    float mPitch = 0.0f;
    int mSpecies = 0;
    float mTargetYaw = 0.0f;
    float mTargetPitch = 0.0f;
    State mState = kAway;
    float mStateStart = 0.0f;
    float mNextEvent = kNever;
    float mAnimationChange = kNever;
    Perch* mPerch = nullptr;
    std::vector<Vec3> mPath;
    float mDistance = 0.0f;
    float mPathLength = 0.0f;
    int mCursorSegment = 0;
    float mCursorWalked = 0.0f;
    bool mLanded = false;
    float mSizeFactor = 1.0f;
    ObjectHandle mRipple;
    ResourceRef mAnimations[kSlotCount];
    bool mScared = false;
};
