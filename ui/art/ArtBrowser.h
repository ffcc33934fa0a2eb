#pragma once

// "Choose artwork" (dialog 201): every file of one kind in one data folder as a grid of named
// thumbnails (ArtThumbnails); the user picks one and OK answers it, program-relative.
//
// The dialog can be sized (not below 300 x 300 pixels) and comes back where it was: its
// placement is kept in the profile value "ArtBrowser" of section "Settings" when it closes, and
// taken again when it opens if the stored record decodes and lies on this desktop.
//
// The property panel's file widgets, the settings dialogs and the wizards' style pages open it
// through BrowseArt.

#include <memory>
#include <string>

#include "ui/dialogs/SkinnedDialog.h"

class ArtThumbnails;

class ArtBrowser : public SkinnedDialog {
public:
    static constexpr int kTemplate = 201;
    static constexpr int kNameStatic = 4037;
    static constexpr int kThumbnailsId = 4038;
    static constexpr int kMinTrackSize = 300;
    static constexpr const char* kPlacementKey = "ArtBrowser";

    // `category` is the FileKind to list: 0 images, 3 models, 9 fence styles. `currentFile`
    // (any form) starts as the selection; `folder` is where the grid opens, as the caller has it
    // ("data\terrain\"; a last element without a trailing backslash counts as a file name).
    ArtBrowser(wnd::HWND parent, int category, const std::string& currentFile, const std::string& folder);
    ~ArtBrowser() override;

    int Category() const { return mCategory; }
    // The chosen file, program-relative; empty for none.
    const std::string& Selection() const { return mSelection; }
    const std::string& Folder() const { return mFolder; }
    // Null before the dialog's window is made.
    ArtThumbnails* Thumbnails() const { return mThumbnails.get(); }

    // A name of the grid (or the current file on opening) becomes the selection: the name
    // static shows it whole, and OK is enabled while there is one.
    void SelectName(const std::string& name);
    // OK, as its button does it.
    void PressOK();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // F1: the help of the current tool or panel.
    void OnHelp() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void Layout();

    int mCategory;
    std::string mSelection;
    std::string mFolder;
    std::unique_ptr<ArtThumbnails> mThumbnails;
};

// Opens the art browser modally over `owner` on `folder` (as an entry's extra text gives it)
// for files of `category` (0 images, 3 models, 9 fence styles), starting at `current`. True with
// `chosen` set to the program-relative file when the user chose one with OK; false when the
// browser was cancelled or could not open.
bool BrowseArt(wnd::HWND owner, int category, const std::string& current, const std::string& folder,
               std::string& chosen);
