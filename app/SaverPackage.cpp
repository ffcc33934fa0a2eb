// The saver package writer and the realtime-data step it shares with the build's bake.

#include "app/SaverPackage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/Resource.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/SceneServices.h"
#include "platform/profile/Profile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"
#include "platform/system/Process.h"

namespace {

// The folders every saver needs whatever its scene uses, copied on every build. The saver
// chooses its creatures' kinds at random, so all their models, animations and skins go (the
// skins of butterflies and fish lie in "tex\" below their models). Every effect definition goes,
// and with them the sounds they play, which a build without a sound device never loads; the
// sun's flare is made only on the hardware device with coronas on, so a build without them
// never loads its picture.
struct FixedFolder {
    const char* folder;
    const char* pattern;
};
constexpr FixedFolder kFixedFolders[] = {
    {"data\\ui\\", "corona*.*"},
    {"data\\ui\\", "saver*.*"},
    {"data\\shader\\", "*.*"},
    {"data\\default\\", "*.*"},
    {"data\\effect\\", "*.*"},
    {"data\\sound\\effect\\", "*.*"},
    {"data\\deck_fence\\fence_style\\", "*.sty"},
    {"data\\wildlife\\bird\\", "*.*"},
    {"data\\wildlife\\butterfly\\", "*.*"},
    {"data\\wildlife\\butterfly\\tex\\", "*.*"},
    {"data\\wildlife\\fish\\", "*.*"},
    {"data\\wildlife\\fish\\tex\\", "*.*"},
    {"data\\skybox\\", "sun.bmp"},
};

// A lightmap sheet made by the walkthrough's bake, written by the realtime-data step.
constexpr const char* kLightmapSheetMark = "$LMapSheet";

void RemoveFile(const std::string& path) { std::remove(platform::ToNativePath(path).c_str()); }

// A file of the data store written out whole, its folders made as needed; a copy that could not
// be written whole is not left behind.
bool CopyStoreFile(const std::string& source, const std::string& destination) {
    std::unique_ptr<DataStream> in = gDataStore ? gDataStore->Open(source) : nullptr;
    if (!in) return false;
    const PathParts parts = SplitPath(destination);
    CreateDirectoryPath(parts.drive + parts.folder);
    FileStream out;
    if (!out.Open(destination, "wb")) return false;
    const std::uint64_t size = in->GetSize();
    const bool copied = in->CopyTo(out, static_cast<std::size_t>(size)) == size && out.Flush();
    out.Close();
    if (!copied) RemoveFile(destination);
    return copied;
}

// Every file the data store lists directly in `folder` whose name matches `pattern`, files of
// unknown kinds (shader includes) too.
void CopyStoreFolder(const std::string& folder, const std::string& pattern) {
    if (!gDataStore) return;
    std::vector<std::string> names;
    for (int kind = kFileKindNone; kind <= kFileKindEffect; ++kind) {
        gDataStore->Enumerate(static_cast<FileKind>(kind), folder, names);
    }
    for (const std::string& name : names) {
        const PathParts parts = SplitPath(name);
        if (platform::MatchesFilePattern(parts.name + parts.extension, pattern)) CopyToSaverTemp(MakeRelativePath(name));
    }
}

// What the program holds beyond the cache: the files a walkthrough of the scene uses. A held
// entry counts whether or not it has loaded yet: the software device never loads what only
// the hardware device draws, and a package built on it is played on either.
void CopyHeldFiles(const ResourceCache* cache) {
    if (!cache) return;
    for (std::size_t i = 0; i < cache->SlotCount(); ++i) {
        const Resource* resource = cache->Slot(i);
        if (!resource || resource->UseCount() <= 1) continue;
        if (FindNoCase(resource->Name(), kLightmapSheetMark) != std::string::npos) continue;
        CopyToSaverTemp(resource->Name());
    }
}

// Packs the staged tree; its output goes to the packer's log. False (logged) when the packer
// could not start or did not end well.
bool RunPacker(const std::string& package) {
    const std::string program = SaverPackerProgram();
    const std::vector<std::string> args = {platform::ToNativePath("saver\\temp\\data"), platform::ToNativePath(package)};
    std::string error;
    const int pid = platform::SpawnProcessWithOutput(program, args, platform::ToNativePath(kSaverPackerLog), &error);
    if (pid < 0) {
        App::Log("Saver package: %s", error.c_str());
        return false;
    }
    int code = -1;
    if (!platform::WaitForProcess(pid, &code)) {
        App::Log("Saver package: lost the packer %s", program.c_str());
        return false;
    }
    if (code != 0) {
        App::Log("Saver package: %s ended with %d (see %s)", program.c_str(), code, kSaverPackerLog);
        return false;
    }
    return true;
}

}  // namespace

std::string SaverPackerProgram() {
    const char* other = std::getenv("TW_CRATEFORGE");
    if (other && *other) return other;
    return platform::ExecutableDir() + "/crateforge";
}

bool CopyToSaverTemp(const std::string& name) {
    const std::string relative = MakeRelativePath(name);
    if (!StartsWithNoCase(relative, "data\\") || !IsSafeDataName(relative)) return false;
    return CopyStoreFile(relative, kSaverStagingFolder + relative);
}

void CopyResourcesToSaverTemp(const std::string& scenePath) {
    // The scene's own file, wherever it was opened from, goes directly into the data folder.
    const PathParts scene = SplitPath(scenePath);
    CopyStoreFile(scenePath, kSaverStagingData + scene.name + scene.extension);
    for (const FixedFolder& fixed : kFixedFolders) CopyStoreFolder(fixed.folder, fixed.pattern);
    // The saver's start loads the first time of day's environment pictures before it reads the
    // scene, whose own may be another's; and a build on a machine without sound has not loaded
    // the ambient sound the saver plays.
    if (gSettings) {
        CopyStoreFolder("data\\envmap\\", AppSettings::DefaultPreset(AppSettings::kStartPreset).name + "_env.*");
        CopyToSaverTemp(gSettings->GetAmbientSound(true));
    }
    if (SceneRealtimeHost* host = Scene::Services().realtime) {
        for (const ResourceCache* cache : host->FileCaches()) CopyHeldFiles(cache);
    }
}

RealtimeDataResult WriteRealtimeData(Scene& scene, const std::string& dataFile, const std::string& folder,
                                     const std::function<void()>& whileRunning, std::string& failedFile) {
    FileStream out;
    if (!out.Open(dataFile, "wb")) {
        failedFile = dataFile;
        return RealtimeDataResult::kCannotCreate;
    }
    // The walkthrough runs in the window, whatever the user chose for it.
    const bool fullScreen = gSettings && gSettings->fullScreenRealtime;
    if (gSettings) gSettings->fullScreenRealtime = false;
    const auto restore = [&] {
        if (gSettings) gSettings->fullScreenRealtime = fullScreen;
    };
    if (!scene.StartRealtime()) {
        out.Close();
        RemoveFile(dataFile);
        restore();
        return RealtimeDataResult::kCancelled;
    }
    if (whileRunning) whileRunning();
    std::string failedPicture;
    const bool pictures = Scene::Services().realtime->SaveRealtimeData(scene, out, folder, failedPicture);
    scene.StopRealtime();
    restore();
    const bool written = out.Flush();
    out.Close();
    if (written && pictures) return RealtimeDataResult::kWritten;
    RemoveFile(dataFile);
    failedFile = written ? failedPicture : dataFile;
    return RealtimeDataResult::kWriteFailed;
}

bool BuildSaverPackage() {
    Scene* scene = gScene;
    if (!scene || !gSettings || scene->IsRealtime()) return false;
    if (SceneHost* host = scene->Host()) host->SaveDocument();
    // The package is built from the scene as its file holds it: a scene with no file has none.
    const std::string path = scene->Path();
    if (scene->IsUntitled()) {
        App::Error(1100, path);
        return false;
    }
    if (!scene->Open(path)) return false;

    // Files of an earlier build (another scene's among them) are no part of this package.
    platform::RemoveFolderTree(platform::ToNativePath(kSaverStagingFolder));
    CreateDirectoryPath(kSaverStagingData);
    const std::string base = SplitPath(path).name;
    const std::string dataFile = std::string(kSaverStagingData) + base + ".bin";
    App::Log("Saving %s", dataFile.c_str());

    // The saver's scene names the files the walkthrough writes; it stays only with a package.
    const std::string previousScene = gSettings->saverScene;
    gSettings->saverScene = base;
    const auto fail = [&] {
        gSettings->saverScene = previousScene;
        return false;
    };
    std::string failedFile;
    switch (WriteRealtimeData(*scene, dataFile, kSaverStagingData, [&] { CopyResourcesToSaverTemp(path); }, failedFile)) {
        case RealtimeDataResult::kWritten:
            break;
        case RealtimeDataResult::kCannotCreate:
            scene->StopRealtime();
            App::Error(1101, failedFile);
            return fail();
        case RealtimeDataResult::kCancelled:
            return fail();
        case RealtimeDataResult::kWriteFailed:
            App::Error(1101, failedFile);
            return fail();
    }

    const std::string package = "saver\\" + base + ".dat";
    if (!RunPacker(package)) {
        App::Prompt(1101, package, 0);
        return fail();
    }
    profile::UserProfile().WriteString("Settings", "Scene", base);
    return true;
}
