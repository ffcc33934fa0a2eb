#pragma once

// The fish and the floating fish food of one pond, from the pond's realtime start to its stop.
// The pond owns it through its life hooks (Hooks() below, installed by the program's start-up):
// the start makes it and spawns the fish, the pond's draw updates and draws the fish, the
// stop deletes it with every fish and pellet. Fish and pellets are scene objects addressed by
// handle; a handle that no longer resolves is dropped where it is met.

#include <string>
#include <vector>

#include "app/ObjectHandle.h"
#include "app/Resource.h"
#include "app/math/Vec3.h"

class Fish;
class FishFood;
class Pond;
class RenderContext;
struct PondLifeHooks;

class PondLife {
public:
    static constexpr int kMaxFood = 31;

    // Empty lists; holds the pellets' model while it lives.
    explicit PondLife(Pond* pond);
    ~PondLife();
    PondLife(const PondLife&) = delete;
    PondLife& operator=(const PondLife&) = delete;

    // The pond's part of the wildlife: what its realtime start, draw and stop call.
    static PondLifeHooks Hooks();
    // Fish per pond by wildlife level: 1, 2, 3 give 2, 4, 6; any other level none.
    static int FishCount(int wildlifeLevel);

    // Creates the level's number of fish; those the pond has no room for are dropped.
    void SpawnFish();
    // Every fish's update, then every ordered pair of fish pushed apart.
    void Update();
    void RenderFish(RenderContext& rc);
    // Lists a pellet that landed on the pond. The list holds at most 31: a stale handle gives
    // its place, else the pellet that expires first is deleted.
    void AddFood(FishFood* pellet);
    // The uneaten pellet nearest in plan to `position`, its plan distance and the angle
    // between `direction` and the way to it; null when none floats.
    FishFood* NearestFood(const Vec3& position, const Vec3& direction, float& distance, float& angle);
    // Deletes every fish and pellet of the lists.
    void RemoveAll();

    // Two fish at nearly the same depth and closer than their radii are pushed apart equally
    // in plan and both start swimming.
    static void Separate(Fish& a, Fish& b);

    Pond* GetPond() const { return mPond; }
    const std::vector<ObjectHandle>& FishHandles() const { return mFish; }
    const std::vector<ObjectHandle>& FoodHandles() const { return mFood; }

private:
    Pond* mPond;
    ResourceRef mFoodModel;
    std::vector<ObjectHandle> mFish;
    std::vector<ObjectHandle> mFood;
};
