#pragma once

// A light placed in the scene by a light-carrying object (outdoor lights, building lights),
// made from a "Light" definition. It adds its light to the lightmaps baked when the
// walkthrough starts (Illuminate, called by the lightmap builder for every lit point), and
// while the walkthrough runs it shows a corona at the light once the time of day lights the
// lamps.
//
// The creator sets the colour and the object that carries the light right after
// Scene::CreateEffect: definitions leave the colour black on purpose, and the carrier's own
// model must never hide the corona.

#include <cstdint>
#include <memory>
#include <string>

#include "app/ClassKeys.h"
#include "app/ObjectHandle.h"
#include "app/math/BoundingBox.h"
#include "app/math/Vec3.h"
#include "render/Effect.h"

class Corona;
class Object;

class LightEffect : public Effect {
public:
    static constexpr int sClassKey = kClassLightEffect;

    enum Type : int { kDirectional = 0, kPoint = 1, kSpot = 2 };

    // Below this share of full strength a point gets no light at all, so that the bake's
    // light selection by bounds never misses a visible contribution.
    static constexpr float kCutoff = 0.05f;
    // Coronas fade out between half this distance from the eye and this distance.
    static constexpr float kCoronaFadeDistance = 600.0f;
    // Where "CoronaTex" is taken from.
    static constexpr const char* kCoronaFolder = "data\\ui\\";
    static constexpr const char* kDefaultCoronaTexture = "corona_garden_point.bmp";

    LightEffect(int index, std::uint32_t magic);
    // Deletes the corona.
    ~LightEffect() override;

    TW_EFFECT_CLASS(Effect, "LightEffect")

    // The corona, when there is one.
    void Render(RenderContext& rc) override;
    // Makes the corona once the conditions hold (coronas on, a corona radius, and a time of day
    // that lights the lamps), then updates it. Never asks to be removed.
    bool UpdateEffect() override;
    // The keys of a "Light" definition, after the position and direction (the spot's axis).
    void LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3& direction) override;

    // The light this effect adds at a world point (RGB, not clamped). The surface orientation
    // plays no part and nothing casts a shadow. Full strength up to the near distance, falling
    // off quadratically to nothing at the far distance; a spot also falls off with the cosine
    // to its axis and, between its inner and outer angle, quadratically with the angle.
    Vec3 Illuminate(const Vec3& point) const;
    // The position widened by the far distance on every axis: no point outside gets light.
    BoundingBox GetBounds() const;

    // The carrier sets these after creation.
    void SetColour(const Vec3& colour) { mColour = colour; }
    void SetExcludedObject(const ObjectHandle& carrier) { mExcluded = carrier; }

    int GetLightType() const { return mLightType; }
    const Vec3& Position() const { return mPosition; }
    const Vec3& Direction() const { return mDirection; }
    const Vec3& Colour() const { return mColour; }
    float MaxIntensity() const { return mMaxIntensity; }
    float InnerAngle() const { return mInnerAngle; }
    float OuterAngle() const { return mOuterAngle; }
    float NearDistance() const { return mNearDist; }
    float FarDistance() const { return mFarDist; }
    float CoronaRadius() const { return mCoronaRadius; }
    bool CoronaUsesAngles() const { return mCoronaUsesAngles; }
    bool CastsShadows() const { return mCastShadows; }
    const std::string& CoronaTexture() const { return mCoronaTexture; }
    const ObjectHandle& ExcludedObject() const { return mExcluded; }
    Corona* GetCorona() const { return mCorona.get(); }

private:
    int mLightType = kSpot;
    Vec3 mPosition;
    Vec3 mDirection{0.0f, 0.0f, 1.0f};
    Vec3 mColour;
    float mMaxIntensity = 1.0f;
    float mInnerAngle = 0.0f;
    float mOuterAngle = 1.0f;
    float mNearDist = 0.0f;
    float mFarDist = 1.0f;
    float mCoronaRadius = 0.0f;
    bool mCoronaUsesAngles = false;
    bool mCastShadows = false;
    std::unique_ptr<Corona> mCorona;
    std::string mCoronaTexture;
    ObjectHandle mExcluded;
};
