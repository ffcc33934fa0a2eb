#pragma once

// The garden's water, shared by the three saver scenes: the pond on the level site below the
// berm (rocks along its southern half), the waterfall built into the berm's face, the stream
// from the waterfall's pool under the footbridge into the pond, the bell fountain floating in
// the pond, a jumping jet on the pond's north-west bank arcing into it, and a silent birdbath
// on the lawn.

#include <cmath>
#include <vector>

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Scene.h"
#include "app/math/Scalar.h"
#include "assets/scenes/GardenShaping.h"
#include "objects/Fountain.h"
#include "objects/JumpingJet.h"
#include "objects/Waterfall.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"

namespace gardenscenes {

namespace GardenPlan {
// The pond's outline (plan), walked once round from the east; about 280 across east to west and
// 230 north to south. The rock flag of a point gives rocks to the shore from it to the next
// point: the four from the west round by the south to the east, half the shore, away from the
// stream's mouth in the north-east.
struct PondCorner {
    float x, z;
    bool rocks;
};
inline constexpr PondCorner kPondOutline[] = {
    {1762.0f, 1494.0f, false}, {1716.0f, 1586.0f, false}, {1612.0f, 1618.0f, false}, {1518.0f, 1584.0f, false},
    {1478.0f, 1502.0f, true},  {1526.0f, 1414.0f, true},  {1630.0f, 1382.0f, true},  {1722.0f, 1416.0f, true},
};
inline constexpr float kPondDepth = 30.0f;
inline constexpr float kPondRockSize = 18.0f;

// The waterfall stands this far from the berm's centre towards the pond, in the berm's face
// where it falls to the pond's level, its pool opening towards the pond.
inline constexpr float kWaterfallSetForward = 200.0f;
// The stream: its width, where it starts inside the waterfall's pool (from the waterfall's
// point towards the pond) and how far into the pond it runs.
inline constexpr float kStreamWidth = 48.0f;
inline constexpr float kStreamStartInPool = 30.0f;
inline constexpr float kStreamIntoPond = 20.0f;

// The bell fountain floats east of the pond's middle, clear of the jet's landing.
inline constexpr float kBell[2] = {1660.0f, 1474.0f};
// The jet stands on the north-west bank, turned towards the pond's middle.
inline constexpr float kJet[2] = {1500.0f, 1600.0f};
inline constexpr float kJetAngle = 60.0f;
inline constexpr float kJetOnTime = 4.0f;
inline constexpr float kJetOffTime = 2.0f;
inline constexpr float kJetFlow = 50.0f;
// The birdbath on the lawn, between the gravel path and the pond bench.
inline constexpr float kBirdbath[2] = {1300.0f, 1020.0f};
}  // namespace GardenPlan

inline constexpr const char* kBirdbathModel = "data\\fountain\\birdbath1.ism";

// The unit plan direction from `from` to `to`.
inline void PlanDirection(const float from[2], const float to[2], float& dx, float& dz) {
    dx = to[0] - from[0];
    dz = to[1] - from[1];
    const float length = std::sqrt(dx * dx + dz * dz);
    dx /= length;
    dz /= length;
}

// The plan point where the pond's outline, as straight segments, meets the line from the
// pond's centre towards `toward`, and the distance from `from` to it along that line; the
// stream's course runs along it.
inline float PondShoreDistance(const float from[2], const float pondCentre[2]) {
    float dx = 0.0f, dz = 0.0f;
    PlanDirection(from, pondCentre, dx, dz);
    const auto& outline = GardenPlan::kPondOutline;
    const size_t n = sizeof(outline) / sizeof(outline[0]);
    float nearest = 0.0f;
    bool found = false;
    for (size_t i = 0; i < n; ++i) {
        const auto& a = outline[i];
        const auto& b = outline[(i + 1) % n];
        // from + t * d = a + s * (b - a)
        const float ex = b.x - a.x, ez = b.z - a.z;
        const float det = dx * (-ez) - dz * (-ex);
        if (std::fabs(det) < 1e-6f) continue;
        const float rx = a.x - from[0], rz = a.z - from[1];
        const float t = (rx * (-ez) - rz * (-ex)) / det;
        const float s = (dx * rz - dz * rx) / det;
        if (s < 0.0f || s > 1.0f || t < 0.0f) continue;
        if (!found || t < nearest) nearest = t;
        found = true;
    }
    return nearest;
}

// Where the waterfall stands (plan).
inline void WaterfallSpot(const float waterfall[2], const float pond[2], float& x, float& z) {
    float dx = 0.0f, dz = 0.0f;
    PlanDirection(waterfall, pond, dx, dz);
    x = waterfall[0] + dx * GardenPlan::kWaterfallSetForward;
    z = waterfall[1] + dz * GardenPlan::kWaterfallSetForward;
}

// Adds the water to a scene whose shaping is in place (the berm and the level pond site).
inline void AddWater(Scene& scene, const float waterfall[2], const float pond[2], float bermAngle) {
    using namespace GardenPlan;
    float dx = 0.0f, dz = 0.0f;
    PlanDirection(waterfall, pond, dx, dz);

    std::vector<Vec3> outline;
    std::vector<float> rocks;
    for (const PondCorner& c : kPondOutline) {
        outline.emplace_back(c.x, 0.0f, c.z);
        rocks.push_back(c.rocks ? 1.0f : 0.0f);
    }
    auto* water = static_cast<Pond*>(gApp->CreateObject(kClassPond));
    water->InitFromTool(outline, std::vector<float>(outline.size(), 0.0f), kPondDepth, kPondRockSize, false,
                        Pond::kRockTexture, false);
    water->GetShape()->SetChannelInfo(Pond::kRockChannel, 0.0f, 1.0f, &rocks, true);
    water->Rebuild(Region::kRebuildFull);
    scene.AddObject(water, true);

    float fallX = 0.0f, fallZ = 0.0f;
    WaterfallSpot(waterfall, pond, fallX, fallZ);
    auto* fall = static_cast<Waterfall*>(gApp->CreateObject(kClassWaterfall));
    fall->InitFromTool(Waterfall::kDefaultModel, Vec3(fallX, 0.0f, fallZ), 0.0f);
    fall->SetAngles(Vec3(0.0f, WrapAnglePositive(bermAngle) * kRadToDeg, 0.0f));
    fall->UpdateTransform();
    scene.AddObject(fall, true);

    // The stream's course runs straight from the pool towards the pond's middle, bending a
    // little before the bridge.
    const float start = kWaterfallSetForward + kStreamStartInPool;
    const float end = PondShoreDistance(waterfall, pond) + kStreamIntoPond;
    std::vector<Vec3> course;
    const float nx = -dz, nz = dx;  // across the course
    const float bends[4][2] = {{0.0f, 0.0f}, {0.3f, 14.0f}, {0.65f, -10.0f}, {1.0f, 0.0f}};
    for (const auto& b : bends) {
        const float t = start + (end - start) * b[0];
        course.emplace_back(waterfall[0] + dx * t + nx * b[1], 0.0f, waterfall[1] + dz * t + nz * b[1]);
    }
    auto* stream = static_cast<Stream*>(gApp->CreateObject(kClassStream));
    stream->InitFromTool(course, std::vector<float>(course.size(), 0.0f),
                         std::vector<float>(course.size(), kStreamWidth));
    scene.AddObject(stream, true);

    auto* bell = static_cast<Fountain*>(gApp->CreateObject(kClassFountain));
    bell->InitFromTool(Fountain::kDefaultModel, Vec3(kBell[0], 0.0f, kBell[1]), 0.0f);
    scene.AddObject(bell, true);

    auto* jet = static_cast<JumpingJet*>(gApp->CreateObject(kClassJumpingJet));
    jet->InitFromTool(Vec3(kJet[0], 0.0f, kJet[1]), kJetAngle, 0.0f, kJetOnTime, kJetOffTime, 0.0f, kJetFlow);
    const float toPond = std::atan2(pond[0] - kJet[0], pond[1] - kJet[1]);
    jet->SetAngles(Vec3(kJetAngle, WrapAnglePositive(toPond) * kRadToDeg, 0.0f));
    jet->UpdateTransform();
    scene.AddObject(jet, true);

    auto* birdbath = static_cast<Fountain*>(gApp->CreateObject(kClassFountain));
    birdbath->InitFromTool(kBirdbathModel, Vec3(kBirdbath[0], 0.0f, kBirdbath[1]), 0.0f);
    birdbath->SetSoundVolume(0);
    scene.AddObject(birdbath, true);
}

}  // namespace gardenscenes
