#pragma once

// The saver package writer: the current scene turned into the package the screen saver plays.
// Its file, its realtime data (every object's lighting in render-list order, the ".bin" the
// saver start reads), the lightmap pictures and every data file the scene uses are staged under
// "saver\temp\data\" in the base folder, copied out of the data store, and the packer crateforge
// packs that tree into "saver\<scene>.dat", its output kept in "saver\qxlog.txt".
//
// The build's bake writes each scene's realtime data with the same step (WriteRealtimeData).
// User-interface thread only; the walkthrough starts and stops inside.

#include <functional>
#include <string>

class Scene;

// The staging folder and what the package writer makes, relative to the base folder.
inline constexpr const char* kSaverStagingFolder = "saver\\temp\\";
inline constexpr const char* kSaverStagingData = "saver\\temp\\data\\";
inline constexpr const char* kSaverPackerLog = "saver\\qxlog.txt";

// The scene reopened from its own file, staged, baked and packed. True when the package was
// written; then the saver's scene setting ("Settings"/"Scene" and the settings' saver scene)
// names it. False after telling the user why (a scene with no file of its own, a data file
// that cannot be written, a packer that failed), or silently when the user cancelled the
// lightmaps; the setting then stays as it was and no partial realtime data is left.
bool BuildSaverPackage();

// Copies the scene's file into the staging data folder, then the fixed folders every saver
// needs (with the environment pictures of the time of day a saver starts with, and the scene's
// ambient sound), then each file of the texture, cube-texture, model and sound caches that
// something besides its cache holds (lightmap sheets excepted: the realtime-data step writes
// them). Files that cannot be read or written are left out silently.
void CopyResourcesToSaverTemp(const std::string& scenePath);

// One data file ("data\..."), read through the data store, written to the staging folder under
// the same name, its folders made as needed. False when the name is not a data file name, the
// store has no such file or the copy could not be written.
bool CopyToSaverTemp(const std::string& name);

// The realtime-data step shared with the build's bake. With the scene's saver name set in the
// settings: opens `dataFile` for writing, runs the walkthrough in a window (which bakes the
// lightmaps at the scene's shadow quality), calls `whileRunning` (when given), writes every
// object's realtime data into the file and the lightmap pictures into `folder`, stops the
// walkthrough and puts the full-screen setting back. A cancelled bake or a failed write leaves
// no data file behind.
enum class RealtimeDataResult {
    kWritten,
    kCannotCreate,  // the data file could not be opened; nothing was started
    kCancelled,     // the user cancelled the lightmaps
    kWriteFailed,   // `failedFile` names what could not be written
};
RealtimeDataResult WriteRealtimeData(Scene& scene, const std::string& dataFile, const std::string& folder,
                                     const std::function<void()>& whileRunning, std::string& failedFile);

// The packer the writer starts: "crateforge" beside the running program, unless the
// environment variable TW_CRATEFORGE names another one (tests use it).
std::string SaverPackerProgram();
