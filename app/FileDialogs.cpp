/*
 * Turns a row of dialog constants into a finished load or save dialog: the public functions hand
 * their row to RunFileDialog, which picks a start folder, builds the filter, shows the dialog and
 * fills in the caller's path. Remembered folders live in one static array, where the open and save
 * rows of scenes, movies and screen shots share a slot, so saving a movie also moves where the
 * next movie is opened from. Start folders and the restored working directory both come from
 * gBaseDir, which must therefore be set before a dialog runs.
 */
#include "app/FileDialogs.h"

#include <array>

#include "app/App.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "platform/dialog/FileDialog.h"
#include "platform/res/Resources.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"

namespace {

// Values from 0 up are indexes into the array of Remembered(), so a new kind needs a larger array
// as well. The negative value makes RunFileDialog skip remembering altogether.
enum RememberedKind { kScenes = 0, kMovies = 1, kScreenShots = 2, kModels = 3, kNotRemembered = -1 };

// An empty entry means that nothing is remembered yet. The array is built on first use, so it does
// not depend on the order in which static objects are initialised.
std::array<std::string, 4>& Remembered() {
    static std::array<std::string, 4> folders;
    return folders;
}

struct DialogKind {
    bool open;
    int descriptionId;        // 0: `description` is the text
    const char* description;
    const char* extension;
    int remembered;           // RememberedKind
    const char* folder;       // under the base folder
    bool create;              // the start folder is made when missing
};

// Neither remembered nor created: the dialog starts in the sample folder again each time, or in
// the base folder when there are no samples.
constexpr DialogKind kSampleScenes{true, 1118, nullptr, ".tks", kNotRemembered, "Sample Tarnwicks\\", false};
constexpr DialogKind kOpenScene{true, 1109, nullptr, ".tks", kScenes, "Tarnwicks\\", true};
constexpr DialogKind kSaveScene{false, 1109, nullptr, ".tks", kScenes, "Tarnwicks\\", true};
// Opening does not make the movie folder, while the save row below does; both use the same
// remembered slot.
constexpr DialogKind kOpenMovie{true, 1111, nullptr, ".avi", kMovies, "movies\\", false};
constexpr DialogKind kSaveMovie{false, 1111, nullptr, ".avi", kMovies, "movies\\", true};
constexpr DialogKind kOpenScreenShot{true, 1112, nullptr, ".bmp", kScreenShots, "Screen Shots\\", true};
constexpr DialogKind kSaveScreenShot{false, 1112, nullptr, ".bmp", kScreenShots, "Screen Shots\\", true};
constexpr DialogKind kSaveModel{false, 0, "Model files", ".ism", kModels, "data\\tree\\", true};
// With no folder of its own and nothing remembered, this row takes its start from the caller's
// givenFolder.
constexpr DialogKind kSaveStyle{false, 1113, nullptr, ".sty", kNotRemembered, nullptr, false};

constexpr std::uint32_t kOpenFlags = dlg::OFN_HIDEREADONLY | dlg::OFN_FILEMUSTEXIST | dlg::OFN_ENABLESIZING;
constexpr std::uint32_t kSaveFlags =
    dlg::OFN_OVERWRITEPROMPT | dlg::OFN_HIDEREADONLY | dlg::OFN_PATHMUSTEXIST | dlg::OFN_ENABLESIZING;

bool IsFolder(const std::string& designed) { return platform::IsDirectory(platform::ToNativePath(designed)); }

// `givenFolder` stands in for the kind's own folder (the style dialog's).
bool RunFileDialog(const DialogKind& kind, std::string& path, wnd::HWND parent, const std::string& givenFolder = {}) {
    // Emptied before givenFolder is read, so the two must not be the same string.
    path.clear();
    std::string* remembered = kind.remembered >= 0 ? &Remembered()[static_cast<std::size_t>(kind.remembered)] : nullptr;
    std::string start;
    if (remembered && !remembered->empty()) {
        start = *remembered;
    } else if (kind.folder) {
        start = gBaseDir + kind.folder;
    } else {
        // An empty givenFolder comes back as the base folder itself, and a relative one gets the
        // base folder in front.
        start = MakeAbsolutePath(givenFolder);
    }
    AppendBackslash(start);
    // This applies to a remembered folder too: one deleted since the last dialog is made again
    // when the row allows it.
    if (kind.create) CreateDirectoryPath(start);
    // A folder that is not there (and could not be made) would leave the dialog wherever the
    // working directory happened to be: the base folder is the one place known to exist.
    if (!IsFolder(start)) start = gBaseDir;
    ChangeFolder(start);

    const std::string description = kind.descriptionId ? res::ResString(kind.descriptionId) : kind.description;
    const std::string allFiles = res::ResString(1105);
    const std::string ext = kind.extension;
    // Pairs of shown text and pattern, separated by bars and ended by a double bar. For ".tks" the
    // patterns are "*.tks" and then "*.*".
    const std::string filter =
        description + " (*" + ext + ")|*" + ext + "|" + allFiles + " (*.*)|*.*||";
    if (!parent && gApp) parent = gApp->MainFrameWindow();
    dlg::FileDialog dialog(kind.open, ext, "*" + ext, kind.open ? kOpenFlags : kSaveFlags, filter, parent);
    dialog.SetInitialFolder(platform::ToNativePath(start));
    const bool chosen = dialog.Show() == wnd::IDOK;
    // Restored before the answer is looked at, so that OK and Cancel both leave the working
    // directory at the base folder.
    ChangeFolder(gBaseDir);
    if (!chosen) return false;
    // The path as the user chose it, also when it lies outside the start folder.
    path = ToDesignedPath(dialog.PathName());
    // Reached on OK alone, so a cancelled dialog keeps the earlier folder.
    if (remembered) {
        *remembered = ToDesignedPath(dialog.Folder());
        AppendBackslash(*remembered);
    }
    return true;
}

}  // namespace

bool OpenSampleSceneDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kSampleScenes, path, parent); }
bool OpenSceneDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kOpenScene, path, parent); }
bool SaveSceneDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kSaveScene, path, parent); }
bool OpenMovieDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kOpenMovie, path, parent); }
bool SaveMovieDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kSaveMovie, path, parent); }
bool OpenScreenShotDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kOpenScreenShot, path, parent); }
bool SaveScreenShotDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kSaveScreenShot, path, parent); }
bool SaveModelDialog(std::string& path, wnd::HWND parent) { return RunFileDialog(kSaveModel, path, parent); }
bool SaveStyleDialog(std::string& path, wnd::HWND parent, const std::string& folder) {
    return RunFileDialog(kSaveStyle, path, parent, folder);
}

// The reference leads into the live array: a later dialog or ForgetDialogFolders changes the text
// behind it, so copy it to keep it. A kind out of range answers a shared empty string.
const std::string& RememberedDialogFolder(int kind) {
    static const std::string none;
    if (kind < 0 || kind >= static_cast<int>(Remembered().size())) return none;
    return Remembered()[static_cast<std::size_t>(kind)];
}

void ForgetDialogFolders() {
    for (std::string& f : Remembered()) f.clear();
}

// The dialog's answer can be ignored because RunFileDialog leaves the path empty on Cancel.
std::string AskScreenShotName(wnd::HWND parent) {
    std::string path;
    SaveScreenShotDialog(path, parent);
    return path;
}
