/*
 * Reads a package's index into memory once, then serves entries out of the stream it keeps open.
 * Loading checks the header, walks the entry records in sequence, unscrambles their names and
 * sorts the result; lookups are binary searches that depend on that order. Opening an entry moves
 * the shared stream's position and copies the bytes out, so the returned stream is independent of
 * the package. Any failure while loading goes through Fail, which leaves no index and no stream.
 */
#include "app/PackageFile.h"

#include <algorithm>

#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/PackageFormat.h"

// Defined here because the header only forward-declares DataStream, and destroying the unique_ptr
// needs the complete type.
PackageFile::~PackageFile() = default;

// Drops entries already accepted too, so a package that fails halfway is never partly usable.
// Returns false so that callers can return it directly.
bool PackageFile::Fail(std::string reason) {
    mError = std::move(reason);
    mEntries.clear();
    mStream.reset();
    return false;
}

bool PackageFile::Load(std::string_view path) {
    mPath.assign(path);
    auto file = std::make_unique<FileStream>();
    if (!file->Open(path, "rb")) return Fail("cannot open " + mPath);
    return Load(std::move(file));
}

bool PackageFile::Load(std::unique_ptr<DataStream> stream) {
    mEntries.clear();
    mError.clear();
    mStream = std::move(stream);
    if (!mStream || !mStream->IsOpen()) return Fail("no stream");

    const std::uint64_t fileSize = mStream->GetSize();
    mStream->Seek(0);
    std::uint8_t header[package::kHeaderSize];
    if (fileSize < sizeof header || mStream->Read(header, sizeof header) != sizeof header)
        return Fail("short header");
    if (package::GetU32(header) != package::kMagic) return Fail("not a package");
    const std::uint32_t version = package::GetU32(header + 4);
    if (version != package::kVersion) return Fail("version " + std::to_string(version));

    // Every entry takes at least its header, so the count is bounded by the file's length
    // before anything is allocated for it.
    const std::uint32_t count = package::GetU32(header + 8);
    // Dividing avoids an overflowing multiplication: a 100-byte file allows (100 - 12) / 16 = 5
    // entries at most. The short-header check above keeps the subtraction from wrapping.
    if (count > (fileSize - package::kHeaderSize) / package::kEntryHeaderSize)
        return Fail("entry count " + std::to_string(count) + " beyond the package's length");
    mEntries.reserve(count);

    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string where = "entry " + std::to_string(i);
        std::uint8_t raw[package::kEntryHeaderSize];
        if (mStream->Read(raw, sizeof raw) != sizeof raw) return Fail(where + ": short header");
        package::EntryHeader h;
        if (!package::DecodeEntryHeader(raw, h)) return Fail(where + ": bad marker");
        if (h.nameLength == 0) return Fail(where + ": empty name");
        // Summed in 64 bits, since offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
        // and pass.
        if (std::uint64_t(h.offset) + h.size > fileSize)
            return Fail(where + ": contents beyond the package's length");

        Entry entry;
        entry.name.resize(h.nameLength);
        if (mStream->Read(entry.name.data(), h.nameLength) != h.nameLength)
            return Fail(where + ": short name");
        package::Scramble(reinterpret_cast<std::uint8_t*>(entry.name.data()), h.nameLength,
                          package::KeyForSize(h.size));
        // Must follow the unscrambling, as the stored bytes are not the real name. One refused
        // name rejects the whole package.
        if (!IsSafeDataName(entry.name)) return Fail(where + ": name leaves the data folder");
        entry.offset = h.offset;
        entry.size = h.size;
        entry.extra = h.extra;
        entry.flag = h.flag != 0;
        mEntries.push_back(std::move(entry));
    }

    // Must use the same comparison as FindEntry. Being stable, it keeps names that differ only in
    // case in file order, so the first one in the file is found.
    std::stable_sort(mEntries.begin(), mEntries.end(), [](const Entry& a, const Entry& b) {
        return CompareNoCase(a.name, b.name) < 0;
    });
    return true;
}

const PackageFile::Entry* PackageFile::FindEntry(std::string_view name) const {
    const auto it = std::lower_bound(mEntries.begin(), mEntries.end(), name,
                                     [](const Entry& e, std::string_view n) {
                                         return CompareNoCase(e.name, n) < 0;
                                     });
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // name.
    if (it == mEntries.end() || !EqualsNoCase(it->name, name)) return nullptr;
    return &*it;
}

std::unique_ptr<DataStream> PackageFile::Open(std::string_view path, int) {
    if (!mStream) return nullptr;
    const std::string name = MakeRelativePath(path);
    if (!IsSafeDataName(name)) return nullptr;
    const Entry* entry = FindEntry(name);
    if (!entry) return nullptr;

    auto stream = std::make_unique<MemoryStream>();
    stream->Allocate(entry->size);
    mStream->Seek(entry->offset);
    if (stream->CopyFrom(*mStream, entry->size) != entry->size) return nullptr;
    package::Scramble(stream->Data(), entry->size, package::KeyForSize(entry->size));
    stream->Seek(0);
    return stream;
}

bool PackageFile::Exists(std::string_view path) const { return FindEntry(path) != nullptr; }

void PackageFile::Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const {
    const std::string wanted = ListingFolder(folder);
    for (const Entry& entry : mEntries) {
        const std::string name = MakeRelativePath(entry.name);
        if (IsListedIn(name, wanted, kind)) out.push_back(MakeAbsolutePath(name));
    }
}
