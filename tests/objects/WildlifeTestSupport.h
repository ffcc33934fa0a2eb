#pragma once

// The water-feature scene with the wildlife classes added: actors, birds and butterflies on
// the real terrain, fountains to perch on, and hand-made creature models for the cases the
// package's own do not show.

#include <gtest/gtest.h>

#include <map>

#include "objects/wildlife/Actor.h"
#include "tests/objects/WaterFeatureTestSupport.h"

namespace wildlifetest {

// A two-part creature: a body box and a child part, lo..hi overall.
constexpr const char* kCritter = "data\\wildlife\\critter.ism";

class WildlifeFixture : public watertest::WaterFeatureFixture {
protected:
    void AddFiles() override {
        data.files->Add(kCritter, watertest::ModelFile(Vec3(-2, 0, -3), Vec3(2, 2, 3), {}));
    }
    std::map<int, const ControlClass*> Classes() override {
        static const ControlClassOf<Actor> actor("Actor");
        std::map<int, const ControlClass*> classes = watertest::WaterClasses();
        classes[kClassActor] = &actor;
        return classes;
    }
};

}  // namespace wildlifetest
