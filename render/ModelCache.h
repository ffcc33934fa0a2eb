#pragma once

// The getters of models and animations by name. The application registers its model and
// animation caches here (App::InitCaches); until it does (tools, tests) the getters use caches
// of their own, and failing that the application's caches when it has made them.
//
// Model instances share the meshes of a base model and own their node matrices, so that each
// can be posed on its own: "<base name>|<instance name>", the instance name being a counter
// when none is given.

#include <string_view>

class Animation;
class Model;
class ResourceCache;

namespace render {

// Either may be null: the application's cache, else one of this module's own.
void SetModelCaches(ResourceCache* models, ResourceCache* animations);
// Deletes the module's own caches (instances before the models they share) and forgets the
// registered ones; the instance counter starts again. Call before the texture caches go.
void ReleaseModelCaches();

// The cached model, made and loaded (or the default stand-in) on first request.
Model* GetModel(std::string_view name);
// A new empty model built in code, counted as loaded; a name already cached ends the program
// with "Attempt to create duplicate model %s".
Model* CreateModel(std::string_view name);
// The instance "<base>|<instance>" (an empty instance name takes the next counter value,
// "1" first), made from the base model on first request.
Model* GetModelInstance(std::string_view baseName, std::string_view instanceName);
// Deletes one instance at once and frees its slot (a picture's private copy, done with).
void DeleteModelInstance(Model* instance);
// Raises the counter that numbers unnamed instances and answers it: the one running number
// of generated model names ("Building%d"), so that no two of them meet in the cache.
int NextNameNumber();
Animation* GetAnimation(std::string_view name);

// The model cache the getters use now (the application's, else the module's own).
ResourceCache& ModelCacheInUse();

// Deletes every model instance in the cache and frees its slot, before the base models go
// (shutdown).
void DeleteModelInstances(ResourceCache& models);

}  // namespace render
