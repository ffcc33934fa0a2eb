// The scene's services: its effects and drawing, and the walkthrough host (the lightmap builder,
// the device's full-screen switch, the realtime cameras' paths, the lightmap pictures and the
// caches of the files a walkthrough uses), which the document may not reach itself.

#include "program/SceneHosts.h"

#include <memory>

#include "objects/RealtimeCamera.h"
#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/SceneDraw.h"
#include "render/Sound.h"
#include "terrain/Terrain.h"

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
    int CountPathFrames(Object* camera, float frameTime) override {
        return static_cast<RealtimeCamera*>(camera)->CountFrames(frameTime);
    }
    bool PathBackAtStart(Object* camera) override { return static_cast<RealtimeCamera*>(camera)->IsBackAtStart(); }
    bool SaveRealtimeData(Scene& scene, DataStream& stream, const std::string& folder, std::string& failedFile) override {
        // The terrain writes its picture while it saves its data; it goes into the same folder.
        const std::string previous = Terrain::LightmapSaveFolder();
        Terrain::SetLightmapSaveFolder(folder);
        scene.SaveLightmaps(stream);
        Terrain::SetLightmapSaveFolder(previous);
        return LightmapBuilder::SaveSheets(folder, &failedFile);
    }
    std::vector<const ResourceCache*> FileCaches() override {
        return {&render::TextureCacheInUse(), &render::CubeTextureCacheInUse(), &render::ModelCacheInUse(),
                &render::SoundCacheInUse()};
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
