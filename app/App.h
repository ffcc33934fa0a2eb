#pragma once

// The application object: start-up in the three screen-saver modes, the main loop and frame
// tick, the object table with handles, deferred deletion and events, input dispatch, the log
// and the fatal-error path. One instance lives from main() to the end of the program (gApp).

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Control.h"
#include "app/Log.h"
#include "app/ObjectHandle.h"
#include "platform/window/WinTypes.h"

class DataStore;
class PreviewCache;
class PreviewRef;
class ResourceCache;
class UserMaterialList;
class ResourceCacheList;
class PreviewWindow;
class AppSettings;
class SaverLoadWin;

namespace platform { class InstanceLock; }
namespace wnd {
struct Cursor;
struct MSG;
}

// Process-wide switches set by the command line.
extern bool gSoftwareDevice;
extern bool gWindowed;
extern bool gCrashTestEnabled;
extern bool gShowFps;
extern bool gConfigMode;
extern bool gPreviewMode;
extern unsigned long gPreviewParent;  // X11 window id given with "p"; 0 for none

// The program's version, as the log and the about box show it.
inline constexpr int gVersionMajor = 1;
inline constexpr int gVersionMinor = 3;

// Whether the application has the user's attention, kept by the main frame's activation
// handling; the realtime window reads it.
extern bool gAppActive;

// Frame clock, advanced by the frame tick.
extern std::uint32_t gTimeMs;
extern float gFrameTime;
extern float gTime;
extern int gFrameCount;

// Message-box style and answer codes the program compares.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Screen-saver and power time-outs, switched off in nested pairs while a walkthrough or a
// movie runs and restored when the last pair ends (or when the App goes away).
class DisplayTimeouts {
public:
    DisplayTimeouts();
    ~DisplayTimeouts();
    void Disable();
    void Restore();
    int Count() const { return mCount; }

private:
    int mCount = 0;
};

// What the frame tick asks of the main frame, the scene and the render device. The main frame
// installs itself when it is created and removes itself when it goes; without one the tick
// behaves as it must without a main frame.
class FrameHost {
public:
    virtual ~FrameHost() = default;
    // A scene is in realtime on a full-screen device: saver mode goes on.
    virtual bool SaverStillRunning() = 0;
    // The frame exists, a window of ours is active, it is not minimised and the app is active.
    virtual bool MainFrameActive() = 0;
    // Posts WM_CLOSE to the main frame.
    virtual void CloseMainFrame() = 0;
    // Draws one frame through the view's viewport; true when it rendered.
    virtual bool RenderFrame() = 0;
    // The calls below do nothing by default, for a frame with no sound, help or window of its
    // own to act on.
    // Minimises the main frame (the user left the full-screen walkthrough).
    virtual void MinimizeMainFrame() {}
    // The frame tick's updates are over: the listener and the positioned sounds they moved
    // take effect together.
    virtual void CommitSound() {}
    // F1 went to the window with the focus; the frame hears it as a help request too.
    virtual void HelpKeyPressed() {}
    // The frame's own window, the owner of dialogs opened without one; null before it exists.
    virtual wnd::HWND MainFrameWindow() { return nullptr; }
    // The user is dragging or sizing the frame: its contents are not drawn meanwhile.
    virtual bool MovingOrSizing() { return false; }
    // The exit takes the frame down: its window goes (and the frame with it), or the frame
    // alone when its window never came.
    virtual void DestroyMainFrame() {}
};

class App {
public:
    // `argv` is the program's command line after the program name.
    explicit App(const std::vector<std::string>& args);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Command line ---------------------------------------------------------------------------
    void ParseCommandLineParam(const char* text, bool isFlag, bool isLast);
    const std::string& CommandLine() const { return mCommandLine; }

    // Start-up steps -------------------------------------------------------------------------
    // The program's start-up (program/AppInit.cpp) runs these in its order; the exit
    // (Shutdown) takes down what they made.
    // The start-up has begun: the exit also ends the device, the skin and the window layer.
    void MarkStarted() { mStarted = true; }
    bool IsStarted() const { return mStarted; }
    // Preview mode: the picture inside the host window `parent`; false when there is no such
    // window (any more).
    bool StartPreview(unsigned long parent);
    // One configure or saver instance at a time: false when another one holds the lock.
    bool AcquireInstanceLock(const std::string& name, unsigned waitMs);
    // The data store finds the base folder, makes it current and opens the package; the log
    // then tells which.
    void InitDataStore();
    void LogDataStore();
    // The cursors shared by the tools.
    void LoadCursors();
    // The resource caches in their fixed order.
    void InitCaches();
    // The program and scene settings (gSettings) for the App's lifetime.
    AppSettings& CreateSettings();
    // The scene document, made through the class registry, as the App's scene.
    void SetSceneDocument(Control* scene) { mScene = scene ? scene->Handle() : ObjectHandle(); }
    // The view's control part, which the exit deletes when its window never came.
    void SetViewControl(Control* view) { mViewControl = view ? view->Handle() : ObjectHandle(); }
    void SetFontList(std::string text) { mFontList = std::move(text); }

    // The main loop ----------------------------------------------------------------------------
    int Run();
    // One tick of the main loop: the saver's end and stop checks, then AdvanceFrame unless the
    // program is ending or not active.
    void FrameTick();
    // One frame of the active list at gTimeMs: deferred deletions and events, the frame clock
    // (the fixed step when one is set, else the real interval capped at 0.1 s), every active
    // control's update, the sound commit and a frame drawn through the main frame. The editor
    // stage drives frames with it, outside the saver's checks.
    void AdvanceFrame();
    void PurgeCaches();
    // The class library's ExitInstance: takes the program down (Shutdown) and answers its exit
    // code.
    int ExitInstance();
    // The ordered teardown of the destructor, run once: by ExitInstance, by a fatal error
    // before the process exits, and at the latest by the destructor. It runs while every
    // subsystem's own statics still live, which the end of the process does not promise.
    void Shutdown();

    // Object table ---------------------------------------------------------------------------
    Control* ResolveHandle(const ObjectHandle& handle) const;
    ObjectHandle AllocHandle();
    Control* CreateObject(int classKey);
    Control* CreateObjectByName(const char* className);
    void DeleteLater(Control* control);
    void DeleteNow(Control* control);
    void FlushDeletes();
    void PostEvent(const DeferredEvent& event);
    void DispatchEvents();

    ControlList& ActiveList() { return mActive; }
    const std::vector<Control*>& ObjectTable() const { return mTable; }
    const std::vector<int>& FreeSlots() const { return mFreeSlots; }
    std::uint32_t MagicCounter() const { return mMagicCounter; }

    // Input entry points, called by the window that received the message.
    bool OnLButtonDown(const CPoint& p);
    bool OnLButtonUp(const CPoint& p);
    bool OnMButtonDown(const CPoint& p);
    bool OnMButtonUp(const CPoint& p);
    bool OnRButtonDown(const CPoint& p);
    bool OnRButtonUp(const CPoint& p);
    bool OnMouseWheel(int lines);
    bool OnMouseMove(const CPoint& p);
    bool OnKeyDown(int virtualKey);
    bool OnKeyUp(int virtualKey);

    // Log and errors -------------------------------------------------------------------------
    // The free functions of app/Log.h under their old names, while callers move to those.
    static void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void FatalId(int stringId, const std::string& argument);
    static void Error(int stringId, const std::string& argument);
    static void SetLogBuffered(bool buffered);
    // Closes the loading window and runs the prompt dialog (the host's); IDCANCEL without
    // showing anything while terminating.
    static int Prompt(int stringId, const std::string& argument, unsigned style);

    // Once terminating, nothing more is logged or shown: set by a fatal error and by the exit.
    bool IsTerminating() const { return mTerminating; }
    void MarkTerminating() { mTerminating = true; }

    // Marks a Control as running one of its handlers: deleting it meanwhile (a tool replaced
    // from inside its own handler) only queues it, and the memory goes at the next flush.
    class HandlerScope {
    public:
        explicit HandlerScope(Control* c);
        ~HandlerScope();
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        Control* mControl;
    };

    // Display time-outs ----------------------------------------------------------------------
    DisplayTimeouts& Timeouts() { return mTimeouts; }

    // Documents ------------------------------------------------------------------------------
    // Opens a scene file into the Scene after asking to save the current one (prompt 3501);
    // false without a Scene, in realtime, when the user cancels or the file does not open.
    bool OpenDocumentFile(const std::string& path);
    // The most-recently-used file list of the profile ("Recent File List", "File1".."File<n>"),
    // newest first, at most `maxEntries` names.
    void LoadStdProfileSettings(int maxEntries);
    const std::vector<std::string>& RecentFiles() const { return mRecentFiles; }
    // Puts a file at the head of the list (once, whatever the case of its name).
    void AddToRecentFileList(const std::string& path);
    // A file that no longer opens leaves the list.
    void RemoveFromRecentFileList(const std::string& path);

    // One message of the user-interface thread's loop, as the main loop handles it: the dialogs'
    // and the menus' pre-translation (the frame's accelerators), then the window's procedure; F1
    // also reaches the main frame's help. The headless program's loop runs the same.
    void RouteMessage(wnd::MSG& msg);

    // The hourglass while start-up works, in nested pairs. Ending the last pair puts back the
    // cursor shown before, unless a window chose another meanwhile (the walkthrough hides it).
    void BeginWaitCursor();
    void EndWaitCursor();
    int WaitCursorDepth() const { return mWaitCursorDepth; }

    // Frame statistics (used by the frame-rate display).
    struct FrameStats {
        int frames = 0;
        std::uint32_t windowStartMs = 0;
        std::uint32_t updateMsSum = 0;
        std::uint32_t renderMsSum = 0;
    };
    const FrameStats& Stats() const { return mStats; }
    // A picture drawn outside the frame tick (RenderToBitmap) leaves the statistics window
    // without frames, so that its time is not taken for a frame's.
    void ClearFrameCount() { mStats.frames = 0; }
    void SetFixedTimeStep(float seconds) { mFixedTimeStep = seconds; }

    // Loading window (the saver run): made once (a failure is fatal), shown and painted at
    // once; closed before any prompt or error box.
    void ShowLoadingWindow();
    void CloseLoadingWindow();
    bool HasLoadingWindow() const { return mLoadingWindow != nullptr; }

    // One frame of the active list through the view's camera (the viewport's frame render),
    // drawn by the host; nothing while the main frame is being moved or sized.
    void RenderControls();
    // Start-up step 15: the text renderer, which the host makes and owns and installs as the
    // render context's text side (labels and the device's diagnostic text draw nothing without
    // it). Deleted again by the exit, before the caches that hold its textures.
    void CreateTextRenderer();
    void DeleteTextRenderer();
    void SetFrameHost(FrameHost* host) { mFrameHost = host; }
    // The main frame from its construction to its end, also while its window is being made
    // (before it becomes the frame host): dialogs take it as their owner, the exit destroys it.
    void SetMainFrame(FrameHost* frame) { mMainFrame = frame; }
    wnd::HWND MainFrameWindow() { return mMainFrame ? mMainFrame->MainFrameWindow() : nullptr; }
    // The quit code the main loop returns (the class library's ExitInstance).
    void SetExitCode(int code) { mExitCode = code; }
    const ObjectHandle& SceneHandle() const { return mScene; }
    // The resource caches in their fixed order; null before start-up created them.
    ResourceCacheList* Caches() const { return mCaches.get(); }
    ResourceCache* AnimationCache() const { return mAnimationCache; }
    ResourceCache* ModelCache() const { return mModelCache; }
    PreviewCache* ThumbnailCache() const { return mThumbnailCache; }
    ResourceCache* ShaderCache() const { return mShaderCache; }
    ResourceCache* TextureCache() const { return mTextureCache; }
    ResourceCache* CubeTextureCache() const { return mCubeTextureCache; }
    ResourceCache* SoundCache() const { return mSoundCache; }
    // Models and animations by name, from the caches through the host (app/AppHost.h). An
    // instance ("<base>|<instance>", a counter when the instance name is empty) shares its base
    // model's meshes and owns its node matrices.
    static class Model* GetModel(const std::string& name);
    static class Model* CreateModel(const std::string& name);
    static class Model* GetModelInstance(const std::string& baseName, const std::string& instanceName);
    static class Animation* GetAnimation(const std::string& name);
    // Thumbnails (app/PreviewCache.h): the picture of an image file, of a model file (with its
    // material overrides when a list is given; the list's hash tells its pictures apart), and
    // of a file's stored thumbnail alone. Each looks (path, variant) up in the thumbnail cache,
    // makes the picture on a miss and enters it (a missing picture too, so that it is not
    // sought again), and answers a new handle the caller owns; null before the caches exist.
    std::unique_ptr<PreviewRef> GetTextureThumbnail(const std::string& path);
    std::unique_ptr<PreviewRef> GetModelThumbnail(const std::string& path, const UserMaterialList* overrides = nullptr);
    std::unique_ptr<PreviewRef> GetStoredThumbnail(const std::string& path);

    // A lost render device: every cached resource, then every Control, lets go of its device
    // objects; after the reset they are made again in the same order.
    void OnLostDevice();
    void OnResetDevice();
    // The choice list of font properties: "Font" and, after a comma each, the installed
    // outline font families in sorted order. Built at start-up.
    const std::string& FontListText() const { return mFontList; }
    // Cursor table entry 0..32 (null when it failed to load).
    wnd::Cursor* GetCursor(int index) const;
    // The main frame, through the frame host; the preview window closes it with itself.
    bool HasMainFrameWindow() const { return HasMainFrame(); }
    void PostCloseToMainFrameWindow() { PostCloseToMainFrame(); }
    // Minimises the main frame through the frame host (nothing without one).
    void MinimizeMainFrameWindow() {
        if (mFrameHost) mFrameHost->MinimizeMainFrame();
    }

private:
    friend class AppTestAccess;

    // What the exit undoes of the start-up steps.
    void ReleaseDataStore();
    void ReleaseCaches();
    void ReleaseCursors();

    // Main-loop helpers.
    bool PumpOneMessage(bool& quit);
    bool SaverStillRunning() { return mFrameHost && mFrameHost->SaverStillRunning(); }
    bool HasMainFrame() const { return mFrameHost != nullptr; }
    bool MainFrameActive() { return mFrameHost && mFrameHost->MainFrameActive(); }
    void PostCloseToMainFrame() {
        if (mFrameHost) mFrameHost->CloseMainFrame();
    }
    bool RenderFrame() { return mFrameHost && mFrameHost->RenderFrame(); }

    std::string mCommandLine;
    bool mTerminating = false;
    bool mStopSignalSeen = false;  // the frame tick has acted on a stop signal

    // Object table and its lists.
    std::vector<Control*> mTable;
    std::vector<int> mFreeSlots;
    std::vector<Control*> mDeleteQueue;
    std::uint32_t mMagicCounter = 1;
    std::vector<DeferredEvent> mEvents;
    std::vector<Control*> mBusy;  // Controls inside a handler, innermost last
    ControlList mActive;
    ObjectHandle mViewControl;

    // Main loop.
    std::uint32_t mStartTimeMs = 0;
    std::uint32_t mLastTickMs = 0;
    std::uint32_t mLastPurgeMs = 0;
    float mFixedTimeStep = 0.0f;
    FrameStats mStats;

    DisplayTimeouts mTimeouts;
    std::unique_ptr<platform::InstanceLock> mMutex;
    std::unique_ptr<PreviewWindow> mPreview;
    std::unique_ptr<SaverLoadWin> mLoadingWindow;
    std::unique_ptr<DataStore> mDataStore;
    std::unique_ptr<AppSettings> mSettings;
    std::unique_ptr<ResourceCacheList> mCaches;
    ResourceCache* mAnimationCache = nullptr;
    ResourceCache* mModelCache = nullptr;
    PreviewCache* mThumbnailCache = nullptr;
    ResourceCache* mShaderCache = nullptr;
    ResourceCache* mTextureCache = nullptr;
    ResourceCache* mCubeTextureCache = nullptr;
    ResourceCache* mSoundCache = nullptr;
    FrameHost* mFrameHost = nullptr;
    FrameHost* mMainFrame = nullptr;
    ObjectHandle mScene;
    int mExitCode = 0;
    bool mStarted = false;  // the start-up ran: the destructor takes the platform down too
    bool mShutDown = false;
    std::vector<wnd::Cursor*> mCursors;
    int mWaitCursorDepth = 0;
    wnd::Cursor* mCursorBeforeWait = nullptr;
    std::vector<std::string> mRecentFiles;
    int mMaxRecentFiles = 0;
    std::string mFontList;
};

extern App* gApp;

// Ends one pair of DisplayTimeouts::Disable and Restore on the App's time-outs (nothing
// without an App, or without a pair to end).
void RestoreDisplayTimeouts();


template <typename F>
bool ControlList::DispatchInput(F&& handler) {
    for (size_t i = 0; i < mItems.size(); ++i) {
        Control* c = mItems[i];
        if (!c) continue;
        App::HandlerScope scope(c);
        if (handler(*c)) return true;
    }
    return false;
}
