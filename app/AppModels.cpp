// The application's model and animation getters: the caches live in the App, the work in the
// layer the host reaches (the renderer's model cache in the program).

#include "app/App.h"
#include "app/AppHost.h"

Model* App::GetModel(const std::string& name) { return GetAppHost().GetModel(name); }

Model* App::CreateModel(const std::string& name) { return GetAppHost().CreateModel(name); }

Model* App::GetModelInstance(const std::string& baseName, const std::string& instanceName) {
    return GetAppHost().GetModelInstance(baseName, instanceName);
}

Animation* App::GetAnimation(const std::string& name) { return GetAppHost().GetAnimation(name); }
