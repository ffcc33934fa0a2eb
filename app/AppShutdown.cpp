// The end of the application object, in its fixed order. It runs for every App, also one that
// was never started (the settings of a test, the bake); the steps that take down what only the
// start-up made look at mStarted.

#include "app/App.h"
#include "app/AppHost.h"
#include "app/AppSettings.h"
#include "app/Command.h"
#include "app/DataStore.h"
#include "app/LogFile.h"
#include "app/PreviewWindow.h"
#include "app/SaverLoadWin.h"
#include "app/Scene.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Display.h"

int App::ExitInstance() {
    Shutdown();
    return mExitCode;
}

App::~App() { Shutdown(); }

void App::Shutdown() {
    if (mShutDown) return;
    mShutDown = true;
    // 1. Nothing is logged or shown from here on.
    CloseLoadingWindow();
    mTerminating = true;

    // 2. Other instances may start again.
    mMutex.reset();

    // 3. The main frame, and with it the view (whose window deletes its Control).
    mPreview.reset();
    if (mMainFrame) mMainFrame->DestroyMainFrame();
    AppHost& host = GetAppHost();
    host.DestroyViewWindow();
    mFrameHost = nullptr;
    mMainFrame = nullptr;

    // 4. The undo history is emptied before the objects it refers to go; the text renderer
    //    lets go of its textures while the texture cache still holds them.
    gUndoHistory.Clear();
    DeleteTextRenderer();

    // 5. Every remaining Control goes through deferred deletion.
    // The view's window deleted its Control with itself; one whose window never came is ours.
    if (Control* view = ResolveHandle(mViewControl)) DeleteLater(view);
    FlushDeletes();
    for (Control* c : mTable) {
        if (c) DeleteLater(c);
    }
    mBusy.clear();
    FlushDeletes();
    gScene = nullptr;

    // 6. Settings and the effect pool (each compiled effect holds the pool for itself, so the
    //    effects in the shader cache keep their shared parameters until they go).
    mSettings.reset();
    host.ReleaseEffectPool();

    // 7. Model instances (they share their base models' meshes) before anything else of the
    //    caches goes.
    if (ModelCache()) host.DeleteModelInstances(*ModelCache());
    // 8. The sound system (its device closes, the master volume it found is put back).
    host.DeleteSoundSystem();
    // 9. The default textures.
    host.ReleaseDefaultTextures();
    // 10. The render device the start-up made, after every window that presented through it.
    if (mStarted) host.DeleteDevice();

    // 11.-12. Caches, skin, data store.
    ReleaseCaches();
    if (mStarted) host.DestroyInterface();
    ReleaseDataStore();

    // 13. Cursors, then the window layer itself, which nothing may use after this.
    ReleaseCursors();
    if (mStarted) wnd::Shutdown();

    // 15. The display time-outs are restored by their own destructor.
    if (gApp == this) gApp = nullptr;
}
