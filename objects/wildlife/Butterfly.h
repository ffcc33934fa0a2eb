#pragma once

// A butterfly of the walkthrough: it wanders at its own speed over the scene's area, keeps
// between 6 and 72 inches above whatever lies ahead of it, turns at random when it would fly
// into something or out of the area, and now and then reverses its climb.

#include <cstdint>

#include "app/Resource.h"
#include "app/math/BoundingBox.h"
#include "objects/wildlife/Actor.h"

class Butterfly : public Actor {
public:
    static constexpr int sClassKey = kClassButterfly;

    static constexpr const char* kFolder = "data\\wildlife\\butterfly\\";
    static constexpr const char* kModels[6] = {"charaxes.ism", "ideopsis.ism", "loxolomia.ism",
                                               "monarch.ism",  "morpho.ism",   "tiger.ism"};
    static constexpr const char* kFlyingAnimation = "butterfly_flying.isa";
    static constexpr const char* kIdleAnimation = "butterfly_idle.isa";
    static constexpr float kLow = 6.0f;
    static constexpr float kHigh = 72.0f;
    // The area reaches this high above the objects, and is open above for the wandering.
    static constexpr float kAreaHeadroom = 72.0f;
    static constexpr float kOpenTop = 1200.0f;

    // A start delay under a second.
    Butterfly(int index, std::uint32_t magic);
    ~Butterfly() override;

    TW_OBJECT_CLASS(Actor, "Butterfly")

    void Update() override;
    // Nothing during the start delay.
    void Render(RenderContext& rc) override;

    // Its model and animations, area, place, heading and speeds, in that order of draws.
    void Spawn();
    // One frame's flight.
    void Wander();

    const Vec3& Position() const { return mPosition; }
    float Heading() const { return mHeading; }
    float ForwardSpeed() const { return mForwardSpeed; }
    float ClimbSpeed() const { return mClimbSpeed; }
    const BoundingBox& Area() const { return mArea; }
    float StartDelay() const { return mStartDelay; }

private:
    int mState = 1;
    float mStateStart = 0.0f;
    Vec3 mPosition;
    float mHeading = 0.0f;
    float mForwardSpeed = 0.0f;
    float mClimbSpeed = 0.0f;
    BoundingBox mArea;
    float mStartDelay = 0.0f;
    ResourceRef mFlying;
    ResourceRef mIdle;
};
