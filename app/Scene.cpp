// The scene document. Sections: construction; documents (Init, New, Clear); membership and
// the pending lists; tools and input; the frame (its update; the drawing is the device's, in
// render/SceneDraw.cpp); movie. Opening files is in SceneFile.cpp, the editing commands in
// SceneEdit.cpp, realtime in SceneRealtime.cpp and the saver run in program/SaverScenes.cpp.

#include "app/Scene.h"

#include <algorithm>
#include <cstdio>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Command.h"
#include "app/FileHelpers.h"
#include "app/Ground.h"
#include "app/MovieRecorder.h"
#include "app/SceneHost.h"
#include "app/SceneQueries.h"
#include "app/SceneTool.h"
#include "app/math/Spline.h"
#include "platform/res/Resources.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Paths.h"

Scene* gScene = nullptr;

namespace {

Scene::RegionOrderFactory gRegionOrder = nullptr;

std::string UntitledName() { return res::FormatResString(Scene::kStringUntitled, ""); }

// Takes `object` out of `list`; answers whether it was there.
bool EraseFrom(std::vector<Object*>& list, Object* object) {
    const auto it = std::find(list.begin(), list.end(), object);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

bool Holds(const std::vector<Object*>& list, const Object* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}

bool Terminating() { return gApp && gApp->IsTerminating(); }

SceneServices gServices;

}  // namespace

// The services must be set before a scene is made, because makeEffects is called without a check.
// The autosave period starts counting at construction.
Scene::Scene(int index, std::uint32_t magic) : Control(index, magic) {
    mLastSaveTime = gTime;
    gScene = this;
    mEffects = gServices.makeEffects();
    // Sampled curves that drop to the ground find it through the scene while it exists.
    SetSplineGroundHook(SceneGroundHeight);
}

Scene::~Scene() {
    // A scene that goes while its walk runs still holds the walk's perches.
    if (mPerchList) DeletePerchList();
    mMovie.reset();
    mEffects.reset();
    // A scene made later has taken over gScene and the ground hook, so an older one going away
    // must leave both alone.
    if (gScene == this) {
        gScene = nullptr;
        SetSplineGroundHook(nullptr);
    }
}

void Scene::SetServices(const SceneServices& services) { gServices = services; }

const SceneServices& Scene::Services() { return gServices; }

void Scene::SetRegionOrderFactory(RegionOrderFactory factory) { gRegionOrder = factory; }

Scene::RegionOrderFactory Scene::GetRegionOrderFactory() { return gRegionOrder; }

// ---------------------------------------------------------------------------------------------
// Documents

void Scene::Init(bool notify) {
    App::Log("Scene::Init");
    if (mHost) mHost->BeginWaitCursor();
    // Must be cleared before SetTool below, which refuses the move tool while the scene is in
    // realtime.
    mRealtime = false;
    mRealtimeStartFrame = 0;
    mPath = UntitledName();

    // An existing sky or ground is kept, so Init makes only what is absent. Both go straight into
    // mObjects instead of through AddObject, so no listener is told of them from here. A build
    // without one of the classes still gets a usable scene.
    if (!mSkybox) {
        if (gApp && gControlRegistry.FindByKey(kClassSkybox)) {
            if (Control* c = gApp->CreateObject(kClassSkybox); c && c->IsObject()) {
                mSkybox = static_cast<Object*>(c);
                mObjects.Add(mSkybox);
                if (gSettings) gSettings->ApplyTimeOfDayToSky();
            }
        } else {
            App::Log("Scene::Init: the Skybox class is not part of this build; the scene has no sky");
        }
    }
    if (!mGround) {
        if (gApp && gControlRegistry.FindByKey(kClassTerrain)) {
            if (Control* c = gApp->CreateObject(kClassTerrain); c && c->IsTerrain()) {
                Ground* ground = static_cast<Ground*>(c);
                ground->InitDefault();
                mObjects.Add(ground);
                if (mHost) mHost->ResetCameras();
            }
        } else {
            App::Log("Scene::Init: the Terrain class is not part of this build; the scene has no ground");
        }
    }

    mRedraw = true;
    mEditPoints = false;
    mObjects.SetHiddenClasses({});
    SetTool(kClassMoveTool);
    if (mHost) mHost->ShowEmptyPanel();
    ApplyPendingChanges(notify);
    RequestViewRedraw();
    if (mHost) mHost->EndWaitCursor();
}

void Scene::New() {
    if (mHost) mHost->BeginWaitCursor();
    App::Log("New document");
    Clear();
    Init(true);
    if (mHost) {
        mHost->SetEditorUiVisible(true);
        mHost->UpdateTitleAndMenus();
    }
    // Cleared after Clear, Init and the title update, so that nothing they flag makes a fresh
    // document ask to be saved.
    mModified = false;
    if (mHost) mHost->EndWaitCursor();
}

void Scene::Clear() {
    DeleteActors();
    RemoveEffectsOf(nullptr);
    SetTool(kClassMoveTool);
    // Settles the queues before the list is emptied: an object still waiting to join enters
    // mObjects and is deleted with the rest, instead of turning up in the next document.
    ApplyPendingChanges(false);
    mObjects.DeleteAll();
    // DeleteAll bypasses ApplyPendingChanges, which otherwise nulls these pointers when their
    // object is deleted, so they are reset by hand.
    mSkybox = nullptr;
    mGround = nullptr;
    mActiveCamera = nullptr;
    mLastSaveTime = gTime;
    ClassDefaults::RestoreAll();
    if (gSettings) gSettings->SetDefaults();
    mMovie.reset();
    // A second pass takes up whatever the deletions and resets above have queued.
    ApplyPendingChanges(false);
    gUndoHistory.Clear();
    mHadDefaultProps = false;
    mViewSettings = ViewSettingsRecord();
}

// True means the caller may go on and drop the document: it was unchanged, the user declined to
// save, or the save step was run. Cancelling either the question or the save dialog of an untitled
// scene gives false.
bool Scene::PromptSaveChanges(int promptId) {
    if (!mModified) return true;
    const int answer = App::Prompt(promptId, "", MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDNO) return true;
    if (answer != IDYES) return false;
    if (IsUntitled() && !(mHost && mHost->SaveSceneDialog())) return false;
    if (mHost) mHost->SaveDocument();
    return true;
}

// Passing false only asks for a refresh; it does not clear the modified flag.
void Scene::SetModified(bool modified) {
    mRedraw = true;
    if (modified) mModified = true;
}

void Scene::RequestViewRedraw() {
    if (mHost) mHost->RequestRedraw();
}

// ---------------------------------------------------------------------------------------------
// Membership

void Scene::AddObject(Object* object, bool applyNow) {
    if (Terminating() || !object) return;
    // An object waits in the add list at most once, however often it is added before the next
    // application.
    if (Holds(mPendingAdd, object)) return;
    mPendingAdd.push_back(object);
    if (mRealtime) return;  // joins at the next application of the pending lists
    if (applyNow) ApplyPendingChanges(true);
    mRedraw = true;
}

void Scene::RemoveObject(Object* object, bool applyNow) { QueueLeave(mPendingRemove, object, applyNow); }

void Scene::DeleteObject(Object* object, bool applyNow) { QueueLeave(mPendingDelete, object, applyNow); }

// Removing and deleting share this queueing and differ only in the list: ApplyPendingChanges takes
// both kinds out of the scene but hands only those in mPendingDelete to the application for
// deletion.
void Scene::QueueLeave(std::vector<Object*>& list, Object* object, bool applyNow) {
    if (Terminating() || !object || Holds(list, object)) return;
    list.push_back(object);
    if (applyNow) ApplyPendingChanges(true);
    if (!mRealtime) mRedraw = true;
}

// Leaving objects are handled before joining ones and are also struck from the add list, so an
// object added and then removed before one application never joins. Each loop takes the front
// entry afresh, because the callbacks may queue further changes. The result tells whether anything
// was waiting at the start.
bool Scene::ApplyPendingChanges(bool notify) {
    const bool pending = !mPendingRemove.empty() || !mPendingDelete.empty() || !mPendingAdd.empty();
    while (!mPendingRemove.empty()) {
        Object* o = mPendingRemove.front();
        mObjects.Remove(o);
        o->OnRemovedFromScene();
        if (notify) NotifyListeners(kNotifyRemoved, o, 4);
        EraseFrom(mPendingAdd, o);
        // Erased by value rather than by position, since the callbacks above may have changed the
        // list.
        EraseFrom(mPendingRemove, o);
    }
    while (!mPendingDelete.empty()) {
        Object* o = mPendingDelete.front();
        mObjects.Remove(o);
        o->OnRemovedFromScene();
        if (notify) NotifyListeners(kNotifyRemoved, o, 4);
        EraseFrom(mPendingAdd, o);
        EraseFrom(mPendingDelete, o);
        if (o == mGround) mGround = nullptr;
        if (o == mSkybox) mSkybox = nullptr;
        if (o == mActiveCamera) mActiveCamera = nullptr;
        // Deletion comes last and is deferred, so the listeners above are still given a live
        // object.
        if (gApp) gApp->DeleteLater(o);
    }
    while (!mPendingAdd.empty()) {
        Object* o = mPendingAdd.front();
        // Taken off the queue before the callbacks run, so an object that OnAddedToScene queues is
        // handled by a later turn of this loop.
        mPendingAdd.erase(mPendingAdd.begin());
        // Added twice (a command put back an object that is still in the list) stays once.
        if (mObjects.Contains(o)) continue;
        mObjects.Add(o);
        o->OnAddedToScene();
        if (notify) NotifyListeners(kNotifyAdded, o, 4);
    }
    if (pending) RequestViewRedraw();
    return pending;
}

BoundingBox Scene::GetSelectionBounds() {
    std::vector<Object*> selection;
    GetSelection(selection, false);
    if (!selection.empty()) {
        const BoundingBox box = GetObjectListBounds(selection);
        if (box.IsValid()) return box;
    }
    // With nothing selected, or a selection without a valid box, the ground's bounds stand in; a
    // scene without ground gives a default box.
    return mGround ? mGround->GetBounds() : BoundingBox();
}

void Scene::SetHiddenClasses(const std::vector<int>& keys) { mObjects.SetHiddenClasses(keys); }

void Scene::DeleteActors() {
    for (Object* o : mObjects.Objects()) {
        // Only queued here, because applying at once would change mObjects while the loop walks
        // it.
        if (o->IsKindOf(kClassActor)) QueueLeave(mPendingDelete, o, false);
    }
    // An actor made in the walk's last frame (a pellet thrown just before the stop) is still
    // waiting to join: it must go too, or it would join the edited scene after the walk.
    const std::vector<Object*> waiting = mPendingAdd;
    for (Object* o : waiting) {
        if (o->IsKindOf(kClassActor)) QueueLeave(mPendingDelete, o, false);
    }
    ApplyPendingChanges(true);
}

void Scene::AddEffect(Effect* effect, Object* owner) { mEffects->AddEffect(effect, owner); }

Effect* Scene::CreateEffect(std::string_view name, const Vec3& position, const Vec3& direction, Object* owner) {
    return mEffects->CreateEffect(name, position, direction, owner);
}

void Scene::RemoveEffectsOf(Object* owner) { mEffects->RemoveEffectsOf(owner); }

void Scene::RemoveEffect(Effect* effect) { mEffects->RemoveEffect(effect); }

void Scene::BringToTop() {
    // Pending objects join or leave first, so the command is made from the settled list. The
    // factory may answer null, and then nothing enters the undo history.
    ApplyPendingChanges(true);
    if (gRegionOrder) {
        if (std::unique_ptr<Command> command = gRegionOrder(3003)) gUndoHistory.Execute(std::move(command));
    }
}

void Scene::SendToBottom() {
    ApplyPendingChanges(true);
    if (gRegionOrder) {
        if (std::unique_ptr<Command> command = gRegionOrder(3004)) gUndoHistory.Execute(std::move(command));
    }
}

// ---------------------------------------------------------------------------------------------
// Tools and input

SceneTool* Scene::SetTool(int classKey) {
    // Every refusal returns the tool already in place, so a non-null result does not prove the
    // switch happened; compare mToolKey, as SyncToolWithEditPoints does.
    if (mRealtime && classKey != kClassRealtimeTool) return mTool;
    // Asking for the current tool keeps its state and leaves mPreviousToolKey alone; only the
    // cursor is applied again.
    if (mTool && mToolKey == classKey) {
        mTool->ApplyCursor();
        return mTool;
    }
    if (!gApp || !IsToolClass(classKey) || !gControlRegistry.FindByKey(classKey)) {
        App::Log("Scene::SetTool: tool class %d is not part of this build", classKey);
        return mTool;
    }
    Control* created = gApp->CreateObject(classKey);
    // The new tool is checked before the old one is given up, so a failed creation leaves the
    // scene with a working tool.
    if (!created || created->IsObject()) {
        if (created) gApp->DeleteNow(created);
        return mTool;
    }
    mPreviousToolKey = mToolKey;
    // The old tool may be running its own handler (it asked for the switch): the object table
    // then frees it once that handler has returned.
    gApp->DeleteNow(mTool);
    mTool = static_cast<SceneTool*>(created);
    mToolKey = classKey;
    {
        App::HandlerScope scope(mTool);
        mTool->Activate();
        // mTool is read again here, since Activate may itself have switched to another tool.
        if (mTool->ShowsSelectionProperties()) mRedraw = true;
    }
    RequestViewRedraw();
    if (mHost) mHost->UpdateTitleAndMenus();
    return mTool;
}

// Swaps the tool for its counterpart after the edit-points mode changed: with mEditPoints on, the
// move tool becomes the sub-move tool, and with it off the reverse. False when the current tool is
// in no pair, already fits the mode or could not be replaced.
bool Scene::SyncToolWithEditPoints() {
    static constexpr int kPairs[3][2] = {{kClassMoveTool, kClassSubMoveTool},
                                          {kClassRotateTool, kClassSubRotateTool},
                                          {kClassScaleTool, kClassSubScaleTool}};
    for (const auto& pair : kPairs) {
        const int from = mEditPoints ? pair[0] : pair[1];
        const int to = mEditPoints ? pair[1] : pair[0];
        if (mTool && mToolKey == from) {
            SetTool(to);
            return mToolKey == to;
        }
    }
    return false;
}

void Scene::SetEditPoints(bool on) {
    if (mEditPoints == on) return;
    mEditPoints = on;
    mRedraw = true;
}

void Scene::OnEvent(const DeferredEvent& event) {
    // Only events with param 0 carry a tool key in their value; others are ignored.
    if (event.param == 0) SetTool(event.value);
}

template <typename F>
bool Scene::ForwardInput(F&& handler) {
    // The handler may switch tools and so change mTool. The local pointer and the scope stay with
    // the tool that received the input until its handler returns.
    SceneTool* tool = mTool;
    if (!tool) return false;
    App::HandlerScope scope(tool);
    return handler(*tool);
}

bool Scene::OnLButtonDown(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnLButtonDown(p); }); }
bool Scene::OnLButtonUp(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnLButtonUp(p); }); }
bool Scene::OnMButtonDown(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnMButtonDown(p); }); }
bool Scene::OnMButtonUp(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnMButtonUp(p); }); }
bool Scene::OnRButtonDown(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnRButtonDown(p); }); }
bool Scene::OnRButtonUp(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnRButtonUp(p); }); }
bool Scene::OnMouseWheel(int lines) { return ForwardInput([&](SceneTool& t) { return t.OnMouseWheel(lines); }); }
bool Scene::OnMouseMove(const CPoint& p) { return ForwardInput([&](SceneTool& t) { return t.OnMouseMove(p); }); }
bool Scene::OnKeyDown(int vk) { return ForwardInput([&](SceneTool& t) { return t.OnKeyDown(vk); }); }
bool Scene::OnKeyUp(int vk) { return ForwardInput([&](SceneTool& t) { return t.OnKeyUp(vk); }); }

// ---------------------------------------------------------------------------------------------
// The frame

void Scene::Update() {
    if (mRealtime) {
        RequestViewRedraw();
    } else if (mMovie) {
        // A movie that is still present outside realtime has stopped recording, so this frame
        // completes it.
        FinishMovie();
    } else {
        Autosave();
    }
    if (mRedraw) {
        RefreshPropertyPanel();
        RequestViewRedraw();
        if (mHost) mHost->UpdateTitleAndMenus();
        // Requests raised during the refresh count as served by it; those raised by the steps
        // below wait for the next frame.
        mRedraw = false;
    }
    // Joins and departures are settled before the tool and the objects update, so both work on the
    // same list.
    ApplyPendingChanges(true);
    if (mTool) {
        App::HandlerScope scope(mTool);
        mTool->Update();
    }
    mObjects.Update();
    if (mRealtime) mEffects->UpdateEffects();
    mObjects.EndFrame();
    // Fetched again because the tool's Update may have replaced it; PostUpdate then goes to the
    // new tool.
    if (SceneTool* tool = mTool) {
        App::HandlerScope scope(tool);
        tool->PostUpdate();
    }
}

bool Scene::IsUntitled() const { return EqualsNoCase(mPath, UntitledName()); }

void Scene::Autosave() {
    if (!gSettings || !gSettings->autoSaveEnabled || !mModified) return;
    // A frequency of 5 waits until gTime has advanced by more than 300 since the last save.
    if (!(gTime - mLastSaveTime > gSettings->autoSaveFreq * 60.0f)) return;
    // An untitled scene has no file to save to. The save time is left as it is, so once the scene
    // has a path an overdue save runs at the next frame.
    if (IsUntitled()) return;
    App::Log("Auto saving...");
    if (mHost) mHost->SaveDocument();
    // The save step writes nothing here; counting this as the save keeps the next attempt
    // one period away instead of repeating it every frame.
    mLastSaveTime = gTime;
}

void Scene::RenderScene(RenderContext& rc) { gServices.render(*this, rc); }

// ---------------------------------------------------------------------------------------------
// Movie

bool Scene::CreateMovie(std::unique_ptr<MovieRecorder> recorder, Object* camera) {
    if (!recorder) return false;
    const std::string file = recorder->FileName();
    // Only a file this attempt created may be removed when the attempt fails.
    const bool existed = platform::IsRegularFile(platform::ToNativePath(file));
    auto dropFile = [&] {
        if (!existed) std::remove(platform::ToNativePath(file).c_str());
    };
    if (!recorder->Init()) {
        StopRealtime();
        dropFile();
        App::Prompt(3506, "", MB_ICONERROR);
        return false;
    }
    if (!StartRealtime()) {
        dropFile();
        return false;
    }
    // Handed over only once the walk has started; otherwise the next Update would take a failed
    // attempt for a finished movie.
    mMovie = std::move(recorder);
    mActiveCamera = camera;
    // The recording runs slower than the walk it shows; its sound is the movie's own.
    SetRealtimeVolume(0);
    return true;
}

// Both conditions are needed, because mMovie outlives the walk until FinishMovie runs.
bool Scene::IsRecordingMovie() const { return mRealtime && mMovie; }

void Scene::CancelMovie() {
    if (mRealtime && mMovie) mMovie->Cancel();
}

void Scene::UpdateMovie() {
    // Stopping the walk leaves mMovie in place, and a later Update outside realtime then calls
    // FinishMovie.
    if (mRealtime && mMovie && !mMovie->Step()) StopRealtime();
}

void Scene::FinishMovie() {
    // Timeouts stay off while the file is completed and the user reads the message; the last line
    // restores them, and no path returns before it.
    if (gApp) gApp->Timeouts().Disable();
    // Name and cancel state are read while the recorder exists. It is released before any message
    // is shown, so a frame run meanwhile would not finish the movie twice.
    const std::string file = mMovie->FileName();
    const bool cancelled = mMovie->IsCancelled();
    const bool written = mMovie->Finish();
    mMovie.reset();
    if (!cancelled && written) {
        if (mHost) mHost->ShowMovieDone(file);
    } else {
        if (cancelled)
            App::Prompt(3505, file, MB_ICONWARNING);
        else
            App::Prompt(3503, file, MB_ICONERROR);
        // A cancelled or failed recording leaves no partial file behind.
        std::remove(platform::ToNativePath(file).c_str());
    }
    if (gApp) gApp->Timeouts().Restore();
}
