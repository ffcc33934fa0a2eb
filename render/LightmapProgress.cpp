/*
 * Holds one process-wide maker function that the setter installs and the factory calls, yielding
 * null while none is set.
 */
#include "render/LightmapProgress.h"

namespace {

LightmapProgressMaker gProgressMaker = nullptr;

}  // namespace

void SetLightmapProgressMaker(LightmapProgressMaker maker) { gProgressMaker = maker; }

LightmapProgressMaker GetLightmapProgressMaker() { return gProgressMaker; }

std::unique_ptr<LightmapProgress> MakeLightmapProgress() { return gProgressMaker ? gProgressMaker() : nullptr; }
