#pragma once

// A koi or goldfish of one pond, alive only in the walkthrough. It swims at 6 inches per
// second or rests, decides every 0.25 s whether to chase the nearest floating pellet or to
// wander, feels its way with three feelers (straight ahead and 45 degrees either side, twice
// its length), and is pushed apart from its neighbours by the pond life. Hunger rises by
// 0.01 per second and falls by 0.1 for each pellet eaten; below 0.25 the fish ignores food.
//
// The scene updates every fish once per frame, and the pond's draw updates it a second time
// in frames where the pond is drawn.

#include <cstdint>

#include "app/Polyline.h"
#include "app/Resource.h"
#include "app/math/Vec3.h"
#include "objects/wildlife/Actor.h"

class Animation;
class ModelNode;
class Pond;
class PondLife;

class Fish : public Actor {
public:
    static constexpr int sClassKey = kClassFish;
    static constexpr const char* kFolder = "data\\wildlife\\fish\\";
    static constexpr int kModelCount = 7;
    static constexpr const char* kModels[kModelCount] = {"fish_gold.ism",   "fish_hi.ism",     "fish_ki.ism",
                                                         "fish_kohaku.ism", "fish_shiro.ism", "fish_tashio.ism",
                                                         "fish_tancho.ism"};
    enum AnimSlot : int { kAnimIdle, kAnimSwimSlow, kAnimSwimFast, kAnimEat, kAnimCount };
    static constexpr const char* kAnimations[kAnimCount] = {"fish_idle.isa", "fish_swim_slow.isa",
                                                            "fish_swim_fast.isa", "fish_eat.isa"};
    static constexpr float kTurnRate = 0.7853982f;       // radians per second
    static constexpr float kFoodTolerance = 0.2617994f;  // 15 degrees: turn in place beyond it
    static constexpr float kEatDistance = 9.0f;
    static constexpr float kSwimSpeed = 6.0f;
    static constexpr float kChaseSpeed = 12.0f;
    static constexpr float kDecisionPeriod = 0.25f;
    static constexpr float kHungerRise = 0.01f;   // per second
    static constexpr float kHungerPerPellet = 0.1f;
    static constexpr float kMinHunger = 0.25f;     // below it food is ignored
    static constexpr float kFoodPause = 2.0f;      // seconds without seeking after an avoidance
    static constexpr int kFeelerMode = 4;          // the hit-query mode of the feelers
    static constexpr int kPlaceTries = 100;

    Fish(int index, std::uint32_t magic);
    ~Fish() override;

    TW_OBJECT_CLASS(Actor, "Fish")

    void Update() override;
    // Only the feelers of other fish (mode 4) hit a fish, on its box node. A model without
    // one (the default model of a missing file) is never hit.
    void HitTest(HitQuery& query) override;
    Vec3 GetPosition() override { return mPosition; }

    // Model, animations, start point and size; false when the pond has no room for the fish
    // with this index (the number of fish placed before it).
    bool PlaceInPond(Pond* pond, int index);
    // The scale range of a fish by the pond's narrower extent G and the fish's index; false
    // when no fish of that index fits.
    static bool ScaleRange(float narrowest, int index, float& lo, float& hi);

    void SetPosition(const Vec3& point);
    void StartSwim();

    const Vec3& Size() const { return mSize; }
    float FishScale() const { return mScale; }
    float Hunger() const { return mHunger; }
    void SetHunger(float hunger) { mHunger = hunger; }
    float Heading() const { return mHeading; }
    const Vec3& SwimDirection() const { return mSwimDirection; }
    float Speed() const { return mSpeed; }
    float TargetSpeed() const { return mTargetSpeed; }
    float TargetHeading() const { return mTargetHeading; }
    bool Seeking() const { return mSeeking; }
    bool Eating() const { return mEating; }
    float SlowAcceleration() const { return mSlowAcceleration; }
    float FastAcceleration() const { return mFastAcceleration; }
    ModelNode* BoxNode() const { return mBoxNode; }
    Pond* GetPond() const { return mPond; }

    // Chases the nearest pellet; false when the fish is not after food this decision.
    bool SeekFood();
    void Wander();
    // The distance the feeler at `offset` from the heading reaches; kFarValue when clear.
    float Probe(float offset);
    void Steer(bool decide);
    void Move(float step);

private:
    PondLife* Life() const;
    void PlayIfFree(int slot, bool loop, float blend);

    Vec3 mPosition;
    Vec3 mSwimDirection;
    float mHeading = 0.0f;
    float mSpeed = 0.0f;
    float mTargetHeading = 0.0f;
    float mTargetSpeed = 0.0f;
    bool mSeeking = false;
    float mNextDecision = 0.0f;
    float mNextToggle = 0.0f;
    Vec3 mSize;
    float mScale = 1.0f;
    bool mAvoiding = false;
    float mAvoidTurn = 0.0f;
    float mFoodPauseStart = 0.0f;
    ModelNode* mBoxNode = nullptr;
    Pond* mPond = nullptr;
    Polyline mOutline;  // the pond's, taken at placement: it does not change during the walk
    float mHunger = 1.0f;
    float mSlowAcceleration = 4.0f;
    float mFastAcceleration = 15.0f;
    bool mEating = false;
    ResourceRef mAnimations[kAnimCount];
};
