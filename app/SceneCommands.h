#pragma once

// The undoable commands of the scene document: selection changes, adding, deleting, pasting,
// grouping and ungrouping objects, inserting and deleting control points.
//
// Commands address objects by handle and resolve them at each use, so an object deleted by
// some other path is skipped instead of followed. A command that holds objects out of the
// scene owns them and deletes them (deferred) when it is destroyed in that state.

#include <memory>
#include <vector>

#include "app/Command.h"
#include "app/Object.h"
#include "app/ObjectHandle.h"

struct ShapePointRecord;

// String ids of the commands' descriptions.
enum CommandString : int {
    kStringDelete = 5001,
    kStringDeleteSelection = 5002,
    kStringPropertyChange = 5004,
    kStringSelect = 5005,
    kStringSelectPoints = 5006,
    kStringInsertPoint = 5010,
    kStringGroup = 5014,
    kStringUngroup = 5015,
    kStringCut = 57635,
    kStringPaste = 57637,
};

// Handles of objects, and the objects they still name.
Object* ResolveObject(const ObjectHandle& handle);
std::vector<ObjectHandle> HandlesOf(const std::vector<Object*>& objects);
std::vector<Object*> ResolveObjects(const std::vector<ObjectHandle>& handles);

struct PointHandle {
    ObjectHandle object;
    int index = 0;
};

class SelectCommand : public Command {
public:
    SelectCommand(const std::vector<Object*>& previous, const std::vector<Object*>& current);
    void Do() override;
    void Undo() override;
    bool ModifiesDocument() const override { return false; }

private:
    std::vector<ObjectHandle> mPrevious;
    std::vector<ObjectHandle> mCurrent;
};

class SelectPointsCommand : public Command {
public:
    SelectPointsCommand(const std::vector<PointRef>& previous, const std::vector<PointRef>& current);
    void Do() override;
    void Undo() override;
    bool ModifiesDocument() const override { return false; }

private:
    std::vector<PointHandle> mPrevious;
    std::vector<PointHandle> mCurrent;
};

// The base of the commands that take objects in and out of the scene: while they are out the
// command owns them and deletes them (deferred) when it goes.
class SceneObjectsCommand : public Command {
public:
    ~SceneObjectsCommand() override;

protected:
    SceneObjectsCommand(int stringId, std::vector<ObjectHandle> objects, bool inScene)
        : Command(stringId), mObjects(std::move(objects)), mInScene(inScene) {}
    // Every object into the scene, or out of it, and the pending lists applied.
    void Enter();
    void Leave();
    // Appends when not listed yet.
    void Hold(Object* object);

    std::vector<ObjectHandle> mObjects;
    bool mInScene;
};

class AddObjectCommand : public SceneObjectsCommand {
public:
    // The object is shown (its class leaves the hidden classes) and selected; it enters the
    // scene on Do.
    AddObjectCommand(const std::vector<Object*>& previousSelection, Object* object, int stringId);
    void Do() override;
    void Undo() override;

private:
    std::vector<ObjectHandle> mPrevious;
};

class DeleteCommand : public SceneObjectsCommand {
public:
    // The objects given and what goes with each of them (Object::CollectDependents).
    DeleteCommand(const std::vector<Object*>& objects, int stringId);
    void Do() override { Leave(); }
    void Undo() override { Enter(); }

protected:
    // For subclasses that fill the list themselves.
    explicit DeleteCommand(int stringId) : SceneObjectsCommand(stringId, {}, true) {}
};

class PasteCommand : public SceneObjectsCommand {
public:
    PasteCommand(const std::vector<Object*>& objects, const std::vector<Object*>& previousSelection);
    void Do() override;
    void Undo() override;

private:
    std::vector<ObjectHandle> mPrevious;
};

class GroupCommand : public SceneObjectsCommand {
public:
    // Creates the Group through the class registry with the objects as members and selects
    // it. IsValid is false when this build has no Group class.
    explicit GroupCommand(const std::vector<Object*>& objects);
    void Do() override;
    void Undo() override;
    bool IsValid() const { return !mObjects.empty(); }
};

class UngroupCommand : public SceneObjectsCommand {
public:
    explicit UngroupCommand(const std::vector<Object*>& groups);
    void Do() override;
    void Undo() override;
};

class InsertPointCommand : public Command {
public:
    InsertPointCommand(Object* object, const Vec3& position, int value);
    void Do() override;
    void Undo() override;
    int InsertedIndex() const { return mIndex; }

private:
    ObjectHandle mObject;
    Vec3 mPosition;
    int mValue;
    int mIndex = -1;
    std::vector<PointHandle> mSavedSelection;
};

class DeletePointsCommand : public DeleteCommand {
public:
    // An object that would keep fewer points than its outline needs is deleted whole, with
    // its dependents; objects hanging on a deleted point go with it.
    explicit DeletePointsCommand(const std::vector<PointRef>& points);
    ~DeletePointsCommand() override;
    void Do() override;
    void Undo() override;

    int PointCount() const { return static_cast<int>(mPoints.size()); }
    int ObjectCount() const { return static_cast<int>(mObjects.size()); }

private:
    struct Entry {
        PointHandle point;
        std::unique_ptr<ShapePointRecord> record;
    };
    // OnShapeChanged once per object touched, then a redraw.
    void NotifyShapes();

    std::vector<Entry> mPoints;  // in point order (object, then index)
};
