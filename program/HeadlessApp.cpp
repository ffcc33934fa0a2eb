/*
 * Resets each owner in turn, users before what they use; gApp is cleared only once the App's
 * destructor has run.
 */
#include "program/HeadlessApp.h"

#include "app/App.h"
#include "app/AppSettings.h"
#include "render/Device.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/Shader.h"

void EndHeadlessApp(std::unique_ptr<App> app, std::unique_ptr<AppSettings> settings, std::unique_ptr<Device> device) {
    app.reset();
    gApp = nullptr;
    settings.reset();
    render::ReleaseModelCaches();
    device.reset();
    render::ReleaseResourceCaches();
    render::ReleaseEffectPool();
}
