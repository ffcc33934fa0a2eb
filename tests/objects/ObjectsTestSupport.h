#pragma once

// A scene with the real camera-path class (and the real scene and terrain), plus helpers that
// build camera paths and run their flight on the frame clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/RealtimeCamera.h"
#include "tests/scene/SceneTestSupport.h"

namespace objectstest {

inline const std::map<int, const ControlClass*>& CameraClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<RealtimeCamera> camera("RealtimeCamera");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassRealtimeCamera, &camera}};
    return classes;
}

class CameraFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override { Start(CameraClasses()); }

    // A path through the points (plan x, z; heights come from the elevation), added to the
    // scene, with one direction and angle per point.
    RealtimeCamera* AddCamera(const std::vector<Vec3>& points, const std::vector<float>& directions = {},
                              const std::vector<float>& angles = {}) {
        auto* camera = Make<RealtimeCamera>();
        camera->InitFromTool("Camera 1", points, directions, angles);
        scene->AddObject(camera, true);
        return camera;
    }
    static void SetChannel(RealtimeCamera* camera, int channel, const std::vector<float>& values) {
        const RealtimeCamera::ChannelRange& r = RealtimeCamera::kChannelRanges[channel];
        camera->GetShape()->SetChannelInfo(channel, r.min, r.max, &values, false);
    }
    // The flight built as the scene's realtime start builds it for its active camera.
    void StartFlight(RealtimeCamera* camera) {
        settings->rtCameraEnabled = true;
        gTime = 1.0f;
        camera->SetActivePath(true);
        camera->StartRealtime();
        ASSERT_FALSE(camera->Segments().empty());
    }
    // One frame as the frame tick runs it: the flight advances, then the clock.
    static void Frame(RealtimeCamera* camera, float dt) {
        gFrameTime = dt;
        camera->Advance(true);
        gTime += dt;
    }
    // Seconds of flight until the camera's current point becomes `point` (-1 when it does not
    // happen within `limit` seconds).
    static float TimeUntilPoint(RealtimeCamera* camera, int point, float dt, float limit) {
        const float start = gTime;
        while (gTime - start < limit) {
            Frame(camera, dt);
            if (camera->CurrentPoint() == point) return gTime - start;
        }
        return -1.0f;
    }
};

}  // namespace objectstest
