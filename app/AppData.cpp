// The application's data: the data store with its base folder, and the resource caches.

#include "app/App.h"
#include "app/DataStore.h"
#include "app/Resource.h"

void App::InitDataStore() {
    mDataStore = DataStore::Create();
    gDataStore = mDataStore.get();
}

void App::LogDataStore() {
    if (mDataStore) mDataStore->LogStatus();
}

void App::ReleaseDataStore() {
    gDataStore = nullptr;
    mDataStore.reset();
}

void App::InitCaches() {
    mCaches = std::make_unique<ResourceCacheList>();
    // The fixed order of the purge and of the device broadcasts: animations, models,
    // thumbnails, shaders, textures, cube textures, sounds. Compiled shaders are kept for the
    // whole run.
    mCaches->Add(std::make_unique<ResourceCache>());
    mCaches->Add(std::make_unique<ResourceCache>());
    mCaches->Add(std::make_unique<ResourceCache>());
    mCaches->Add(std::make_unique<ResourceCache>(false));
    mCaches->Add(std::make_unique<ResourceCache>());
    mCaches->Add(std::make_unique<ResourceCache>());
    mCaches->Add(std::make_unique<ResourceCache>());
}

void App::ReleaseCaches() {
    if (mCaches) mCaches->Clear();
    mCaches.reset();
}

void App::PurgeCaches() {
    if (mCaches) mCaches->Purge(gTimeMs);
    mLastPurgeMs = gTimeMs;
}
