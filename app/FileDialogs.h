#pragma once

// The program's file dialogs: scenes, sample scenes, movies, screen shots, tree models and
// fence styles, each starting in its folder under the base folder.
//
// Each takes the path to fill and the window that owns the dialog (the main frame when none
// is given). It answers true with the full chosen path (designed form) on OK, false with an
// empty path on Cancel. While it is open the working directory is its start folder; afterwards
// it is the base folder again. Scenes, movies, screen shots and models remember, for the rest
// of the run, the folder the chosen file lies in, and start there the next time.
//
// A start folder that cannot be made (a file of that name is in the way, no permission) opens
// the dialog in the base folder instead. A typed name that reaches outside the start folder
// ("..\elsewhere\shot") is chosen as it was typed.

#include <string>

#include "platform/window/WinTypes.h"

bool OpenSampleSceneDialog(std::string& path, wnd::HWND parent = nullptr);
bool OpenSceneDialog(std::string& path, wnd::HWND parent = nullptr);
bool SaveSceneDialog(std::string& path, wnd::HWND parent = nullptr);
bool OpenMovieDialog(std::string& path, wnd::HWND parent = nullptr);
bool SaveMovieDialog(std::string& path, wnd::HWND parent = nullptr);
bool OpenScreenShotDialog(std::string& path, wnd::HWND parent = nullptr);
bool SaveScreenShotDialog(std::string& path, wnd::HWND parent = nullptr);
bool SaveModelDialog(std::string& path, wnd::HWND parent = nullptr);
// Starts in `folder` (relative to the base folder or full), which is not remembered.
bool SaveStyleDialog(std::string& path, wnd::HWND parent, const std::string& folder);

// The folder a dialog kind remembered (designed form, trailing backslash), empty when none:
// 0 scenes, 1 movies, 2 screen shots, 3 models.
const std::string& RememberedDialogFolder(int kind);
// Forgets the remembered folders, as at the start of a run.
void ForgetDialogFolders();

// The walkthrough's screen-shot key asks for its file name here: the save dialog over
// `parent`, empty when cancelled.
std::string AskScreenShotName(wnd::HWND parent);
