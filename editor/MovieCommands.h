#pragma once

// The main frame's movie commands, for its command table: "Create Movie" (3107) runs the movie
// dialog and starts the export; the finished dialog follows a written movie; a movie becomes the
// screen saver.

#include <string>

#include "platform/window/WinTypes.h"

// Command 3107: the movie dialog over `frame`, then the export of the chosen camera's path to
// the chosen file. Nothing without a scene or while realtime runs.
void CreateMovieCommand(wnd::HWND frame);

// The dialog offering to play or install the movie just written (the scene's host shows it).
void ShowMovieDone(wnd::HWND frame, const std::string& moviePath);

