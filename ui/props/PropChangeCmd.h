#pragma once

// The undoable property change: one property id set to one text on every object of a panel's
// selection. It records each object's text (and its per-element values, where one text cannot
// hold them) when it is made, and the scene's edit-points mode, which decides whether an edit
// acts on whole objects or on their selected points: Do and Undo run in that recorded mode,
// whatever the mode is when they run.
//
// Objects are addressed by handle and resolved at each use: one deleted since is skipped.

#include <string>
#include <vector>

#include "app/Command.h"
#include "app/ObjectHandle.h"
#include "app/PropEntry.h"

class Object;

// Per-element state an object answers beside its text (the values of several selected points)
// and takes back on undo. Empty: the object gave none, and none is handed back.
struct PropBlob {
    PropRawValues values;
    bool Empty() const { return values.empty(); }
};

class PropChangeCmd : public Command {
public:
    struct Target {
        ObjectHandle object;
        std::string oldText;
        PropBlob blob;
    };

    // Records every object's current text and blob for `id` (Object::GetProperty) and the
    // scene's edit-points mode now.
    PropChangeCmd(const std::vector<Object*>& objects, int id);

    void Do() override;
    void Undo() override;

    int Id() const { return mId; }
    const std::string& NewText() const { return mNewText; }
    void SetNewText(std::string text) { mNewText = std::move(text); }
    const std::vector<Target>& Targets() const { return mTargets; }
    bool EditPoints() const { return mEditPoints; }

private:
    // Runs `apply` on every target that still resolves, in the recorded edit-points mode.
    template <typename Apply>
    void InRecordedMode(Apply&& apply);

    int mId;
    std::string mNewText;
    std::vector<Target> mTargets;
    bool mEditPoints;
};
