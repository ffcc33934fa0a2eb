#include "app/AppHost.h"

#include "app/App.h"

namespace {

AppHost* gAppHost = nullptr;

}  // namespace

int AppHost::Prompt(int stringId, const std::string& argument, unsigned style) {
    (void)stringId;
    (void)argument;
    (void)style;
    return IDCANCEL;
}

Model* AppHost::GetModel(const std::string& name) {
    (void)name;
    return nullptr;
}

Model* AppHost::CreateModel(const std::string& name) {
    (void)name;
    return nullptr;
}

Model* AppHost::GetModelInstance(const std::string& baseName, const std::string& instanceName) {
    (void)baseName;
    (void)instanceName;
    return nullptr;
}

Animation* AppHost::GetAnimation(const std::string& name) {
    (void)name;
    return nullptr;
}

void SetAppHost(AppHost* host) { gAppHost = host; }

AppHost& GetAppHost() {
    // A function-local neutral host: an App may be asked before any static of this file is
    // made (a test's set-up that runs at load).
    static AppHost neutral;
    return gAppHost ? *gAppHost : neutral;
}
