#pragma once

// Picking and bounds of a scene object that shows one model (houses, decks, stairs, wall
// objects): each takes the object's model (null when it has none) and stamps it as used, so
// that the objects' overrides are one line each.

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
// The empty box without a model.
BoundingBox GetBounds(Model* model);

}  // namespace modelobject
