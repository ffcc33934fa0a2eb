#pragma once

// What the terrain's bake asks of a light: the lights that reach a box, then the light of one
// point of the ground (0xAARRGGBB, baked at half strength). The lightmap builder is one; the
// ground's own sun without shadows is another.

#include <cstdint>

#include "app/math/BoundingBox.h"
#include "app/math/Vec3.h"

class TerrainLightSource {
public:
    virtual ~TerrainLightSource() = default;
    virtual void SelectLights(const BoundingBox& box) {}
    virtual std::uint32_t LightVertex(const Vec3& position, const Vec3& normal) = 0;
};
