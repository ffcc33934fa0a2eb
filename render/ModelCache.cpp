/*
 * Finds models, model instances and animations by name and makes them on first request. A getter
 * picks its cache anew on each call, looks the name up and, on a miss, builds the resource, fills
 * it and hands it to the cache, which owns it from then on while the caller keeps a plain pointer.
 * The registered cache pointers, the module's own caches and the running number live in one static
 * block. Nothing destroys that block at exit, so ReleaseModelCaches has to be called while the
 * textures still exist.
 */
#include "render/ModelCache.h"

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Resource.h"
#include "render/Animation.h"
#include "render/Model.h"

namespace render {

namespace {

// The raw pointers name caches owned elsewhere and are not deleted here. The unique pointers stay
// null until Pick finds neither a registered cache nor one from the application.
struct Caches {
    ResourceCache* models = nullptr;
    ResourceCache* animations = nullptr;
    std::unique_ptr<ResourceCache> ownModels;
    std::unique_ptr<ResourceCache> ownAnimations;
    int instanceCounter = 0;
};

// Never destroyed: at exit the texture caches that the models' materials point into may
// already be gone, so the module's own caches go only through ReleaseModelCaches.
Caches& C() {
    static Caches* c = new Caches;
    return *c;
}

// The member pointer lets one function serve both kinds of cache. Since the choice is repeated on
// each call, registering a cache later moves nothing over: what was made in the own cache stays
// there.
ResourceCache& Pick(ResourceCache* registered, ResourceCache* (App::*appCache)() const, std::unique_ptr<ResourceCache>& own) {
    if (registered) return *registered;
    if (gApp) {
        // The application may exist before it has made its caches; a null answer falls through to
        // the own cache.
        if (ResourceCache* cache = (gApp->*appCache)()) return *cache;
    }
    if (!own) own = std::make_unique<ResourceCache>();
    return *own;
}

ResourceCache& ModelCache() { return Pick(C().models, &App::ModelCache, C().ownModels); }
ResourceCache& AnimationCache() { return Pick(C().animations, &App::AnimationCache, C().ownAnimations); }

}  // namespace

ResourceCache& ModelCacheInUse() { return ModelCache(); }

void SetModelCaches(ResourceCache* models, ResourceCache* animations) {
    C().models = models;
    C().animations = animations;
}

void ReleaseModelCaches() {
    // Instances of the own cache only; those in a registered cache are left to its owner.
    if (C().ownModels) DeleteModelInstances(*C().ownModels);
    C().ownModels.reset();
    C().ownAnimations.reset();
    C().models = C().animations = nullptr;
    C().instanceCounter = 0;
}

Model* GetModel(std::string_view name) {
    ResourceCache& cache = ModelCache();
    if (auto* model = cache.FindAs<Model>(name)) return model;
    auto model = std::make_unique<Model>(name);
    model->Load();
    return static_cast<Model*>(cache.Add(std::move(model)));
}

Model* CreateModel(std::string_view name) {
    ResourceCache& cache = ModelCache();
    // The name must be free because the caller is about to fill the model in code, and a shared
    // one would be overwritten for its other holders.
    if (cache.Find(name)) {
        App::Fatal("Attempt to create duplicate model %s", std::string(name).c_str());
        return nullptr;
    }
    auto model = std::make_unique<Model>(name);
    model->MakeEmpty();
    return static_cast<Model*>(cache.Add(std::move(model)));
}

Model* GetModelInstance(std::string_view baseName, std::string_view instanceName) {
    std::string instance(instanceName);
    // With the counter at 2, base "oak" and no instance name give "oak|3". A repeated explicit
    // name finds the same instance again, while an empty one takes a fresh number.
    if (instance.empty()) instance = std::to_string(NextNameNumber());
    const std::string fullName = std::string(baseName) + "|" + instance;
    ResourceCache& cache = ModelCache();
    if (auto* model = cache.FindAs<Model>(fullName)) return model;
    Model* base = GetModel(baseName);
    auto model = std::make_unique<Model>(fullName);
    model->MakeInstance(base);
    return static_cast<Model*>(cache.Add(std::move(model)));
}

void DeleteModelInstance(Model* instance) {
    // A base model passed here is left alone, as instances may still share its meshes.
    if (instance && instance->IsInstance()) ModelCache().Delete(instance);
}

int NextNameNumber() { return ++C().instanceCounter; }

Animation* GetAnimation(std::string_view name) {
    ResourceCache& cache = AnimationCache();
    if (auto* animation = cache.FindAs<Animation>(name)) return animation;
    auto animation = std::make_unique<Animation>(name);
    animation->Load();
    return static_cast<Animation*>(cache.Add(std::move(animation)));
}

void DeleteModelInstances(ResourceCache& models) {
    // Newest first: an instance made from another instance goes before its base.
    for (std::size_t slot = models.SlotCount(); slot-- > 0;) {
        // Slots can be null. The loop head lowers the index before the body runs, so three slots
        // are visited as 2, 1, 0 and an empty cache not at all. The cast relies on the cache
        // holding nothing but models.
        auto* model = static_cast<Model*>(models.Slot(slot));
        if (model && model->IsInstance()) models.Delete(model);
    }
}

}  // namespace render
