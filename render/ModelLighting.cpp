/*
 * Forwards lightmap work to a model, in each case after Use, so that the tree it walks is loaded.
 * A null model is accepted throughout.
 */
#include "render/ModelLighting.h"

#include "app/Object.h"
#include "render/LightmapBuilder.h"
#include "render/Model.h"

namespace modellighting {

void AddToLightmap(Model* model, LightmapContext& context) {
    LightmapBuilder* builder = LightmapBuilder::From(context);
    // Checked before Use: with another kind of context the model is not even stamped.
    if (!model || !builder) return;
    model->Use();
    model->LightmapPass(*builder);
}

void ClearLightmap(Model* model) {
    if (!model) return;
    model->Use();
    model->ClearLightmaps();
}

void SaveLightmap(Model* model, DataStream& stream) {
    if (!model) return;
    model->Use();
    model->WriteLighting(stream);
}

bool LoadLightmap(Model* model, DataStream& stream) {
    if (!model) return true;
    model->Use();
    return model->ReadLighting(stream);
}

}  // namespace modellighting
