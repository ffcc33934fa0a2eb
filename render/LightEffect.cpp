/*
 * Turns a light definition into two results: light added at world points and a visible corona.
 * LoadKeys fills the fields that everything else reads. Illuminate and GetBounds only read them,
 * while UpdateEffect makes the corona from them at most once and Render draws it if it exists. The
 * colour and excluded object must therefore be set before the update that makes the corona.
 */
#include "render/LightEffect.h"

#include <algorithm>
#include <cmath>

#include "app/AppSettings.h"
#include "app/FileHelpers.h"
#include "app/KeyValueFile.h"
#include "app/Object.h"
#include "render/Corona.h"

namespace {

// 1 at `inner`, 0 at `outer`, falling quadratically in between.
float QuadraticFalloff(float value, float inner, float outer) {
    // An angle halfway between the limits gives t = 0.5 and a result of 0.75, so most of the drop
    // lies near the outer limit.
    const float t = (value - inner) / (outer - inner);
    return 1.0f - t * t;
}

}  // namespace

LightEffect::LightEffect(int index, std::uint32_t magic)
    : Effect(index, magic), mCoronaTexture(std::string(kCoronaFolder) + kDefaultCoronaTexture) {}

// Defined here because unique_ptr needs the complete Corona type to delete it.
LightEffect::~LightEffect() = default;

void LightEffect::LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3& direction) {
    const KeyValueFile& keys = definition.keys;
    mPosition = position;
    mDirection = direction;
    keys.GetVec3("Color", mColour, Vec3());
    keys.GetAngle("InnerAngle", mInnerAngle, 0.0f);
    keys.GetAngle("OuterAngle", mOuterAngle, 0.0f);
    keys.GetFloat("NearDist", mNearDist, 0.0f);
    keys.GetFloat("FarDist", mFarDist, 0.0f);
    keys.GetFloat("CoronaRadius", mCoronaRadius, 0.0f);
    keys.GetFloat("MaxIntensity", mMaxIntensity, 1.0f);
    keys.GetBool("CastShadows", mCastShadows, false);
    std::string type;
    keys.GetString("LightType", type, "");
    // An unrecognised type leaves mLightType as it was, a spot on a new effect.
    if (EqualsNoCase(type, "Spot")) {
        mLightType = kSpot;
    } else if (EqualsNoCase(type, "Point")) {
        mLightType = kPoint;
    } else if (StartsWithNoCase(type, "dir")) {
        mLightType = kDirectional;
    }
    std::string texture;
    keys.GetString("CoronaTex", texture, kDefaultCoronaTexture);
    mCoronaTexture = std::string(kCoronaFolder) + texture;
    keys.GetBool("CoronaUsesAngles", mCoronaUsesAngles, false);
    // Must follow the type choice, since only spots keep their angles.
    if (mLightType != kSpot) {
        mInnerAngle = 0.0f;
        mOuterAngle = 0.0f;
    }
}

BoundingBox LightEffect::GetBounds() const {
    const Vec3 reach(mFarDist, mFarDist, mFarDist);
    return BoundingBox(mPosition - reach, mPosition + reach);
}

Vec3 LightEffect::Illuminate(const Vec3& point) const {
    Vec3 v = point - mPosition;
    const float distanceSquared = v.LengthSquared();
    if (distanceSquared >= mFarDist * mFarDist) return Vec3();
    const float distance = std::sqrt(distanceSquared);
    v.Normalize();
    float f = 1.0f;
    if (distance > mNearDist) {
        f = QuadraticFalloff(distance, mNearDist, mFarDist);
        // The cutoff tests the share before mMaxIntensity, so a stronger light reaches no further.
        if (f < kCutoff) return Vec3();
    }
    if (mLightType == kSpot) {
        const float c = v.Dot(mDirection);
        if (c < 0.0f || c * f < kCutoff) return Vec3();
        f *= c;
        // Rounding can push the cosine just past 1, where acos would return NaN.
        const float angle = std::acos(std::clamp(c, -1.0f, 1.0f));
        if (angle >= mOuterAngle) return Vec3();
        if (angle > mInnerAngle) f *= QuadraticFalloff(angle, mInnerAngle, mOuterAngle);
        if (f < kCutoff) return Vec3();
    }
    // Example: a spot with near 0, far 100, inner 0 and outer 60 degrees, at distance 50 and 30
    // degrees off axis, gives 0.75 * 0.866 * 0.75, about 0.49.
    return mColour * (f * mMaxIntensity);
}

bool LightEffect::UpdateEffect() {
    if (!mCorona && mCoronaRadius > 0.0f && gSettings && gSettings->coronas) {
        const float lightFactor = gSettings->CurrentPreset().lightFactor;
        if (lightFactor > 0.0f) {
            Control* carrier = mExcluded.Resolve();
            // The carrier is cast only once IsObject confirms it; otherwise the corona excludes
            // nothing.
            Object* excluded = carrier && carrier->IsObject() ? static_cast<Object*>(carrier) : nullptr;
            const bool angles = mCoronaUsesAngles;
            mCorona = std::make_unique<Corona>(mCoronaTexture, mPosition, mDirection, angles ? mInnerAngle : 0.0f,
                                               angles ? mOuterAngle : 0.0f, mCoronaRadius, kCoronaFadeDistance,
                                               mColour * (mMaxIntensity * lightFactor), excluded);
        }
    }
    if (mCorona) mCorona->Update();
    return true;
}

void LightEffect::Render(RenderContext& rc) {
    if (mCorona) mCorona->Render(rc);
}
