#pragma once

// The common open and save dialogs: a folder bar with its parent folders and an Up button, the
// list of the folder's subfolders and of the files the chosen type shows, a name field and the
// type choice built from a filter text ("Scenes (*.tks)|*.tks|All files (*.*)|*.*||").
//
// Paths here are real (native) paths. Names typed into the field may be relative to the folder
// shown or absolute, may use either slash, and may name a folder (which is opened instead of
// chosen) or a pattern with * and ? (which becomes the list's filter). Only a name that passes
// the flags' checks ends the dialog: must-exist for opening, a path that exists and the
// overwrite question for saving.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/Dialog.h"

namespace dlg {

// Flags, with the values the program was designed against.
inline constexpr std::uint32_t OFN_READONLY = 0x00000001;
inline constexpr std::uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr std::uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr std::uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr std::uint32_t OFN_ENABLESIZING = 0x00800000;

// Control ids (those of the classic dialog where it has the control).
inline constexpr int kFileTypeLabelId = 1089;
inline constexpr int kFileNameLabelId = 1090;
inline constexpr int kFileFolderLabelId = 1091;
inline constexpr int kFileListId = 1120;
inline constexpr int kFileTypeId = 1136;
inline constexpr int kFileFolderId = 1137;
inline constexpr int kFileNameId = 1152;
inline constexpr int kFileUpId = 1185;

// One choice of the type list: its text and its patterns ("*.tks", "*.*").
struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// The pairs of a filter text, "description|pattern[;pattern...]|...", ended by "||" or the
// end of the text. A description without a pattern is dropped.
std::vector<FileFilter> ParseFileFilter(std::string_view filter);
// Whether a typed name is a pattern rather than a name.
bool IsFilePattern(std::string_view name);
// The typed `name` as a full path: backslashes count as separators, a relative name is taken
// from `folder`, and "." and ".." parts are resolved by name. No trailing separator.
std::string ResolveTypedName(std::string_view folder, std::string_view name);

class FileDialog : public Dialog {
public:
    // `open` chooses an existing file, else a name to save under. `defaultExtension` (".bmp")
    // is added to a chosen name that has no extension; `fileName` starts in the name field.
    FileDialog(bool open, std::string defaultExtension, std::string fileName, std::uint32_t flags,
               std::string_view filter, HWND parent = nullptr);

    // The folder shown first; a folder that does not exist shows the working directory.
    void SetInitialFolder(std::string folder) { mInitialFolder = std::move(folder); }

    // Runs the dialog: IDOK with a chosen name, IDCANCEL otherwise. Where nobody can answer
    // (CanInteract) nothing is shown and the answer is IDCANCEL.
    int Show();

    // The chosen file after IDOK, as a full path.
    const std::string& PathName() const { return mPath; }
    // The folder the list shows (after IDOK: the folder the chosen file lies in).
    const std::string& Folder() const { return mFolder; }
    // Opens `folder` in the list; false (and nothing changes) when it cannot be read.
    bool OpenFolder(const std::string& folder);
    // The rows of the list, folders first (each with a trailing '/'), then the files.
    std::vector<std::string> ListedNames() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code, HWND control) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    struct Entry {
        std::string name;
        bool folder = false;
        std::uintmax_t size = 0;
    };

    static DialogTemplate MakeTemplate(bool open, std::uint32_t flags);
    void Layout();
    void FillFolderBar();
    void FillList();
    // Whether `path` passes the flags' checks; tells the user why not.
    bool Acceptable(const std::string& path);
    bool Ask(const std::string& text, unsigned style);
    void ShowSelectedName();
    const FileFilter* CurrentFilter() const;

    bool mOpen;
    std::string mDefaultExtension;
    std::string mFileName;
    std::uint32_t mFlags;
    std::vector<FileFilter> mFilters;
    std::string mPattern;  // a pattern typed into the name field; empty: the type's patterns
    std::string mInitialFolder;
    std::string mFolder;
    std::string mPath;
    std::vector<Entry> mEntries;
    std::vector<std::string> mFolderBar;
};

}  // namespace dlg
