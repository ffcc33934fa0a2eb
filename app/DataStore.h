#pragma once

// The one place from which the program opens its data files. At start-up the store decides
// which folder is the data folder (the base folder holding "data\", the log, the help page and
// the crash files), makes it the working directory, and serves every open, existence test
// and folder listing from its sources. The screen saver has one source: the package
// "tksaver.dat" in the base folder; it never falls back to loose files.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/FileHelpers.h"

class DataStream;

namespace profile { class Profile; }

// A source of data files. Paths are names relative to the base folder ("data\x.tga") or
// full names in designed form; each source normalises them itself.
class DataSource {
public:
    virtual ~DataSource() = default;
    // A stream over the whole file, positioned at 0 and owned by the caller, or null.
    // `flags` is passed through unchanged and unused by the sources here.
    virtual std::unique_ptr<DataStream> Open(std::string_view path, int flags = 0) = 0;
    virtual bool Exists(std::string_view path) const = 0;
    // Appends the full names of the files directly in `folder` whose kind is `kind`.
    virtual void Enumerate(FileKind kind, std::string_view folder,
                           std::vector<std::string>& out) const = 0;
};

class DataStore final : public DataSource {
public:
    // An empty store: no sources, the base folder untouched. Tests and tools fill it.
    DataStore() = default;
    ~DataStore() override;

    // The start-up store: chooses the data folder (see ChooseBaseDir), sets `gBaseDir`, makes
    // it the working directory and adds the package "tksaver.dat" from it, whether or not it
    // loads (a missing package makes every open fail, and callers report each file).
    static std::unique_ptr<DataStore> Create();

    // The data folder, in designed form with a trailing backslash:
    //  1. `workingDir` when it holds a folder "data\default\" or a file "data\default.dat";
    //  2. else the system profile's "Directory" value (the root section of the machine-wide
    //     application key) when it is not empty, given a trailing backslash;
    //  3. else the build's base folder (BuildBaseDir).
    // `how` (when given) receives a short note of the step that decided, for the log.
    static std::string ChooseBaseDir(const std::string& workingDir, const profile::Profile& system,
                                     std::string* how = nullptr);

    // Writes the chosen folder and the package's state to the log.
    void LogStatus() const;

    void AddSource(std::unique_ptr<DataSource> source);
    std::size_t SourceCount() const { return mSources.size(); }
    DataSource& Source(std::size_t index) const { return *mSources[index]; }
    // Whether the package of a start-up store loaded.
    bool PackageLoaded() const { return mPackageLoaded; }

    // Null for an empty path (no source is asked); otherwise the first source's stream.
    std::unique_ptr<DataStream> Open(std::string_view path, int flags = 0) override;
    bool Exists(std::string_view path) const override;
    void Enumerate(FileKind kind, std::string_view folder,
                   std::vector<std::string>& out) const override;

private:
    std::vector<std::unique_ptr<DataSource>> mSources;
    bool mPackageLoaded = false;
    std::string mChoice;         // how the base folder was chosen, for the log
    std::string mPackageStatus;  // the package's state, for the log
};

// Files held in memory under relative names, for tests and tools that build data in code.
class MemorySource final : public DataSource {
public:
    void Add(std::string_view name, std::string_view bytes);

    std::unique_ptr<DataStream> Open(std::string_view path, int flags = 0) override;
    bool Exists(std::string_view path) const override;
    void Enumerate(FileKind kind, std::string_view folder,
                   std::vector<std::string>& out) const override;

private:
    std::map<std::string, std::string, NoCaseLess> mFiles;
};

// Whether a relative name lies directly in a relative folder (both as MakeRelativePath gives
// them) and has the given kind: the listing rule shared by every data source.
bool IsListedIn(std::string_view relativeName, std::string_view relativeFolder, FileKind kind);
// A listing's folder in the form IsListedIn compares: relative, with a trailing backslash
// unless it is the base folder itself.
std::string ListingFolder(std::string_view folder);

// Created by the application's start-up, deleted by its destructor.
extern DataStore* gDataStore;
