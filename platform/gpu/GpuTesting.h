#pragma once

// Test hooks of the device layer: adapters with other modes, display formats, capabilities
// and failures than the machine's, so that the render devices' choices can be tested on any
// machine. Each hook stays until cleared with ClearTestOverrides().

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gpu/GpuTypes.h"

namespace gpu::testing {

// The adapter lists exactly these modes (X8R8G8B8).
void SetModes(std::vector<std::pair<int, int>> modes);
// The display mode the adapter reports (size and format).
void SetDisplayMode(int width, int height, Format format);
// The adapter's description.
void SetAdapterDescription(std::string description);
// Edits the capabilities the adapter reports for the hardware type.
void SetCapsEditor(std::function<void(Caps&)> editor);
// The next `count` CreateDevice calls fail with ERR_NOTAVAILABLE.
void FailDeviceCreations(int count);
// The next `count` Reset calls fail with ERR_DEVICELOST.
void FailResets(int count);
// Texture memory every new device reports.
void SetTextureMemory(std::uint32_t bytes);
void ClearTestOverrides();

}  // namespace gpu::testing
