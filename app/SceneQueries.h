#pragma once

// Ray queries against the whole scene: the scene-wide ray cast and the ground probe that
// tools, outlines and draped objects use to find the surface under a point.

#include <cstdint>

#include "app/math/Vec3.h"

class Object;

// Ground probe modes.
enum SurfaceMode : int {
    kSurfaceOwnHeight = 0,  // the point's own y
    kSurfaceTerrain = 1,    // the terrain alone
    kSurfaceScene = 2,      // the first surface of any object
};

// The query mode the probes of this file hand to the objects' hit tests.
inline constexpr int kProbeQueryMode = 2;

// Casts from -> to through the scene with flags | 0x50000 (| 0x2 when a normal is wanted),
// minus the clear mask. On a hit writes the given outputs and answers true; on a miss writes
// (0, 0, 0), (0, 1, 0), null and 0 and answers false. No scene: a miss.
bool RaycastScene(const Vec3& from, const Vec3& to, Vec3* outPoint, Vec3* outNormal,
                  Object** outObject, Object* excluded, int* outExtra, std::uint32_t flags,
                  std::uint32_t clearMask, int mode = kProbeQueryMode);

// The height of the surface at the point's x and z by mode, probing vertically from 1200 down
// to -1200; 0 when nothing is hit (then the normal is (0, 1, 0)). Any other mode answers the
// point's y and leaves the outputs as they were (the hit flag false).
float SurfaceHeightAt(const Vec3& point, bool* outHit, Vec3* outNormal, Object** outObject,
                      Object* excluded, int mode, int* outExtra = nullptr, std::uint32_t flags = 0,
                      std::uint32_t clearMask = 0);

// The ground hook of the sampled curves (Spline.h): SurfaceHeightAt with that mode. The scene
// installs it while it exists.
float SceneGroundHeight(const Vec3& point, int groundMode);
