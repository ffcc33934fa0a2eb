#pragma once

// What the scene asks of the layers above the document: its live effects, the drawing of a
// frame, and the walkthrough's steps that need the device, the lightmap builder and the camera
// paths. The program installs the implementations before any scene is made; the scene holds
// only these interfaces.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataStream;
class Effect;
class Object;
class RenderContext;
class ResourceCache;
class Scene;
class SceneEffects;
struct Vec3;

// The scene's live effects with their definition library, made with the scene.
class SceneEffectList {
public:
    virtual ~SceneEffectList() = default;

    // The owner (null for none) is recorded and the effect appended.
    virtual void AddEffect(Effect* effect, Object* owner) = 0;
    // The library's effect of that definition, added with its owner; null when none is made.
    virtual Effect* CreateEffect(std::string_view name, const Vec3& position, const Vec3& direction, Object* owner) = 0;
    // Null removes every effect; otherwise the owner's effects.
    virtual void RemoveEffectsOf(Object* owner) = 0;
    virtual void RemoveEffect(Effect* effect) = 0;
    // One frame of the live effects, and dropping them all (a cancelled walkthrough start).
    virtual void UpdateEffects() = 0;
    virtual void ClearEffects() = 0;
    // The full set, for the layers that know it (the lightmap builder, the effects' tests).
    virtual SceneEffects& Full() = 0;
};

// The walkthrough's steps that reach past the document, called in the order the start and
// stop have always kept.
class SceneRealtimeHost {
public:
    virtual ~SceneRealtimeHost() = default;

    // The scene's lightmaps with the builder's progress dialog; false when the user cancelled.
    virtual bool BuildLightmaps(Scene& scene) = 0;
    // A camera path (an object of the realtime camera class) chosen for the walk, or not.
    virtual bool IsActivePath(Object* camera) = 0;
    virtual void SetActivePath(Object* camera, bool active) = 0;
    // The device's full-screen switch around a full-screen walkthrough.
    virtual void SetFullscreen(bool on) = 0;
    // What a movie asks of the camera path it follows: the frames of one loop at a fixed frame
    // time in seconds, plus 1 (0 for a path that cannot fly), counted without moving anything;
    // and whether the flight has come back to its first point.
    virtual int CountPathFrames(Object* camera, float frameTime) = 0;
    virtual bool PathBackAtStart(Object* camera) = 0;
    // The realtime data of the running walkthrough: every object's data in render-list order
    // into `stream`, and the lightmap pictures the objects and the bake made (the terrain's,
    // the bake's sheets) as files in `folder`. False, with the file that failed in
    // `failedFile`, when a picture could not be written.
    virtual bool SaveRealtimeData(Scene& scene, DataStream& stream, const std::string& folder, std::string& failedFile) = 0;
    // The caches of the files a walkthrough loads, in the order the package writer copies
    // them: textures, cube textures, models, sounds.
    virtual std::vector<const ResourceCache*> FileCaches() = 0;
};

// Installed once by the program: the maker of each scene's effects, the frame's drawing and
// the walkthrough host.
using SceneEffectsFactory = std::unique_ptr<SceneEffectList> (*)();
using SceneRenderer = void (*)(Scene& scene, RenderContext& rc);
struct SceneServices {
    SceneEffectsFactory makeEffects = nullptr;
    SceneRenderer render = nullptr;
    SceneRealtimeHost* realtime = nullptr;
};
