/*
 * Finds the first table row whose inclusive id range holds the command and runs its handler, so
 * overlapping ranges would hide later rows.
 */
#include "program/FrameCommands.h"

#include "program/AppWin.h"

namespace {

void ShowCategory(AppWin& frame, int commandId) { frame.ShowCategory(commandId); }

// With a first category of 100 and a count of 5, the row covers 100 to 104.
constexpr FrameCommand kCommands[] = {
    {AppWin::kFirstCategory, AppWin::kFirstCategory + AppWin::kCategoryCount - 1, &ShowCategory},
};

}  // namespace

std::span<const FrameCommand> FrameCommands() { return kCommands; }

bool RunFrameCommand(AppWin& frame, int commandId) {
    for (const FrameCommand& command : kCommands) {
        if (commandId < command.firstId || commandId > command.lastId) continue;
        command.run(frame, commandId);
        return true;
    }
    return false;
}
