#pragma once

// The shaped ground of the garden, shared by the three saver scenes: the raised bed behind the
// pond that carries the waterfall (a height grid falling all the way to the pond's level), a
// hill in the back corner behind it (a height map of the packed soft hill), the grade that
// lifts the cottage's side of the lot (a slope), and the ground drawn on it: a lawn, gravel,
// two raised flower beds and a patio (regions), a stone path from the cottage to the pond and a
// gravel path across the lawn.
//
// The pond's site stays level. The tours keep their eye at least kTourClearance above the
// shaped ground (LiftTour), since their elevations are absolute heights.

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/Scene.h"
#include "platform/system/Files.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Path.h"
#include "terrain/Region.h"
#include "terrain/Slope.h"
#include "terrain/Terrain.h"

namespace gardenscenes {

namespace GardenPlan {
// The berm: a 520 x 480 height grid centred on the waterfall, its rows running from the far
// side (row 0) toward the pond (row 4, flat, so the grid meets the pond's level ground).
inline constexpr float kBermSize[2] = {520.0f, 480.0f};
inline constexpr float kBermHeights[25] = {
    6, 18, 24, 18, 6,      // far side
    12, 36, 48, 36, 12,
    12, 36, 48, 36, 12,    // the waterfall's row
    4, 14, 20, 14, 4,
    0, 0, 0, 0, 0,         // toward the pond
};
// The hill: the soft-hill image over the back corner beyond the berm.
inline constexpr const char* kHillImage = "data\\heightmap\\sample1.tga";
inline constexpr float kHill[2] = {2430.0f, 2440.0f};
inline constexpr float kHillSize = 600.0f;
inline constexpr float kHillHeight = 84.0f;
// The grade on the cottage's side: the ground rises by kGradeRise from the base line through
// kGradeFrom toward kGradeTo (whose distance is the run) and stays up out to the lot's
// back-left edges, where the cottage stands. The pond, the berm and the hill lie on its low side.
inline constexpr float kGradeFrom[2] = {980.0f, 1320.0f};
inline constexpr float kGradeTo[2] = {820.0f, 1480.0f};
inline constexpr float kGradeRise = 24.0f;

// A ground area: its texture, how far it raises the ground, and its outline in plan.
struct GroundArea {
    const char* texture;
    float height;
    float corner;  // corner sharpness of every point: 0 smooth, 1 sharp
    std::vector<std::array<float, 2>> outline;
};
// A path: its texture and width, and its centre line in plan.
struct GroundPath {
    const char* texture;
    float width;
    std::vector<std::array<float, 2>> line;
};

// The areas in drawing order (each drawn over the ones before): the lawn, the gravel by the
// cottage's side door, two raised flower beds, and the patio before the cottage.
inline const std::vector<GroundArea>& Areas() {
    static const std::vector<GroundArea> areas = {
        {"data\\region\\grass13.jpg", 0.0f, 0.0f,
         {{560, 520}, {1000, 430}, {1480, 470}, {1660, 780}, {1540, 1160}, {1080, 1290}, {660, 1170}, {500, 860}}},
        {"data\\region\\gravel1.jpg", 0.0f, 1.0f, {{400, 1480}, {640, 1450}, {680, 1700}, {430, 1740}}},
        {"data\\region\\mulch1.jpg", 6.0f, 0.0f, {{580, 980}, {760, 930}, {860, 1020}, {800, 1120}, {600, 1120}}},
        {"data\\region\\mulch1.jpg", 6.0f, 0.0f, {{1060, 1340}, {1280, 1300}, {1330, 1400}, {1110, 1450}}},
        {"data\\region\\patio3.jpg", 0.0f, 1.0f, {{960, 1520}, {1220, 1520}, {1220, 1760}, {960, 1760}}},
    };
    return areas;
}

// The paths, drawn over every area: stone from the cottage down to the pond, gravel across
// the lawn.
inline const std::vector<GroundPath>& Paths() {
    static const std::vector<GroundPath> paths = {
        {"data\\region\\stone14.jpg", 36.0f, {{1000, 1800}, {1150, 1700}, {1300, 1640}, {1430, 1580}}},
        {"data\\region\\gravel1.jpg", 30.0f, {{520, 700}, {900, 850}, {1300, 800}, {1660, 960}}},
    };
    return paths;
}
// The tours' eye stays this far above the ground below each stop.
inline constexpr float kTourClearance = 60.0f;
}  // namespace GardenPlan

inline constexpr float kRadToDeg = 57.29578f;

// The heading (radians about y, +z toward +x) from the waterfall to the pond: the berm's local
// +z, so that its last row faces the pond.
inline float BermAngle(const float waterfall[2], const float pond[2]) {
    return std::atan2(pond[0] - waterfall[0], pond[1] - waterfall[1]);
}

// The store of the height images and fence styles while the generator builds the scenes (null: the program's
// own store, as in the tests).
inline DataStore*& ShapingImageStore() {
    static DataStore* store = nullptr;
    return store;
}

// While it lives, the generator's store serves the files the scene objects read as they are
// built (the program's own store stays, as in the tests).
struct ShapingStoreScope {
    DataStore* saved = gDataStore;
    ShapingStoreScope() {
        if (!gDataStore && ShapingImageStore()) gDataStore = ShapingImageStore();
    }
    ~ShapingStoreScope() { gDataStore = saved; }
    ShapingStoreScope(const ShapingStoreScope&) = delete;
    ShapingStoreScope& operator=(const ShapingStoreScope&) = delete;
};

// Plan points at height 0.
inline std::vector<Vec3> PlanPoints(const std::vector<std::array<float, 2>>& plan) {
    std::vector<Vec3> out;
    for (const auto& p : plan) out.emplace_back(p[0], 0.0f, p[1]);
    return out;
}

// Adds the shaping objects to the scene.
inline void AddShaping(Scene& scene, const float waterfall[2], const float pond[2]) {
    using namespace GardenPlan;
    ShapingStoreScope images;
    auto* berm = static_cast<HeightGrid*>(gApp->CreateObject(kClassHeightGrid));
    berm->InitFromTool(Vec3(waterfall[0], 0.0f, waterfall[1]), kBermSize[0], kBermSize[1], BermAngle(waterfall, pond));
    for (int i = 0; i < HeightGridPoints::kCount; ++i) berm->Points().SetPointHeight(i, kBermHeights[i]);
    berm->Rebuild(3);
    scene.AddObject(berm, true);

    auto* hill = static_cast<HeightMap*>(gApp->CreateObject(kClassHeightMap));
    hill->InitFromTool(kHillImage, Vec3(kHill[0], 0.0f, kHill[1]), kHillSize, kHillSize, kHillHeight, 0.0f);
    scene.AddObject(hill, true);

    auto* grade = static_cast<Slope*>(gApp->CreateObject(kClassSlope));
    grade->InitFromTool(Vec3(kGradeFrom[0], 0.0f, kGradeFrom[1]), Vec3(kGradeTo[0], 0.0f, kGradeTo[1]), kGradeRise);
    scene.AddObject(grade, true);

    // Each region and path takes the priority above those before it: added in drawing order.
    for (const GroundArea& a : Areas()) {
        const std::vector<Vec3> points = PlanPoints(a.outline);
        auto* region = static_cast<Region*>(gApp->CreateObject(kClassRegion));
        region->InitFromTool(points, std::vector<float>(points.size(), a.corner));
        region->SetGroundTexture(a.texture);
        region->SetTopologyHeight(a.height);
        scene.AddObject(region, true);
    }
    for (const GroundPath& p : Paths()) {
        const std::vector<Vec3> points = PlanPoints(p.line);
        auto* path = static_cast<Path*>(gApp->CreateObject(kClassPath));
        path->InitFromTool(points, std::vector<float>(points.size(), 0.0f), std::vector<float>(points.size(), p.width));
        path->SetGroundTexture(p.texture);
        scene.AddObject(path, true);
    }
}

// The data files the shaping reads while it is built.
// With them, the fences' styles and the parts a fence is built of, which the fences read as
// they are made.
inline std::vector<const char*> ShapingImages() {
    return {GardenPlan::kHillImage,
            "data\\deck_fence\\fence_style\\fence style1.sty",
            "data\\deck_fence\\fence_style\\fence style3.sty",
            "data\\deck_fence\\fence_style\\fence style4.sty",
            "data\\deck_fence\\fence_model\\fence_post.ism",
            "data\\deck_fence\\fence_model\\fence_rail.ism",
            "data\\deck_fence\\fence_model\\fence_board_square.ism",
            "data\\deck_fence\\fence_model\\fence_board_round.ism",
            "data\\deck_fence\\fence_model\\fence_board_dogear.ism",
            "data\\deck_fence\\fence_model\\fence_board_gothic.ism",
            "data\\deck_fence\\fence_model\\fence_board_frenchgothic.ism",
            "data\\deck_fence\\fence_model\\fence_cap_square.ism",
            "data\\deck_fence\\fence_model\\fence_cap_round.ism",
            "data\\deck_fence\\fence_model\\fence_cap_point.ism"};
}

// The height images read from a data folder (where their generator wrote them) into a source
// for BuildingSession; null, with the missing file's path in `missing`, when one cannot be read.
inline std::unique_ptr<MemorySource> ReadShapingImages(const std::string& dataFolder, std::string* missing) {
    auto images = std::make_unique<MemorySource>();
    for (const char* name : ShapingImages()) {
        std::string path = dataFolder + "/" + std::string(name + 5);  // after "data\\"
        for (char& c : path) c = c == '\\' ? '/' : c;
        std::string bytes;
        if (!platform::ReadSmallFile(path, bytes, 16u << 20)) {
            if (missing) *missing = path;
            return nullptr;
        }
        images->Add(name, bytes);
    }
    return images;
}

// The classes the shaping is made of.
inline std::vector<int> ShapingClassKeys() { return {kClassHeightGrid, kClassHeightMap, kClassSlope, kClassRegion, kClassPath}; }

// The highest ground within a few cells of a plan point (the terrain rebuilt first).
inline float GroundNear(Scene& scene, float x, float z) {
    Terrain* terrain = scene.GetTerrain();
    if (!terrain) return 0.0f;
    float high = 0.0f;
    for (int dz = -4; dz <= 4; ++dz) {
        for (int dx = -4; dx <= 4; ++dx) {
            high = std::max(high, terrain->HeightAt(Vec3(x + 6.0f * static_cast<float>(dx), 0.0f,
                                                         z + 6.0f * static_cast<float>(dz))));
        }
    }
    return high;
}

// Each stop's elevation raised, where the shaped ground needs it, to kTourClearance above the
// highest ground near it and along the nearer halves of the legs to its neighbours (the tour is
// a closed loop that glides between its stops); the scene's terrain is rebuilt first.
template <typename Stop>
std::vector<Stop> LiftTour(Scene& scene, const std::vector<Stop>& tour) {
    scene.Update();
    std::vector<Stop> out = tour;
    const size_t n = tour.size();
    for (size_t i = 0; i < n; ++i) {
        const Stop& s = tour[i];
        float ground = GroundNear(scene, s.x, s.z);
        for (const Stop* other : {&tour[(i + n - 1) % n], &tour[(i + 1) % n]}) {
            for (int k = 1; k <= 8; ++k) {
                const float t = 0.0625f * static_cast<float>(k);  // out to half way
                ground = std::max(ground, GroundNear(scene, s.x + (other->x - s.x) * t, s.z + (other->z - s.z) * t));
            }
        }
        out[i].elevation = std::max(s.elevation, std::ceil(ground + GardenPlan::kTourClearance));
    }
    return out;
}

}  // namespace gardenscenes
