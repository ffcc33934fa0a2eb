// The scene's services: its effects and drawing, and the walkthrough host (the lightmap builder,
// the device's full-screen switch and the realtime cameras' paths), which the document may not
// reach itself.

#include "program/SceneHosts.h"

#include <memory>

#include "objects/RealtimeCamera.h"
#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/SceneDraw.h"

namespace {

class ProgramRealtimeHost final : public SceneRealtimeHost {
public:
    bool BuildLightmaps(Scene& scene) override {
        LightmapBuilder builder(scene);
        return builder.Build();
    }
    // The scene hands only objects of the realtime camera class (its iterator picks them).
    bool IsActivePath(Object* camera) override { return static_cast<RealtimeCamera*>(camera)->IsActivePath(); }
    void SetActivePath(Object* camera, bool active) override {
        static_cast<RealtimeCamera*>(camera)->SetActivePath(active);
    }
    void SetFullscreen(bool on) override {
        if (gDevice) gDevice->SetFullscreen(on);
    }
};

ProgramRealtimeHost gRealtimeHost;

}  // namespace

SceneServices ProgramSceneServices() {
    SceneServices services;
    services.makeEffects = &MakeSceneEffects;
    services.render = &DrawScene;
    services.realtime = &gRealtimeHost;
    return services;
}
