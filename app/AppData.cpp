// The application's data: the data store with its base folder, and the resource caches.

#include "app/App.h"
#include "app/AppHost.h"
#include "app/DataStore.h"
#include "app/ExceptionAttacher.h"
#include "app/FilePaths.h"
#include "app/PreviewCache.h"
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
    mThumbnailCache = mCaches->Add(std::make_unique<PreviewCache>());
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
    mThumbnailCache = nullptr;
    mAnimationCache = mModelCache = mShaderCache = nullptr;
    mTextureCache = mCubeTextureCache = mSoundCache = nullptr;
}

void App::PurgeCaches() {
    if (mCaches) mCaches->Purge(gTimeMs);
    mLastPurgeMs = gTimeMs;
}

namespace {

// The entry of (path, variant), made with `make` on a miss, held by a new handle.
template <typename Make>
std::unique_ptr<PreviewRef> Thumbnail(PreviewCache* cache, const std::string& path, int variant, Make&& make) {
    if (!cache) return nullptr;
    int slot = cache->Find(path, variant);
    if (slot < 0) slot = cache->Add(path, make(), variant);
    return std::make_unique<PreviewRef>(*cache, slot);
}

}  // namespace

std::unique_ptr<PreviewRef> App::GetTextureThumbnail(const std::string& path) {
    return Thumbnail(mThumbnailCache, path, 0, [&] { return PreviewCache::LoadTextureThumbnail(path); });
}

std::unique_ptr<PreviewRef> App::GetModelThumbnail(const std::string& path, const UserMaterialList* overrides) {
    const int variant = overrides ? GetAppHost().MaterialListHash(overrides) : 0;
    return Thumbnail(mThumbnailCache, path, variant,
                     [&] { return PreviewCache::RenderModelThumbnail(path, overrides, variant); });
}

std::unique_ptr<PreviewRef> App::GetStoredThumbnail(const std::string& path) {
    return Thumbnail(mThumbnailCache, path, 0, [&] { return PreviewCache::LoadStoredThumbnail(path); });
}
