#pragma once

// A scene with the program's own classes for pictures, texts, dimensions, groups and lot
// boundaries on the real terrain, an offscreen device for their meshes, and helpers that shape
// the ground and count what an object queues for drawing.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "app/math/Matrix.h"
#include "render/Camera.h"
#include "render/OffscreenDevice.h"
#include "render/RenderContext.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/ObjectRecordSupport.h"
#include "tests/render/HwTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace annotationtest {

// The program's descriptors at their keys, for the given keys (Scene and Terrain always).
inline std::map<int, const ControlClass*> ProgramClasses(const std::vector<int>& keys) {
    gControlRegistry.Clear();
    RegisterControlClasses();
    std::map<int, const ControlClass*> classes;
    std::vector<int> all = keys;
    all.push_back(kClassScene);
    all.push_back(kClassTerrain);
    for (int key : all) {
        if (const ControlClass* d = gControlRegistry.FindByKey(key)) classes[key] = d;
    }
    return classes;
}

inline const std::vector<int>& AnnotationKeys() {
    static const std::vector<int> keys = {kClassPicture, kClassText, kClassDimension, kClassGroup, kClassLotBoundary,
                                          kClassAccessory};
    return keys;
}

class AnnotationFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        Start(ProgramClasses(AnnotationKeys()));
        Begin();
    }
    // After Start: no wildlife in the walkthrough (its classes are not in the table), the
    // terrain, one frame.
    void Begin() {
        settings->wildlifeAmt = 0;
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        scene->Update();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    // Terrain heights from a function of the plan position, then one scene frame.
    template <typename F>
    void ShapeTerrain(F height) {
        scenetest::ShapeTerrain(*scene, *terrain, height);
    }

    // Out of the scene and deleted at once.
    void Remove(Object* object) {
        scene->DeleteObject(object, true);
        app->FlushDeletes();
    }

    // How many deferred draws the object queues in one Render (they are discarded undrawn).
    static int QueuedDraws(Object* object) {
        DiscardDeferredItems();
        Matrix projection;
        MatrixPerspectiveFovLH(projection, 1.0f, 1.0f, 6.0f, 24000.0f);
        RenderContext rc(Camera(), projection);
        object->Render(rc);
        const int queued = static_cast<int>(gDeferredItems.size());
        DiscardDeferredItems();
        return queued;
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
    Terrain* terrain = nullptr;
};

}  // namespace annotationtest
