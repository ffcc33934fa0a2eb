#pragma once

// The style templates of the Pond and House wizards: small scene files (".sty") holding a
// ready-made group of objects, built through the program's own classes and written by its own
// object writer, every outline on level ground (y = 0). Shared by the generator
// (wizard_templates_main.cpp) and the tests that load the templates back.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/ObjectList.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/TextSink.h"
#include "assets/scenes/CottageFixtures.h"
#include "assets/scenes/GardenScenes.h"
#include "objects/Fountain.h"
#include "objects/JumpingJet.h"
#include "objects/Plant.h"
#include "objects/Rock.h"
#include "objects/Waterfall.h"
#include "structures/Building.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"

namespace wizardtemplates {

struct TemplateSpec {
    std::string file;  // package path below data\ ("pond\pond style1.sty")
    void (*build)(Scene& scene);
};

inline std::vector<Vec3> Ring(const float (*plan)[2], std::size_t count, float dx = 0.0f, float dz = 0.0f) {
    std::vector<Vec3> out;
    for (std::size_t i = 0; i < count; ++i) out.emplace_back(plan[i][0] + dx, 0.0f, plan[i][1] + dz);
    return out;
}

inline Pond* AddPond(Scene& scene, const std::vector<Vec3>& outline, float depth, bool rocks) {
    auto* pond = static_cast<Pond*>(gApp->CreateObject(kClassPond));
    pond->InitFromTool(outline, std::vector<float>(outline.size(), 0.0f), depth, 18.0f, false, Pond::kRockTexture, rocks);
    scene.AddObject(pond, true);
    return pond;
}

inline void AddPlant(Scene& scene, const char* model, float x, float z) {
    auto* plant = static_cast<Plant*>(gApp->CreateObject(kClassPlant));
    plant->InitFromTool(model, Vec3(x, 0.0f, z), 0.0f);
    scene.AddObject(plant, true);
}

inline void AddRock(Scene& scene, const char* model, float x, float z) {
    auto* rock = static_cast<Rock*>(gApp->CreateObject(kClassRock));
    rock->InitFromTool(model, Vec3(x, 0.0f, z), 0.0f, Rock::kDefaultTexture);
    scene.AddObject(rock, true);
}

// A natural pond with rocks round its shore, a stream falling into it from a waterfall, the
// bell fountain, a water lily and shore planting.
inline void BuildPondStyle1(Scene& scene) {
    static const float kOutline[][2] = {{150, 10},  {120, 90},  {30, 120},  {-70, 110}, {-140, 60},
                                        {-150, -30}, {-90, -100}, {10, -120}, {100, -80}};
    AddPond(scene, Ring(kOutline, std::size(kOutline)), 30.0f, true);
    auto* fall = static_cast<Waterfall*>(gApp->CreateObject(kClassWaterfall));
    fall->InitFromTool(Waterfall::kDefaultModel, Vec3(250.0f, 0.0f, 230.0f), 0.0f);
    fall->SetAngles(Vec3(0.0f, 225.0f, 0.0f));
    fall->UpdateTransform();
    scene.AddObject(fall, true);
    const std::vector<Vec3> course = {Vec3(225, 0, 205), Vec3(190, 0, 160), Vec3(160, 0, 110), Vec3(120, 0, 70)};
    auto* stream = static_cast<Stream*>(gApp->CreateObject(kClassStream));
    stream->InitFromTool(course, std::vector<float>(course.size(), 0.0f), std::vector<float>(course.size(), 40.0f));
    scene.AddObject(stream, true);
    auto* bell = static_cast<Fountain*>(gApp->CreateObject(kClassFountain));
    bell->InitFromTool(Fountain::kDefaultModel, Vec3(-10.0f, 0.0f, 0.0f), 0.0f);
    scene.AddObject(bell, true);
    AddPlant(scene, gardenscenes::GardenPlan::kWaterlily, -70.0f, 40.0f);
    AddPlant(scene, gardenscenes::GardenPlan::kFern, -175.0f, 40.0f);
    AddPlant(scene, gardenscenes::GardenPlan::kHosta, -120.0f, -130.0f);
    AddPlant(scene, gardenscenes::GardenPlan::kDaylily, 60.0f, 160.0f);
    AddRock(scene, "data\\rock\\model\\rock2.ism", 170.0f, -40.0f);
    AddRock(scene, "data\\rock\\model\\rock1.ism", -40.0f, 150.0f);
}

// A round formal pond with a jumping jet arcing into it, a birdbath beside it and lavender.
inline void BuildPondStyle2(Scene& scene) {
    std::vector<Vec3> outline;
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 12.0f;
        outline.emplace_back(std::sin(a) * 120.0f, 0.0f, std::cos(a) * 120.0f);
    }
    AddPond(scene, outline, 24.0f, false);
    auto* jet = static_cast<JumpingJet*>(gApp->CreateObject(kClassJumpingJet));
    jet->InitFromTool(Vec3(-150.0f, 0.0f, 0.0f), 60.0f, 0.0f, 4.0f, 2.0f, 0.0f, 50.0f);
    jet->SetAngles(Vec3(60.0f, 90.0f, 0.0f));
    jet->UpdateTransform();
    scene.AddObject(jet, true);
    auto* birdbath = static_cast<Fountain*>(gApp->CreateObject(kClassFountain));
    birdbath->InitFromTool(gardenscenes::kBirdbathModel, Vec3(170.0f, 0.0f, 120.0f), 0.0f);
    birdbath->SetSoundVolume(0);
    scene.AddObject(birdbath, true);
    AddPlant(scene, gardenscenes::GardenPlan::kWaterlily, 30.0f, -20.0f);
    AddPlant(scene, gardenscenes::GardenPlan::kLavender, -100.0f, 150.0f);
    AddPlant(scene, gardenscenes::GardenPlan::kLavender, 100.0f, -150.0f);
    AddPlant(scene, gardenscenes::GardenPlan::kComanche, -160.0f, -110.0f);
}

inline Building* AddHouse(Scene& scene, const std::vector<Vec3>& points, const std::vector<float>& gables, float height,
                          float pitch) {
    auto* house = static_cast<Building*>(gApp->CreateObject(kClassBuilding));
    house->InitFromTool(points, height, 0.0f, pitch, Building::kDefaultRoofTexture, Building::kDefaultWallTexture,
                        Building::kDefaultTrimColor);
    house->GetShape()->SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
    house->Rebuild();
    scene.AddObject(house, true);
    return house;
}

inline void AddDeck(Scene& scene, const std::vector<Vec3>& outline, const Vec3& stairs) {
    auto* deck = static_cast<Deck*>(gApp->CreateObject(kClassDeck));
    deck->InitFromTool(outline, Deck::kDefaultTexture, 24.0f, 0.0f, 2, true);
    scene.AddObject(deck, true);
    auto* steps = static_cast<DeckStairs*>(gApp->CreateObject(kClassDeckStairs));
    steps->SetParams(36.0f, 7.0f, 10.0f, true, 24.0f, true, true);
    steps->AttachToNearestDeck(stairs);
    scene.AddObject(steps, true);
}

// The garden scenes' cottage (an L of two wings) with its door, windows and lanterns, and a deck
// along its back.
inline void BuildHouseStyle1(Scene& scene) {
    std::vector<Vec3> points;
    std::vector<float> gables;
    for (const gardenscenes::CottageCorner& c : gardenscenes::kCottage) {
        points.emplace_back(c.dx, 0.0f, c.dz);
        gables.push_back(c.gable ? 1.0f : 0.0f);
    }
    AddHouse(scene, points, gables, gardenscenes::kCottageWallHeight, gardenscenes::kCottageRoofPitch);
    gardenscenes::AddCottageFixtures(scene, 0.0f, 0.0f);
    static const float kDeck[][2] = {{-160, 240}, {80, 240}, {80, 360}, {-160, 360}};
    AddDeck(scene, Ring(kDeck, std::size(kDeck)), Vec3(-40.0f, 0.0f, 365.0f));
}

// A plain rectangular house under a hipped roof with a wide deck at its side.
inline void BuildHouseStyle2(Scene& scene) {
    static const float kWalls[][2] = {{-180, -120}, {180, -120}, {180, 120}, {-180, 120}};
    AddHouse(scene, Ring(kWalls, std::size(kWalls)), std::vector<float>(4, 0.0f), 108.0f, 30.0f);
    static const gardenscenes::FixtureSpot kFixtures[] = {
        {kClassDoor, 0.0f, -120.0f}, {kClassWindow, -110.0f, -120.0f}, {kClassWindow, 110.0f, -120.0f},
        {kClassWindow, -180.0f, 0.0f}, {kClassBuildingLight, 40.0f, -120.0f}};
    for (const gardenscenes::FixtureSpot& f : kFixtures) {
        const Vec3 at(f.dx, 0.0f, f.dz);
        auto* o = static_cast<WallObject*>(gApp->CreateObject(f.classKey));
        if (f.classKey == kClassDoor) {
            o->PlaceOnWall(Door::kDefaultModel, at, DoorTraits::kDefaultElevation);
        } else if (f.classKey == kClassWindow) {
            o->PlaceOnWall(Window::kDefaultModel, at, WindowTraits::kDefaultElevation);
        } else {
            static_cast<BuildingLight*>(o)->PlaceWithColor(BuildingLight::kDefaultModel, at,
                                                           BuildingLight::kDefaultElevation, gardenscenes::kLanternColour);
        }
        o->AttachToNearestWall(at);
        scene.AddObject(o, true);
    }
    static const float kDeck[][2] = {{180, -100}, {330, -100}, {330, 100}, {180, 100}};
    AddDeck(scene, Ring(kDeck, std::size(kDeck)), Vec3(335.0f, 0.0f, 0.0f));
}

inline const std::vector<TemplateSpec>& Templates() {
    static const std::vector<TemplateSpec> specs = {
        {"pond\\pond style1.sty", &BuildPondStyle1},
        {"pond\\pond style2.sty", &BuildPondStyle2},
        {"building\\style\\house style1.sty", &BuildHouseStyle1},
        {"building\\style\\house style2.sty", &BuildHouseStyle2},
    };
    return specs;
}

// The template's file text: its objects built in the document (an empty one: no terrain, so
// every outline stays on level ground) and written as a scene file with the document's
// settings and the new objects alone.
inline std::string TemplateText(Scene& scene, const TemplateSpec& spec) {
    const std::vector<Object*> before = scene.GetObjectList().Objects();
    spec.build(scene);
    scene.ApplyPendingChanges(false);
    TextSink sink;
    Persist persist(&sink);
    persist.WriteFileVersion(Scene::kFileVersion);
    if (gSettings) gSettings->WriteSceneSettings(persist);
    ObjectList objects;
    for (Object* o : scene.GetObjectList().Objects()) {
        if (std::find(before.begin(), before.end(), o) == before.end()) objects.Add(o);
    }
    objects.Save(persist, ObjectList::SaveOrder::Reload);
    return sink.text;
}

}  // namespace wizardtemplates
