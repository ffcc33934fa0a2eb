#pragma once

// The answers a scene object gives when all it shows is one model of its own (houses, decks,
// stairs, wall objects, retaining walls, fences, borders, fountains, accessories, pictures,
// texts, the tree designer): its drawing, picking against the model, its screen rectangle,
// bounds and root matrix, and the placement of a model built from an outline (the lightmap
// passes are render/ModelLighting's). Each stamps the model as used, so that a purged model is
// made again before it is asked and the objects' overrides are one line each; a null model
// answers as an empty one.

#include <cstdint>

#include "app/math/BoundingBox.h"
#include "app/math/Matrix.h"
#include "platform/window/WinTypes.h"

class Model;
class Object;
class RenderContext;
class Shape;
struct HitQuery;

namespace modelobject {

// Under simplified drawing an unselected object is only its model's box in `boxColour`. True
// when nothing more is to be drawn: the box was drawn, or there is no model.
bool DrawSimplified(Model* model, const Object& object, RenderContext& rc, std::uint32_t boxColour);
// The whole drawing: the box under simplified drawing, else the model and, when the object is
// selected on its own (in no group), its outline in `outlineColour` (with its points while the
// scene edits points), or the model's screen rectangle when it has no outline.
void Draw(Model* model, const Object& object, RenderContext& rc, std::uint32_t boxColour, const Shape* outline,
          std::uint32_t outlineColour);
// The selection mark of `Draw` alone, for objects that draw their model their own way.
void DrawSelection(Model* model, const Object& object, RenderContext& rc, const Shape* outline,
                   std::uint32_t outlineColour);

// The query's object test first, then the model's triangles (its screen pick forced with
// `forceScreenPick`); a nearer hit names `object`.
void HitTest(Model* model, Object* object, HitQuery& query, bool forceScreenPick);
// False without a model or an output.
bool GetScreenRect(Model* model, wnd::RECT* out);
// The model's world bounds (empty without a model).
BoundingBox GetBounds(Model* model);
// The model's root-node matrix, which places it; `fallback` without a model or a root.
const Matrix* RootMatrix(Model* model, const Matrix* fallback);

// The placement of an object whose model is built from its outline in world space (houses,
// decks, fences): moving the object sets the outline's placement and carries the built model
// along by the root matrix (inverse of the placement it was built at) x (new placement), so a
// move need not rebuild at once. Not copied between objects: each owns one.
class BuiltPlacement {
public:
    // After a build from `outline`: remembers the inverse of its placement. A placement that
    // cannot be inverted keeps the previous inverse, logged as "<class>: placement cannot be
    // inverted, keeping the previous one" with `owner`'s class name.
    void Built(const Object& owner, const Shape& outline);
    // The guard of the object's SetMatrix: a placement that is not finite or cannot be inverted
    // is refused, logged as "<class>: ignoring a placement that cannot be inverted", and false
    // comes back with nothing changed. Otherwise the outline takes `m`, the model's root (when
    // there is one) follows it, and true.
    bool Place(const Object& owner, Shape& outline, Model* model, const Matrix& m);

private:
    Matrix mBuildInverse;
};

}  // namespace modelobject
