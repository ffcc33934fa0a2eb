#pragma once

// Test hooks of the sound device: failures the machine would not produce on its own, and a
// count of the mixer objects alive, so that tests can see nothing is left behind. Each hook
// stays until ClearTestOverrides().

#include <vector>

#include "platform/sound/SoundDevice.h"

namespace snd::testing {

// Device::Open fails at that step (kOk: no failure), after the real earlier steps succeeded.
void FailOpenAt(OpenResult step);
// Device::GetVolume answers false.
void FailVolumeRead(bool on);
// Every master volume set, in millibels, in order.
const std::vector<int>& VolumeWrites();
// Devices, mixers, buffers and voices whose mixer objects are alive.
int LiveObjects();
void ClearTestOverrides();

}  // namespace snd::testing
