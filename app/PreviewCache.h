#pragma once

// Thumbnails: one 128 x 128 picture per (file name, variant) of the art files the interface
// shows (textures, models, fence styles), shared by every control that shows it and counted
// by PreviewRef handles. A texture's picture is the image scaled; a model's is the model
// rendered alone; both are kept beside the art in a "preview\" subfolder
// ("<folder>preview\preview_<base>.bmp", 24-bit) so that each is made once. A style file's
// picture is only ever that stored file.
//
// One cache per application (App::Previews), made with the other resource caches. Entries stay
// while a PreviewRef holds them and until PurgeUnused, which the art browser runs when it
// changes folder; a purged slot is reused by the next Add. Thumbnail files are never deleted
// or refreshed. Everything here runs on the user-interface thread.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/FileHelpers.h"
#include "app/Resource.h"
#include "platform/gdi/Gdi.h"

class UserMaterialList;

class PreviewCache : public ResourceCache {
public:
    static constexpr int kSize = 128;

    PreviewCache();
    ~PreviewCache() override;

    // The cache's own lookups by name alone stay callable beside the slot ones.
    using ResourceCache::Add;
    using ResourceCache::Find;

    // The slot of (name, variant), names compared without case; -1 when absent.
    int Find(std::string_view name, int variant) const;
    // Enters a picture (null too: "no picture", so that a missing one is not sought again) in
    // the first empty slot, else a new one at the end, with use count 0 and the next serial.
    int Add(const std::string& name, std::unique_ptr<gdi::Bitmap> bitmap, int variant);
    void AddRef(int slot);
    void Release(int slot);
    // Null for no picture (or no such slot).
    const gdi::Bitmap* GetBitmap(int slot) const;
    const std::string& GetName(int slot) const;
    int GetUseCount(int slot) const;
    int GetSerial(int slot) const;
    // Slots in use (entries), and all slots, empty ones included.
    int EntryCount() const { return static_cast<int>(mIndex.size()); }
    int SlotTotal() const { return static_cast<int>(mEntries.size()); }
    // Every entry no handle holds goes: out of the index, its picture deleted, its slot empty.
    void PurgeUnused();

    // "<drive><folder>preview\preview_<base>.bmp" of a file path (files of one base name in
    // one folder share it); the "preview\" folder is made, with missing parents.
    static std::string GetThumbnailPath(std::string_view path);
    // The picture of an image file: its stored thumbnail when that reads as a 24- or 32-bit
    // uncompressed bitmap, else the image decoded and scaled to 128 x 128 (linear filtering,
    // opaque) and written as its thumbnail. An image that cannot be opened or decoded logs
    // "Warning: Error reading %s" and answers null. A thumbnail that cannot be written is
    // logged ("Error writing %s") and the picture is still answered.
    static std::unique_ptr<gdi::Bitmap> LoadTextureThumbnail(const std::string& path);
    // The picture of a model file: for variant 0 its stored thumbnail first; else the model
    // rendered alone through the current device (the application host's renderer), with the
    // material overrides applied when given, and for variant 0 written as its thumbnail. Null
    // when the model cannot be drawn.
    static std::unique_ptr<gdi::Bitmap> RenderModelThumbnail(const std::string& path, const UserMaterialList* overrides,
                                                             int variant);
    // The stored thumbnail alone; null when there is none.
    static std::unique_ptr<gdi::Bitmap> LoadStoredThumbnail(const std::string& path);

private:
    struct Entry {
        std::string name;
        int variant = 0;
        std::unique_ptr<gdi::Bitmap> bitmap;
        int useCount = 0;
        int serial = 0;
    };
    struct Key {
        std::string name;
        int variant = 0;
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const {
            const int byName = CompareNoCase(a.name, b.name);
            return byName != 0 ? byName < 0 : a.variant < b.variant;
        }
    };

    const Entry* At(int slot) const;

    std::vector<std::unique_ptr<Entry>> mEntries;  // null: an empty slot
    std::map<Key, int, KeyLess> mIndex;
};

// A counted hold on one thumbnail: made by the App's getters, owned and deleted by the caller.
// While it lives the purge keeps its entry. A handle whose cache went first reads nothing.
class PreviewRef {
public:
    PreviewRef(PreviewCache& cache, int slot);
    ~PreviewRef();
    PreviewRef(const PreviewRef&) = delete;
    PreviewRef& operator=(const PreviewRef&) = delete;

    // The picture (null: none) and the name it was asked for.
    const gdi::Bitmap* GetBitmap() const;
    const std::string& GetName() const;
    int Slot() const { return mSlot; }

private:
    PreviewCache* Cache() const;

    PreviewCache* mCache;
    int mSlot;
    int mSerial;
};
