#pragma once

// What the scene objects that show one model, placed by its root node's matrix, share: the
// accessory family and the tree designer. Each call takes the object's model (null: nothing
// there yet) and touches it first, so a purged model is made again before it is asked.

#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "platform/window/WinTypes.h"

class Model;
class Object;
struct HitQuery;

namespace placedmodel {

// The root node's matrix; `fallback` without a model or a root.
const Matrix* RootMatrix(Model* model, const Matrix* fallback);
// The model's world-space bounds into `out` (empty without a model); answers `out`.
const BoundingBox& Bounds(Model* model, BoundingBox& out);
bool ScreenRect(Model* model, wnd::RECT* out);
// The model's ray test for `owner`, which becomes the hit object when the model took a nearer
// hit. A selected owner is also picked by its screen rectangle.
void HitTest(Object& owner, Model* model, HitQuery& query);
// `position` turned by `angle` radians about the vertical through `pivot` (the rotate tool).
Vec3 TurnAbout(const Vec3& position, const Vec3& pivot, float angle);

}  // namespace placedmodel
