#pragma once

// What the device benchmarks share: files of the source tree as package entries, the
// package's effect files, and a device of either kind started on a window.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/Scene.h"
#include "assets/scenes/GardenScenes.h"
#include "platform/gpu/Gpu.h"
#include "platform/image/Image.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "render/Shader.h"
#include "program/HeadlessProgram.h"
#include "render/Device.h"
#include "render/RenderResources.h"

namespace benchdevice {

// A file of the source tree; empty when it cannot be read.
inline std::string SourceFile(const std::string& path) {
    FileStream file;
    if (!file.Open(path, "rb")) return std::string();
    std::string text(static_cast<std::size_t>(file.GetSize()), '\0');
    text.resize(file.Read(text.data(), text.size()));
    return text;
}

inline std::string Encoded(const std::vector<std::uint8_t>& file) { return std::string(file.begin(), file.end()); }

// Every effect file of the source tree under "data\shader\".
inline void AddShaders(MemorySource& source) {
    const std::filesystem::path shaders = std::filesystem::path(TW_SOURCE_DIR) / "assets" / "data" / "shader";
    for (const auto& entry : std::filesystem::directory_iterator(shaders)) {
        source.Add("data\\shader\\" + entry.path().filename().string(), SourceFile(entry.path().string()));
    }
}

// The hardware or the software device on `window` with its default states; null when it
// cannot start.
inline std::unique_ptr<Device> StartDevice(bool hardware, wnd::HWND window) {
    return StartHeadlessDevice(hardware ? HeadlessDevice::kHardware : HeadlessDevice::kSoftware, window, nullptr, true);
}

// The saver started on `scene` of the build's package as the saver starts it, on the hardware
// or the software device; null (the reason on the error stream) when it cannot start.
inline std::unique_ptr<HeadlessProgram> StartSaverStage(bool hardware, const char* scene) {
    wnd::Init();
    if (hardware && !gpu::CheckOpenGl().supported) return nullptr;
    auto stage = std::make_unique<HeadlessProgram>();
    const std::string package = platform::ExecutableDir() + "/../tksaver.dat";
    const auto makeDevice = [hardware](wnd::HWND window) { return StartDevice(hardware, window); };
    if (!stage->Start(HeadlessProgram::SaverOptions(package, makeDevice, scene)) || !stage->RunSaverScene(scene)) {
        std::fprintf(stderr, "%s: %s\n", scene, stage->Error().c_str());
        return nullptr;
    }
    return stage;
}

// A benchmark program's run without a screen; `end` runs before the program's static globals
// go (a stage kept over the benchmarks ends there).
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& end) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TW_MESSAGE_BOX", "stderr", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (end) end();
    return 0;
}

// The data store of `source`, a `width` x `height` window and a device of one kind on it
// (null when it cannot start). Going, it releases the device before the caches that hold its
// resources, then the store and the window; a benchmark's scene goes first (derived classes).
struct DeviceStage {
    void Start(bool hardware, std::unique_ptr<MemorySource> source, int width, int height) {
        store = std::make_unique<DataStore>();
        store->AddSource(std::move(source));
        gDataStore = store.get();
        window = wnd::CreateWindowEx(0, "", "bench", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, width, height, nullptr, 0);
        device = StartDevice(hardware, window);
    }
    ~DeviceStage() {
        device.reset();
        render::ReleaseResourceCaches();
        render::ReleaseEffectPool();
        gDataStore = nullptr;
        if (window) wnd::DestroyWindow(window);
    }

    std::unique_ptr<DataStore> store;
    wnd::HWND window = nullptr;
    std::unique_ptr<Device> device;
};

// The program without a screen on a small software device of its own (meshes keep their
// buffers there), with a grey default picture as its only data, no settings and the classes as
// they are.
inline HeadlessOptions SmallOffscreenOptions(DeviceHost* host) {
    auto source = std::make_unique<MemorySource>();
    source->Add("data\\default\\default.jpg", Encoded(img::EncodeJpeg(img::Image(8, 8, 0xFF808080u), 90)));
    HeadlessOptions options;
    options.memoryProfiles = false;
    options.source = std::move(source);
    options.classes = HeadlessOptions::Classes::kKeep;
    options.settings = false;
    options.deviceHost = host;
    options.device = HeadlessDevice::kOffscreen;
    options.width = options.height = 64;
    return options;
}

// The program on the offscreen software device with this build's data package, the saver
// scenes' classes and a scene made (terrain and sky): what a garden object's rebuild needs.
inline HeadlessOptions GardenSceneOptions() {
    HeadlessOptions options;
    options.packagePath = platform::ExecutableDir() + "/../tksaver.dat";
    options.classKeys = gardenscenes::SceneClassKeys();
    options.freshClassDefaults = true;
    options.device = HeadlessDevice::kOffscreen;
    options.scene = HeadlessOptions::SceneStart::kInit;
    return options;
}

// The program with one of the package's saver scenes open as the editor has it: started as the
// saver starts it on the software device, then out of realtime, where shaping and rebuilds run.
// Null when it does not start (the reason on stderr, after `who`).
inline std::unique_ptr<HeadlessProgram> StartEditorScene(const char* scene, const char* who) {
    wnd::Init();
    auto stage = std::make_unique<HeadlessProgram>();
    const std::string package = platform::ExecutableDir() + "/../tksaver.dat";
    const auto makeDevice = [](wnd::HWND window) { return StartDevice(false, window); };
    if (!stage->Start(HeadlessProgram::SaverOptions(package, makeDevice, scene)) || !stage->RunSaverScene(scene) ||
        !stage->GetScene()->StopRealtime()) {
        std::fprintf(stderr, "%s: %s\n", who, stage->Error().c_str());
        return nullptr;
    }
    return stage;
}

}  // namespace benchdevice
