/*
 * Keeps thumbnails in numbered slots, with an index from name and variant to slot, and gets
 * pictures from stored files, decoded images or rendered models. The static loaders only produce a
 * picture; Add is what enters it in a slot. A PreviewRef then holds the entry by slot and serial,
 * and its use count keeps PurgeUnused away from it. Slots are reused, so a handle checks that its
 * cache is still alive and that the serial still matches before it touches the entry.
 */
#include "app/PreviewCache.h"

#include <algorithm>

#include "app/AppHost.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/ImageFilters.h"
#include "app/Log.h"
#include "platform/gdi/Gdi.h"
#include "platform/image/Image.h"

namespace {

// The caches alive now: a handle outliving its cache (the App's end) then reads nothing.
std::vector<PreviewCache*>& LiveCaches() {
    // Built inside the first cache's constructor, so it is destroyed only after that cache, even
    // when the cache has static lifetime.
    static std::vector<PreviewCache*> caches;
    return caches;
}

// Writes a picture as the file's thumbnail. A failure is the save's to log ("Error writing
// %s"); the picture is shown all the same.
void StoreThumbnail(const std::string& path, const gdi::Bitmap& picture) {
    SaveBitmapFile(PreviewCache::GetThumbnailPath(path), FromInterfaceBitmap(picture), nullptr);
}

}  // namespace

// PreviewCache --------------------------------------------------------------------------------

PreviewCache::PreviewCache() { LiveCaches().push_back(this); }

PreviewCache::~PreviewCache() { std::erase(LiveCaches(), this); }

// The one range check the slot methods rely on: null stands both for a number outside the table
// and for a slot that was purged.
const PreviewCache::Entry* PreviewCache::At(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(mEntries.size())) return nullptr;
    return mEntries[static_cast<std::size_t>(slot)].get();
}

int PreviewCache::Find(std::string_view name, int variant) const {
    const auto it = mIndex.find(Key{std::string(name), variant});
    return it == mIndex.end() ? -1 : it->second;
}

// Expects the key to be absent, since a second Add under it points the index at the newer slot.
// The fresh serial is what tells this entry from an earlier one in the same slot.
int PreviewCache::Add(const std::string& name, std::unique_ptr<gdi::Bitmap> bitmap, int variant) {
    auto entry = std::make_unique<Entry>();
    entry->name = name;
    entry->variant = variant;
    entry->bitmap = std::move(bitmap);
    entry->serial = GetAppHost().NextNameNumber();
    // With slots 0 and 2 filled and 1 purged, the new entry goes to 1; with no gap it would go to
    // 3 of three, the end.
    const auto empty = std::find(mEntries.begin(), mEntries.end(), nullptr);
    int slot = 0;
    if (empty != mEntries.end()) {
        slot = static_cast<int>(empty - mEntries.begin());
        *empty = std::move(entry);
    } else {
        slot = static_cast<int>(mEntries.size());
        mEntries.push_back(std::move(entry));
    }
    mIndex[Key{name, variant}] = slot;
    return slot;
}

void PreviewCache::AddRef(int slot) {
    if (At(slot)) ++mEntries[static_cast<std::size_t>(slot)]->useCount;
}

void PreviewCache::Release(int slot) {
    if (At(slot)) --mEntries[static_cast<std::size_t>(slot)]->useCount;
}

const gdi::Bitmap* PreviewCache::GetBitmap(int slot) const {
    const Entry* e = At(slot);
    return e ? e->bitmap.get() : nullptr;
}

const std::string& PreviewCache::GetName(int slot) const {
    // The answer is a reference, so the empty name needs storage that outlasts the call.
    static const std::string kNone;
    const Entry* e = At(slot);
    return e ? e->name : kNone;
}

int PreviewCache::GetUseCount(int slot) const {
    const Entry* e = At(slot);
    return e ? e->useCount : 0;
}

int PreviewCache::GetSerial(int slot) const {
    const Entry* e = At(slot);
    return e ? e->serial : 0;
}

// Slots are emptied but not removed from the vector: erasing them would shift the later entries
// and break the slot numbers that handles hold.
void PreviewCache::PurgeUnused() {
    for (auto& entry : mEntries) {
        if (!entry || entry->useCount > 0) continue;
        // The key is read from the entry, so the index line has to go before the entry does.
        mIndex.erase(Key{entry->name, entry->variant});
        entry.reset();
    }
}

// Asking for the path creates the folder, so even a mere lookup of a stored thumbnail makes it.
std::string PreviewCache::GetThumbnailPath(std::string_view path) {
    const PathParts parts = SplitPath(path);
    const std::string folder = parts.drive + parts.folder + "preview\\";
    CreateDirectoryPath(folder);
    return folder + "preview_" + parts.name + ".bmp";
}

std::unique_ptr<gdi::Bitmap> PreviewCache::LoadStoredThumbnail(const std::string& path) {
    const std::unique_ptr<Bitmap> stored = LoadBitmapFile(GetThumbnailPath(path));
    return stored ? std::make_unique<gdi::Bitmap>(ToInterfaceBitmap(*stored)) : nullptr;
}

// The stored file wins without a look at the source image, so a changed image keeps its old
// thumbnail while that file is there.
std::unique_ptr<gdi::Bitmap> PreviewCache::LoadTextureThumbnail(const std::string& path) {
    if (std::unique_ptr<gdi::Bitmap> stored = LoadStoredThumbnail(path)) return stored;
    std::unique_ptr<DataStream> stream = gDataStore ? gDataStore->Open(path) : nullptr;
    std::vector<std::uint8_t> bytes(stream ? static_cast<std::size_t>(stream->GetSize()) : 0);
    img::Decoded decoded;
    // The order of the tests matters: no stream or a size of 0 leaves the buffer empty, which ends
    // the test before the stream is used. A short read counts as a failure too.
    if (bytes.empty() || stream->Read(bytes.data(), bytes.size()) != bytes.size() ||
        !img::Decode(bytes.data(), bytes.size(), decoded) || decoded.faces.empty()) {
        Log("Warning: Error reading %s", path.c_str());
        return nullptr;
    }
    // The texture's colour bytes scaled to the thumbnail; its alpha means nothing here.
    const img::Image scaled = img::Resize(decoded.faces[0], kSize, kSize, img::Filter::Linear);
    auto picture = std::make_unique<gdi::Bitmap>(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        // Setting the top byte to FF makes each pixel opaque: 0x00102030 becomes 0xFF102030.
        for (int x = 0; x < kSize; ++x) picture->At(x, y) = 0xFF000000u | scaled.At(x, y);
    }
    StoreThumbnail(path, *picture);
    return picture;
}

std::unique_ptr<gdi::Bitmap> PreviewCache::RenderModelThumbnail(const std::string& path,
                                                                const UserMaterialList* overrides, int variant) {
    // Other variants skip the stored file, because the path holds no variant and would give them
    // the plain picture.
    if (variant == 0) {
        if (std::unique_ptr<gdi::Bitmap> stored = LoadStoredThumbnail(path)) return stored;
    }
    const std::unique_ptr<Bitmap> rendered = GetAppHost().RenderModelThumbnail(path, overrides, kSize);
    if (!rendered) return nullptr;
    auto picture = std::make_unique<gdi::Bitmap>(ToInterfaceBitmap(*rendered));
    // A picture with overrides is one look of the model among many: only the plain one is kept.
    if (variant == 0) StoreThumbnail(path, *picture);
    return picture;
}

// PreviewRef ----------------------------------------------------------------------------------

PreviewRef::PreviewRef(PreviewCache& cache, int slot) : mCache(&cache), mSlot(slot), mSerial(cache.GetSerial(slot)) {
    cache.AddRef(slot);
}

// Gives the use back only when Cache still vouches for the entry; otherwise the count of a newer
// entry in the same slot would drop.
PreviewRef::~PreviewRef() {
    if (PreviewCache* cache = Cache()) cache->Release(mSlot);
}

// The pointer is compared with the live list before it is followed, as it may point to a destroyed
// cache. The serial then rules out a slot that was emptied or refilled.
PreviewCache* PreviewRef::Cache() const {
    const std::vector<PreviewCache*>& live = LiveCaches();
    if (std::find(live.begin(), live.end(), mCache) == live.end()) return nullptr;
    return mCache->GetSerial(mSlot) == mSerial ? mCache : nullptr;
}

const gdi::Bitmap* PreviewRef::GetBitmap() const {
    const PreviewCache* cache = Cache();
    return cache ? cache->GetBitmap(mSlot) : nullptr;
}

const std::string& PreviewRef::GetName() const {
    static const std::string kNone;
    const PreviewCache* cache = Cache();
    return cache ? cache->GetName(mSlot) : kNone;
}
