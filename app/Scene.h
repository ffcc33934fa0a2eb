#pragma once

// The document: the scene's objects with their default sky and terrain, the current tool, the
// realtime state, the movie recorder and the document's name and modified state. Every change
// of membership goes through three pending lists applied at well-defined points, so that no
// object enters or leaves the object list while it is being walked. The scene receives input
// from the application and hands it to the current tool, and offers the editing commands of
// the design program.
//
// One Scene exists for the whole run, created through the class registry and reached through
// gScene.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Control.h"
#include "app/ObjectList.h"
#include "app/SceneServices.h"
#include "app/math/BoundingBox.h"

class DataStream;
class MovieRecorder;
class Persist;
class RenderContext;
class SceneHost;
class Effect;
class Ground;
class SceneTool;
class Terrain;
class PerchList;
class Scene;
struct HitQuery;

// What realtime start and stop need of the sound system and the wildlife, installed by them;
// each missing entry does nothing. The lightmap builder runs itself unless a stand-in is set.
struct SceneRealtimeHooks {
    // The sound system's master volume in percent (0 mutes), and its current value.
    void (*setMasterVolume)(int percent) = nullptr;
    int (*getMasterVolume)() = nullptr;
    // Stands in for the lightmap builder (tests): false when the build was cancelled.
    bool (*buildLightmaps)() = nullptr;
    // The birds' perch list of one walkthrough: a new empty one for the scene at the start
    // (replacing any left, before the objects start their walk), deleted at the stop.
    void (*newPerchList)(Scene& scene) = nullptr;
    void (*deletePerchList)(Scene& scene) = nullptr;
    // Prepares a newly created butterfly for realtime (its model, home, height and circling).
    void (*spawnButterfly)(Object* butterfly) = nullptr;
    // Creates the birds for the wildlife level and adds them to the scene.
    void (*spawnBirds)(int wildlifeLevel) = nullptr;
};

// The view cameras of a scene file ("[ViewSettings 0]" and "[ViewSettings 1]"), kept for the
// scene writer while no view reads them.
struct ViewSettingsRecord {
    bool present[2] = {false, false};
    Vec3 eye[2];
    Vec3 at[2];
    bool hasCurrent = false;
    int current = 0;

    void Read(Persist& persist);
    void Write(Persist& persist) const;
};

class Scene : public Control {
public:
    static constexpr int sClassKey = kClassScene;
    static constexpr std::uint32_t kFileVersion = 102;
    // Listener codes: the class key in the high half, the event in the low half.
    static constexpr int kNotifyAdded = kClassScene << 16;
    static constexpr int kNotifyRemoved = (kClassScene << 16) | 1;
    static constexpr int kStringUntitled = 1110;
    static constexpr float kPasteOffset = 24.0f;  // two feet along x and z
    // The clipboard type of copied objects: the scene file's text of the copies.
    static constexpr const char* kClipboardType = "application/x-tarnwick-scene";

    Scene(int index, std::uint32_t magic);
    ~Scene() override;

    TW_CONTROL_KIND(Control)
    int GetClassKey() const { return sClassKey; }
    const char* GetClassName() const { return "Scene"; }

    void SetHost(SceneHost* host) { mHost = host; }
    SceneHost* Host() const { return mHost; }
    static void SetRealtimeHooks(const SceneRealtimeHooks& hooks);
    static const SceneRealtimeHooks& RealtimeHooks();
    // The effects, drawing and walkthrough host of every scene made after the call.
    static void SetServices(const SceneServices& services);
    static const SceneServices& Services();
    // The undoable region reorder (Bring to Top 3003, Send to Bottom 3004) of the region
    // classes; null when nothing applicable is selected.
    using RegionOrderFactory = std::unique_ptr<class Command> (*)(int commandId);
    static void SetRegionOrderFactory(RegionOrderFactory factory);
    static RegionOrderFactory GetRegionOrderFactory();

    // Control ------------------------------------------------------------------------------
    void Update() override;
    // The viewport draws through RenderScene; the active list's draw does nothing here.
    void Render(RenderContext& rc) override {}
    bool OnLButtonDown(const CPoint& p) override;
    bool OnLButtonUp(const CPoint& p) override;
    bool OnMButtonDown(const CPoint& p) override;
    bool OnMButtonUp(const CPoint& p) override;
    bool OnRButtonDown(const CPoint& p) override;
    bool OnRButtonUp(const CPoint& p) override;
    bool OnMouseWheel(int lines) override;
    bool OnMouseMove(const CPoint& p) override;
    bool OnKeyDown(int virtualKey) override;
    bool OnKeyUp(int virtualKey) override;
    // Param 0: switch to the tool whose class key is the value; other params are ignored.
    void OnEvent(const DeferredEvent& event) override;

    // Documents -----------------------------------------------------------------------------
    void Init(bool notify);
    void New();
    void Clear();
    // Opens a scene file through the data store. Failures (no file, a wrong version, a class
    // this program does not have) tell the user and leave the current document untouched.
    bool Open(const std::string& path);
    // The same from a stream the caller opened (`path` names it in messages).
    bool OpenStream(DataStream& stream, const std::string& path);
    // Saving writes nothing in this program (the scene writer does, for the content tools).
    using Control::Save;
    bool Save(const std::string& path, int flag) { return false; }
    bool PromptSaveChanges(int promptId);
    void SetModified(bool modified);
    bool IsModified() const { return mModified; }
    const std::string& Path() const { return mPath; }
    // The document has no file of its own yet (its path is string 1110, "Untitled").
    bool IsUntitled() const;
    void SetRedraw() { mRedraw = true; }
    bool NeedsRedraw() const { return mRedraw; }
    void RequestViewRedraw();
    bool HadDefaultProps() const { return mHadDefaultProps; }
    const ViewSettingsRecord& ViewSettings() const { return mViewSettings; }

    // Membership ----------------------------------------------------------------------------
    void AddObject(Object* object, bool applyNow);
    void RemoveObject(Object* object, bool applyNow);
    void DeleteObject(Object* object, bool applyNow);
    // Removals, deletions, then additions; answers whether anything was pending.
    bool ApplyPendingChanges(bool notify);
    const std::vector<Object*>& PendingAdds() const { return mPendingAdd; }
    const std::vector<Object*>& PendingRemoves() const { return mPendingRemove; }
    const std::vector<Object*>& PendingDeletes() const { return mPendingDelete; }
    bool Contains(const Object* object) const { return mObjects.Contains(object); }
    void GetBounds(BoundingBox& out) { mObjects.GetBounds(out); }
    // The selected objects' bounds, else the terrain's.
    BoundingBox GetSelectionBounds();
    void SetHiddenClasses(const std::vector<int>& keys);
    const std::vector<int>& HiddenClasses() const { return mObjects.HiddenClasses(); }
    void SortRenderList() { mObjects.SortRenderList(); }
    // Every Actor (the wildlife) leaves the scene and is deleted.
    void DeleteActors();
    ObjectList& GetObjectList() { return mObjects; }
    const ObjectList& GetObjectList() const { return mObjects; }
    // The scene's ground (null when it has none); the ground sets itself at its default set-up
    // and clears itself when deleted.
    Ground* GetGround() const { return mGround; }
    void SetGround(Ground* ground) { mGround = ground; }
    // The ground as the terrain, for callers above the terrain that know its class; the cast
    // is made where the class is complete, so the document needs only the ground's interface.
    template <class T = Terrain>
    T* GetTerrain() const {
        return static_cast<T*>(mGround);
    }
    Object* GetSkybox() const { return mSkybox; }
    void SetSkybox(Object* sky) { mSkybox = sky; }

    // Tools and modes -----------------------------------------------------------------------
    // Makes the tool of that class current (in realtime only the walkthrough tool) and
    // answers the current tool. A tool class this build does not have leaves the tool as it is.
    SceneTool* SetTool(int classKey);
    SceneTool* CurrentTool() const { return mTool; }
    int CurrentToolKey() const { return mToolKey; }
    int PreviousToolKey() const { return mPreviousToolKey; }
    bool SyncToolWithEditPoints();
    void SetEditPoints(bool on);
    bool IsEditPoints() const { return mEditPoints; }

    // Drawing and picking -------------------------------------------------------------------
    // The frame's drawing: the objects, in realtime the effects, the deferred items, the tool;
    // done by the installed renderer, which knows the device.
    void RenderScene(RenderContext& rc);
    void HitTest(HitQuery& query) { mObjects.HitTest(query); }
    void PickPoint(HitQuery& query) { mObjects.PickPoints(query); }
    void PickOutline(HitQuery& query) { mObjects.PickOutlines(query); }
    void PickSegment(HitQuery& query) { mObjects.PickSegments(query); }
    void AddToLightmap(LightmapContext& context) { mObjects.AddToLightmap(context); }
    void SaveLightmaps(DataStream& stream) { mObjects.SaveLightmaps(stream); }
    bool LoadLightmaps(DataStream& stream) { return mObjects.LoadLightmaps(stream); }
    // Effects: the live list and the definition library (made with the scene).
    void AddEffect(Effect* effect, Object* owner);
    Effect* CreateEffect(std::string_view name, const Vec3& position, const Vec3& direction, Object* owner);
    // Null removes every effect.
    void RemoveEffectsOf(Object* owner);
    void RemoveEffect(Effect* effect);
    SceneEffects& Effects() { return mEffects->Full(); }

    // Selection and editing commands (each applies the pending lists first) -----------------
    void GetSelection(std::vector<Object*>& out, bool includeInternal);
    int CountSelected(bool includeInternal);
    void DeselectAll();
    void SetSelection(const std::vector<Object*>& objects);
    // Records a selection change for undo: the caller took the selection, changed the
    // objects' selected state, and passes the selection as it was.
    void Select(const std::vector<Object*>& previous);
    void GetSelectedPoints(std::vector<PointRef>& out);
    void DeselectAllPoints();
    void SetSelectedPoints(const std::vector<PointRef>& points);
    void SelectPoints(const std::vector<PointRef>& previous);
    void SetAllSelected(bool on);
    void FindObjectsInRect(const wnd::RECT& rect, std::vector<Object*>& out);
    void FindPointsInRect(const wnd::RECT& rect, std::vector<PointRef>& out);
    void DeleteSelection();
    void Group();
    void Ungroup();
    void BringToTop();
    void SendToBottom();
    // Copy and paste go through a private temporary file and the host's clipboard.
    bool Copy();
    void Paste();
    void Cut();
    bool CanPaste();
    void ShowContextHelp();
    void RefreshPropertyPanel();

    // Realtime ------------------------------------------------------------------------------
    bool IsRealtime() const { return mRealtime; }
    // The birds' perches while the walk runs (null otherwise); the wildlife makes and deletes
    // the list through the realtime hooks.
    PerchList* GetPerchList() const { return mPerchList; }
    void SetPerchList(PerchList* list) { mPerchList = list; }
    int RealtimeStartFrame() const { return mRealtimeStartFrame; }
    // Enters the walkthrough: camera path, first frame, objects started and warmed up,
    // lightmaps, the walkthrough tool, full screen (or the editing layout hidden), wildlife.
    // False when realtime already runs or the lightmap build was cancelled; a cancelled start
    // leaves the scene, its cameras and the sound as they were.
    bool StartRealtime();
    // Leaves it: wildlife and effects removed, objects stopped, full screen left (or the
    // editing layout back), the move tool. False when realtime was not running.
    bool StopRealtime();
    Object* ActiveRealtimeCamera() const { return mActiveCamera; }

    // Movie ---------------------------------------------------------------------------------
    // Starts a recording with the recorder; false (and a prompt) when the file cannot be made.
    // A file that existed before the attempt is never deleted by a failed start.
    bool CreateMovie(std::unique_ptr<MovieRecorder> recorder, Object* camera);
    bool IsRecordingMovie() const;
    MovieRecorder* Movie() const { return mMovie.get(); }
    void CancelMovie();
    void UpdateMovie();

private:
    void ReadViewSettings(Persist& persist);
    // Queues an object on the pending-remove or pending-delete list once.
    void QueueLeave(std::vector<Object*>& list, Object* object, bool applyNow);
    // Forwards an input event to the current tool, which may replace itself meanwhile.
    template <typename F>
    bool ForwardInput(F&& handler);
    void FinishMovie();
    // The master volume through the walkthrough's hooks (nothing without them).
    static void SetRealtimeVolume(int percent);
    void Autosave();
    // Realtime start, step by step.
    void ChooseRealtimeCamera();
    void WarmUpRealtime();
    void SpawnWildlife();
    void DeletePerchList();
    void RestoreCameraVisibility();

    SceneHost* mHost = nullptr;
    std::unique_ptr<SceneEffectList> mEffects;
    std::string mPath;
    ObjectList mObjects;
    std::vector<Object*> mPendingRemove;
    std::vector<Object*> mPendingDelete;
    std::vector<Object*> mPendingAdd;
    PerchList* mPerchList = nullptr;
    Object* mSkybox = nullptr;
    Ground* mGround = nullptr;
    SceneTool* mTool = nullptr;
    int mToolKey = 0;
    int mPreviousToolKey = 0;
    bool mRedraw = true;
    bool mEditPoints = false;
    bool mRealtime = false;
    int mRealtimeStartFrame = 0;
    bool mModified = false;
    std::unique_ptr<MovieRecorder> mMovie;
    float mLastSaveTime = 0.0f;
    Object* mActiveCamera = nullptr;
    // The camera paths were hidden when the walkthrough made them visible.
    bool mCamerasWereHidden = false;
    bool mHadDefaultProps = false;
    ViewSettingsRecord mViewSettings;
};

extern Scene* gScene;
