// The one place where the program's classes are registered, in key order. Registration is a
// plain function run at the start of main(), so the keys never depend on the order in which
// files' static objects happen to be constructed.

#include "app/App.h"
#include "app/Control.h"
#include "app/Scene.h"
#include "terrain/Terrain.h"

namespace {

const ControlClassOf<Scene> kSceneClass("Scene");
const ControlClassOf<Terrain> kTerrainClass("Terrain");

// The descriptor of each key's class in this build. A class that is not part of the build
// has none: creating it by key or name fails like any unknown class.
const ControlClass* DescriptorFor(int classKey) {
    switch (classKey) {
        case kClassScene: return &kSceneClass;
        case kClassTerrain: return &kTerrainClass;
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
