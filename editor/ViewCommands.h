#pragma once

// The main frame's view commands, for its command table: the walkthrough's settings (2202),
// printing the view (57607) and a saved screen shot (3136), and the saver package (3176).

#include "platform/window/WinTypes.h"

// Command 2202: the view's walkthrough settings, then the walkthrough on OK.
void RealtimeSettingsCommand();
// The walkthrough settings dialog over `parent`: true when it closed with OK. The program
// installs it as the view's dialog (View::SetRealtimeSettingsDialog).
bool RunRealtimeSettingsDialog(wnd::HWND parent);

// Print (57607): the view as it stands goes to the printer.
void PrintCommand();
// Command 3136: a saved screen shot chosen over `frame` goes to the printer. Nothing while
// realtime runs.
void PrintScreenShotCommand(wnd::HWND frame);

// Command 3176: the saver package of the scene (its result is told to the user by the writer).
void BuildSaverPackageCommand();
