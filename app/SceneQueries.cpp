/*
 * Answers where a segment meets the scene and how high the surface is above or below a point.
 * Height queries send a vertical probe through the point's x and z, either to the ground alone or
 * through the general raycast, which tests the whole scene. Result pointers are optional. A probe
 * that misses gives height 0, so a caller that must tell this from a real surface at 0 has to ask
 * for the hit flag.
 */
#include "app/SceneQueries.h"

#include "app/Ground.h"
#include "app/Scene.h"
#include "app/math/HitQuery.h"

namespace {

// The probe spans these heights whatever the point's own y is; a surface outside them is not
// found.
constexpr float kProbeTop = 1200.0f;
constexpr float kProbeBottom = -1200.0f;
const Vec3 kUp(0.0f, 1.0f, 0.0f);

}  // namespace

bool RaycastScene(const Vec3& from, const Vec3& to, Vec3* outPoint, Vec3* outNormal, Object** outObject,
                  Object* excluded, int* outExtra, std::uint32_t flags, std::uint32_t clearMask, int mode) {
    // Terrain and objects are switched on first and the mask is applied last, so the mask wins:
    // with kHitObjects in clearMask only the object bit is lost and terrain is still tested.
    std::uint32_t queryFlags = flags | kHitTerrain | kHitObjects;
    if (outNormal) queryFlags |= kHitWantNormal;
    queryFlags &= ~clearMask;
    HitQuery query(from, to, queryFlags, nullptr, nullptr, excluded, mode);
    if (gScene) gScene->HitTest(query);
    if (query.HasHit()) {
        if (outPoint) *outPoint = query.hitPoint;
        if (outNormal) *outNormal = query.hitNormal;
        if (outObject) *outObject = query.hitObject;
        if (outExtra) *outExtra = query.hitExtra;
        return true;
    }
    // A miss, or no scene at all, still fills the results, with an upward normal and a null
    // object.
    if (outPoint) *outPoint = Vec3();
    if (outNormal) *outNormal = kUp;
    if (outObject) *outObject = nullptr;
    if (outExtra) *outExtra = 0;
    return false;
}

float SurfaceHeightAt(const Vec3& point, bool* outHit, Vec3* outNormal, Object** outObject, Object* excluded,
                      int mode, int* outExtra, std::uint32_t flags, std::uint32_t clearMask) {
    // Stays false unless a probe hits, so kSurfaceOwnHeight returns a height without reporting a
    // hit.
    if (outHit) *outHit = false;
    const Vec3 top(point.x, kProbeTop, point.z);
    const Vec3 bottom(point.x, kProbeBottom, point.z);
    switch (mode) {
        case kSurfaceOwnHeight:
            if (outNormal) *outNormal = kUp;
            if (outObject) *outObject = nullptr;
            if (outExtra) *outExtra = 0;
            return point.y;
        case kSurfaceTerrain: {
            std::uint32_t queryFlags = flags | kHitTerrain;
            if (outNormal) queryFlags |= kHitWantNormal;
            // The ground is asked directly, so `excluded` and `clearMask` have no effect in this
            // mode.
            HitQuery query(top, bottom, queryFlags, nullptr, nullptr, nullptr, kProbeQueryMode);
            Ground* ground = gScene ? gScene->GetGround() : nullptr;
            if (ground) ground->HitTest(query);
            if (query.HasHit()) {
                if (outHit) *outHit = true;
                if (outNormal) *outNormal = query.hitNormal;
                if (outObject) *outObject = query.hitObject;
                if (outExtra) *outExtra = query.hitExtra;
                return query.hitPoint.y;
            }
            if (outNormal) *outNormal = kUp;
            if (outObject) *outObject = nullptr;
            if (outExtra) *outExtra = 0;
            return 0.0f;
        }
        case kSurfaceScene: {
            Vec3 hit;
            // RaycastScene fills the normal, object and extra value on both hit and miss, which
            // leaves only the flag and height to set here.
            if (RaycastScene(top, bottom, &hit, outNormal, outObject, excluded, outExtra, flags, clearMask,
                             kProbeQueryMode)) {
                if (outHit) *outHit = true;
                return hit.y;
            }
            return 0.0f;
        }
        default:
            return point.y;
    }
}

float SceneGroundHeight(const Vec3& point, int groundMode) {
    // No object is excluded, so in kSurfaceScene mode an object standing at the point can itself
    // be hit.
    return SurfaceHeightAt(point, nullptr, nullptr, nullptr, nullptr, groundMode);
}
