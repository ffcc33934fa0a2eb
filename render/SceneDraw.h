#pragma once

// The scene's frame as the device draws it, and the effect set each scene is made with: the
// two parts of the document that need the device and the effects.

#include <memory>

class RenderContext;
class Scene;
class SceneEffectList;

// The objects, then the live effects while the walkthrough runs, then the current tool and the
// movie's overlay. While the device captures the still background only the static scene is drawn.
void DrawScene(Scene& scene, RenderContext& rc);

// A scene's effects: the live list and the definition library, read now.
std::unique_ptr<SceneEffectList> MakeSceneEffects();
