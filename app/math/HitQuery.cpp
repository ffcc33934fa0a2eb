/*
 * Holds the state of one ray query and decides which hits count. A hit test first asks
 * WantsObject, then reports through AddHit, which keeps the nearest hit so far, or through
 * SetHitObject when it has stored the hit itself.
 */
#include "app/math/HitQuery.h"

HitQuery::HitQuery(const Vec3& from_, const Vec3& to_, std::uint32_t flags_, HitFilter filter_,
                   HitCallback onHit_, Object* excluded_, int mode_)
    : from(from_),
      to(to_),
      direction(to_ - from_),
      length(from_.Distance(to_)),
      flags(flags_),
      filter(filter_),
      onHit(onHit_),
      excluded(excluded_),
      mode(mode_) {
    direction.Normalize();
    bounds.Extend(from);
    bounds.Extend(to);
}

bool HitQuery::WantsObject(Object* object, bool isTerrain, bool isWater) const {
    if (HasHit() && (flags & kHitFirst)) return false;
    if (object == excluded) return false;
    if (isTerrain) return (flags & kHitTerrain) != 0;
    // Comes before the kHitObjects test, so water passes with that flag clear and without asking
    // the filter.
    if ((flags & kHitWater) && isWater) return true;
    if (!(flags & kHitObjects)) return false;
    return filter ? filter(*this, object) : true;
}

bool HitQuery::AddHit(Object* object, const Vec3& point, const Vec3& normal, float distance,
                      int part, int extra) {
    // Written so that a NaN distance is refused too.
    if (!(distance < hitDistance && distance >= 0.0f && distance < length)) return false;
    // The whole hit is stored before onHit runs, so the callback sees the new values.
    hitPoint = point;
    hitNormal = normal;
    hitDistance = distance;
    hitPart = part;
    hitExtra = extra;
    hitObject = object;
    if (onHit) onHit(*this);
    return true;
}

void HitQuery::SetHitObject(Object* object) {
    hitObject = object;
    if (onHit) onHit(*this);
}
