#include "app/AppHost.h"

#include "app/App.h"
#include "app/ImageFilters.h"

namespace {

AppHost* gAppHost = nullptr;

}  // namespace

// The neutral host: nobody to ask, and nothing to answer with.
int AppHost::Prompt(int, const std::string&, unsigned) { return IDCANCEL; }

Model* AppHost::GetModel(const std::string&) { return nullptr; }

Model* AppHost::CreateModel(const std::string&) { return nullptr; }

Model* AppHost::GetModelInstance(const std::string&, const std::string&) { return nullptr; }

Animation* AppHost::GetAnimation(const std::string&) { return nullptr; }

std::unique_ptr<Bitmap> AppHost::RenderModelThumbnail(const std::string&, const UserMaterialList*, int) {
    return nullptr;
}

int AppHost::NextNameNumber() {
    static int number = 0;
    return ++number;
}

void SetAppHost(AppHost* host) { gAppHost = host; }

AppHost& GetAppHost() {
    // A function-local neutral host: an App may be asked before any static of this file is
    // made (a test's set-up that runs at load).
    static AppHost neutral;
    return gAppHost ? *gAppHost : neutral;
}
