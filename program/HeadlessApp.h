#pragma once

// The end of an application that was put together without the program's start-up: the build's
// bake tool, the benchmarks and the tests make the App, its settings and a render device
// themselves, and must take them apart in the order the program's own end keeps.

#include <memory>

class App;
class AppSettings;
class Device;

// The scene and every object first (they read the settings and hold models), then the
// settings, the models (their meshes hold buffers of the device), the device, and last the
// texture and shader caches and the effect pool the device's resources came from. gApp is
// null afterwards. Any of the three may be null.
void EndHeadlessApp(std::unique_ptr<App> app, std::unique_ptr<AppSettings> settings, std::unique_ptr<Device> device);
