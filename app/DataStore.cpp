/*
 * Picks the data folder at start-up and then answers opens, existence tests and listings from an
 * ordered list of sources. Create settles gBaseDir and the working directory before it loads the
 * package, whose name carries no folder. For an open the earliest source that has the file wins,
 * while a listing gathers from every source. The memory source reduces names to relative form on
 * both storing and lookup, so the two spellings meet.
 */
#include "app/DataStore.h"

#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/Log.h"
#include "app/PackageFile.h"
#include "platform/profile/Profile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"

DataStore* gDataStore = nullptr;

namespace {

constexpr const char* kPackageName = "tksaver.dat";

}  // namespace

bool IsListedIn(std::string_view relativeName, std::string_view relativeFolder, FileKind kind) {
    const PathParts parts = SplitPath(relativeName);
    // The folder must be equal, not just a prefix, which keeps subfolders out: for "data\" the
    // name "data\x.tga" can match and "data\default\x.tga" cannot.
    return EqualsNoCase(parts.drive + parts.folder, relativeFolder) && GetFileKind(relativeName) == kind;
}

std::string ListingFolder(std::string_view folder) {
    std::string relative = MakeRelativePath(folder);
    AppendBackslash(relative);
    return relative;
}

// ---------------------------------------------------------------------------------------------
// DataStore

DataStore::~DataStore() = default;

std::string DataStore::ChooseBaseDir(const std::string& workingDir, const profile::Profile& system,
                                     std::string* how) {
    auto note = [how](const char* text) {
        if (how) *how = text;
    };
    const std::string native = platform::ToNativePath(workingDir);
    if (platform::IsDirectory(native + "/data/default") ||
        platform::IsRegularFile(native + "/data/default.dat")) {
        note("working folder");
        return workingDir;
    }
    // The installed folder is not tested for existence here; if it cannot be entered, Create adds
    // that to the logged choice.
    std::string installed = ToDesignedPath(system.GetString("", "Directory", ""));
    if (!installed.empty()) {
        AppendBackslash(installed);
        note("installed Directory");
        return installed;
    }
    note("build folder");
    return BuildBaseDir();
}

std::unique_ptr<DataStore> DataStore::Create() {
    auto store = std::make_unique<DataStore>();
    const std::string working = CurrentDirectory();
    gBaseDir = ChooseBaseDir(working, profile::SystemProfile(), &store->mChoice);
    // A failed change is only recorded: gBaseDir keeps the chosen folder and start-up goes on.
    if (gBaseDir != working && ChangeFolder(gBaseDir) != 0) store->mChoice += ", cannot make it current";

    auto package = std::make_unique<PackageFile>();
    store->mPackageLoaded = package->Load(kPackageName);
    // The entry count or error text is taken now, because package is null once it has been moved
    // into the store.
    if (store->mPackageLoaded) {
        store->mPackageStatus = std::to_string(package->Entries().size()) + " files";
    } else {
        store->mPackageStatus = "not loaded: " + package->LastError();
    }
    store->AddSource(std::move(package));
    return store;
}

void DataStore::LogStatus() const {
    Log("Data folder: %s (%s)", platform::ToNativePath(gBaseDir).c_str(), mChoice.c_str());
    Log("Data package %s: %s", kPackageName, mPackageStatus.c_str());
}

void DataStore::AddSource(std::unique_ptr<DataSource> source) {
    if (source) mSources.push_back(std::move(source));
}

std::unique_ptr<DataStream> DataStore::Open(std::string_view path, int flags) {
    if (path.empty()) return nullptr;
    for (const auto& source : mSources) {
        if (auto stream = source->Open(path, flags)) return stream;
    }
    return nullptr;
}

bool DataStore::Exists(std::string_view path) const {
    if (path.empty()) return false;
    for (const auto& source : mSources) {
        if (source->Exists(path)) return true;
    }
    return false;
}

void DataStore::Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const {
    // Nothing is cleared or merged: a file held by two sources is appended twice, after whatever
    // out already contained.
    for (const auto& source : mSources) source->Enumerate(kind, folder, out);
}

// ---------------------------------------------------------------------------------------------
// MemorySource

void MemorySource::Add(std::string_view name, std::string_view bytes) {
    // A name already present under NoCaseLess gets the new bytes but keeps the key's first
    // spelling, and Enumerate builds its names from that.
    mFiles.insert_or_assign(MakeRelativePath(name), std::string(bytes));
}

std::unique_ptr<DataStream> MemorySource::Open(std::string_view path, int) {
    const auto it = mFiles.find(MakeRelativePath(path));
    if (it == mFiles.end()) return nullptr;
    auto stream = std::make_unique<MemoryStream>();
    // The stream gets its own copy, so a later Add or the end of this source does not disturb it,
    // and writes to it do not reach mFiles.
    stream->SetData(it->second.data(), it->second.size());
    return stream;
}

bool MemorySource::Exists(std::string_view path) const {
    return mFiles.find(MakeRelativePath(path)) != mFiles.end();
}

void MemorySource::Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const {
    const std::string wanted = ListingFolder(folder);
    for (const auto& [name, bytes] : mFiles) {
        if (IsListedIn(name, wanted, kind)) out.push_back(MakeAbsolutePath(name));
    }
}
