/*
 * Moves a food pellet from the throw until it is eaten or vanishes. Launch sets it flying, and
 * FlyStep then applies gravity and casts a ray along each frame's path to find what it strikes.
 * Landing in a pond switches it for good to FloatStep and reports it to the pond's life, where
 * fish can find it. Solid surfaces throw it back with less speed.
 */
#include "objects/wildlife/FishFood.h"

#include <algorithm>

#include "app/App.h"
#include "app/Scene.h"
#include "app/SceneQueries.h"
#include "app/math/Intersect.h"
#include "app/math/Matrix.h"
#include "objects/wildlife/PondLife.h"
#include "render/Model.h"
#include "render/ModelIterators.h"
#include "render/ModelNode.h"
#include "terrain/Terrain.h"
#include "terrain/water/Pond.h"

FishFood::FishFood(int index, std::uint32_t magic) : Actor(index, magic) {}

void FishFood::Launch(const Vec3& position, const Vec3& velocity) {
    SetModel(kModel);
    mPosition = position;
    mVelocity = velocity;
    mFlying = true;
    mExpiry = gTime + kLife;
    if (Model* model = GetModel()) {
        ModelNodeIterator nodes(model);
        while (ModelNode* node = nodes.Next()) node->SetFlags(node->GetFlags() | ModelNode::kNoHitTest);
    }
    SetPosition(position);
}

void FishFood::LaunchIntoScene(const Vec3& position, const Vec3& velocity) {
    if (!gApp || !gScene) return;
    Control* control = gApp->CreateObject(kClassFishFood);
    if (!control) return;
    if (!control->IsKindOf(kClassFishFood)) {
        gApp->DeleteLater(control);
        return;
    }
    auto* pellet = static_cast<FishFood*>(control);
    // Launching comes before adding, so the pellet enters the scene with its model, position and
    // expiry already set.
    pellet->Launch(position, velocity);
    gScene->AddObject(pellet, false);
}

void FishFood::Vanish() {
    // Update checks this flag and does nothing more for a pellet that has been given up.
    mGone = true;
    if (gScene) gScene->DeleteObject(this, false);
}

void FishFood::Update() {
    Actor::Update();
    if (mGone) return;
    if (mFlying) {
        FlyStep();
    } else {
        FloatStep();
    }
}

void FishFood::FlyStep() {
    const float dt = gFrameTime;
    mVelocity.y -= kGravity * dt;
    if (mVelocity.Length() < kMinSpeed) {
        Vanish();
        return;
    }
    const Vec3 start = mPosition;
    mPosition += mVelocity * dt;

    Vec3 point;
    Vec3 normal;
    Object* object = nullptr;
    int extra = 0;
    // The ray covers the whole step from the old position to the new one, so a fast pellet cannot
    // skip over a thin surface between frames.
    if (RaycastScene(start, mPosition, &point, &normal, &object, this, &extra, kHitWater, 0, kFlightMode)) {
        if (object && object->IsKindOf(kClassPond)) {
            mPosition = point;
            mPond = static_cast<Pond*>(object);
            mFlying = false;
            FloatStep();
            if (auto* life = static_cast<PondLife*>(mPond->Life())) life->AddFood(this);
            return;
        }
        if (extra == 1) {
            // Streams and waterfall pools swallow the pellet; a fountain's spray lets it through.
            if (!object || !object->IsKindOf(kClassFountain)) {
                Vanish();
                return;
            }
        } else {
            Vec3 bounced;
            Reflect(bounced, normal, mVelocity);
            mVelocity = bounced * kBounce;
            // The pellet restarts a normal's length off the surface, so that the next ray does not
            // begin on the surface it just struck.
            mPosition = point + normal;
        }
    }

    Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr;
    bool outside = true;
    const float ground = terrain ? terrain->HeightAt(mPosition, nullptr, &outside) : 0.0f;
    // Without a terrain, outside keeps its initial true, so the pellet vanishes here too.
    if (outside || mPosition.y < ground - 12.0f) {
        Vanish();
        return;
    }
    SetPosition(mPosition);
}

void FishFood::FloatStep() {
    if (gTime > mExpiry) Vanish();
    if (mPond) {
        // The bob is limited to one inch either way, which a water height of 0.02 already reaches.
        // The pellet thus stays between 0.75 below and 1.25 above the water level.
        const float bob = std::clamp(-50.0f * mPond->WaterHeightAt(mPosition), -1.0f, 1.0f);
        mPosition.y = mPond->WaterLevel() + 0.25f + bob;
    }
    SetPosition(mPosition);
}

void FishFood::SetPosition(const Vec3& point) {
    mPosition = point;
    PlaceRoot(Matrix::Translation(point));
}
