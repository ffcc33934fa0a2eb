#pragma once

// The answers a scene object gives when all it shows is one model of its own (houses, decks,
// stairs, wall objects, retaining walls, fences): picking against the model, its screen
// rectangle and bounds (the lightmap passes are render/ModelLighting's). Each stamps the model
// as used, so the objects' overrides are one line each; a null model answers as an empty one.

#include "app/math/BoundingBox.h"
#include "platform/window/WinTypes.h"

class Model;
class Object;
struct HitQuery;

namespace modelobject {

// The query's object test first, then the model's triangles (its screen pick forced with
// `forceScreenPick`); a nearer hit names `object`.
void HitTest(Model* model, Object* object, HitQuery& query, bool forceScreenPick);
// False without a model or an output.
bool GetScreenRect(Model* model, wnd::RECT* out);
// The model's world bounds (empty without a model).
BoundingBox GetBounds(Model* model);

}  // namespace modelobject
