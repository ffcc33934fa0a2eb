/*
 * Test helpers that put ponds and streams in a scene and read back the surfaces they build. The
 * fixture first loads the data package and publishes it through gDataStore, then starts a headless
 * device on a small popup window, and only then starts the scene with the water classes. Tests add
 * water through the fixture and pass its surfaces to the free functions, which copy vertex data
 * out under a lock. Teardown undoes the global state, which would otherwise outlive the test.
 */
#pragma once

// Scenes with ponds and streams on the software device (water surfaces need buffers), the data
// package of the build (the rock strips and textures), the real region classes beside the
// stand-ins, and realtime started without baking lightmaps.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DataStore.h"
#include "app/PackageFile.h"
#include "platform/gpu/GpuTesting.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"
#include "render/Device.h"
#include "render/Mesh.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"
#include "tests/support/TestSupport.h"
#include "tests/terrain/RegionTestSupport.h"

namespace pondtest {

// The two class objects are static because the returned map holds bare pointers to them. Index
// assignment replaces whatever the region classes had under these ids.
inline std::map<int, const ControlClass*> WaterClasses() {
    static const ControlClassOf<Pond> pond("Pond");
    static const ControlClassOf<Stream> stream("Stream");
    std::map<int, const ControlClass*> classes = regiontest::WithRegionClasses(scenetest::StandardClasses());
    classes[kClassPond] = &pond;
    classes[kClassStream] = &stream;
    return classes;
}

// The alpha of every vertex of a surface's colour buffer, row by row.
inline std::vector<int> Alphas(WaterSurface& water) {
    std::vector<int> out;
    BufferLock lock(water.GetColourBuffer(), true);
    const auto* c = lock.As<const std::uint32_t>();
    // Alpha is the top byte, so 0x80FFFFFF gives 128. A null pointer from the lock leaves the list
    // empty.
    for (int i = 0; c && i < water.VertexCount(); ++i) out.push_back(static_cast<int>(c[i] >> 24));
    return out;
}
inline std::vector<Vec3> Positions(WaterSurface& water) {
    std::vector<Vec3> out;
    BufferLock lock(water.GetVertexBuffer(), true);
    const auto* v = lock.As<const MeshVertex>();
    for (int i = 0; v && i < water.VertexCount(); ++i) out.push_back(v[i].position);
    return out;
}

class PondStreamFixture : public regiontest::RegionFixture {
protected:
    void SetUp() override {
        auto package = std::make_unique<PackageFile>();
        ASSERT_TRUE(package->Load(testsupport::BinDir() + "/../tksaver.dat")) << package->LastError();
        store = std::make_unique<DataStore>();
        store->AddSource(std::move(package));
        // Only a borrowed pointer: store keeps ownership, so TearDown clears this before it frees
        // the store.
        gDataStore = store.get();
        window = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP, 0, 0, 64, 64, nullptr, 0);
        device = StartHeadlessDevice(HeadlessDevice::kExactSoftware, window, nullptr, false);
        ASSERT_NE(device, nullptr);
        Start(WaterClasses());
        SceneRealtimeHooks hooks;
        hooks.buildLightmaps = [] { return true; };
        Scene::SetRealtimeHooks(hooks);
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
    }
    void TearDown() override {
        // The hooks are static, so default ones must replace the lambda before the next test.
        Scene::SetRealtimeHooks(SceneRealtimeHooks());
        Pond::SetLifeHooks(PondLifeHooks());
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        // The device goes after the scene and model caches but before the window it was started
        // on.
        device.reset();
        render::ReleaseResourceCaches();
        wnd::DestroyWindow(window);
        gpu::testing::ClearTestOverrides();
        gDataStore = nullptr;
        store.reset();
    }

    // A pond as its tool places it, added to the scene.
    Pond* AddPond(const std::vector<Vec3>& points, float depth = 24.0f, bool rocks = true,
                  const std::vector<float>& corners = {}) {
        auto* p = Make<Pond>();
        // With no corners given, every point gets a sharp one; a non-empty list is passed on as it
        // is.
        p->InitFromTool(points, corners.empty() ? regiontest::Sharp(points.size()) : corners, depth, 18.0f, false,
                        Pond::kRockTexture, rocks);
        scene->AddObject(p, true);
        return p;
    }
    Stream* AddStream(const std::vector<Vec3>& points, float width) {
        auto* s = Make<Stream>();
        // One corner value and one width per point: three points at width 48 give {0, 0, 0} and
        // {48, 48, 48}.
        s->InitFromTool(points, std::vector<float>(points.size(), 0.0f), std::vector<float>(points.size(), width));
        scene->AddObject(s, true);
        return s;
    }

    std::unique_ptr<DataStore> store;
    wnd::HWND window = nullptr;
    std::unique_ptr<Device> device;
};

}  // namespace pondtest
