#pragma once

// The water-feature scene with the wildlife classes added and the saver's realtime hooks (the
// walk's perch list and its birds): actors, birds and butterflies on the real terrain,
// fountains to perch on, and hand-made creature and perch models for the awkward cases.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "objects/wildlife/Actor.h"
#include "objects/wildlife/Bird.h"
#include "objects/wildlife/Butterfly.h"
#include "objects/wildlife/PerchList.h"
#include "tests/objects/WaterFeatureTestSupport.h"

namespace wildlifetest {

// A small box creature.
constexpr const char* kCritter = "data\\wildlife\\critter.ism";
// A plinth 20 high with a marker 12 above its top at x -5 (a perch) and one 12.5 above at x 5
// (too far off the surface).
constexpr const char* kPlinth = "data\\fountain\\plinth.ism";
// The plinth with a marker on its top under a wide roof that leaves only a small hole above
// the marker: no heading climbs out.
constexpr const char* kRoofed = "data\\fountain\\roofed.ism";
// A wall 240 long, 8 thick and 200 high along x.
constexpr const char* kWall = "data\\fountain\\wall.ism";
// A ramp of 24 steps rising 6 over 10.4 each (30 degrees) along +z, 240 wide.
constexpr const char* kRamp = "data\\fountain\\ramp.ism";

class WildlifeFixture : public watertest::WaterFeatureFixture {
protected:
    void AddFiles() override {
        using watertest::MarkerSpec;
        const Vec3 up(0, 1, 0);
        // What a creature without its own animations plays (nothing, on its model).
        data.files->Add("data\\default\\default.isa", modeltest::GeneratedFile("data/default/default.isa"));
        for (const char* species : Bird::kSpeciesNames) {
            AddGenerated(Bird::kFolder, std::string(species) + ".ism");
            AddGenerated(Bird::kFolder, std::string(species) + "_skin.tga");
            for (const char* motion : {"_fly.isa", "_glide.isa"}) AddGenerated(Bird::kFolder, species + std::string(motion));
        }
        for (const char* name : Bird::kAnimationNames) {
            if (std::string(name).rfind("bird_", 0) == 0) AddGenerated(Bird::kFolder, name);
        }
        for (const std::string name : Butterfly::kModels) {
            AddGenerated(Butterfly::kFolder, name);
            AddGenerated(Butterfly::kFolder, "tex\\" + name.substr(0, name.find('.')) + ".tga");
        }
        AddGenerated(Butterfly::kFolder, Butterfly::kFlyingAnimation);
        AddGenerated(Butterfly::kFolder, Butterfly::kIdleAnimation);
        data.files->Add(kCritter, watertest::ModelFile(Vec3(-2, 0, -3), Vec3(2, 2, 3), {}));
        data.files->Add(kPlinth, watertest::ModelFile(Vec3(-10, 0, -10), Vec3(10, 20, 10),
                                                      {{"fx_bird", Vec3(-5, 32, 0), up}, {"fx_bird2", Vec3(5, 32.5f, 0), up}}));
        const float r = 400.0f, hole = 5.0f;
        data.files->Add(kRoofed, watertest::ModelFile({{Vec3(-10, 0, -10), Vec3(10, 20, 10)},
                                                       {Vec3(-r, 40, -r), Vec3(r, 50, -hole)},
                                                       {Vec3(-r, 40, hole), Vec3(r, 50, r)},
                                                       {Vec3(-r, 40, -hole), Vec3(-hole, 50, hole)},
                                                       {Vec3(hole, 40, -hole), Vec3(r, 50, hole)}},
                                                      {{"fx_bird", Vec3(0, 21, 0), up}}));
        data.files->Add(kWall, watertest::ModelFile(Vec3(-120, 0, -4), Vec3(120, 200, 4), {}));
        std::vector<std::pair<Vec3, Vec3>> steps;
        for (int i = 0; i < 24; ++i) {
            const float z = 10.4f * static_cast<float>(i);
            steps.emplace_back(Vec3(-120, 0, z), Vec3(120, 6.0f * static_cast<float>(i + 1), z + 10.4f));
        }
        data.files->Add(kRamp, watertest::ModelFile(steps, {}));
    }
    // A file of the build's data package, under the program's name for it.
    void AddGenerated(const std::string& folder, const std::string& name) {
        std::string native = folder.substr(5) + name;  // below "data\"
        for (char& c : native) c = c == '\\' ? '/' : c;
        data.files->Add(folder + name, modeltest::GeneratedFile("data/" + native));
    }
    std::map<int, const ControlClass*> Classes() override {
        static const ControlClassOf<Actor> actor("Actor");
        static const ControlClassOf<Bird> bird("Bird");
        static const ControlClassOf<Butterfly> butterfly("Butterfly");
        std::map<int, const ControlClass*> classes = watertest::WaterClasses();
        classes[kClassActor] = &actor;
        classes[kClassBird] = &bird;
        classes[kClassButterfly] = &butterfly;
        return classes;
    }
    void Configure(HeadlessOptions& options) override {
        WaterFeatureFixture::Configure(options);
        options.saverHooks = true;
    }

    PerchList& Perches() {
        EXPECT_NE(scene->GetPerchList(), nullptr);
        return *scene->GetPerchList();
    }
    // One frame of the walk: every object updates, then the clock moves on.
    void Frame(float dt) {
        gFrameTime = dt;
        scene->Update();
        gTime += dt;
    }
    template <typename T>
    std::vector<T*> Live() {
        std::vector<T*> out;
        for (Object* o : scene->GetObjectList().Objects()) {
            if (o->IsKindOf(T::sClassKey)) out.push_back(static_cast<T*>(o));
        }
        return out;
    }
};

}  // namespace wildlifetest
