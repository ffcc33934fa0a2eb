/*
 * Loads resources on demand, counts who holds them and unloads idle ones, using one number as both
 * state and age: a last-use stamp of 0 means not loaded. ResourceRef moves the counts, Use moves
 * the stamp, and the purge, called on the list and passed to each purgeable cache, reads both. A
 * cache finds a resource through a map from name to slot number, so a slot must keep its index
 * while its resource lives.
 */
#include "app/Resource.h"

#include "app/App.h"
#include "app/FilePaths.h"

// ---------------------------------------------------------------------------------------------
// Resource

Resource::Resource(std::string_view name) : mName(MakeRelativePath(name)) {}

Resource::~Resource() = default;

void Resource::Use() {
    if (mLastUseMs == 0) Load();
    MarkLoaded();
}

void Resource::MarkLoaded() { mLastUseMs = gTimeMs != 0 ? gTimeMs : 1; }

// ---------------------------------------------------------------------------------------------
// ResourceRef

ResourceRef& ResourceRef::operator=(ResourceRef&& other) noexcept {
    if (this != &other) {
        // Gives up the hold on the old resource; the new pointer is then taken over with its count
        // unchanged, since the other reference loses it.
        Set(nullptr);
        mResource = other.mResource;
        other.mResource = nullptr;
    }
    return *this;
}

void ResourceRef::Set(Resource* resource) {
    // Counting the new resource before releasing the old keeps the count from dipping when both
    // are the same.
    if (resource) resource->AddUse();
    if (mResource) mResource->ReleaseUse();
    mResource = resource;
}

// ---------------------------------------------------------------------------------------------
// ResourceCache

ResourceCache::~ResourceCache() {
    mByName.clear();
    while (!mSlots.empty()) mSlots.pop_back();
}

Resource* ResourceCache::Find(std::string_view name) const {
    const auto it = mByName.find(MakeRelativePath(name));
    return it == mByName.end() ? nullptr : mSlots[it->second].get();
}

Resource* ResourceCache::Add(std::unique_ptr<Resource> resource) {
    if (!resource) return nullptr;
    std::size_t slot = 0;
    while (slot < mSlots.size() && mSlots[slot]) ++slot;
    if (slot == mSlots.size()) mSlots.emplace_back();
    Resource* raw = resource.get();
    mSlots[slot] = std::move(resource);
    raw->AddUse();
    mByName.insert_or_assign(raw->Name(), slot);
    return raw;
}

void ResourceCache::Delete(Resource* resource) {
    for (std::size_t slot = 0; slot < mSlots.size(); ++slot) {
        if (mSlots[slot].get() != resource) continue;
        const auto it = mByName.find(resource->Name());
        // With two resources of one name in slots 2 and 5, the map points at 5, so deleting the
        // one in slot 2 must leave the entry alone.
        if (it != mByName.end() && it->second == slot) mByName.erase(it);
        // The slot stays as a null entry, because erasing it would shift the indices held in
        // mByName.
        mSlots[slot].reset();
        return;
    }
}

void ResourceCache::Purge(std::uint32_t limitMs) {
    for (const auto& resource : mSlots) {
        if (resource && resource->IsLoaded() && resource->UseCount() == 1 &&
            resource->LastUseMs() < limitMs) {
            resource->Unload();
            resource->MarkUnloaded();
        }
    }
}

void ResourceCache::OnLostDevice() {
    for (const auto& resource : mSlots) {
        if (resource) resource->OnLostDevice();
    }
}

void ResourceCache::OnResetDevice() {
    for (const auto& resource : mSlots) {
        if (resource) resource->OnResetDevice();
    }
}

// ---------------------------------------------------------------------------------------------
// ResourceCacheList

ResourceCacheList::~ResourceCacheList() { Clear(); }

void ResourceCacheList::Purge(std::uint32_t nowMs) {
    // Below 1000 the unsigned subtraction would wrap: a clock of 500 gives a limit near 4.29
    // billion, and every idle resource would look old.
    if (nowMs < 1001) return;
    for (const auto& cache : mCaches) {
        if (cache->IsPurgeable()) cache->Purge(nowMs - 1000);
    }
}

void ResourceCacheList::OnLostDevice() {
    for (const auto& cache : mCaches) cache->OnLostDevice();
}

void ResourceCacheList::OnResetDevice() {
    for (const auto& cache : mCaches) cache->OnResetDevice();
}

void ResourceCacheList::Clear() {
    for (auto& cache : mCaches) cache.reset();
    mCaches.clear();
}
