/*
 * Keeps the commands in one vector, with mIndex at the last one done, or -1 when none is. Entries
 * up to mIndex can be undone and those after it redone. Execute, Undo and Redo each run a command
 * and then, if there is a scene, pass it the command's ModifiesDocument answer.
 */
#include "app/Command.h"

#include "app/FilePaths.h"
#include "app/Scene.h"

UndoHistory gUndoHistory;

Command::Command(int stringId) : mDescription(ResourceStringFirstLine(stringId)) {}

UndoHistory::~UndoHistory() { Clear(); }

void UndoHistory::Execute(Command* command) {
    if (!command) return;
    std::unique_ptr<Command> owned(command);
    while (mIndex < Count() - 1) mCommands.pop_back();
    // With five commands and mIndex 2, entries 4 and 3 are gone by now and the new command becomes
    // entry 3.
    mCommands.push_back(std::move(owned));
    mIndex = Count() - 1;
    command->Do();
    if (gScene) gScene->SetModified(command->ModifiesDocument());
}

void UndoHistory::Undo() {
    if (mIndex < 0) return;
    Command* command = mCommands[static_cast<size_t>(mIndex)].get();
    command->Undo();
    // Lowered only after the command's Undo returns, while Redo raises it before Do, so mIndex
    // names the running command in both.
    --mIndex;
    if (gScene) {
        gScene->RequestViewRedraw();
        gScene->SetModified(command->ModifiesDocument());
    }
}

void UndoHistory::Redo() {
    if (mIndex >= Count() - 1) return;
    ++mIndex;
    Command* command = mCommands[static_cast<size_t>(mIndex)].get();
    command->Do();
    if (gScene) {
        gScene->RequestViewRedraw();
        gScene->SetModified(command->ModifiesDocument());
    }
}

void UndoHistory::Clear() {
    // Newest first, as the redo tail goes: a later command may hold objects an earlier one
    // refers to.
    while (!mCommands.empty()) mCommands.pop_back();
    mIndex = -1;
}

const char* UndoHistory::GetUndoText() const {
    // The pointer refers to the command's own string and dangles once that command is deleted.
    return mIndex < 0 ? nullptr : mCommands[static_cast<size_t>(mIndex)]->Description().c_str();
}

const char* UndoHistory::GetRedoText() const {
    return mIndex + 1 < Count() ? mCommands[static_cast<size_t>(mIndex + 1)]->Description().c_str() : nullptr;
}
