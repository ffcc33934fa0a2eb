/*
 * Flies a butterfly at random through the scene's area. Spawn must run first, since it picks the
 * model, measures the area and draws the position, heading and speeds that Wander then advances
 * once per Update. The start delay holds back the drawing and the flying animation, while the
 * wandering already goes on. Wander tests each step against the surface ahead before taking it.
 */
#include "objects/wildlife/Butterfly.h"

#include <algorithm>
#include <string>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/HitQuery.h"
#include "app/math/MathConstants.h"
#include "app/math/Random.h"
#include "app/math/Scalar.h"
#include "render/Animation.h"
#include "render/AnimationPlayer.h"
#include "terrain/Terrain.h"

Butterfly::Butterfly(int index, std::uint32_t magic)
    : Actor(index, magic), mStateStart(gTime), mStartDelay(RandomFloat(0.0f, 1.0f)) {}

Butterfly::~Butterfly() = default;

void Butterfly::Spawn() {
    SetModel(std::string(kFolder) + kModels[RandomInt(0, 5)]);
    mFlying.Set(App::GetAnimation(std::string(kFolder) + kFlyingAnimation));
    mIdle.Set(App::GetAnimation(std::string(kFolder) + kIdleAnimation));

    mArea.SetEmpty();
    if (gScene) {
        gScene->GetBounds(mArea);
        if (!mArea.IsValid()) {
            if (Terrain* terrain = gScene->GetTerrain()) mArea = terrain->GetBounds();
        }
    }
    if (!mArea.IsValid()) mArea = BoundingBox(Vec3(), Vec3());
    mArea.max.y += kAreaHeadroom;

    const Vec3 c = mArea.Center();
    const Vec3 s = mArea.Size();
    // The start lies in the middle half of the area on both axes: with a centre of 0 and a size of
    // 400, x falls between -100 and 100.
    mPosition.x = RandomFloat(c.x - s.x / 4.0f, c.x + s.x / 4.0f);
    mPosition.z = RandomFloat(c.z - s.z / 4.0f, c.z + s.z / 4.0f);
    mPosition.y = SurfaceHeightAt(mPosition, nullptr, nullptr, nullptr, this, kSurfaceScene, nullptr, kHitWater) +
                  RandomFloat(kLow, kHigh);
    mHeading = RandomFloat(-2.0f * kPi, 2.0f * kPi);
    mForwardSpeed = RandomFloat(24.0f, 48.0f);
    // This gives 12 to 24 inches per second, so the flight starts with a climb.
    mClimbSpeed = RandomFloat(0.75f, 1.0f) * 48.0f - 24.0f;
}

void Butterfly::Update() {
    Actor::Update();
    if (mStartDelay > 0.0f) {
        mStartDelay -= gFrameTime;
        if (mStartDelay < 0.0f) {
            mStartDelay = 0.0f;
            mState = 1;
            if (AnimationPlayer* player = Player()) player->Play(mFlying.As<Animation>(), true, 0.2f);
            mStateStart = gTime;
        }
    }
    if (mState == 1) Wander();
}

void Butterfly::Render(RenderContext& rc) {
    if (mStartDelay > 0.0f) return;
    Actor::Render(rc);
}

void Butterfly::Wander() {
    const float dt = gFrameTime;
    Matrix m = Matrix::RotationY(mHeading);
    const Vec3 v = TransformNormal(Vec3(0.0f, mClimbSpeed, mForwardSpeed), m) * dt;
    const Vec3 next = mPosition + v;
    const float ground = SurfaceHeightAt(next, nullptr, nullptr, nullptr, nullptr, kSurfaceScene);
    BoundingBox open = mArea;
    open.max.y = kOpenTop;
    // A blocked step is dropped whole: the butterfly stays where it is for this frame and tries
    // the new heading on the next, which may be blocked as well.
    if (ground > mPosition.y || !open.Contains(next)) {
        mHeading = WrapAngle(mHeading + RandomFloat(-2.0f * kPi, 2.0f * kPi));
        return;
    }
    // The random reversal comes before the height rules so that they have the last word: below
    // kLow the climb is positive again, whatever was drawn here.
    if (RandomInt(0, 25) == 0) mClimbSpeed = -mClimbSpeed;
    const float h = mPosition.y - ground;
    if (h < kLow) {
        mClimbSpeed = RandomFloat(0.75f, 1.0f) * 24.0f;
    } else if (h > kHigh) {
        mClimbSpeed = RandomFloat(0.75f, 1.0f) * -24.0f;
    }
    mPosition = next;
    // The step was made with the climb from before the height rules: a butterfly sinking
    // within a step of what lies ahead would pass into it. It goes no lower than that surface
    // and climbs away on the next frame.
    mPosition.y = std::max(mPosition.y, ground);
    m.SetTranslation(mPosition);
    PlaceRoot(m);
}
