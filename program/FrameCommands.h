#pragma once

// The main frame's commands: what each WM_COMMAND the frame receives from its bars (and, as
// they join, its menus and accelerators) does, as one table of id ranges and handlers in id
// order. The frame offers every command here after the view's own.

#include <span>

class AppWin;

struct FrameCommand {
    int firstId;
    int lastId;  // inclusive
    void (*run)(AppWin& frame, int commandId);
};

std::span<const FrameCommand> FrameCommands();

// Runs the command's handler; false when the table has none for it.
bool RunFrameCommand(AppWin& frame, int commandId);
