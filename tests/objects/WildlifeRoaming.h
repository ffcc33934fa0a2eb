#pragma once

// The checks of the wildlife's roaming, shared by the hand-made fixtures and the saver's own
// scenes: a bird's flights in and out of the scene's perches stay in the template's box (turned
// about the perch and scaled) and above the ground; butterflies stay over their area and above
// the ground under them.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "app/SceneQueries.h"
#include "app/math/BoundingBox.h"
#include "objects/wildlife/Bird.h"
#include "objects/wildlife/Butterfly.h"
#include "objects/wildlife/PerchList.h"

namespace wildliferoam {

// The height of the ground under a point.
using GroundAt = std::function<float(const Vec3&)>;

// The first surface of any object under the point (the terrain where nothing stands on it).
inline float SceneGroundAt(const Vec3& p) {
    return SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceScene);
}
// The terrain alone.
inline float TerrainAt(const Vec3& p) {
    return SurfaceHeightAt(p, nullptr, nullptr, nullptr, nullptr, kSurfaceTerrain);
}

// The template's box: the climb out of the perch reaches this far ahead and, scaled by at most
// 1.25, this high.
inline constexpr float kTemplateReach = 1236.0f;
inline constexpr float kTemplateTop = 564.0f * 1.25f;

// Every sample of the bird's current flight lies in the template's box turned towards the far
// end and above `ground` (within `slack`, for the ground's own sampling).
inline void CheckFlightPath(const Bird& bird, bool arriving, const GroundAt& ground, float slack, int flight) {
    const Vec3 p = bird.GetPerch()->point;
    const std::vector<Vec3>& path = bird.FlightPath();
    ASSERT_FALSE(path.empty());
    // The far end sets the heading of the template's plane.
    const Vec3 far = arriving ? path.front() : path.back();
    const Vec3 along = Vec3(far.x - p.x, 0, far.z - p.z).Normalized();
    for (const Vec3& s : path) {
        const Vec3 v = s - p;
        SCOPED_TRACE(testing::Message() << "flight " << flight << " from the perch at " << p.x << " " << p.y << " "
                                        << p.z << ", sample " << s.x << " " << s.y << " " << s.z);
        const float ahead = v.x * along.x + v.z * along.z;
        const float aside = v.x * along.z - v.z * along.x;
        ASSERT_NEAR(aside, 0.0f, 0.05f);
        ASSERT_GE(ahead, -1.0f);
        ASSERT_LE(ahead, kTemplateReach + 1.0f);
        ASSERT_GE(v.y, -1.0f);
        ASSERT_LE(v.y, kTemplateTop + 1.0f);
        ASSERT_GE(s.y, ground(s) - slack);
    }
}

// Seeded: the bird comes in to a perch of the scene's list and leaves it again until it has
// made `flights` flights, each checked. A bird that found no perch (or the eye too near) waits
// for its next arrival.
inline void FlyInAndOut(Bird& bird, int flights, const GroundAt& ground, float slack) {
    int flown = 0;
    for (int round = 0; flown < flights && round < 5 * flights; ++round) {
        gTime = bird.NextEvent();
        bird.Arrive();
        if (bird.GetState() != Bird::kArriving) continue;
        ASSERT_NO_FATAL_FAILURE(CheckFlightPath(bird, true, ground, slack, flown++));
        bird.TakeOff();
        ASSERT_NO_FATAL_FAILURE(CheckFlightPath(bird, false, ground, slack, flown++));
        bird.Hide();
    }
    EXPECT_GE(flown, flights);
}

// Seeded: `frames` frames of `dt` (each made by `frame`, which moves at least the flock); after
// each, every butterfly is over its area in x and z and not below `ground`. `watch` sees each
// butterfly after the frame with its heading before it. Returns how far each one flew.
inline std::vector<float> RoamButterflies(const std::vector<Butterfly*>& flock, int frames, float dt,
                                          const std::function<void()>& frame, const GroundAt& ground,
                                          const std::function<void(const Butterfly&, float heading)>& watch = {}) {
    std::vector<float> flown(flock.size(), 0.0f);
    std::vector<float> headings(flock.size());
    std::vector<Vec3> before(flock.size());
    for (int f = 0; f < frames; ++f) {
        for (size_t i = 0; i < flock.size(); ++i) {
            headings[i] = flock[i]->Heading();
            before[i] = flock[i]->Position();
        }
        gFrameTime = dt;
        frame();
        gTime += dt;
        for (size_t i = 0; i < flock.size(); ++i) {
            const Butterfly& b = *flock[i];
            const Vec3& p = b.Position();
            const BoundingBox& area = b.Area();
            const bool inside = p.x >= area.min.x && p.x <= area.max.x && p.z >= area.min.z && p.z <= area.max.z;
            EXPECT_TRUE(inside) << "butterfly " << i << " at frame " << f << ": " << p.x << " " << p.z;
            const float g = ground(p);
            EXPECT_GE(p.y, g - 1e-3f) << "butterfly " << i << " at frame " << f << ": " << p.x << " " << p.y << " "
                                      << p.z;
            if (!inside || p.y < g - 1e-3f) return flown;
            flown[i] += p.Distance(before[i]);
            if (watch) watch(b, headings[i]);
        }
    }
    return flown;
}

}  // namespace wildliferoam
