// The walkthrough's wildlife as the scene's realtime start and stop reach it: the scene's
// perch list, the birds and the butterflies. Part of the saver step's realtime hooks.

#include "program/WildlifeHooks.h"

#include "app/Scene.h"
#include "objects/wildlife/Butterfly.h"
#include "objects/wildlife/PerchList.h"

namespace {

void DeletePerches(Scene& scene) {
    delete scene.GetPerchList();
    scene.SetPerchList(nullptr);
}

void NewPerches(Scene& scene) {
    DeletePerches(scene);
    scene.SetPerchList(new PerchList);
}

void SpawnButterfly(Object* butterfly) {
    if (butterfly && butterfly->IsKindOf(kClassButterfly)) static_cast<Butterfly*>(butterfly)->Spawn();
}

}  // namespace

void AddWildlifeHooks(SceneRealtimeHooks& hooks) {
    hooks.newPerchList = &NewPerches;
    hooks.deletePerchList = &DeletePerches;
    hooks.spawnBirds = &PerchList::SpawnBirds;
    hooks.spawnButterfly = &SpawnButterfly;
}
