#pragma once

// One pellet of fish food, thrown from the eye in the walkthrough. It flies under gravity,
// bounces off what it hits at a quarter of its speed, and floats, bobbing on the ripples,
// once it lands on a pond, until a fish eats it or two minutes after the throw. Pellets are
// never hit by rays, so they block nothing.

#include <cstdint>

#include "app/math/Vec3.h"
#include "objects/wildlife/Actor.h"

class Pond;

class FishFood : public Actor {
public:
    static constexpr int sClassKey = kClassFishFood;
    static constexpr const char* kModel = "data\\wildlife\\fish\\fish_food.ism";
    static constexpr float kGravity = 96.0f;   // inches per second squared
    static constexpr float kLife = 120.0f;     // seconds from the throw
    static constexpr float kBounce = 0.25f;    // of the reflected speed
    static constexpr float kMinSpeed = 16.0f;  // slower pellets in flight vanish
    static constexpr int kFlightMode = 6;      // hit-query mode: birds answer it

    FishFood(int index, std::uint32_t magic);

    TW_OBJECT_CLASS(Actor, "FishFood")

    void Update() override;
    Vec3 GetPosition() override { return mPosition; }

    void Launch(const Vec3& position, const Vec3& velocity);
    // The walkthrough's throw: a new pellet launched and handed to the scene.
    static void LaunchIntoScene(const Vec3& position, const Vec3& velocity);

    void FlyStep();
    void FloatStep();
    void SetPosition(const Vec3& point);

    bool Flying() const { return mFlying; }
    bool Eaten() const { return mEaten; }
    void SetEaten() { mEaten = true; }
    float Expiry() const { return mExpiry; }
    void SetExpiry(float expiry) { mExpiry = expiry; }
    Pond* GetPond() const { return mPond; }
    const Vec3& Velocity() const { return mVelocity; }
    // Queued for deletion: it does nothing more.
    bool Gone() const { return mGone; }

private:
    void Vanish();

    Vec3 mPosition;
    Vec3 mVelocity;
    Pond* mPond = nullptr;
    bool mFlying = false;
    bool mEaten = false;
    bool mGone = false;
    float mExpiry = 0.0f;
};
