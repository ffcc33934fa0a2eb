#pragma once

// Ripple emitters: effects that keep disturbing one vertex of a water surface at a fixed rate
// (where a fountain's spray, a waterfall's sheet or a jet's arc lands, under a fountain's
// ripple marker, where a bird touches down). The scene's effect list owns them; each belongs,
// for removal, to the object that caused it.
//
// The emitter reaches its surface through the water object's handle and the surface's
// generation, so a pond that is deleted or rebuilt ends its emitters at their next update
// instead of leaving them a dangling pointer.

#include <cstdint>
#include <span>

#include "app/ClassKeys.h"
#include "app/math/BoundingBox.h"
#include "app/math/Vec3.h"
#include "render/Effect.h"
#include "terrain/water/WaterSurface.h"

class Object;

// The callers' values (strength, rate per second).
namespace ripple {
inline constexpr float kMarkerStrength = 0.05f;  // a fountain's "fx_ripple" marker
inline constexpr float kMarkerRate = 4.0f;
inline constexpr float kSprayStrengthPerFlow = 0.001f;  // a fountain spray landing: x flow rate
inline constexpr float kSprayRate = 2.0f;
inline constexpr float kSheetStrengthPerFlow = 0.005f;  // a waterfall sheet entering water: x flow rate
inline constexpr float kSheetRate = 2.0f;
inline constexpr float kJetStrength = 0.1f;  // a jumping jet landing
inline constexpr float kJetRate = 8.0f;
inline constexpr float kBirdStrength = 0.1f;  // a bird touching down
inline constexpr float kBirdRate = 2.0f;
// Emitters made by CreateRipple live until their owner's effects are removed.
inline constexpr float kForever = 9999999.0f;
}  // namespace ripple

class WaterRippleEmitter : public Effect {
public:
    static constexpr int sClassKey = kClassWaterRippleEmitter;

    WaterRippleEmitter(int index, std::uint32_t magic);

    TW_EFFECT_CLASS(Effect, "WaterRippleEmitter")

    void Render(RenderContext& rc) override {}
    // False once the duration has passed or the surface no longer resolves (its water object
    // deleted, not an Object, or the surface rebuilt). While enabled, disturbs the vertex every
    // period.
    bool UpdateEffect() override;

    // `water` owns `surface`. The first disturbance comes 0..1 s before one period has passed;
    // a rate of 0.05 per second or less disturbs every 20 s.
    void Init(int vertex, Object* water, WaterSurface* surface, float strength, float ratePerSecond,
              float durationSeconds);

    const WaterSurfaceRef& SurfaceRef() const { return mSurface; }
    const ObjectHandle& Water() const { return mSurface.owner; }
    int Vertex() const { return mVertex; }
    float LastTime() const { return mLastTime; }
    float Period() const { return mPeriod; }
    float Strength() const { return mStrength; }
    float EndTime() const { return mEndTime; }

private:
    WaterSurfaceRef mSurface;
    int mVertex = 0;
    float mLastTime = 0.0f;
    float mPeriod = 0.0f;
    float mStrength = 0.0f;
    float mEndTime = 0.0f;
};

// The water object's own ripple (a Pond, Stream or Waterfall answers through
// WaterOwner::CreateRipple); none for no object or any other kind. The emitter is in the scene's effect list,
// owned (for removal) by `owner`.
WaterRippleEmitter* CreateWaterRipple(const Vec3& point, float strength, float rate, Object* water, Object* owner);

// What the water objects' CreateRipple do. Each makes an emitter at the vertex found, Inits it
// for kForever and adds it to the scene under `owner`; none without a surface or a vertex.
//
// A surface laid evenly over `box` (ponds): the vertex of WaterSurface::VertexAt.
WaterRippleEmitter* CreateRipple(Object* water, WaterSurface* surface, const BoundingBox& box, const Vec3& point,
                                 float strength, float rate, Object* owner);
// An irregular surface (streams): the vertex of WaterSurface::NearestVertex.
WaterRippleEmitter* CreateRipple(Object* water, WaterSurface* surface, const Vec3& point, float strength, float rate,
                                 Object* owner);
// Pools (waterfalls): the first pool, in build order, whose box holds the point.
struct WaterPool {
    WaterSurface* surface = nullptr;
    BoundingBox box;
};
WaterRippleEmitter* CreateRipple(Object* water, std::span<const WaterPool> pools, const Vec3& point, float strength,
                                 float rate, Object* owner);
