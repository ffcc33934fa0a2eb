// The application's model and animation getters: the caches live in the App, the work in the
// renderer's model cache.

#include "app/App.h"
#include "render/ModelCache.h"

Model* App::GetModel(const std::string& name) { return render::GetModel(name); }

Model* App::CreateModel(const std::string& name) { return render::CreateModel(name); }

Model* App::GetModelInstance(const std::string& baseName, const std::string& instanceName) {
    return render::GetModelInstance(baseName, instanceName);
}

Animation* App::GetAnimation(const std::string& name) { return render::GetAnimation(name); }
