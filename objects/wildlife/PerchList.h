#pragma once

// The birds' perches of one walkthrough: the "fx_bird" markers of the fountains and waterfalls
// that have a real surface under them and at least one clear way up and out. The scene holds
// one list while realtime runs (made empty before the objects start their walk, so the water
// features can register their markers, and deleted at the stop). Records are only appended,
// and a deque keeps every claimed perch where it is while the list grows.

#include <deque>

#include "app/math/Vec3.h"

struct Matrix;
class Bird;
class ModelNode;
class Object;

struct Perch {
    Vec3 point;            // the marker's x and z on the surface found under it
    float yaw = 0.0f;      // base heading; the take-off headings are yaw + k * pi/2
    int freeHeadings = 0;  // bit k: heading k has a clear climb out (never 0 in the list)
    Bird* occupant = nullptr;
};

class PerchList {
public:
    // A marker more than this far above or below the surface under it is not a perch.
    static constexpr float kMaxSurfaceGap = 12.0f;
    // How far the take-off rays reach, and where they stop short of the perch.
    static constexpr float kClearReach = 1200.0f;
    static constexpr float kClearStart = 2.0f;
    // Two claimed perches are never closer than this.
    static constexpr float kClaimSpacing = 48.0f;
    static constexpr int kClaimTries = 50;

    // Registers the marker point when a surface lies within reach under it and one heading is
    // clear; the owner is not kept.
    void AddPerch(Object* owner, const Vec3& marker);
    // The centre of the node's first mesh, placed by the node's matrix and `parent`.
    void AddPerchFromMesh(Object* owner, ModelNode* node, const Matrix& parent);
    // A free perch for the bird, at random, away from every other claim; null when none was
    // found in the tries.
    Perch* Claim(Bird* bird);
    void Release(Bird* bird, Perch* perch);

    const std::deque<Perch>& Perches() const { return mPerches; }

    // The birds of a wildlife level: 2, 8, 16 for levels 1 to 3, none otherwise.
    static int BirdCount(int wildlifeLevel);
    // Creates the level's birds, away at first, and queues them to join the scene.
    static void SpawnBirds(int wildlifeLevel);

private:
    std::deque<Perch> mPerches;
};
