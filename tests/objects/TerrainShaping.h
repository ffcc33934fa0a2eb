#pragma once

// Ground shaped by a function of the plan position, for the tests of objects that stand on it.

#include <cstdint>
#include <vector>

#include "app/Scene.h"
#include "terrain/Terrain.h"

namespace objectstest {

// Every base height of the terrain from `height(x, z)` in world units, then one scene frame:
// the terrain rebuilds and the objects on it follow.
template <typename F>
void ShapeTerrain(Scene& scene, Terrain& terrain, F height) {
    std::vector<std::int16_t>& base = terrain.BaseHeights();
    const int side = terrain.Side();
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            const Vec3 p = GridToWorld(Vec3(static_cast<float>(column), 0.0f, static_cast<float>(row)));
            base[static_cast<size_t>(row * side + column)] = HeightToRaw(height(p.x, p.z));
        }
    }
    terrain.InvalidateRect(nullptr);
    scene.Update();
}

}  // namespace objectstest
