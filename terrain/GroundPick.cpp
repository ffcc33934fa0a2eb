/*
 * Finds where a screen ray meets the ground and adds a hit for the owner when that point lies
 * inside its outline. The stretched box is tested first, so a ray that misses it costs no terrain
 * query.
 */
#include "terrain/GroundPick.h"

#include "app/Object.h"
#include "app/Polyline.h"
#include "app/Scene.h"
#include "app/math/BoundingBox.h"
#include "app/math/HitQuery.h"
#include "app/math/Intersect.h"
#include "app/math/Plane.h"
#include "terrain/Terrain.h"

namespace {
constexpr float kPickHeight = 1200.0f;
}

void PickOutlineOnGround(HitQuery& query, Object* owner, const BoundingBox& bounds, const Polyline& outline) {
    if (query.mode != 1 || !query.WantsObject(owner, false, false) || !bounds.IsValid()) return;
    BoundingBox box = bounds;
    box.min.y = -kPickHeight;
    box.max.y = kPickHeight;
    if (!IntersectRayBox(box, query.from, query.direction, query.length, nullptr)) return;
    Vec3 point, normal(0.0f, 1.0f, 0.0f);
    // A query of its own keeps the terrain's hit out of the caller's, which gains one only after
    // the outline test.
    HitQuery ground(query.from, query.to, kHitTerrain | kHitWantNormal);
    if (Terrain* terrain = gScene ? gScene->GetTerrain() : nullptr) terrain->HitTest(ground);
    if (ground.HasHit()) {
        point = ground.hitPoint;
        normal = ground.hitNormal;
    } else if (!IntersectSegmentPlane(query.from, query.to, Plane(0.0f, 1.0f, 0.0f, 0.0f), &point)) {
        return;
    }
    if (!outline.Contains(point)) return;
    query.AddHit(owner, point, normal, query.from.Distance(point));
}
