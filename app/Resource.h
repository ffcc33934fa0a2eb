#pragma once

// Named, reference-counted assets loaded from files (textures, cube textures, shaders, models,
// sounds, animations) and the caches that own them.
//
// A cache owns its resources for the program's life; use counts never delete anything. They
// only decide what the once-a-second purge may unload: a resource held by nothing but its
// cache, unused for a second, gives up its data and loads again on its next use.
// Everything here runs on the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FileHelpers.h"

class Resource {
public:
    // `name` is stored relative to the base folder (MakeRelativePath).
    explicit Resource(std::string_view name);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    // Each kind reads its file (falling back to the default asset of its kind) and then calls
    // MarkLoaded; Unload frees the data and calls MarkUnloaded.
    virtual void Load() = 0;
    virtual void Unload() = 0;

    // Loads the resource when it is not loaded, then stamps it as used this frame.
    void Use();

    const std::string& Name() const { return mName; }
    bool IsLoaded() const { return mLastUseMs != 0; }
    std::uint32_t LastUseMs() const { return mLastUseMs; }
    int UseCount() const { return mUseCount; }
    void AddUse() { ++mUseCount; }
    void ReleaseUse() { --mUseCount; }

protected:
    // Stamps the frame clock as the last use. A load at clock 0 (before the first frame) is
    // stamped 1, because a stamp of 0 means "not loaded" and would load the data a second time.
    void MarkLoaded();
    void MarkUnloaded() { mLastUseMs = 0; }

private:
    friend class ResourceCache;
    int mUseCount = 0;
    std::uint32_t mLastUseMs = 0;
    std::string mName;
};

// A counted hold on a resource: while any ResourceRef holds it, the purge leaves it loaded.
class ResourceRef {
public:
    ResourceRef() = default;
    explicit ResourceRef(Resource* resource) { Set(resource); }
    ResourceRef(const ResourceRef& other) { Set(other.mResource); }
    ResourceRef(ResourceRef&& other) noexcept : mResource(other.mResource) { other.mResource = nullptr; }
    ResourceRef& operator=(const ResourceRef& other) {
        Set(other.mResource);
        return *this;
    }
    ResourceRef& operator=(ResourceRef&& other) noexcept;
    ~ResourceRef() { Set(nullptr); }

    void Set(Resource* resource);
    void Clear() { Set(nullptr); }
    Resource* Get() const { return mResource; }
    template <typename T>
    T* As() const { return static_cast<T*>(mResource); }
    Resource* operator->() const { return mResource; }
    explicit operator bool() const { return mResource != nullptr; }

private:
    Resource* mResource = nullptr;
};

// The resources of one kind, by name without case. The cache holds one use of each.
class ResourceCache {
public:
    explicit ResourceCache(bool purgeable = true) : mPurgeable(purgeable) {}
    // Deletes every resource, whatever its use count, newest slot first (a model instance
    // goes before the base model it holds).
    virtual ~ResourceCache();
    ResourceCache(const ResourceCache&) = delete;
    ResourceCache& operator=(const ResourceCache&) = delete;

    // The resource of that name (normalised with MakeRelativePath), or null.
    virtual Resource* Find(std::string_view name) const;
    // Takes ownership, stores it in the first free slot, counts the cache's own use and maps
    // its name to it (a name already mapped points at the new resource from then on).
    virtual Resource* Add(std::unique_ptr<Resource> resource);

    template <typename T>
    T* FindAs(std::string_view name) const { return static_cast<T*>(Find(name)); }

    // Deletes one resource now and frees its slot (model instances at shutdown).
    void Delete(Resource* resource);

    // Unloads every loaded resource that only the cache holds and that was last used before
    // `limitMs` (unsigned comparison).
    void Purge(std::uint32_t limitMs);
    void OnLostDevice();
    void OnResetDevice();

    bool IsPurgeable() const { return mPurgeable; }
    void SetPurgeable(bool on) { mPurgeable = on; }

    // Slots in order; empty slots are null.
    std::size_t SlotCount() const { return mSlots.size(); }
    Resource* Slot(std::size_t index) const { return mSlots[index].get(); }

private:
    std::vector<std::unique_ptr<Resource>> mSlots;
    std::map<std::string, std::size_t, NoCaseLess> mByName;
    bool mPurgeable;
};

// The application's caches in their fixed order (animations, models, thumbnails, shaders,
// textures, cube textures, sounds), which is the order of the purge and of the device
// broadcasts. The list owns the caches and deletes them in list order.
class ResourceCacheList {
public:
    ResourceCacheList() = default;
    ~ResourceCacheList();
    ResourceCacheList(const ResourceCacheList&) = delete;
    ResourceCacheList& operator=(const ResourceCacheList&) = delete;

    // Appends a cache and answers it (the list keeps ownership).
    template <typename T>
    T* Add(std::unique_ptr<T> cache) {
        T* raw = cache.get();
        mCaches.push_back(std::move(cache));
        return raw;
    }

    // The once-a-second purge at frame clock `nowMs`: nothing while the clock is below 1001,
    // otherwise every purgeable cache unloads what has not been used since nowMs - 1000.
    void Purge(std::uint32_t nowMs);
    void OnLostDevice();
    void OnResetDevice();
    // Deletes the caches in list order (and every resource in them).
    void Clear();

    std::size_t Count() const { return mCaches.size(); }
    ResourceCache& At(std::size_t index) const { return *mCaches[index]; }

private:
    std::vector<std::unique_ptr<ResourceCache>> mCaches;
};
