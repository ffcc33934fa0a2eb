#pragma once

// The cottage's door, windows and lanterns, hung on its walls as the Add tools hang them: each
// placed at a plan point by the wall, then attached to the nearest wall of the nearest house.
// Offsets are from GardenPlan::kHouse, like the cottage's own outline: the door in the main
// wing's front (the wall at dz = 0, facing the garden), a lantern either side of it, a window
// beside it, one in the end of the wing and one in its west side, facing the door.

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Scene.h"
#include "structures/BuildingLight.h"
#include "structures/Door.h"
#include "structures/Window.h"

namespace gardenscenes {

struct FixtureSpot {
    int classKey;
    float dx, dz;
};

inline constexpr FixtureSpot kCottageFixtures[] = {
    {kClassDoor, -80.0f, 0.0f},
    {kClassBuildingLight, -116.0f, 0.0f},
    {kClassBuildingLight, -44.0f, 0.0f},
    {kClassWindow, -165.0f, 0.0f},
    {kClassWindow, 100.0f, -160.0f},
    {kClassWindow, 40.0f, -85.0f},
};

// Warm lantern light (the class default is plain white).
inline constexpr std::uint32_t kLanternColour = 0xFFFFE2B0u;

inline void AddCottageFixtures(Scene& scene, float houseX, float houseZ) {
    for (const FixtureSpot& f : kCottageFixtures) {
        const Vec3 at(houseX + f.dx, 0.0f, houseZ + f.dz);
        auto* o = static_cast<WallObject*>(gApp->CreateObject(f.classKey));
        switch (f.classKey) {
            case kClassDoor:
                o->PlaceOnWall(Door::kDefaultModel, at, DoorTraits::kDefaultElevation);
                break;
            case kClassWindow:
                o->PlaceOnWall(Window::kDefaultModel, at, WindowTraits::kDefaultElevation);
                break;
            default:
                static_cast<BuildingLight*>(o)->PlaceWithColor(BuildingLight::kDefaultModel, at,
                                                               BuildingLight::kDefaultElevation, kLanternColour);
                break;
        }
        o->AttachToNearestWall(at);
        scene.AddObject(o, true);
    }
}

}  // namespace gardenscenes
