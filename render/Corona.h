#pragma once

// A corona: the glowing camera-facing sprite of a light (and the sky's sun flare). It fades
// in when the view to it clears and out when something blocks it, tested against the scene
// along the line from the eye; it fades with the distance from the eye and, for spot lights,
// with the angle to the spot's axis. It is drawn as a deferred item after every farther
// transparent item, additively, with the corona shader.
//
// Owned by its light or by the skybox; updated every realtime frame, drawn in the scene pass.

#include <string_view>

#include "app/ObjectHandle.h"
#include "app/Resource.h"
#include "app/math/Vec3.h"

class Object;
class RenderContext;
class Texture;

class Corona {
public:
    // A fade distance at or above this one means no distance fade.
    static constexpr float kNoFade = 9999999.0f;
    // Seconds between two occlusion tests (and the eye must have moved more than a unit).
    static constexpr float kTestInterval = 0.1f;
    // Visibility change per second while fading in or out (a full fade takes 1/8 s).
    static constexpr float kFadeRate = 8.0f;

    // `fadeDistance` below kNoFade fades the corona from half that distance out to it.
    // `outerAngle` 0 means no angle fade. The texture comes from the texture cache by name.
    // `excluded` (may be null) is the object that carries the light: its own geometry never
    // hides the corona.
    Corona(std::string_view textureName, const Vec3& position, const Vec3& direction, float innerAngle,
           float outerAngle, float size, float fadeDistance, const Vec3& colour, Object* excluded);
    ~Corona() = default;
    Corona(const Corona&) = delete;
    Corona& operator=(const Corona&) = delete;

    // Occlusion test when due (eye of the view's current camera setting), then the fade.
    void Update();
    // Queues the sprite when it shows (nothing while the "Coronas" setting is off).
    void Render(RenderContext& rc);

    void SetPosition(const Vec3& position) { mPosition = position; }
    const Vec3& Position() const { return mPosition; }
    const Vec3& Direction() const { return mDirection; }
    float InnerAngle() const { return mInnerAngle; }
    float OuterAngle() const { return mOuterAngle; }
    float Size() const { return mSize; }
    float FadeStart() const { return mFadeStart; }
    float FadeEnd() const { return mFadeEnd; }
    const Vec3& Colour() const { return mColour; }
    bool IsVisible() const { return mVisible; }
    float Visibility() const { return mVisibility; }
    Texture* GetTexture() const;
    // The alpha the corona is drawn with seen from `eye` (0: not drawn).
    float AlphaFrom(const Vec3& eye) const;

private:
    void TestOcclusion(const Vec3& eye);

    ResourceRef mTexture;
    Vec3 mPosition;
    Vec3 mDirection;
    float mInnerAngle;
    float mOuterAngle;
    float mSize;
    float mFadeStart;
    float mFadeEnd;
    Vec3 mColour;
    bool mVisible = false;
    float mVisibility = 0.0f;
    float mLastTestTime;
    Vec3 mLastTestEye{kNoFade, kNoFade, kNoFade};
    ObjectHandle mExcluded;
};
