/*
 * Draws one frame of a scene in layers, flushing the context's deferred items before the tool and
 * again before the movie overlay so that a later layer lands on top, and makes a scene's effect
 * set.
 */
#include "render/SceneDraw.h"

#include "app/App.h"
#include "app/MovieRecorder.h"
#include "app/Scene.h"
#include "app/SceneTool.h"
#include "render/Device.h"
#include "render/EffectManager.h"
#include "render/RenderContext.h"

void DrawScene(Scene& scene, RenderContext& rc) {
    const bool capturing = gDevice && gDevice->GetCaptureState() == 1;
    const bool realtime = scene.IsRealtime();
    scene.GetObjectList().Render(rc);
    if (realtime && !capturing) scene.Effects().Manager().Render(rc);
    rc.FlushDeferred();
    if (SceneTool* tool = scene.CurrentTool(); !capturing && tool) {
        App::HandlerScope scope(tool);
        tool->Render(rc);
        // Flushed while the handler scope is still open, so the items the tool queued are drawn
        // inside it too.
        rc.FlushDeferred();
    }
    rc.FlushDeferred();
    if (MovieRecorder* movie = scene.Movie(); scene.IsRealtime() && movie) movie->Render(rc);
}

std::unique_ptr<SceneEffectList> MakeSceneEffects() { return std::make_unique<SceneEffects>(); }
