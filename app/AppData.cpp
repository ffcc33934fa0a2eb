// The application's data: the data store with its base folder, and the resource caches.

#include "app/App.h"
#include "app/AppHost.h"
#include "app/DataStore.h"
#include "app/ExceptionAttacher.h"
#include "app/FilePaths.h"
#include "app/Resource.h"

void App::InitDataStore() {
    mDataStore = DataStore::Create();
    gDataStore = mDataStore.get();
    // A crash from here on leaves its report beside the log.
    SetCrashReportFolder(gBaseDir);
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
    mAnimationCache = mCaches->Add(std::make_unique<ResourceCache>());
    mModelCache = mCaches->Add(std::make_unique<ResourceCache>());
    mThumbnailCache = mCaches->Add(std::make_unique<ResourceCache>());
    mShaderCache = mCaches->Add(std::make_unique<ResourceCache>(false));
    mTextureCache = mCaches->Add(std::make_unique<ResourceCache>());
    mCubeTextureCache = mCaches->Add(std::make_unique<ResourceCache>());
    mSoundCache = mCaches->Add(std::make_unique<ResourceCache>());
    GetAppHost().AttachCaches(*this);
}

void App::OnLostDevice() {
    if (mCaches) mCaches->OnLostDevice();
    for (size_t i = 0; i < mTable.size(); ++i) {
        if (Control* c = mTable[i]) c->OnLostDevice();
    }
}

void App::OnResetDevice() {
    if (mCaches) mCaches->OnResetDevice();
    for (size_t i = 0; i < mTable.size(); ++i) {
        if (Control* c = mTable[i]) c->OnResetDevice();
    }
}

void App::ReleaseCaches() {
    if (!mCaches) return;  // start-up never got this far
    GetAppHost().DetachCaches();
    mCaches->Clear();
    mCaches.reset();
    mAnimationCache = mModelCache = mThumbnailCache = mShaderCache = nullptr;
    mTextureCache = mCubeTextureCache = mSoundCache = nullptr;
}

void App::PurgeCaches() {
    if (mCaches) mCaches->Purge(gTimeMs);
    mLastPurgeMs = gTimeMs;
}
