// The renderer's resource getters and default textures.

#include "render/RenderResources.h"

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/Resource.h"
#include "render/Device.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace render {

namespace {

// Looks up textures, cube textures and shaders by name and makes the missing ones on demand. A
// getter asks for the cache of its kind, which is the registered one if set and otherwise one made
// here at first need, then returns the entry found or adds a new one that the cache owns. The
// state is shared through one static record, which also holds the references that keep the default
// textures. Those references must go before the caches do, and a cache has to be registered before
// the first request if its entries are to land there.
struct Caches {
    ResourceCache* textures = nullptr;
    ResourceCache* cubes = nullptr;
    ResourceCache* shaders = nullptr;
    std::unique_ptr<ResourceCache> ownTextures;
    std::unique_ptr<ResourceCache> ownCubes;
    std::unique_ptr<ResourceCache> ownShaders;
    // Declared after the owned caches, so these references are destroyed first, while the textures
    // they name still exist.
    std::vector<ResourceRef> defaults;
    ResourceRef white;
};

// The function-local static is built at the first call, so a getter works whatever the order of
// static initialisation.
Caches& C() {
    static Caches c;
    return c;
}

// `own` is taken by reference because the cache made here has to stay in the record for later
// calls. It stays there unused while a registered cache takes precedence.
ResourceCache& Pick(ResourceCache* registered, std::unique_ptr<ResourceCache>& own, bool purgeable) {
    if (registered) return *registered;
    if (!own) own = std::make_unique<ResourceCache>(purgeable);
    return *own;
}

ResourceCache& TextureCache() { return Pick(C().textures, C().ownTextures, true); }
ResourceCache& CubeCache() { return Pick(C().cubes, C().ownCubes, true); }
ResourceCache& ShaderCache() { return Pick(C().shaders, C().ownShaders, false); }

// These three have names of their own because code below asks for them again, and the same string
// must reach the same cache entry.
constexpr const char* kWhite = "data\\default\\default_white.jpg";
constexpr const char* kNearDetail = "data\\default\\default_near_detail.jpg";
constexpr const char* kFarDetail = "data\\default\\default_far_detail.jpg";
constexpr const char* kDefaultTextures[] = {
    "data\\ui\\CtrlPoint.tga", "data\\ui\\SelCtrlPoint.tga", "data\\ui\\FirstCtrlPoint.tga", kWhite,
    "data\\default\\default_lmap.jpg", kNearDetail, kFarDetail,
};

}  // namespace

// Ask again after registering or releasing caches: the choice may have changed, and a release
// destroys the module's own cache.
ResourceCache& TextureCacheInUse() { return TextureCache(); }
ResourceCache& CubeTextureCacheInUse() { return CubeCache(); }

// Entries already made in the module's own caches are not moved across; later lookups simply go to
// the new cache.
void SetResourceCaches(ResourceCache* textures, ResourceCache* cubeTextures, ResourceCache* shaders) {
    C().textures = textures;
    C().cubes = cubeTextures;
    C().shaders = shaders;
}

void ReleaseResourceCaches() {
    // The default references go first, because they point at textures that the caches below own.
    ReleaseDefaultTextures();
    C().ownShaders.reset();
    C().ownCubes.reset();
    C().ownTextures.reset();
    C().textures = C().cubes = C().shaders = nullptr;
}

Texture* GetTexture(std::string_view name, bool transparent) {
    ResourceCache& cache = TextureCache();
    if (auto* t = cache.FindAs<Texture>(name)) {
        if (transparent) {
            // GetSceneTexture can leave an entry that has not been loaded, so Use comes before the
            // question about transparency.
            t->Use();
            // The key is red 255, green 0, blue 255. The change is made to the shared texture, so
            // earlier holders of the pointer see it too; the test keeps a second request from
            // keying it again.
            if (!t->HasTransparency()) t->SetAlpha(0, 0x00FF00FFu, true);
        }
        return t;
    }
    auto texture = std::make_unique<Texture>(name);
    // Has to precede Load, which applies the colour key while reading the picture.
    if (transparent) texture->SetTransparent(true);
    texture->Load();
    return static_cast<Texture*>(cache.Add(std::move(texture)));
}

Texture* FindTexture(std::string_view name) { return TextureCache().FindAs<Texture>(name); }

Texture* CreateTexture(std::string_view name, int width, int height, gpu::Format format, int levels) {
    ResourceCache& cache = TextureCache();
    if (cache.Find(name)) {
        // A string_view need not end in a zero byte, which %s relies on, hence the temporary
        // string.
        App::Fatal("Texture %s already exists", std::string(name).c_str());
        return nullptr;
    }
    auto texture = std::make_unique<Texture>(name);
    // Create takes the level count before the format, the reverse of this function's own
    // parameters.
    texture->Create(width, height, levels, format);
    return static_cast<Texture*>(cache.Add(std::move(texture)));
}

CubeTexture* GetCubeTexture(std::string_view name) {
    ResourceCache& cache = CubeCache();
    if (auto* c = cache.FindAs<CubeTexture>(name)) return c;
    auto cube = std::make_unique<CubeTexture>(name);
    cube->Load();
    return static_cast<CubeTexture*>(cache.Add(std::move(cube)));
}

Resource* GetSceneTexture(std::string_view name, TextureCacheKind kind, bool loadNow) {
    const bool cube = kind == TextureCacheKind::CubeTexture;
    // The kinds have separate caches, so one name can stand for both a flat and a cube texture.
    ResourceCache& cache = cube ? CubeCache() : TextureCache();
    Resource* resource = cache.Find(name);
    if (!resource) {
        std::unique_ptr<Resource> made;
        if (cube) {
            made = std::make_unique<CubeTexture>(name);
        } else {
            made = std::make_unique<Texture>(name);
        }
        // The entry goes in unloaded; Use below loads it when the caller wants it now.
        resource = cache.Add(std::move(made));
    }
    if (!loadNow) return resource;
    resource->Use();
    const bool ownFile = cube ? static_cast<CubeTexture*>(resource)->IsLoadedFromFile()
                              : (static_cast<Texture*>(resource)->Flags() & Texture::kLoaded) != 0;
    // A null answer leaves the entry in the cache. After a failed load, the same name asked for
    // without `loadNow` still returns the resource.
    return ownFile ? resource : nullptr;
}

Shader* GetShader(std::string_view name) {
    // This test comes before the lookup, so without a hardware device no shader entry is made
    // either.
    if (!gDevice || gDevice->IsSoftware()) return nullptr;
    ResourceCache& cache = ShaderCache();
    if (auto* s = cache.FindAs<Shader>(name)) return s;
    return static_cast<Shader*>(cache.Add(std::make_unique<Shader>(name)));
}

void PreloadShaders() {
    if (!gDataStore) return;
    std::vector<std::string> files;
    gDataStore->Enumerate(kFileKindEffect, "data\\shader\\", files);
    // The returned pointers are dropped because the cache keeps the shaders.
    for (const std::string& f : files) GetShader(f);
}

void LoadDefaultTextures() {
    // Clearing first keeps a repeated call at seven references instead of fourteen.
    ReleaseDefaultTextures();
    for (const char* name : kDefaultTextures) C().defaults.emplace_back(GetTexture(name));
    // The loop has just cached both detail textures, so these calls find the same objects and fade
    // them in place.
    GetTexture(kNearDetail)->FadeMipsToGrey(true);
    GetTexture(kFarDetail)->FadeMipsToGrey(false);
}

void ReleaseDefaultTextures() {
    C().defaults.clear();
    C().white.Clear();
}

Texture* DefaultWhiteTexture() {
    // Fetched on first use, so it also works before LoadDefaultTextures, and fetched again after a
    // release has cleared it.
    if (!C().white) C().white.Set(GetTexture(kWhite));
    return C().white.As<Texture>();
}

void BroadcastLostDevice() {
    // Goes through the accessors, so the caches told are the ones the getters use now, registered
    // or own.
    for (ResourceCache* cache : {&ShaderCache(), &TextureCache(), &CubeCache()}) cache->OnLostDevice();
}

void BroadcastResetDevice() {
    for (ResourceCache* cache : {&ShaderCache(), &TextureCache(), &CubeCache()}) cache->OnResetDevice();
}

}  // namespace render
