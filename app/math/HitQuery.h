#pragma once

#include <cstdint>

#include "app/math/BoundingBox.h"

class Object;

// Query flags. Callers often pass the whole high half (everything) or the high half without
// kHitTerrain (everything but the terrain); other high bits carry no meaning.
enum HitQueryFlags : std::uint32_t {
    kHitFirst = 0x1,        // once a hit exists, no further object is tested
    kHitWantNormal = 0x2,   // objects may skip computing hitNormal while this is clear
    kHitWater = 0x4,        // ponds and streams are always tested; water surfaces read it
    kHitTerrain = 0x10000,  // test the terrain
    kHitObjects = 0x40000,  // test every other object, subject to the filter
    kHitEverything = 0xFFFF0000u,
};

struct HitQuery;

// Decides for objects of the general class (kHitObjects). `query.context` carries the
// caller's state, so no filter needs a global.
using HitFilter = bool (*)(const HitQuery& query, Object* object);
// Called after every accepted hit and by SetHitObject.
using HitCallback = void (*)(HitQuery& query);

// One ray or segment query in flight: built on the caller's stack, handed by reference to the
// scene's or one object's hit test, which report into it. Allocates nothing.
struct HitQuery {
    HitQuery(const Vec3& from, const Vec3& to, std::uint32_t flags, HitFilter filter = nullptr,
             HitCallback onHit = nullptr, Object* excluded = nullptr, int mode = 0);

    Vec3 from;
    Vec3 to;
    Vec3 direction;  // unit from -> to (left as to - from when shorter than 1e-6)
    float length;    // hits at or beyond it are refused
    Vec3 hitPoint{kFarValue, kFarValue, kFarValue};
    Vec3 hitNormal{0.0f, 1.0f, 0.0f};
    float hitDistance = kFarValue;  // kFarValue: no hit yet
    int hitExtra = 0;
    std::uint32_t flags;
    Object* hitObject = nullptr;
    int hitPart = -1;  // part, control point or segment index reported with the hit
    HitFilter filter;
    HitCallback onHit;
    Object* excluded;
    BoundingBox bounds;  // the box of from and to: the cheap reject for object tests
    int mode;            // purpose code compared by the objects' hit tests
    void* context = nullptr;

    bool HasHit() const { return hitDistance < kFarValue; }

    // The first test of every object's hit test, before any geometric work. The caller says
    // what the object is (the geometry layer knows no classes): the terrain, and whether it
    // is a pond or a stream.
    bool WantsObject(Object* object, bool isTerrain, bool isWater) const;

    // Accepts the hit when 0 <= distance < length and distance < the best so far (strict, so
    // an equal distance keeps the first); then stores it and calls onHit. Answers whether it
    // was accepted; a refused hit changes nothing.
    bool AddHit(Object* object, const Vec3& point, const Vec3& normal, float distance,
                int part = -1, int extra = 0);

    // For hit tests that wrote hitPoint and hitDistance themselves: sets the object without
    // any distance test and calls onHit.
    void SetHitObject(Object* object);
};
