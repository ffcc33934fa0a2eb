#pragma once

// Shared pieces of the saver tests: a scene with the real camera-path class on a software
// device (for the realtime start and stop), and a base folder with a data package made from
// the build's staged data (for the real program).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/PackageFile.h"
#include "app/Scene.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "objects/RealtimeCamera.h"
#include "platform/window/VirtualKeys.h"
#include "render/Camera.h"
#include "render/View.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/image/Image.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "render/EffectManager.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/SwDevice.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace savertest {

// What the sound system, the lightmap builder and the wildlife were asked during a start.
struct HookLog {
    int volume = 55;
    std::vector<int> volumes;
    bool lightmapsDone = true;
    int lightmapBuilds = 0;
    int perchLists = 0;
    std::vector<int> birdLevels;
};
inline HookLog gHooks;

inline SceneRealtimeHooks RecordingHooks() {
    SceneRealtimeHooks h;
    h.setMasterVolume = [](int v) {
        gHooks.volume = v;
        gHooks.volumes.push_back(v);
    };
    h.getMasterVolume = [] { return gHooks.volume; };
    h.buildLightmaps = [] {
        ++gHooks.lightmapBuilds;
        return gHooks.lightmapsDone;
    };
    h.newPerchList = [](Scene&) { ++gHooks.perchLists; };
    h.deletePerchList = [](Scene&) { --gHooks.perchLists; };
    h.spawnBirds = [](int level) { gHooks.birdLevels.push_back(level); };
    return h;
}

// A scene of the stand-in classes and the real RealtimeCamera, drawn by nobody but made on a
// software device (camera paths load their icon model).
class RealtimeFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        // The build's data package: default textures, the icon model, the terrain's ground.
        auto package = std::make_unique<PackageFile>();
        ASSERT_TRUE(package->Load(testsupport::BinDir() + "/../tksaver.dat")) << package->LastError();
        store = std::make_unique<DataStore>();
        store->AddSource(std::move(package));
        gDataStore = store.get();
        window = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 64, nullptr, 0);
        // The software device presenting without OpenGL.
        device = StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false);
        ASSERT_NE(device, nullptr);
        std::map<int, const ControlClass*> classes = scenetest::StandardClasses();
        static const ControlClassOf<RealtimeCamera> cameraClass("RealtimeCamera");
        classes[kClassRealtimeCamera] = &cameraClass;
        Start(classes);
        gHooks = HookLog();
        Scene::SetRealtimeHooks(RecordingHooks());
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
    }
    void TearDown() override {
        Scene::SetRealtimeHooks(SceneRealtimeHooks());
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
        wnd::DestroyWindow(window);
        gpu::testing::ClearTestOverrides();
        gDataStore = nullptr;
        store.reset();
    }

    // A camera path of three points on the lot, added to the scene.
    RealtimeCamera* AddCamera(const std::string& name) {
        auto* camera = Make<RealtimeCamera>();
        camera->InitFromTool(name, {Vec3(100, 72, 100), Vec3(600, 72, 100), Vec3(600, 72, 600)}, {0, 90, 180}, {0, 0, 0});
        scene->AddObject(camera, true);
        return camera;
    }
    std::vector<RealtimeCamera*> Cameras() { return All<RealtimeCamera>(); }

    std::unique_ptr<DataStore> store;
    wnd::HWND window = nullptr;
    std::unique_ptr<Device> device;
};

// A private base folder for the real program: its settings, its runtime folder and a data
// package packed from the build's staged data with the scenes a test chooses.
class SaverBase {
public:
    SaverBase() {
        base = dir.Path();
        // "data/default" marks the working folder as the base folder, whose package is ours.
        std::filesystem::create_directories(base + "/data/default");
        std::filesystem::create_directories(base + "/config/Korvane");
        std::filesystem::create_directories(base + "/run");
        env = {{"XDG_CONFIG_HOME", base + "/config"},
               {"XDG_RUNTIME_DIR", base + "/run"},
               {"TW_SYSTEM_PROFILE", base + "/no-system.ini"},
               {"TW_MESSAGE_BOX", "stderr"},
               {"TW_FAULTPOST", "/bin/true"},
               {"SDL_VIDEODRIVER", "offscreen"}};
    }

    static std::string StagedData() { return testsupport::BinDir() + "/../data"; }
    static std::string Program() { return testsupport::BinDir() + "/tarnwick"; }

    // Packs the staged data without its scenes, plus `scenes` (package name -> the staged scene
    // whose ".tks" and ".bin" it takes), leaving out the ".bin" of the names in `withoutData`
    // and the ".tks" of those in `withoutScene`.
    bool Pack(const std::map<std::string, std::string>& scenes, const std::vector<std::string>& withoutData = {},
              const std::vector<std::string>& withoutScene = {}) {
        namespace fs = std::filesystem;
        const fs::path staging = fs::path(base) / "staging" / "data";
        fs::remove_all(staging.parent_path());
        fs::create_directories(staging);
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(StagedData())) {
            const fs::path rel = fs::relative(e.path(), StagedData());
            const bool topLevel = rel.parent_path().empty();
            const std::string ext = e.path().extension().string();
            if (topLevel && (ext == ".tks" || ext == ".bin")) continue;
            if (e.is_directory()) {
                fs::create_directories(staging / rel);
            } else {
                fs::copy_file(e.path(), staging / rel, fs::copy_options::overwrite_existing);
            }
        }
        auto listed = [](const std::vector<std::string>& list, const std::string& name) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        for (const auto& [name, source] : scenes) {
            if (!listed(withoutScene, name)) {
                fs::copy_file(fs::path(StagedData()) / (source + ".tks"), staging / (name + ".tks"));
            }
            if (!listed(withoutData, name)) {
                fs::copy_file(fs::path(StagedData()) / (source + ".bin"), staging / (name + ".bin"));
            }
        }
        testsupport::ChildProcess packer(testsupport::BinDir() + "/crateforge",
                                         {staging.string(), base + "/tksaver.dat"});
        int code = -1;
        return packer.Wait(60000, &code) && code == 0;
    }

    void WriteSettings(const std::string& lines) {
        testsupport::WriteWholeFile(base + "/config/Korvane/Tarnwick Screen Saver.ini", "[Settings]\n" + lines);
    }
    std::string Log() const { return testsupport::ReadWholeFile(base + "/log.txt"); }

    testsupport::TempDir dir;
    std::string base;
    std::map<std::string, std::string> env;
};

// Where `needle` is in `text` after `from`; npos when it is not.
inline size_t FindAfter(const std::string& text, const std::string& needle, size_t from) {
    return from == std::string::npos ? std::string::npos : text.find(needle, from);
}

// The mean colour of rows [top, bottom) of a picture, as (r, g, b).
inline std::array<double, 3> MeanOfRows(const img::Image& picture, int top, int bottom) {
    std::array<double, 3> sum{0, 0, 0};
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint32_t c = picture.At(x, y);
            sum[0] += (c >> 16) & 0xFF;
            sum[1] += (c >> 8) & 0xFF;
            sum[2] += c & 0xFF;
        }
    }
    const double n = static_cast<double>(std::max(1, (bottom - top) * picture.width));
    for (double& v : sum) v /= n;
    return sum;
}

// Waits until a saver on `display` has drawn a frame of its walkthrough: keys reach it, and a
// stop signal finds it in its frame loop, only from then on, and a big scene's water and
// wildlife can take seconds after the start's log line (the log is buffered during the
// walkthrough, so it cannot tell). The loading picture comes first, in a window of its own that
// holds the keyboard until it goes, and it is not black either: only the walkthrough fills the
// screen's top and bottom rows (sky and ground), where the loading picture leaves black.
// With `changes`, it waits on until the screen has changed that many times more: the walk's first
// frames, while its water and wildlife settle, can each outlast a bound that later ones keep.
inline bool WaitForDrawnFrame(const testsupport::VirtualDisplay& display, int timeoutMs = 60000, int changes = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool drawn = false;
    img::Image last;
    while (std::chrono::steady_clock::now() < deadline) {
        img::Image screen;
        if (display.Capture(screen)) {
            if (!drawn) {
                const auto top = MeanOfRows(screen, 0, screen.height / 10);
                const auto bottom = MeanOfRows(screen, screen.height * 9 / 10, screen.height);
                drawn = top[0] + top[1] + top[2] > 30.0 && bottom[0] + bottom[1] + bottom[2] > 30.0;
            } else if (screen.texels != last.texels) {
                --changes;
            }
            if (drawn && changes <= 0) return true;
            last = std::move(screen);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A scene of the build's package started as the saver starts it, on the device kind the test's
// parameter names (`Param::kind`; skipped where that device cannot start), with its frames
// drawn from a fixed eye and read back.
template <class Param>
class SaverFrameFixture : public ::testing::TestWithParam<Param> {
protected:
    void StartScene(const std::string& scene) {
        const testsupport::DeviceKind kind = this->GetParam().kind;
        if (!testsupport::CanStartDevice(kind)) GTEST_SKIP() << "no OpenGL 3.3 context here";
        const auto makeDevice = [kind](wnd::HWND window) { return testsupport::StartDevice(kind, window, nullptr); };
        ASSERT_TRUE(stage.Start(HeadlessProgram::SaverOptions(testsupport::BinDir() + "/../tksaver.dat", makeDevice,
                                                              scene)) &&
                    stage.RunSaverScene(scene))
            << stage.Error();
    }
    void TearDown() override {
        stage.End();
        gpu::testing::ClearTestOverrides();
    }
    img::Image DrawFrame(const Vec3& eye, const Vec3& target) {
        stage.DrawFrame(eye, target);
        return testsupport::Opaque(testsupport::ReadBackBuffer(*stage.GetDevice()));
    }

    // Seconds of the program's frames: the clock advanced and the scene updated each frame.
    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(seconds / HeadlessProgram::kSaverFrameTime + 0.5f);
        for (int f = 0; f < frames; ++f) {
            gFrameTime = HeadlessProgram::kSaverFrameTime;
            gTime += gFrameTime;
            gFrameCount += 1;
            stage.GetScene()->Update();
        }
    }

    // Steps the tour by `steps` stops with the walkthrough's arrow keys and holds it there with
    // its Enter key; the hold's notice and the help hint fade before this answers.
    RealtimeCamera* HoldAt(int steps) {
        Scene* scene = stage.GetScene();
        auto* camera = static_cast<RealtimeCamera*>(scene->ActiveRealtimeCamera());
        if (!camera) return nullptr;
        for (int i = 0; i < steps; ++i) EXPECT_TRUE(scene->OnKeyDown(wnd::VK_RIGHT));
        for (int i = 0; i > steps; --i) EXPECT_TRUE(scene->OnKeyDown(wnd::VK_LEFT));
        EXPECT_TRUE(scene->OnKeyDown(wnd::VK_RETURN));
        RunSeconds(6);
        return camera->IsHeld() ? camera : nullptr;
    }

    HeadlessProgram stage;
};

// The pixel a world point lands on in an 800 x 600 frame drawn from `eye` towards `target`
// with the walkthrough's view; false when it is off the frame or behind the eye.
inline bool FramePoint(const Vec3& world, const Vec3& eye, const Vec3& target, int& x, int& y) {
    constexpr int kWidth = 800, kHeight = 600;
    Camera camera;
    camera.LookAt(eye, target, Vec3(0.0f, 1.0f, 0.0f));
    if (TransformCoord(world, camera.GetViewMatrix()).z < View::kNearPlane) return false;
    Matrix projection;
    MatrixPerspectiveFovLH(projection, ViewCamera().fov, static_cast<float>(kWidth) / static_cast<float>(kHeight),
                           View::kNearPlane, View::kFarPlane);
    const Vec3 p = TransformCoord(world, camera.GetViewMatrix() * projection);
    x = static_cast<int>((p.x * 0.5f + 0.5f) * kWidth);
    y = static_cast<int>((0.5f - p.y * 0.5f) * kHeight);
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

// Brightness of a pixel, 0..255: the mean of its three channels.
inline float PixelBrightness(std::uint32_t c) {
    return static_cast<float>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3.0f;
}

}  // namespace savertest
