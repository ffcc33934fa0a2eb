#pragma once

// The reader of the data package (format in app/PackageFormat.h). It reads the index once,
// keeps the package open and hands out each entry as a MemoryStream of its unscrambled bytes.
//
// A package comes from outside: every count, size, offset and name of its index is checked
// against the package's length before anything is allocated or read, and names that would
// climb out of the data folder are refused. A damaged package fails to load and then answers
// nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DataStore.h"

class DataStream;

class PackageFile final : public DataSource {
public:
    PackageFile() = default;
    ~PackageFile() override;

    // Opens the package file (a name in designed form) and reads its index. On failure the
    // index stays empty and the reason is in LastError.
    bool Load(std::string_view path);
    // The same over any stream, which the package keeps for its entries.
    bool Load(std::unique_ptr<DataStream> stream);

    // The entry's bytes; the name is normalised with MakeRelativePath and compared without
    // case. Null when absent, refused or short.
    std::unique_ptr<DataStream> Open(std::string_view path, int flags = 0) override;
    // Whether the name, exactly as given, is in the index (compared without case).
    bool Exists(std::string_view path) const override;
    // Full names (MakeAbsolutePath) of the entries directly in `folder` with that kind.
    void Enumerate(FileKind kind, std::string_view folder,
                   std::vector<std::string>& out) const override;

    struct Entry {
        std::string name;
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
        std::uint8_t extra = 0;
        bool flag = false;
    };
    // The index, sorted by name without case.
    const std::vector<Entry>& Entries() const { return mEntries; }
    const std::string& Path() const { return mPath; }
    const std::string& LastError() const { return mError; }

private:
    bool Fail(std::string reason);
    const Entry* FindEntry(std::string_view name) const;

    std::string mPath;
    std::unique_ptr<DataStream> mStream;
    std::vector<Entry> mEntries;
    std::string mError;
};
