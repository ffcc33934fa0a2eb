// The one place where the program's classes are registered, in key order. Registration is a
// plain function run at the start of main(), so the keys never depend on the order in which
// files' static objects happen to be constructed.

#include "app/App.h"
#include "app/Control.h"
#include "app/Scene.h"
#include "objects/Accessory.h"
#include "objects/Fountain.h"
#include "objects/JumpingJet.h"
#include "objects/RealtimeCamera.h"
#include "objects/Waterfall.h"
#include "objects/wildlife/Actor.h"
#include "objects/wildlife/Bird.h"
#include "objects/wildlife/Butterfly.h"
#include "render/LightEffect.h"
#include "render/ParticleEmitter.h"
#include "render/Skybox.h"
#include "render/SoundEffect.h"
#include "render/View.h"
#include "structures/Building.h"
#include "structures/BuildingLight.h"
#include "structures/Door.h"
#include "structures/Window.h"
#include "terrain/HeightGrid.h"
#include "terrain/HeightMap.h"
#include "terrain/Path.h"
#include "terrain/Region.h"
#include "terrain/RenderTerrainLMap.h"
#include "terrain/Slope.h"
#include "terrain/Terrain.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"
#include "terrain/water/WaterRipple.h"
#include "tools/RealtimeTool.h"

namespace {

const ControlClassOf<Scene> kSceneClass("Scene");
const ControlClassOf<Terrain> kTerrainClass("Terrain");
const ControlClassOf<WaterRippleEmitter> kWaterRippleEmitterClass("WaterRippleEmitter");
const ControlClassOf<RenderTerrainLMap> kRenderTerrainLMapClass("RenderTerrainLMap");
const ControlClassOf<Accessory> kAccessoryClass("Accessory");
const ControlClassOf<Actor> kActorClass("Actor");
const ControlClassOf<Bird> kBirdClass("Bird");
const ControlClassOf<Butterfly> kButterflyClass("Butterfly");
const ControlClassOf<Fountain> kFountainClass("Fountain");
const ControlClassOf<JumpingJet> kJumpingJetClass("JumpingJet");
const ControlClassOf<Building> kBuildingClass("Building");
const ControlClassOf<BuildingLight> kBuildingLightClass("BuildingLight");
const ControlClassOf<Door> kDoorClass("Door");
const ControlClassOf<Window> kWindowClass("Window");
const ControlClassOf<RealtimeCamera> kRealtimeCameraClass("RealtimeCamera");
const ControlClassOf<Waterfall> kWaterfallClass("Waterfall");
const ControlClassOf<HeightGrid> kHeightGridClass("HeightGrid");
const ControlClassOf<HeightMap> kHeightMapClass("HeightMap");
const ControlClassOf<Path> kPathClass("Path");
const ControlClassOf<Region> kRegionClass("Region");
const ControlClassOf<Slope> kSlopeClass("Slope");
const ControlClassOf<Pond> kPondClass("Pond");
const ControlClassOf<Stream> kStreamClass("Stream");
const ControlClassOf<View> kViewClass("View");
const ControlClassOf<LightEffect> kLightEffectClass("LightEffect");
const ControlClassOf<ParticleEmitter> kParticleEmitterClass("ParticleEmitter");
const ControlClassOf<Skybox> kSkyboxClass("Skybox");
const ControlClassOf<RealtimeTool> kRealtimeToolClass("RealtimeTool");
const ControlClassOf<SoundEffect> kSoundEffectClass("SoundEffect");

// The descriptor of each key's class in this build. A class that is not part of the build
// has none: creating it by key or name fails like any unknown class.
const ControlClass* DescriptorFor(int classKey) {
    switch (classKey) {
        case kClassScene: return &kSceneClass;
        case kClassTerrain: return &kTerrainClass;
        case kClassWaterRippleEmitter: return &kWaterRippleEmitterClass;
        case kClassRenderTerrainLMap: return &kRenderTerrainLMapClass;
        case kClassAccessory: return &kAccessoryClass;
        case kClassActor: return &kActorClass;
        case kClassFountain: return &kFountainClass;
        case kClassJumpingJet: return &kJumpingJetClass;
        case kClassBuilding: return &kBuildingClass;
        case kClassBuildingLight: return &kBuildingLightClass;
        case kClassDoor: return &kDoorClass;
        case kClassWindow: return &kWindowClass;
        case kClassPath: return &kPathClass;
        case kClassRealtimeCamera: return &kRealtimeCameraClass;
        case kClassWaterfall: return &kWaterfallClass;
        case kClassHeightGrid: return &kHeightGridClass;
        case kClassHeightMap: return &kHeightMapClass;
        case kClassRegion: return &kRegionClass;
        case kClassSlope: return &kSlopeClass;
        case kClassPond: return &kPondClass;
        case kClassStream: return &kStreamClass;
        case kClassView: return &kViewClass;
        case kClassLightEffect: return &kLightEffectClass;
        case kClassParticleEmitter: return &kParticleEmitterClass;
        case kClassSkybox: return &kSkyboxClass;
        case kClassRealtimeTool: return &kRealtimeToolClass;
        case kClassSoundEffect: return &kSoundEffectClass;
        case kClassBird: return &kBirdClass;
        case kClassButterfly: return &kButterflyClass;
        default:
            return nullptr;
    }
}

}  // namespace

void RegisterControlClasses() {
    if (gControlRegistry.Count() > 1) return;
    for (int key = 1; key < kClassCount; ++key) {
        const ControlClass* d = DescriptorFor(key);
        const int given = gControlRegistry.Register(d);
        if (given != key || (d && d->GetClassKey() != key)) {
            App::Fatal("Class table out of order at key %d", key);
        }
    }
}
