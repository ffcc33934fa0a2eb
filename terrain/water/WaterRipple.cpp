/*
 * Starts and runs the effects that stir a water surface at one vertex. A request goes through
 * CreateWaterRipple to the water object, whose CreateRipple can call one of the overloads at the
 * end; these differ only in how they find the vertex. StartEmitter then makes the emitter,
 * initialises it and hands it to the scene. From there UpdateEffect resolves the surface anew at
 * each update and disturbs it when a period has passed.
 */
#include "terrain/water/WaterRipple.h"

#include "app/App.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/math/Random.h"

namespace {

// A rate at or below this disturbs every kSlowPeriod seconds.
constexpr float kMinRate = 0.05f;
constexpr float kSlowPeriod = 20.0f;

// Init comes before AddEffect, so the scene never holds an emitter without a surface or period. An
// object of the wrong class is deleted here, as nothing else owns it yet.
WaterRippleEmitter* StartEmitter(Object* water, WaterSurface* surface, int vertex, float strength, float rate,
                                 Object* owner) {
    if (!gApp || !gScene) return nullptr;
    Control* made = gApp->CreateObject(kClassWaterRippleEmitter);
    auto* emitter = dynamic_cast<WaterRippleEmitter*>(made);
    if (!emitter) {
        delete made;
        return nullptr;
    }
    emitter->Init(vertex, water, surface, strength, rate, ripple::kForever);
    gScene->AddEffect(emitter, owner);
    return emitter;
}

}  // namespace

WaterRippleEmitter::WaterRippleEmitter(int index, std::uint32_t magic) : Effect(index, magic) {}

void WaterRippleEmitter::Init(int vertex, Object* water, WaterSurface* surface, float strength, float ratePerSecond,
                              float durationSeconds) {
    mVertex = vertex;
    // The water object's handle and the surface's generation, never the pointer: the pond may
    // be rebuilt or deleted while the emitter lives.
    mSurface.owner.Set(water);
    mSurface.generation = surface ? surface->Generation() : 0;
    mStrength = strength;
    // Back-dating puts emitters started together out of step. At rate 2 the period is 0.5 s:
    // back-dated by 0.2 the first disturbance comes after 0.3 s, by 0.7 at the first update.
    mLastTime = gTime - RandomFloat(0.0f, 1.0f);
    mEndTime = gTime + durationSeconds;
    mPeriod = ratePerSecond > kMinRate ? 1.0f / ratePerSecond : kSlowPeriod;
}

bool WaterRippleEmitter::UpdateEffect() {
    if (gTime >= mEndTime) return false;
    WaterSurface* surface = mSurface.Resolve();
    if (!surface) return false;
    if (IsEnabled() && gTime - mLastTime >= mPeriod) {
        surface->Disturb(mVertex, mStrength);
        // Set to the current time, not advanced by one period, so a long frame causes one
        // disturbance and no burst to catch up.
        mLastTime = gTime;
    }
    return true;
}

WaterRippleEmitter* CreateWaterRipple(const Vec3& point, float strength, float rate, Object* water, Object* owner) {
    if (!water) return nullptr;
    // A cast across to the WaterOwner side of the object; it gives null for objects that hold no
    // water.
    auto* waterOwner = dynamic_cast<WaterOwner*>(water);
    return waterOwner ? waterOwner->CreateRipple(point, strength, rate, owner) : nullptr;
}

WaterRippleEmitter* CreateRipple(Object* water, WaterSurface* surface, const BoundingBox& box, const Vec3& point,
                                 float strength, float rate, Object* owner) {
    if (!surface) return nullptr;
    const int vertex = surface->VertexAt(box, point);
    if (vertex == -1) return nullptr;
    return StartEmitter(water, surface, vertex, strength, rate, owner);
}

WaterRippleEmitter* CreateRipple(Object* water, WaterSurface* surface, const Vec3& point, float strength, float rate,
                                 Object* owner) {
    if (!surface) return nullptr;
    const int vertex = surface->NearestVertex(point);
    if (vertex == -1) return nullptr;
    return StartEmitter(water, surface, vertex, strength, rate, owner);
}

WaterRippleEmitter* CreateRipple(Object* water, std::span<const WaterPool> pools, const Vec3& point, float strength,
                                 float rate, Object* owner) {
    for (const WaterPool& pool : pools) {
        if (!pool.surface) continue;
        const int vertex = pool.surface->VertexAt(pool.box, point);
        // A point outside this pool's box gives -1 and the search goes on to the next pool.
        if (vertex != -1) return StartEmitter(water, pool.surface, vertex, strength, rate, owner);
    }
    return nullptr;
}
