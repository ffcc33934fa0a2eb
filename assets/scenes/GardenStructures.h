#pragma once

// The garden's built things: a deck east of the cottage with railings and ball caps and stairs
// down to the lawn, fences (a boarded one along the back of the lot, a stepped one climbing the
// grade on the cottage's side, a rails-only run along the front), a capped retaining wall on
// that grade, and edging round the two mulch beds.
//
// All of them stand clear of the tours: the tours pass beside the stepped fence and over the
// low wall and edging, never through a fence or the deck.

#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Scene.h"
#include "assets/scenes/GardenShaping.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "structures/Edging.h"
#include "structures/Fence.h"
#include "structures/RetWall.h"

namespace gardenscenes {

namespace GardenPlan {
// The deck against the cottage's east gable, its floor 24 above the ground; the stairs leave
// its southern edge towards the stone path and the lawn.
inline constexpr std::array<float, 2> kDeck[] = {{970.0f, 1920.0f}, {1130.0f, 1920.0f}, {1130.0f, 2080.0f},
                                                 {970.0f, 2080.0f}};
inline constexpr float kDeckElevation = 24.0f;
inline constexpr int kDeckBallCaps = 2;
inline constexpr float kStairs[2] = {1060.0f, 1915.0f};
inline constexpr float kStairsWidth = 36.0f;

struct FenceRun {
    const char* style;
    bool stepped;
    std::vector<std::array<float, 2>> line;
};
// The back fence behind the cottage, the stepped fence up the
// grade between the lawn and the cottage's side, the rails along the front of the lot.
inline const std::vector<FenceRun>& Fences() {
    static const std::vector<FenceRun> fences = {
        {"data\\deck_fence\\fence_style\\fence style1.sty", false, {{300, 2650}, {1050, 2650}, {1800, 2650}}},
        {"data\\deck_fence\\fence_style\\fence style3.sty", true, {{940, 1260}, {820, 1380}, {700, 1500}}},
        {"data\\deck_fence\\fence_style\\fence style4.sty", false, {{1200, 130}, {1600, 130}, {2000, 130}}},
    };
    return fences;
}

// The retaining wall along the grade's upper contour, west of the stepped fence.
inline constexpr std::array<float, 2> kRetWall[] = {{627.0f, 1249.0f}, {690.0f, 1312.0f}, {754.0f, 1376.0f}};
inline constexpr float kRetWallWidth = 8.0f;
inline constexpr float kRetWallHeight = 24.0f;
// The beds' edging: narrow and low.
inline constexpr float kEdgingWidth = 2.0f;
inline constexpr float kEdgingHeight = 4.0f;
inline constexpr const char* kMulch = "data\\region\\mulch1.jpg";
}  // namespace GardenPlan

inline std::vector<Vec3> PlanPoints(const std::array<float, 2>* plan, size_t count) {
    std::vector<Vec3> out;
    for (size_t i = 0; i < count; ++i) out.emplace_back(plan[i][0], 0.0f, plan[i][1]);
    return out;
}

inline void AddStructures(Scene& scene) {
    using namespace GardenPlan;
    auto* deck = static_cast<Deck*>(gApp->CreateObject(kClassDeck));
    deck->InitFromTool(PlanPoints(kDeck, std::size(kDeck)), Deck::kDefaultTexture, kDeckElevation, 0.0f,
                       kDeckBallCaps, true);
    scene.AddObject(deck, true);
    auto* stairs = static_cast<DeckStairs*>(gApp->CreateObject(kClassDeckStairs));
    stairs->SetParams(kStairsWidth, 7.0f, 10.0f, true, kDeckElevation, true, true);
    stairs->AttachToNearestDeck(Vec3(kStairs[0], 0.0f, kStairs[1]));
    scene.AddObject(stairs, true);

    for (const FenceRun& run : Fences()) {
        ShapingStoreScope parts;  // the fence reads its style and the parts it is built of
        auto* fence = static_cast<Fence*>(gApp->CreateObject(kClassFence));
        fence->InitFromTool(PlanPoints(run.line), "", run.style, 0.0f, run.stepped, false);
        scene.AddObject(fence, true);
    }

    auto* wall = static_cast<RetWall*>(gApp->CreateObject(kClassRetWall));
    const size_t wallPoints = std::size(kRetWall);
    wall->InitFromTool(PlanPoints(kRetWall, wallPoints), std::vector<float>(wallPoints, 0.0f), false,
                       std::vector<float>(wallPoints, kRetWallWidth), std::vector<float>(wallPoints, kRetWallHeight),
                       true, false, true);
    scene.AddObject(wall, true);

    for (const GroundArea& area : Areas()) {
        if (std::string(area.texture) != kMulch) continue;
        const size_t n = area.outline.size();
        auto* edging = static_cast<Edging*>(gApp->CreateObject(kClassEdging));
        edging->InitFromTool(PlanPoints(area.outline), std::vector<float>(n, area.corner), true,
                             std::vector<float>(n, kEdgingWidth), std::vector<float>(n, kEdgingHeight));
        scene.AddObject(edging, true);
    }
    // The stairs open the deck's railing, and every outline settles on the ground, in the
    // frame after they came: the file is what a reopened scene writes.
    scene.Update();
}

}  // namespace gardenscenes
