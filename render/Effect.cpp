/*
 * Detaches a dying effect from its manager and turns a definition's texture value into a list of
 * frames, using lookups the caller supplies.
 */
#include "render/Effect.h"

#include "app/DataStore.h"
#include "app/Resource.h"
#include "render/EffectManager.h"
#include "render/RenderResources.h"
#include "render/Texture.h"

Effect::~Effect() {
    if (mManager) mManager->Forget(this);
}

void LoadEffectTextures(const KeyValueFile& keys, std::vector<ResourceRef>& textures,
                        const TextureSequenceSource& source) {
    std::string name;
    keys.GetString("Texture", name, "");
    LoadTextureSequence(name.empty() ? std::string(kDefaultTextureName) : name, textures, source);
}

TextureSequenceSource EffectTextureSource() {
    // The second function's cast relies on being given what the first returned. Without a data
    // store, the third reports every name as missing.
    return {[](const std::string& name) -> Resource* { return render::GetTexture(name); },
            [](Resource& texture) { return (static_cast<Texture&>(texture).Flags() & Texture::kLoaded) != 0; },
            [](const std::string& name) { return gDataStore && gDataStore->Exists(MakeRelativePath(name)); }};
}
