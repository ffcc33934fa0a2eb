#pragma once

// The answers a scene object gives when all it shows is one model of its own (houses,
// retaining walls): picking against the model, its bounds, and the model's part in the
// lightmap passes and in the saver's realtime data. A null model answers as an empty one.

#include "app/math/BoundingBox.h"

class DataStream;
class LightmapContext;
class Model;
class Object;
struct HitQuery;

namespace modelobject {

// When the query wants `owner`, tests the model; a nearer hit makes `owner` the hit object.
void HitTest(Model* model, Object& owner, HitQuery& query);
// The model's world bounds (empty without a model).
BoundingBox Bounds(Model* model);
void AddToLightmap(Model* model, LightmapContext& context);
void ClearLightmap(Model* model);
void SaveLightmap(Model* model, DataStream& stream);
// True without a model: there is nothing the stored data could fail to fit.
bool LoadLightmap(Model* model, DataStream& stream);

}  // namespace modelobject
