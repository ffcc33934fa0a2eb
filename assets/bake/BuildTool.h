#pragma once

// What the build's tools that run the program headless over the staged data folder share (the
// realtime-data bake, the designed trees): the folder as the program's data source, the base
// folder as the working directory, and a software device over a window that never opens, so
// that no display server is needed.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "program/HeadlessProgram.h"

namespace buildtool {

// Loose files below the base folder (the working directory), read as they are staged.
class FolderSource final : public DataSource {
public:
    std::unique_ptr<DataStream> Open(std::string_view path, int) override {
        auto file = std::make_unique<FileStream>();
        if (!file->Open(MakeRelativePath(path), "rb")) return nullptr;
        return file;
    }
    bool Exists(std::string_view path) const override {
        return platform::IsRegularFile(platform::ToNativePath(MakeRelativePath(path)));
    }
    void Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const override {
        const std::string relative = ListingFolder(folder);
        std::error_code error;
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& e :
             std::filesystem::directory_iterator(platform::ToNativePath(relative), error)) {
            if (!e.is_regular_file()) continue;
            const std::string name = relative + e.path().filename().string();
            // Full names, as every data source lists them.
            if (GetFileKind(name) == kind) names.push_back(MakeAbsolutePath(name));
        }
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
        out.insert(out.end(), names.begin(), names.end());
    }
};

// Makes the data folder's parent the working directory and the program's base folder: every
// name the program reads ("data\...") is relative to it. False when it cannot be entered.
inline bool EnterBaseFolder(const std::filesystem::path& dataFolder) {
    const std::string base = dataFolder.parent_path().string();
    if (platform::SetWorkingDirectory(base) != 0) return false;
    gBaseDir = ToDesignedPath(base);
    AppendBackslash(gBaseDir);
    return true;
}

// The start of a tool's headless program: the folder's files, the software device on a
// small hidden window (its graphics check needs no display server either), profiles in memory.
inline HeadlessOptions ToolOptions() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    gSoftwareDevice = true;
    wnd::Init("null");
    HeadlessOptions options;
    options.source = std::make_unique<FolderSource>();
    options.device = HeadlessDevice::kSoftware;
    options.defaultStates = false;
    options.windowVisible = false;
    options.width = options.height = 64;
    return options;
}

}  // namespace buildtool
