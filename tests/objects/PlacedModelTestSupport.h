/*
 * Builds a scene in which placed models and their light effects run against real package data on a
 * software device. SetUp joins the package and an in-memory source into one data store, publishes
 * it through gDataStore, opens a device on a small window and only then starts the scene with the
 * classes from PlacedClasses. The helpers create an object, initialise it as the Add tool would
 * and add it to the scene, in that order. Lights() reads back what the lamps have produced.
 */
#pragma once

// Scenes with the real plant, tree, rock, lamp and rock-border classes beside the real pond
// and stream, the build's data package (its plants, rocks, lamp, rock strips and light
// definitions), the software device, and realtime started without baking lightmaps.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objects/Light.h"
#include "objects/Plant.h"
#include "objects/Rock.h"
#include "objects/RockBorder.h"
#include "objects/Tree.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/LightEffect.h"
#include "tests/objects/WaterFeatureTestSupport.h"
#include "tests/terrain/PondStreamTestSupport.h"

namespace placedtest {

constexpr const char* kComanche = "data\\plant\\comanche.ism";
constexpr const char* kWaterLily = "data\\plant\\waterlily.ism";
constexpr const char* kRock1 = "data\\rock\\model\\rock1.ism";
constexpr const char* kRock2 = "data\\rock\\model\\rock2.ism";
constexpr const char* kGardenLight = "data\\light\\Garden Light1.ism";
// Until the designed trees exist, a tree stands in with a generated plant model.
constexpr const char* kTreeModel = "data\\plant\\daylily.ism";

// The map holds plain pointers, so the class objects are function statics that outlive every copy
// of it. It starts from the pond classes, and the assignments below add these keys or replace
// entries already under them.
inline std::map<int, const ControlClass*> PlacedClasses() {
    static const ControlClassOf<Plant> plant("Plant");
    static const ControlClassOf<Tree> tree("Tree");
    static const ControlClassOf<Rock> rock("Rock");
    static const ControlClassOf<Light> light("Light");
    static const ControlClassOf<RockBorder> border("RockBorder");
    static const ControlClassOf<LightEffect> lightEffect("LightEffect");
    std::map<int, const ControlClass*> classes = pondtest::WaterClasses();
    classes[kClassPlant] = &plant;
    classes[kClassTree] = &tree;
    classes[kClassRock] = &rock;
    classes[kClassLight] = &light;
    classes[kClassRockBorder] = &border;
    classes[kClassLightEffect] = &lightEffect;
    return classes;
}

using watertest::WithoutNumbers;

class PlacedFixture : public pondtest::PondStreamFixture {
protected:
    // The pond fixture's start (package, software device, no lightmap bake) with these classes.
    void SetUp() override {
        auto package = std::make_unique<PackageFile>();
        // A failed ASSERT only returns from SetUp; the framework then skips the test body, so no
        // test runs on a half-built scene.
        ASSERT_TRUE(package->Load(testsupport::BinDir() + "/../tksaver.dat")) << package->LastError();
        store = std::make_unique<DataStore>();
        // Asked first: the odd models a test makes for itself.
        auto own = std::make_unique<MemorySource>();
        // The pointer is taken before the move hands ownership to the store. Tests may add data
        // through it only as long as the store lives.
        files = own.get();
        store->AddSource(std::move(own));
        store->AddSource(std::move(package));
        // A plain pointer to the store the fixture owns, set before the device and scene start so
        // that both can already find it.
        gDataStore = store.get();
        window = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 64, nullptr, 0);
        device = StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false);
        ASSERT_NE(device, nullptr);
        Start(PlacedClasses());
        SceneRealtimeHooks hooks;
        // Reports success without building anything, which lets StartRealtime go on without the
        // cost of a bake.
        hooks.buildLightmaps = [] { return true; };
        Scene::SetRealtimeHooks(hooks);
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
        scene->Update();
    }

    // Suits classes whose InitFromTool takes just a model, a point and an elevation. The helpers
    // below exist for those given a texture, a colour or a list of points as well.
    template <typename T>
    T* Placed(const char* model, const Vec3& at, float elevation = 0.0f) {
        T* o = Make<T>();
        o->InitFromTool(model, at, elevation);
        scene->AddObject(o, true);
        return o;
    }
    Rock* AddRock(const char* model, const Vec3& at, const std::string& texture = Rock::kDefaultTexture) {
        auto* r = Make<Rock>();
        r->InitFromTool(model, at, 0.0f, texture);
        scene->AddObject(r, true);
        return r;
    }
    Light* AddLight(const Vec3& at, std::uint32_t colour = Light::kDefaultColour) {
        auto* l = Make<Light>();
        l->InitFromTool(kGardenLight, at, 0.0f, colour);
        scene->AddObject(l, true);
        return l;
    }
    RockBorder* AddBorder(const std::vector<Vec3>& points, float size = 18.0f, bool closed = false) {
        auto* b = Make<RockBorder>();
        // Each point needs its own elevation, so the zeros are sized from the points; three points
        // give three zeros.
        b->InitFromTool(points, std::vector<float>(points.size(), 0.0f), size, false, closed, RockBorder::kDefaultTexture);
        scene->AddObject(b, true);
        return b;
    }
    // Returns a snapshot in the manager's order. Ask again after an update or a realtime change,
    // since lamps can replace their effects then and older pointers must not be kept.
    std::vector<LightEffect*> Lights() {
        std::vector<LightEffect*> out;
        for (Effect* e : scene->Effects().Manager().Effects()) {
            // The manager's list is typed as plain Effect, so the kind is checked first; the
            // static_cast has no check of its own.
            if (e->IsKindOf(kClassLightEffect)) out.push_back(static_cast<LightEffect*>(e));
        }
        return out;
    }
    // The translation of the object's matrix, which tests use as the base point to measure heights
    // from.
    static Vec3 Origin(Accessory* a) { return a->GetMatrix()->GetTranslation(); }

    MemorySource* files = nullptr;
};

}  // namespace placedtest
