/*
 * Draws a light's corona as a sprite whose strength depends on whether the eye can see the light,
 * how far away it is and from what angle. Update casts an occlusion ray now and then and eases the
 * visibility towards its result. Render multiplies that by the distance and angle fades and defers
 * a sprite, but tests nothing itself, so the visibility moves only as Update is called.
 */
#include "render/Corona.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/ColorValue.h"
#include "app/math/HitQuery.h"
#include "render/RenderContext.h"
#include "render/RenderResources.h"
#include "render/ShaderTable.h"
#include "render/Texture.h"
#include "render/View.h"

namespace {

// The purpose code of the occlusion query (objects that must not hide lights skip it).
constexpr int kOcclusionQueryMode = 5;

bool CoronasOn() { return !gSettings || gSettings->coronas; }

// 1 inside the inner angle, falling to 0 at the outer angle along a quadratic.
float AngleFade(float angle, float inner, float outer) {
    if (angle >= outer) return 0.0f;
    if (angle <= inner) return 1.0f;
    // Halfway between the angles t is 0.5 and the result 0.75. Equal angles never get here, so the
    // divisor is not zero.
    const float t = (angle - inner) / (outer - inner);
    return 1.0f - t * t;
}

// The sprite of one corona, drawn after every farther transparent item.
class CoronaItem final : public RenderItem {
public:
    CoronaItem(const Corona& corona, float alpha) : mCorona(corona), mAlpha(alpha) { distance = 0.0f; }
    void Render(RenderContext& rc) override {
        const Vec3& c = mCorona.Colour();
        const ColorValue colour = ColorValue(c.x, c.y, c.z, 1.0f) * mAlpha;
        rc.DrawSprite3D(mCorona.Position(), mCorona.GetTexture(), mCorona.Size(), mCorona.Size(),
                        shaderid::kCorona, colour.ToArgb());
    }

private:
    // The corona outlives the item: items are drawn and deleted within the frame's scene pass.
    const Corona& mCorona;
    float mAlpha;
};

}  // namespace

Corona::Corona(std::string_view textureName, const Vec3& position, const Vec3& direction, float innerAngle,
               float outerAngle, float size, float fadeDistance, const Vec3& colour, Object* excluded)
    : mTexture(render::GetTexture(textureName)),
      mPosition(position),
      mDirection(direction),
      mInnerAngle(innerAngle),
      mOuterAngle(outerAngle),
      mSize(size),
      mFadeStart(fadeDistance < kNoFade ? fadeDistance * 0.5f : fadeDistance),
      mFadeEnd(fadeDistance),
      mColour(colour),
      // So that the first test runs as soon as the clock moves on.
      mLastTestTime(gTime - kTestInterval),
      mExcluded(excluded) {}

Texture* Corona::GetTexture() const { return mTexture.As<Texture>(); }

void Corona::Update() {
    if (gView) {
        const Vec3& eye = gView->GetEye();
        // Both must hold: the interval has passed and the eye has moved more than one unit since
        // the last test. A resting eye keeps the last result.
        if (gTime - mLastTestTime > kTestInterval && eye.DistanceSquared(mLastTestEye) > 1.0f) {
            TestOcclusion(eye);
            mLastTestTime = gTime;
            mLastTestEye = eye;
        }
    }
    // Scaled by the frame time so that the fade takes equally long at any frame rate.
    const float step = kFadeRate * gFrameTime;
    mVisibility = mVisible ? std::min(1.0f, mVisibility + step) : std::max(0.0f, mVisibility - step);
}

void Corona::TestOcclusion(const Vec3& eye) {
    Control* carrier = mExcluded.Resolve();
    Object* excluded = carrier && carrier->IsObject() ? static_cast<Object*>(carrier) : nullptr;
    // The excluded object is left out of the query, so that it cannot hide the corona it is tied
    // to.
    HitQuery query(eye, mPosition, kHitFirst | kHitTerrain | kHitObjects, nullptr, nullptr, excluded,
                   kOcclusionQueryMode);
    if (gScene) gScene->HitTest(query);
    mVisible = !query.HasHit();
}

float Corona::AlphaFrom(const Vec3& eye) const {
    float alpha = mVisibility;
    if (mFadeEnd < kNoFade) {
        const float distance = eye.Distance(mPosition);
        if (distance >= mFadeEnd) return 0.0f;
        // Fading starts at half the fade distance: with an end of 100 and a start of 50, a
        // distance of 75 halves the strength.
        if (distance > mFadeStart) alpha *= 1.0f - (distance - mFadeStart) / (mFadeEnd - mFadeStart);
    }
    if (mOuterAngle > 0.0f) {
        Vec3 toEye = eye - mPosition;
        toEye.Normalize();
        // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
        // The angle is true only for a direction of unit length.
        const float angle = std::acos(std::clamp(toEye.Dot(mDirection), -1.0f, 1.0f));
        alpha *= AngleFade(angle, mInnerAngle, mOuterAngle);
    }
    return alpha;
}

void Corona::Render(RenderContext& rc) {
    if (!CoronasOn() || mVisibility <= 0.0f) return;
    const float alpha = AlphaFrom(rc.GetEyePos());
    if (alpha > 0.0f) rc.AddDeferred(new CoronaItem(*this, alpha));
}
