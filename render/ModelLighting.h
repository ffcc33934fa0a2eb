#pragma once

// The baked-lighting operations of a scene object that shows one model (placed models, houses,
// wall objects): each takes the object's model (null when it has none), stamps it as used and
// forwards to it, so that the objects' overrides are one line each.

class DataStream;
class LightmapContext;
class Model;

namespace modellighting {

// The model's pass of a lightmap build; nothing when the context is no lightmap builder's.
void AddToLightmap(Model* model, LightmapContext& context);
void ClearLightmap(Model* model);
void SaveLightmap(Model* model, DataStream& stream);
// True without a model: nothing of the stored data belongs to it.
bool LoadLightmap(Model* model, DataStream& stream);

}  // namespace modellighting
