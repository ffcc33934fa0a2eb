#pragma once

// Undoable changes of the scene and the linear history that keeps them. Executing a new
// command discards everything that could still be redone. The history owns its commands; a
// command owns the objects it holds out of the scene and deletes them (deferred) when it is
// destroyed in that state.

#include <memory>
#include <string>
#include <vector>

class Command {
public:
    // The description is the first line of string `stringId`.
    explicit Command(int stringId);
    virtual ~Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Also the redo.
    virtual void Do() = 0;
    virtual void Undo() = 0;
    virtual bool ModifiesDocument() const { return true; }

    const std::string& Description() const { return mDescription; }

private:
    std::string mDescription;
};

class UndoHistory {
public:
    UndoHistory() = default;
    ~UndoHistory();
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Deletes the redo tail (nearest first), appends the command, runs its Do and marks the
    // document modified when the command says so. Takes ownership; null is ignored.
    void Execute(Command* command);
    void Execute(std::unique_ptr<Command> command) { Execute(command.release()); }
    // Nothing at the start of the history; otherwise the command at the index is undone.
    void Undo();
    // Nothing at the newest command; otherwise the next command is done again.
    void Redo();
    // Deletes every command (through their destructors) and goes back to the start.
    void Clear();

    // The description of the command Undo or Redo would take; null when there is none.
    const char* GetUndoText() const;
    const char* GetRedoText() const;

    int Index() const { return mIndex; }
    int Count() const { return static_cast<int>(mCommands.size()); }

private:
    std::vector<std::unique_ptr<Command>> mCommands;
    int mIndex = -1;
};

// The application's history. App::Execute, App::Undo, App::Redo, App::ClearUndo,
// App::GetUndoText and App::GetRedoText are these operations.
extern UndoHistory gUndoHistory;
