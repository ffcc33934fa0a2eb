#pragma once

// The saver's scenes, written through the program's own scene classes and scene writer, so
// that a generated file is always what the loader reads. Shared by the scene generator
// (scenes_main.cpp) and the tests that load the scenes back.
//
// Each scene is a hand-written outline: its settings, the view cameras of the design program,
// and the tour of its camera path (points in plan, elevation, hold, speed, and the point each
// stop looks at), and the placed models (accessories) that already stand in it. The garden's
// other features come with later content; the tour already frames the places where they will
// stand (see GardenPlan).
//
// Building needs a running application with settings and a fresh scene (BuildingSession
// makes one); the classes the scenes use are registered from the program's class table.

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Control.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/SceneWriter.h"
#include "app/math/Scalar.h"
#include "assets/scenes/CottageFixtures.h"
#include "assets/scenes/GardenPlanting.h"
#include "assets/scenes/GardenShaping.h"
#include "assets/scenes/GardenStructures.h"
#include "assets/scenes/GardenWater.h"
#include "objects/Accessory.h"
#include "objects/RealtimeCamera.h"
#include "platform/profile/Profile.h"
#include "program/HeadlessProgram.h"
#include "structures/Building.h"
#include "terrain/Slope.h"
#include "terrain/Terrain.h"

namespace gardenscenes {

// Where the garden's features stand on the 2688 x 2688 lot (plan x, z in inches).
namespace GardenPlan {
inline constexpr float kLot = 2688.0f;
inline constexpr float kCentre = kLot * 0.5f;
inline constexpr float kPond[2] = {1620.0f, 1500.0f};
inline constexpr float kWaterfall[2] = {2040.0f, 1980.0f};  // on the berm beyond the pond
inline constexpr float kHouse[2] = {760.0f, 1900.0f};
inline constexpr float kLawn[2] = {1100.0f, 900.0f};
// The footbridge over the stream where it runs into the pond, its span across the stream's
// course (the stream flows from the waterfall's pool towards the pond).
inline constexpr float kBridge[2] = {1790.0f, 1700.0f};
inline constexpr float kBridgeHeading = 41.0f;
// A bench on the lawn and one by the pond, each facing the pond; one by the cottage facing
// the garden.
inline constexpr float kLawnBench[2] = {900.0f, 760.0f};
inline constexpr float kLawnBenchHeading = 224.0f;
inline constexpr float kPondBench[2] = {1400.0f, 1230.0f};
inline constexpr float kPondBenchHeading = 219.0f;
inline constexpr float kCottageBench[2] = {1080.0f, 1620.0f};
inline constexpr float kCottageBenchHeading = 0.0f;
}  // namespace GardenPlan

// The cottage at GardenPlan::kHouse: an L of a long main wing (east-west, gabled at both
// ends) and a narrower wing reaching towards the garden (hipped). Plan offsets from the
// house's point, walked once round; the gable flag of a point belongs to the wall from it to
// the next point.
struct CottageCorner {
    float dx, dz;
    bool gable;
};
inline constexpr CottageCorner kCottage[] = {
    {-200.0f, 0.0f, false},    // front of the main wing, west of the wing
    {40.0f, 0.0f, false},      // west side of the wing
    {40.0f, -160.0f, false},   // the wing's end, hipped
    {160.0f, -160.0f, false},  // east side of the wing
    {160.0f, 0.0f, false},     // front of the main wing, east of the wing
    {200.0f, 0.0f, true},      // east gable
    {200.0f, 240.0f, false},   // back of the main wing
    {-200.0f, 240.0f, true},   // west gable
};
inline constexpr float kCottageWallHeight = 108.0f;
inline constexpr float kCottageRoofPitch = 40.0f;

inline constexpr const char* kBridgeModel = "data\\accessory\\bridge1.ism";
inline constexpr const char* kBenchModel = "data\\accessory\\bench1.ism";

// One placed model: its file, where it stands in plan and its heading (degrees about y) at
// its natural size on the ground.
struct AccessorySpec {
    std::string model;
    float x, z;
    float headingDeg;
};

// One stop of a tour: where the camera passes (plan), how high, how long it holds, how fast
// it leaves (feet per second) and the plan point (at ground height `lookY`) it looks at.
// One grade change: the ground rises by `rise` from the base line through (x, z) towards
// (toX, toZ), whose distance is the run, and stays up beyond (Slope::InitFromTool).
struct SlopeSpec {
    float x, z;
    float toX, toZ;
    float rise;
};

struct TourStop {
    float x, z;
    float elevation;
    float hold;
    float speed;
    float lookX, lookZ;
    float lookY = 12.0f;
};

struct SceneSpec {
    std::string name;  // file name without ".tks"
    int timeOfDay = 0;
    int windAmt = 2;
    int wildlifeAmt = 2;
    std::string ambientSound = "Default";
    std::string cameraName = "Camera 1";
    std::vector<TourStop> tour;
    std::vector<AccessorySpec> accessories;
    std::vector<SlopeSpec> slopes;
    Planting planting = Planting::kGarden;
    // Written with dimensions switched off, with one dimension that stays hidden.
    bool dimensionsOff = false;
    // The design program's cameras: 0 top-down, 1 perspective (the current one).
    Vec3 topEye, topAt, perspectiveEye, perspectiveAt;
};

// Heading (from +z towards +x) and pitch (positive looks down), in degrees, from a stop to
// the point it looks at; the heading in 0..360, the pitch within the camera's range.
inline void StopView(const TourStop& s, float& directionDeg, float& angleDeg) {
    const float dx = s.lookX - s.x;
    const float dz = s.lookZ - s.z;
    directionDeg = WrapAnglePositive(std::atan2(dx, dz)) * kRadToDeg;
    const float ground = std::sqrt(dx * dx + dz * dz);
    const float pitch = std::atan2(s.elevation - s.lookY, ground > 1.0f ? ground : 1.0f) * kRadToDeg;
    const RealtimeCamera::ChannelRange& r = RealtimeCamera::kChannelRanges[RealtimeCamera::kChannelAngle];
    angleDeg = pitch < r.min ? r.min : pitch > r.max ? r.max : pitch;
}

// The three saver scenes, the default first.
inline const std::vector<SceneSpec>& SaverScenes() {
    using namespace GardenPlan;
    static const std::vector<SceneSpec> scenes = [] {
        std::vector<SceneSpec> out;
        float falls[2] = {0.0f, 0.0f};
        WaterfallSpot(kWaterfall, kPond, falls[0], falls[1]);

        // Sunrise: a slow loop round the whole garden, holding at the pond and the waterfall.
        SceneSpec sunrise;
        sunrise.name = "Tranquil Garden Sunrise";
        sunrise.timeOfDay = 0;
        sunrise.planting = Planting::kFull;
        sunrise.tour = {
            {420.0f, 420.0f, 84.0f, 0.0f, 4.4f, kLawn[0], kLawn[1]},
            {1050.0f, 300.0f, 72.0f, 0.0f, 4.4f, kPond[0], kPond[1]},
            {1760.0f, 380.0f, 66.0f, 0.0f, 4.0f, kPond[0], kPond[1]},
            {2250.0f, 760.0f, 60.0f, 0.0f, 3.6f, kPond[0], kPond[1]},
            // Hold: the pond, close enough to see the fish and the birds on the bell fountain,
            // between the shore's fern and hosta.
            {1760.0f, 1220.0f, 54.0f, 6.0f, 3.6f, kBell[0], kBell[1], 12.0f},
            {2300.0f, 1620.0f, 72.0f, 5.0f, 4.0f, falls[0], falls[1], 30.0f},  // hold: the waterfall
            {2320.0f, 2260.0f, 78.0f, 0.0f, 4.0f, kHouse[0], kHouse[1], 60.0f},
            {1700.0f, 2380.0f, 90.0f, 0.0f, 4.4f, kHouse[0], kHouse[1], 60.0f},
            {1150.0f, 2300.0f, 96.0f, 0.0f, 4.8f, kHouse[0], kHouse[1], 60.0f},
            {560.0f, 2420.0f, 90.0f, 0.0f, 4.8f, kCentre, kCentre},
            {300.0f, 1800.0f, 84.0f, 0.0f, 4.4f, kPond[0], kPond[1]},
            {330.0f, 1100.0f, 78.0f, 0.0f, 4.4f, kLawn[0], kLawn[1]},
        };
        sunrise.accessories = {
            {kBenchModel, kLawnBench[0], kLawnBench[1], kLawnBenchHeading},
            {kBridgeModel, kBridge[0], kBridge[1], kBridgeHeading},
        };
        sunrise.topEye = Vec3(kCentre, 4200.0f, kCentre - 1.0f);
        sunrise.topAt = Vec3(kCentre, 0.0f, kCentre);
        sunrise.perspectiveEye = Vec3(kCentre, 900.0f, -900.0f);
        sunrise.perspectiveAt = Vec3(kCentre, 0.0f, kCentre);
        out.push_back(sunrise);

        // Evening: the pond by moonlight, frogs and koi (the evening keeps birds and butterflies
        // away whatever the level), a close loop round the water that ends before the cottage,
        // its lanterns lit.
        SceneSpec evening;
        evening.name = "Evening Koi Pond";
        evening.timeOfDay = 5;
        evening.wildlifeAmt = 2;
        evening.windAmt = 1;
        evening.tour = {
            // Over the lawn, past the birdbath, to the pond; a hold south of the pond on the
            // floating fountain and the jet; round the east side to the waterfall, a hold before
            // it over the stream and the bridge; back along the north shore.
            {1100.0f, 900.0f, 66.0f, 0.0f, 3.0f, kPond[0], kPond[1], 0.0f},
            {1600.0f, 1080.0f, 60.0f, 5.0f, 3.0f, kPond[0], kPond[1], 0.0f},
            {2100.0f, 1150.0f, 66.0f, 0.0f, 3.0f, kPond[0], kPond[1], 0.0f},
            {2150.0f, 1560.0f, 72.0f, 0.0f, 3.2f, falls[0], falls[1], 30.0f},
            {1640.0f, 1720.0f, 66.0f, 4.0f, 3.2f, falls[0], falls[1], 30.0f},
            {1400.0f, 2000.0f, 72.0f, 0.0f, 3.2f, kPond[0], kPond[1], 0.0f},
            {1050.0f, 1600.0f, 66.0f, 0.0f, 3.0f, kPond[0], kPond[1], 0.0f},
            {1000.0f, 1300.0f, 62.0f, 0.0f, 3.0f, kHouse[0], kHouse[1], 60.0f},
            // The end: a hold before the cottage's front door, its lanterns lit either side.
            {kHouse[0] - 70.0f, kHouse[1] - 250.0f, 60.0f, 8.0f, 2.6f, kHouse[0] - 80.0f, kHouse[1], 56.0f},
        };
        evening.accessories = {
            {kBenchModel, kPondBench[0], kPondBench[1], kPondBenchHeading},
            {kBridgeModel, kBridge[0], kBridge[1], kBridgeHeading},
        };
        evening.topEye = sunrise.topEye;
        evening.topAt = sunrise.topAt;
        evening.perspectiveEye = Vec3(kPond[0], 500.0f, kPond[1] - 900.0f);
        evening.perspectiveAt = Vec3(kPond[0], 0.0f, kPond[1]);
        out.push_back(evening);

        // Noon: round the cottage in full sun.
        SceneSpec noon;
        noon.name = "Noon Cottage";
        noon.timeOfDay = 2;
        noon.dimensionsOff = true;
        noon.tour = {
            {200.0f, 1500.0f, 72.0f, 0.0f, 4.4f, kHouse[0], kHouse[1], 60.0f},
            {250.0f, 2350.0f, 84.0f, 0.0f, 4.4f, kHouse[0], kHouse[1], 60.0f},
            {760.0f, 2540.0f, 90.0f, 0.0f, 4.4f, kHouse[0], kHouse[1], 60.0f},
            {1300.0f, 2400.0f, 84.0f, 4.0f, 4.0f, kHouse[0], kHouse[1], 60.0f},
            {1450.0f, 1900.0f, 72.0f, 0.0f, 4.4f, kPond[0], kPond[1], 0.0f},
            {1300.0f, 1400.0f, 66.0f, 0.0f, 4.4f, kHouse[0], kHouse[1], 60.0f},
            {900.0f, 1150.0f, 66.0f, 3.0f, 4.0f, kHouse[0], kHouse[1], 60.0f},
            {450.0f, 1200.0f, 72.0f, 0.0f, 4.4f, kLawn[0], kLawn[1]},
        };
        noon.accessories = {
            {kBenchModel, kCottageBench[0], kCottageBench[1], kCottageBenchHeading},
        };
        noon.topEye = sunrise.topEye;
        noon.topAt = sunrise.topAt;
        noon.perspectiveEye = Vec3(kHouse[0] + 900.0f, 700.0f, kHouse[1] - 900.0f);
        noon.perspectiveAt = Vec3(kHouse[0], 0.0f, kHouse[1]);
        out.push_back(noon);
        return out;
    }();
    return scenes;
}

// The classes a saver scene is made of, taken from the program's own class table; every
// other key is left empty, so that the scenes need nothing but their objects (no tools, no
// view).
inline const std::vector<int>& SceneClassKeys() {
    static const std::vector<int> keys = [] {
        std::vector<int> k = {kClassScene,         kClassSkybox,    kClassTerrain,   kClassRenderTerrainLMap,
                              kClassAccessory,     kClassRealtimeCamera, kClassBuilding, kClassDoor, kClassWindow,
                              kClassBuildingLight, kClassWaterfall, kClassFountain, kClassJumpingJet,
                              kClassPond,          kClassStream,    kClassPlant,     kClassTree,
                              kClassRock,          kClassLight,     kClassRockBorder, kClassDeck,
                              kClassDeckStairs,    kClassRetWall,   kClassEdging,    kClassTreeEditor,
                              kClassPicture,       kClassText,      kClassDimension, kClassGroup,
                              kClassLotBoundary,   kClassFence};
        for (int key : ShapingClassKeys()) k.push_back(key);
        return k;
    }();
    return keys;
}

inline Building* AddCottage(Scene& scene) {
    using namespace GardenPlan;
    std::vector<Vec3> points;
    std::vector<float> gables;
    for (const CottageCorner& c : kCottage) {
        points.emplace_back(kHouse[0] + c.dx, 0.0f, kHouse[1] + c.dz);
        gables.push_back(c.gable ? 1.0f : 0.0f);
    }
    auto* house = static_cast<Building*>(gApp->CreateObject(kClassBuilding));
    house->InitFromTool(points, kCottageWallHeight, 0.0f, kCottageRoofPitch, Building::kDefaultRoofTexture,
                        Building::kDefaultWallTexture, Building::kDefaultTrimColor);
    house->GetShape()->SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
    house->Rebuild();
    scene.AddObject(house, true);
    return house;
}

// Writes the design program's two view cameras (the scene has no view of its own here).
class ViewSettingsWriter final : public Control {
public:
    ViewSettingsWriter() : Control(-1, 0) {}
    void Save(Persist& persist) override { record.Write(persist); }
    ViewSettingsRecord record;
};

class SceneSpecHost final : public SceneHost {
public:
    Control* ViewControl() override { return &views; }
    ViewSettingsWriter views;
};

// Makes the scene's objects and settings in `scene` (a fresh document: Scene::Init has made
// the terrain and the sky) and answers the camera path.
inline RealtimeCamera* BuildScene(Scene& scene, const SceneSpec& spec) {
    AppSettings& s = *gSettings;
    s.fullScreenRes[0] = 800;
    s.fullScreenRes[1] = 600;
    s.shadowQuality = 2;
    s.rtCameraEnabled = true;
    s.rtCameraIndex = 0;
    s.ambientSound = spec.ambientSound;
    s.soundVolume = 100;
    s.windAmt = spec.windAmt;
    s.wildlifeAmt = spec.wildlifeAmt;
    s.SetTimeOfDay(spec.timeOfDay);
    s.SetAutoDim(!spec.dimensionsOff);

    AddShaping(scene, GardenPlan::kWaterfall, GardenPlan::kPond);
    const std::vector<TourStop> tour = LiftTour(scene, spec.tour);

    auto* camera = static_cast<RealtimeCamera*>(gApp->CreateObject(kClassRealtimeCamera));
    std::vector<Vec3> points;
    std::vector<float> directions, angles, elevations, holds, speeds;
    for (const TourStop& stop : tour) {
        float direction = 0.0f, angle = 0.0f;
        StopView(stop, direction, angle);
        points.emplace_back(stop.x, stop.elevation, stop.z);
        directions.push_back(direction);
        angles.push_back(angle);
        elevations.push_back(stop.elevation);
        holds.push_back(stop.hold);
        speeds.push_back(stop.speed);
    }
    camera->InitFromTool(spec.cameraName, points, directions, angles);
    Shape& shape = *camera->GetShape();
    using RC = RealtimeCamera;
    const auto setChannel = [&](int channel, const std::vector<float>& values) {
        const RC::ChannelRange& r = RC::kChannelRanges[channel];
        shape.SetChannelInfo(channel, r.min, r.max, &values, false);
    };
    setChannel(RC::kChannelElevation, elevations);
    setChannel(RC::kChannelHold, holds);
    setChannel(RC::kChannelSpeed, speeds);
    camera->ApplyHeights();
    scene.AddObject(camera, true);
    AddCottage(scene);
    AddCottageFixtures(scene, GardenPlan::kHouse[0], GardenPlan::kHouse[1]);
    AddWater(scene, GardenPlan::kWaterfall, GardenPlan::kPond, BermAngle(GardenPlan::kWaterfall, GardenPlan::kPond));
    // The pond digs into the ground its outline lies on: the outlines settle on the dug ground
    // as the scene's first frame settles them, so that the file is what a reopened scene writes.
    scene.Update();
    for (const AccessorySpec& a : spec.accessories) {
        auto* accessory = static_cast<Accessory*>(gApp->CreateObject(kClassAccessory));
        accessory->Place(a.model, Vec3(a.x, 0.0f, a.z), Vec3(), Vec3(0.0f, a.headingDeg, 0.0f), 0.0f, false, true);
        scene.AddObject(accessory, true);
    }
    AddPlanting(scene, spec.planting, GardenPlan::kLot);
    if (spec.dimensionsOff) AddHiddenDimension(scene, GardenPlan::kHouse[0], GardenPlan::kHouse[1]);
    AddStructures(scene);
    return camera;
}

// The scene file's text: the scene made in a fresh document and written by the scene writer.
inline std::string SceneTextOf(Scene& scene, const SceneSpec& spec) {
    SceneSpecHost host;
    ViewSettingsRecord& v = host.views.record;
    v.present[0] = v.present[1] = true;
    v.eye[0] = spec.topEye;
    v.at[0] = spec.topAt;
    v.eye[1] = spec.perspectiveEye;
    v.at[1] = spec.perspectiveAt;
    v.hasCurrent = true;
    v.current = 1;
    SceneHost* previous = scene.Host();
    scene.SetHost(nullptr);
    scene.New();
    BuildScene(scene, spec);
    scene.SetHost(&host);
    std::string text = SceneText(scene);
    scene.SetHost(previous);
    return text;
}

// A running application with settings and a scene, for the generator: the profile in memory
// (nothing of the machine's settings reaches a generated file), the scene classes registered.
class BuildingSession {
public:
    // `images` serves the height images the shaping reads while the scenes are built; it is
    // installed only for that (ShapingImageStore), since every other file the scene objects
    // ask for (models) must stay unread at build time.
    explicit BuildingSession(std::unique_ptr<DataSource> images = nullptr) {
        if (images) {
            mImages.AddSource(std::move(images));
            ShapingImageStore() = &mImages;
        }
        HeadlessOptions options;
        options.classKeys = SceneClassKeys();
        options.freshClassDefaults = true;
        options.scene = HeadlessOptions::SceneStart::kInitEmpty;
        mProgram.Start(std::move(options));
    }
    BuildingSession(const BuildingSession&) = delete;
    BuildingSession& operator=(const BuildingSession&) = delete;

    ~BuildingSession() {
        mProgram.End();
        if (ShapingImageStore() == &mImages) ShapingImageStore() = nullptr;
    }

    Scene& GetScene() { return *mProgram.GetScene(); }

private:
    DataStore mImages;
    HeadlessProgram mProgram;
};

}  // namespace gardenscenes
