/*
 * Runs a pond fish from its placement to its removal. PlaceInPond has to succeed before the first
 * Update, as it supplies the outline, size, scale and animations that the rest relies on. Each
 * Update raises hunger and, when a decision is due, lets SeekFood or else Wander set the target
 * heading and speed. Steer then checks the way ahead, may override those targets, and eases the
 * real heading and speed towards them. Move turns the result into a position and a model matrix.
 */
#include "objects/wildlife/Fish.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/Clip.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Matrix.h"
#include "app/math/Plane.h"
#include "app/math/Random.h"
#include "app/math/Scalar.h"
#include "objects/wildlife/FishFood.h"
#include "objects/wildlife/PondLife.h"
#include "render/Animation.h"
#include "render/AnimationPlayer.h"
#include "render/Model.h"
#include "render/ModelIterators.h"
#include "render/ModelNode.h"
#include "terrain/water/Pond.h"

namespace {

// Fish feel their way past plants: leaves and stems are no obstacle under water.
bool RejectPlants(const HitQuery&, Object* object) { return !object->IsKindOf(kClassPlant); }

// Ignores case. The sizes are compared first because std::equal takes its length from the first
// string alone and would read past a shorter second one.
bool SameName(const std::string& a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// Moves `value` towards `target` by at most `step`, stopping on it.
float Approach(float value, float target, float step) {
    if (value < target) return std::min(value + step, target);
    return std::max(value - step, target);
}

}  // namespace

// The food pause is started in the past, so it is already over and a new fish may seek food at its
// first decision.
Fish::Fish(int index, std::uint32_t magic) : Actor(index, magic), mFoodPauseStart(gTime - kFoodPause) {}

Fish::~Fish() {
    for (ResourceRef& animation : mAnimations) animation.Clear();
}

PondLife* Fish::Life() const { return mPond ? static_cast<PondLife*>(mPond->Life()) : nullptr; }

// The middle range blends the two outer ones without a jump. A pond 120 inches across gives t =
// 0.5, so scales from 0.5 to 0.8, and takes indices 0 to 3. The outputs are meaningful only when
// the result is true.
bool Fish::ScaleRange(float narrowest, int index, float& lo, float& hi) {
    if (narrowest < 36.0f) return false;
    if (narrowest < 60.0f) {
        lo = 0.4f;
        hi = 0.6f;
        return index < 2;
    }
    if (narrowest < 180.0f) {
        const float t = (narrowest - 60.0f) / 120.0f;
        lo = 0.4f + 0.2f * t;
        hi = 0.6f + 0.4f * t;
        if (lo > hi) std::swap(lo, hi);
        return index < 4;
    }
    lo = 0.6f;
    hi = 1.0f;
    return true;
}

bool Fish::PlaceInPond(Pond* pond, int index) {
    if (!pond) return false;
    SetModel(std::string(kFolder) + kModels[RandomInt(0, kModelCount - 1)]);
    mPond = pond;
    for (int i = 0; i < kAnimCount; ++i) mAnimations[i].Set(App::GetAnimation(std::string(kFolder) + kAnimations[i]));

    Model* model = GetModel();
    if (model) {
        model->Use();
        ModelNodeIterator nodes(model);
        while (ModelNode* node = nodes.Next()) {
            // The box node stands in for the whole fish in hit tests. It is hidden here so that it
            // is not drawn, and HitTest shows it for the length of a test; the body is taken out
            // of hit testing.
            if (SameName(node->GetName(), "BoundBox")) {
                mBoxNode = node;
                node->SetFlags(node->GetFlags() & ~ModelNode::kVisible);
            } else if (SameName(node->GetName(), "Body")) {
                node->SetFlags(node->GetFlags() | ModelNode::kNoHitTest);
            }
        }
    }

    const BoundingBox box = pond->GetBounds();
    mOutline = pond->GetOutline();
    const float level = pond->WaterLevel();
    const BoundingBox bounds = model ? model->GetBounds() : BoundingBox();
    mSize = bounds.IsValid() ? bounds.Size() : Vec3();
    mPosition.y = level - mSize.y * 0.5f - 1.0f;

    bool found = false;
    // A start point must lie inside the outline and have more than the fish's height between it
    // and the ground. The height is still the unscaled one here, which leaves smaller fish extra
    // room.
    for (int attempt = 0; attempt < kPlaceTries && !found; ++attempt) {
        mPosition.x = RandomFloat(box.min.x, box.max.x);
        mPosition.z = RandomFloat(box.min.z, box.max.z);
        found = mOutline.Contains(mPosition) &&
                mPosition.y - SurfaceHeightAt(mPosition, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain) > mSize.y;
    }
    if (!found) return false;

    BoundingBox plan;
    plan.AddPoints(mOutline.Points());
    const float narrowest = plan.IsValid() ? std::min(plan.max.x - plan.min.x, plan.max.z - plan.min.z) : 0.0f;
    float lo = 0.0f;
    float hi = 0.0f;
    if (!ScaleRange(narrowest, index, lo, hi)) return false;

    mScale = RandomFloat(lo, hi);
    // The size sets the length of the feelers, so it is floored at half the model: a fish of scale
    // 0.4 feels ahead as far as one of 0.5.
    mSize = mSize * std::max(mScale, 0.5f);
    mSpeed = kSwimSpeed;
    // Smaller fish are nimbler: scale 1 gives accelerations of 4 and 15, scale 0.4 gives 5.2 and
    // 19.5.
    mSlowAcceleration = (1.0f - mScale) * 2.0f + 4.0f;
    mFastAcceleration = (1.0f - mScale) * 7.5f + 15.0f;
    mHeading = mTargetHeading = RandomFloat(0.0f, 2.0f * kPi);
    mTargetSpeed = kSwimSpeed;
    mNextDecision = gTime + RandomFloat(0.0f, 1.0f);
    mNextToggle = RandomFloat(0.0f, 3.0f);
    Move(0.0f);
    return true;
}

void Fish::Update() {
    Actor::Update();
    const float t = gTime;
    mHunger = std::min(1.0f, mHunger + kHungerRise * gFrameTime);
    AnimationPlayer* player = Player();
    // No decision is made while eating, so this must clear the flag when the clip has run out, or
    // at once if there is no player to time it.
    if (mEating && (!player || player->GetTimeLeft() == 0.0f)) mEating = false;

    bool decide = false;
    if (!mEating && t > mNextDecision) {
        decide = true;
        mNextDecision = t + kDecisionPeriod;
        if (!SeekFood()) Wander();
        // A fish that has left the pond's outline is removed from the scene, and Update returns
        // without steering it any further.
        if (!mOutline.Contains(mPosition)) {
            if (gScene) gScene->DeleteObject(this, false);
            return;
        }
    }
    Steer(decide);
}

void Fish::Wander() {
    const float t = gTime;
    mTargetHeading = mHeading;
    mSeeking = false;
    if (t >= mNextToggle) {
        mNextToggle = t + RandomFloat(3.0f, 6.0f);
        mTargetSpeed = mTargetSpeed > 0.0f ? 0.0f : kSwimSpeed;
    }
}

bool Fish::SeekFood() {
    const float t = gTime;
    if (mAvoiding || t - mFoodPauseStart < kFoodPause || mHunger < kMinHunger) return false;
    PondLife* life = Life();
    if (!life) return false;
    float distance = 0.0f;
    float angle = 0.0f;
    FishFood* food = life->NearestFood(mPosition, mSwimDirection, distance, angle);
    if (!food) return false;

    const Vec3 f = food->GetPosition();
    const Plane side = Plane::FromPoints(mPosition, mPosition + Vec3(0.0f, 1.0f, 0.0f), mPosition + mSwimDirection);
    const float s = side.Distance(f);
    mHeading = WrapAngle(mHeading);
    // The sum is deliberately not wrapped, because Approach compares plain numbers. With a heading
    // of 3.0 and food 0.5 to the positive side, the target is 3.5 and the fish turns by 0.5;
    // wrapped to -2.78, it would turn nearly full circle the other way.
    mTargetHeading = mHeading + static_cast<float>(SignEps(s)) * angle;
    // While chasing, the next decision is due as soon as time advances, so the aim follows the
    // pellet without waiting out kDecisionPeriod.
    mNextDecision = t;
    mSeeking = true;
    if (std::fabs(mHeading - mTargetHeading) >= kFoodTolerance) {
        mTargetSpeed = 0.0f;
    } else if (distance <= kEatDistance) {
        mEating = true;
        PlayIfFree(kAnimEat, false, 0.2f);
        food->SetEaten();
        mHunger = std::max(0.0f, mHunger - kHungerPerPellet);
        if (gScene) gScene->DeleteObject(food, false);
        if (mPond) mPond->DisturbWater(f, 0.1f);
    } else {
        mTargetSpeed = kChaseSpeed;
    }
    return true;
}

float Fish::Probe(float offset) {
    if (!gScene) return kFarValue;
    const Vec3 reach = Vec3(0.0f, 0.0f, 2.0f * mSize.z).Transform(Matrix::RotationY(mHeading + offset));
    HitQuery query(mPosition, mPosition + reach, kHitTerrain | kHitObjects, &RejectPlants, nullptr, this, kFeelerMode);
    gScene->HitTest(query);
    return query.HasHit() ? query.hitDistance : kFarValue;
}

void Fish::Steer(bool decide) {
    const float t = gTime;
    const float dt = gFrameTime;
    float ts = mTargetSpeed;
    float th = mTargetHeading;
    if (decide) {
        if (Probe(0.0f) < kFarValue) {
            // The side is chosen once per avoidance, towards the feeler that reaches farther, with
            // a tie going to the positive side. Choosing again at each decision could make the
            // fish swing to and fro in a corner.
            if (!mAvoiding) mAvoidTurn = Probe(kPi * 0.25f) < Probe(-kPi * 0.25f) ? -kPi * 0.25f : kPi * 0.25f;
            mAvoiding = true;
            mFoodPauseStart = t;
            mSeeking = false;
            ts = 0.0f;
            th = mHeading + mAvoidTurn;
        } else {
            mAvoiding = false;
        }
        int slot = kAnimIdle;
        if (ts != 0.0f) {
            slot = ts > kSwimSpeed ? kAnimSwimFast : kAnimSwimSlow;
        } else if (th != mHeading) {
            slot = kAnimSwimFast;
        }
        PlayIfFree(slot, true, 0.2f);
    } else if (mAvoiding) {
        ts = 0.0f;
        // The target moves along with the heading and is never reached, so the fish keeps turning
        // at kTurnRate until a decision finds the way ahead clear.
        th = mHeading + mAvoidTurn;
    }
    const float acceleration = ts > kSwimSpeed ? mFastAcceleration : mSlowAcceleration;
    mSpeed = Approach(mSpeed, ts, acceleration * dt);
    mHeading = Approach(mHeading, th, kTurnRate * dt);
    Move(mSpeed * dt);
}

void Fish::PlayIfFree(int slot, bool loop, float blend) {
    AnimationPlayer* player = Player();
    auto* animation = mAnimations[slot].As<Animation>();
    if (!player || !animation) return;
    const float left = player->GetTimeLeft();
    // A new clip starts only over one whose time left is kFarValue or zero. A clip with a finite
    // time left, such as eating, therefore plays to its end, and a clip already playing is not
    // restarted.
    if ((left == kFarValue || left == 0.0f) && !player->IsPlaying(animation)) player->Play(animation, loop, blend);
}

void Fish::Move(float step) {
    Matrix m = Matrix::Scaling(mScale, mScale, mScale);
    m.RotateY(mHeading);
    Vec3 direction = Vec3(0.0f, 0.0f, 1.0f).Transform(m);
    // Dropping y keeps the fish at the depth set at placement, and normalizing removes the scale
    // that the matrix carries, so a step covers the same distance for small and large fish.
    direction.y = 0.0f;
    direction.Normalize();
    mSwimDirection = direction;
    mPosition += mSwimDirection * step;
    m.Translate(mPosition);
    PlaceRoot(m);
}

void Fish::SetPosition(const Vec3& point) {
    mPosition = point;
    Move(0.0f);
}

void Fish::StartSwim() {
    mTargetSpeed = kSwimSpeed;
    mNextToggle = gTime + RandomFloat(3.0f, 6.0f);
}

void Fish::HitTest(HitQuery& query) {
    if (query.mode != kFeelerMode || !query.WantsObject(this, false, false)) return;
    Model* model = GetModel();
    // The default model of a missing file has no box: such a fish is no obstacle.
    if (!model || !mBoxNode) return;
    const float before = query.hitDistance;
    mBoxNode->SetFlags(mBoxNode->GetFlags() | ModelNode::kVisible);
    model->HitTest(query, false);
    if (query.hitDistance < before) query.SetHitObject(this);
    mBoxNode->SetFlags(mBoxNode->GetFlags() & ~ModelNode::kVisible);
}
