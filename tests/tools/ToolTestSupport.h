#pragma once

// A scene on the default lot with the real View, RealtimeTool and RealtimeCamera, a render
// device that only records what the tools ask of it, a stand-in input window, and the window
// layer's in-memory backend for the key and button states the tools poll.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/ImageFilters.h"
#include "app/Persist.h"
#include "app/math/HitQuery.h"
#include "app/math/Scalar.h"
#include "objects/RealtimeCamera.h"
#include "platform/window/Display.h"
#include "platform/window/Input.h"
#include "platform/window/MessageLoop.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowEvents.h"
#include "render/Device.h"
#include "render/RenderResources.h"
#include "render/Texture.h"
#include "render/View.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/support/NullDevice.h"
#include "tools/RealtimeTool.h"
#include "tools/Tool.h"

namespace tooltest {

// A device that draws nothing: an 800 x 600 viewport, and the full-screen switch, the
// still-background capture and the screen shot recorded.
class RecordingDevice final : public testsupport::NullDevice {
public:
    void SetFullscreen(bool on) override {
        mFullscreen = on;
        fullscreenCalls.push_back(on);
    }
    int GetCaptureState() const override { return captureState; }
    void CaptureBackground() override {
        ++captures;
        captureState = 2;
    }
    void ResetBackgroundCapture() override {
        ++captureResets;
        captureState = 0;
    }

    int captureState = 0;
    int captures = 0;
    int captureResets = 0;
    std::vector<bool> fullscreenCalls;
};

// Whole frames drawn for the device (the screen shot's renders), with the screen shot then
// pending.
class RecordingDeviceHost final : public DeviceHost {
public:
    void RenderControls() override { renders.push_back(gDevice ? gDevice->PendingScreenshot() : "?"); }
    std::vector<std::string> renders;
};

// The input window: an 800 x 600 client area; capture, cursor, redraws and wraps recorded.
class StandInViewport final : public ViewportLink {
public:
    void RenderFrame(const Camera&, const Matrix&) override { ++frames; }
    void CheckLostDevice() override { ++lostChecks; }
    void SetRedraw() override { ++redraws; }
    void SetToolCursor(wnd::HCURSOR c) override { cursor = c; }
    wnd::RECT GetClientRect() const override { return client; }
    void SetCapture() override { captured = true; }
    void ReleaseCapture() override { captured = false; }
    wnd::POINT WrapCursor(wnd::POINT& point) override {
        ++wraps;
        point.x += jump.x;
        point.y += jump.y;
        return jump;
    }
    wnd::HWND GetInputWindow() const override { return nullptr; }

    wnd::RECT client{0, 0, 800, 600};
    wnd::POINT jump;
    bool captured = false;
    wnd::HCURSOR cursor = nullptr;
    int redraws = 0;
    int wraps = 0;
    int frames = 0;
    int lostChecks = 0;
};

// A walking surface and an object that is not one: flat boxes at a height, hit from above.
template <int Key>
class TestSlab : public scenetest::FixedObject {
public:
    static constexpr int sClassKey = Key;
    TestSlab(int index, std::uint32_t magic) : FixedObject(index, magic) {}
    TW_OBJECT_CLASS(Object, kClassNames[Key])
    void HitTest(HitQuery& query) override {
        if (!query.WantsObject(this, false, false)) return;
        const float dy = query.to.y - query.from.y;
        if (dy == 0.0f) return;
        const float t = (box.max.y - query.from.y) / dy;
        if (t < 0.0f || t > 1.0f) return;
        const Vec3 p = query.from + (query.to - query.from) * t;
        if (p.x < box.min.x || p.x > box.max.x || p.z < box.min.z || p.z > box.max.z) return;
        query.AddHit(this, p, Vec3(0, 1, 0), t * query.length);
    }
};
using TestDeck = TestSlab<kClassDeck>;
using TestPlantSlab = TestSlab<kClassPlant>;

inline void ExpectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline const std::map<int, const ControlClass*>& ToolClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<View> view("View");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<RealtimeCamera> camera("RealtimeCamera");
    static const ControlClassOf<RealtimeTool> realtime("RealtimeTool");
    static const ControlClassOf<scenetest::TestTool<kClassMoveTool>> move("MoveTool");
    static const ControlClassOf<TestDeck> deck("Deck");
    static const ControlClassOf<TestPlantSlab> plant("Plant");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene},   {kClassView, &view}, {kClassTerrain, &terrain}, {kClassRealtimeCamera, &camera},
        {kClassRealtimeTool, &realtime}, {kClassMoveTool, &move}, {kClassDeck, &deck}, {kClassPlant, &plant},
    };
    return classes;
}

// The scene of the default 2688 x 2688 lot (flat at height 0) with its view in the
// Perspective setting, looking from the south edge towards the middle.
class ToolFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(wnd::Init("null"));
        render::SetResourceCaches(&textures, nullptr, nullptr);
        // The overlay pictures, never loaded: the tests draw nothing.
        for (const char* name : {RealtimeTool::kHelpImage, RealtimeTool::kHintImage, RealtimeTool::kHoldImage,
                                 RealtimeTool::kResumeImage}) {
            textures.Add(std::make_unique<Texture>(name));
        }
        Start(Classes());
        // After the terrain was made: with a device it would ask for its ground textures.
        recordingDevice = std::make_unique<RecordingDevice>();
        view = static_cast<View*>(app->CreateObject(kClassView));
        view->AttachViewport(&input);
        view->ResetCameras(2688.0f, 2688.0f);
        view->SetCamera(View::kPerspective, Vec3(1344, 600, 200), Vec3(1344, 0, 1344));
        gSettings->gridSnap = false;
        gTime = 10.0f;
        gFrameTime = 0.1f;
    }
    void Configure(HeadlessOptions& options) override { options.deviceHost = &deviceHost; }
    // The classes registered for the test.
    virtual const std::map<int, const ControlClass*>& Classes() const { return ToolClasses(); }
    void TearDown() override {
        ReleaseAllKeys();
        SceneFixture::TearDown();
        recordingDevice.reset();
        render::SetResourceCaches(nullptr, nullptr, nullptr);
        wnd::Shutdown();
    }

    // Key state as the window layer reports it (no window has the focus: it applies at once).
    void Hold(int virtualKey) {
        wnd::events::Key(virtualKey, true);
        held.push_back(virtualKey);
    }
    void ReleaseAllKeys() {
        for (int k : held) wnd::events::Key(k, false);
        held.clear();
    }
    // One frame of the scene: the tool's update, the objects, the tool's post-update.
    void Frame(float seconds = 0.1f) {
        gFrameTime = seconds;
        gTime += seconds;
        ++gFrameCount;
        scene->Update();
    }
    RealtimeTool* Walkthrough() const {
        SceneTool* tool = scene->CurrentTool();
        return tool && tool->IsKindOf(kClassRealtimeTool) ? static_cast<RealtimeTool*>(tool) : nullptr;
    }
    // Realtime with the walkthrough tool current.
    RealtimeTool* StartWalkthrough() {
        // These tests look at the walk, not the light: no lightmaps are baked on the recording device.
        SceneRealtimeHooks hooks;
        hooks.buildLightmaps = [] { return true; };
        Scene::SetRealtimeHooks(hooks);
        EXPECT_TRUE(scene->StartRealtime());
        return Walkthrough();
    }

    ResourceCache textures;
    std::unique_ptr<RecordingDevice> recordingDevice;
    RecordingDevice& device() { return *recordingDevice; }
    RecordingDeviceHost deviceHost;
    StandInViewport input;
    View* view = nullptr;
    std::vector<int> held;
};

}  // namespace tooltest
