#pragma once

// The answers a scene object gives when all it shows is one model of its own (houses, decks,
// stairs, wall objects, retaining walls): picking against the model, its screen rectangle and
// bounds, and the model's part in the lightmap passes and in the saver's realtime data. Each
// stamps the model as used, so the objects' overrides are one line each; a null model answers
// as an empty one.

#include "app/math/BoundingBox.h"
#include "platform/window/WinTypes.h"

class DataStream;
class LightmapContext;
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
void AddToLightmap(Model* model, LightmapContext& context);
void ClearLightmap(Model* model);
void SaveLightmap(Model* model, DataStream& stream);
// True without a model: there is nothing the stored data could fail to fit.
bool LoadLightmap(Model* model, DataStream& stream);

}  // namespace modelobject
