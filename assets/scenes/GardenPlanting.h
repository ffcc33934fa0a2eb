#pragma once

// The garden's planting and its small things: plants in the beds, by the pond and before the
// cottage, one water lily on the pond, the designed trees round the lot's edge, the path lamps,
// and for the default scene the designer's tree, rocks, a rock border along the lawn, the
// picture on the lawn and the annotations (a text, a dimension, the lot's
// boundary) that the walkthrough hides.
//
// Trees stand outside every tour's loop, well clear of the camera's path; inside the loops
// everything but the picture, which the flight passes well wide of, is low enough for the eye
// to pass over.

#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/ClassKeys.h"
#include "app/Scene.h"
#include "app/math/MathConstants.h"
#include "objects/Dimension.h"
#include "objects/Group.h"
#include "objects/Light.h"
#include "objects/LotBoundary.h"
#include "objects/Picture.h"
#include "objects/Plant.h"
#include "objects/Rock.h"
#include "objects/RockBorder.h"
#include "objects/Text.h"
#include "objects/Tree.h"
#include "objects/TreeEditor.h"

namespace gardenscenes {

// One placed thing in plan: its model file and place.
struct PlantSpot {
    const char* model;
    float x, z;
};

namespace GardenPlan {
inline constexpr const char* kComanche = "data\\plant\\comanche.ism";
inline constexpr const char* kFern = "data\\plant\\fern.ism";
inline constexpr const char* kHosta = "data\\plant\\hosta.ism";
inline constexpr const char* kDaylily = "data\\plant\\daylily.ism";
inline constexpr const char* kLavender = "data\\plant\\lavender.ism";
inline constexpr const char* kWaterlily = "data\\plant\\waterlily.ism";
inline constexpr const char* kMaple = "data\\tree\\maple1.ism";
inline constexpr const char* kBirch = "data\\tree\\birch1.ism";

// The beds (see Areas), the pond's dry shore, the cottage's front and the lily on the water.
inline const std::vector<PlantSpot>& Plants() {
    static const std::vector<PlantSpot> plants = {
        // The bed by the lawn.
        {kComanche, 700.0f, 1030.0f},
        {kDaylily, 640.0f, 1080.0f},
        {kDaylily, 780.0f, 1070.0f},
        {kHosta, 620.0f, 1010.0f},
        {kLavender, 740.0f, 975.0f},
        {kFern, 820.0f, 1030.0f},
        // The bed before the patio.
        {kComanche, 1190.0f, 1370.0f},
        {kLavender, 1110.0f, 1400.0f},
        {kLavender, 1270.0f, 1350.0f},
        {kDaylily, 1150.0f, 1345.0f},
        {kHosta, 1260.0f, 1400.0f},
        // The pond's shore, away from the stream's mouth and the jet.
        {kFern, 1460.0f, 1440.0f},
        {kHosta, 1590.0f, 1355.0f},
        {kFern, 1760.0f, 1400.0f},
        {kComanche, 1790.0f, 1560.0f},
        // Before the cottage, either side of the door's lanterns.
        {kLavender, 600.0f, 1880.0f},
        {kLavender, 640.0f, 1880.0f},
        {kFern, 940.0f, 1885.0f},
        {kHosta, 880.0f, 1730.0f},
        // On the pond, clear of the bell fountain and the jet's landing.
        {kWaterlily, 1560.0f, 1450.0f},
    };
    return plants;
}

// The designed trees, outside the tours' loops.
inline const std::vector<PlantSpot>& Trees() {
    static const std::vector<PlantSpot> trees = {
        {kMaple, 140.0f, 760.0f},   {kBirch, 700.0f, 110.0f},  {kMaple, 2570.0f, 380.0f},
        {kBirch, 2590.0f, 1980.0f}, {kMaple, 1460.0f, 2610.0f},
    };
    return trees;
}

// Path lamps along the stone path from the cottage to the pond; the last two (by the pond)
// are grouped in the default scene.
inline const std::vector<PlantSpot>& Lamps() {
    static const std::vector<PlantSpot> lamps = {
        {Light::kDefaultModel, 1040.0f, 1840.0f},
        {Light::kDefaultModel, 1190.0f, 1740.0f},
        {Light::kDefaultModel, 1330.0f, 1690.0f},
        {Light::kDefaultModel, 1420.0f, 1530.0f},
    };
    return lamps;
}
// The path lamps' warm light (the class default is a cool grey, which on the lawn reads as a
// pale lime).
inline constexpr std::uint32_t kPathLampColour = 0xFFFFE2B0u;

inline const std::vector<PlantSpot>& Rocks() {
    static const std::vector<PlantSpot> rocks = {
        {"data\\rock\\model\\rock1.ism", 880.0f, 1110.0f},
        {"data\\rock\\model\\rock2.ism", 1350.0f, 1450.0f},
        {"data\\rock\\model\\rock3.ism", 1840.0f, 1340.0f},
        {"data\\rock\\model\\rock2.ism", 1870.0f, 1380.0f},
    };
    return rocks;
}

// The rock border along the lawn's southern edge; the designer's tree east of the lawn.
inline const std::vector<Vec3> kRockBorderLine = {Vec3(600.0f, 0.0f, 500.0f), Vec3(1000.0f, 0.0f, 420.0f),
                                                  Vec3(1460.0f, 0.0f, 455.0f)};
inline constexpr float kTreeEditor[2] = {2460.0f, 1020.0f};
inline constexpr const char* kPicture = "data\\picture\\tree43.tga";
// On the lawn between the rock border and the gravel path, where the tour's first two stops
// (and the last) look across it; turned halfway between the first two stops, so that both see
// its face rather than its edge.
inline constexpr float kPictureSpot[2] = {1200.0f, 700.0f};
inline constexpr float kPictureHeadingDeg = 225.0f;
}  // namespace GardenPlan

// How much of the planting a scene gets.
enum class Planting {
    kGarden,  // plants, trees and lamps
    kFull,    // and the designer's tree, rocks, the rock border, the picture and annotations
};

template <typename T>
T* CreatePlaced(int classKey) {
    return static_cast<T*>(gApp->CreateObject(classKey));
}

// `lot`: the lot's side, from (0, 0).
inline void AddPlanting(Scene& scene, Planting planting, float lot) {
    using namespace GardenPlan;
    for (const PlantSpot& p : Plants()) {
        auto* plant = CreatePlaced<Plant>(kClassPlant);
        plant->InitFromTool(p.model, Vec3(p.x, 0.0f, p.z), 0.0f);
        scene.AddObject(plant, true);
    }
    for (const PlantSpot& t : Trees()) {
        auto* tree = CreatePlaced<Tree>(kClassTree);
        tree->InitFromTool(t.model, Vec3(t.x, 0.0f, t.z), 0.0f);
        scene.AddObject(tree, true);
    }
    std::vector<Object*> lamps;
    for (const PlantSpot& l : Lamps()) {
        auto* lamp = CreatePlaced<Light>(kClassLight);
        lamp->InitFromTool(l.model, Vec3(l.x, 0.0f, l.z), 0.0f, kPathLampColour);
        scene.AddObject(lamp, true);
        lamps.push_back(lamp);
    }
    if (planting != Planting::kFull) return;

    auto* group = CreatePlaced<Group>(kClassGroup);
    group->SetMembers({lamps[lamps.size() - 2], lamps[lamps.size() - 1]});
    scene.AddObject(group, true);
    for (const PlantSpot& r : Rocks()) {
        auto* rock = CreatePlaced<Rock>(kClassRock);
        rock->InitFromTool(r.model, Vec3(r.x, 0.0f, r.z), 0.0f, Rock::kDefaultTexture);
        scene.AddObject(rock, true);
    }
    auto* border = CreatePlaced<RockBorder>(kClassRockBorder);
    border->InitFromTool(kRockBorderLine, std::vector<float>(kRockBorderLine.size(), 0.0f), RockBorder::kDefaultSize,
                         false, false, RockBorder::kDefaultTexture);
    scene.AddObject(border, true);
    auto* designer = CreatePlaced<TreeEditor>(kClassTreeEditor);
    designer->InitFromTool(Vec3(kTreeEditor[0], 0.0f, kTreeEditor[1]));
    scene.AddObject(designer, true);
    auto* picture = CreatePlaced<Picture>(kClassPicture);
    // Sized to its picture (256 x 512): "scale evenly" would square it and stretch the tree.
    picture->Place(kPicture, Vec3(kPictureSpot[0], 0.0f, kPictureSpot[1]), 90.0f, 180.0f,
                   kPictureHeadingDeg * kPi / 180.0f, 0.0f, false, false);
    scene.AddObject(picture, true);

    // The annotations: the garden's name on the patio, the patio's width, the lot.
    auto* text = CreatePlaced<Text>(kClassText);
    text->Place(Vec3(1090.0f, 2.0f, 1640.0f), "Tranquil\nGarden", 0, Text::kBold, 0xFFC0A080u, 18.0f, 0.0f,
                Text::kAlignCenter);
    scene.AddObject(text, true);
    auto* dimension = CreatePlaced<Dimension>(kClassDimension);
    dimension->InitFromTool({Vec3(960.0f, 0.0f, 1520.0f), Vec3(1220.0f, 0.0f, 1520.0f)}, Dimension::kDefaultLineColour,
                            Dimension::kDefaultElevation);
    scene.AddObject(dimension, true);
    auto* boundary = CreatePlaced<LotBoundary>(kClassLotBoundary);
    boundary->InitFromTool({Vec3(0.0f, 0.0f, 0.0f), Vec3(lot, 0.0f, 0.0f), Vec3(lot, 0.0f, lot), Vec3(0.0f, 0.0f, lot)},
                           LotBoundary::kDefaultColour);
    scene.AddObject(boundary, true);
}

// The cottage's length along its front, written while dimensions are switched off: the scene
// keeps it hidden and reads back with the switch off.
inline void AddHiddenDimension(Scene& scene, float houseX, float houseZ) {
    auto* dimension = CreatePlaced<Dimension>(kClassDimension);
    dimension->InitFromTool({Vec3(houseX - 200.0f, 0.0f, houseZ - 40.0f), Vec3(houseX + 200.0f, 0.0f, houseZ - 40.0f)},
                            Dimension::kDefaultLineColour, Dimension::kDefaultElevation);
    scene.AddObject(dimension, true);
}

}  // namespace gardenscenes
