// Realtime start and stop: the walkthrough state of the scene.

#include <algorithm>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/SceneTool.h"

namespace {

SceneRealtimeHooks gRealtimeHooks;

void SetMasterVolume(int percent) {
    if (gRealtimeHooks.setMasterVolume) gRealtimeHooks.setMasterVolume(percent);
}

// The scene's lightmaps with the builder's progress dialog; false when the user cancelled. An
// installed hook stands in for the builder (tests of the start's other steps).
bool BuildLightmaps(Scene& scene) {
    if (gRealtimeHooks.buildLightmaps) return gRealtimeHooks.buildLightmaps();
    return Scene::Services().realtime->BuildLightmaps(scene);
}

// Butterflies by wildlife level 1, 2, 3; other levels have none.
int ButterflyCount(int wildlifeLevel) {
    switch (wildlifeLevel) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 6;
        default: return 0;
    }
}

// What a cancelled start must put back: the camera choice, the filter it changed, the setting
// it may have switched off and the sound it muted.
struct RealtimeStartState {
    Object* activeCamera = nullptr;
    std::vector<std::pair<Object*, bool>> activePaths;
    std::vector<int> hiddenClasses;
    bool cameraEnabled = false;
    int masterVolume = 0;
};

}  // namespace

void Scene::SetRealtimeHooks(const SceneRealtimeHooks& hooks) { gRealtimeHooks = hooks; }

const SceneRealtimeHooks& Scene::RealtimeHooks() { return gRealtimeHooks; }

void Scene::SetRealtimeVolume(int percent) { SetMasterVolume(percent); }

void Scene::DeletePerchList() {
    if (gRealtimeHooks.deletePerchList) gRealtimeHooks.deletePerchList(*this);
}

void Scene::ChooseRealtimeCamera() {
    if (!gSettings || !gSettings->rtCameraEnabled) return;
    // The camera paths are visible to the walk while it runs; the stop hides them again.
    std::vector<int> hidden = mObjects.HiddenClasses();
    const auto key = std::find(hidden.begin(), hidden.end(), static_cast<int>(kClassRealtimeCamera));
    if (key != hidden.end()) {
        hidden.erase(key);
        mObjects.SetHiddenClasses(hidden);
        mCamerasWereHidden = true;
    }
    const int wanted = gSettings->rtCameraIndex;
    if (wanted < 0) {
        gSettings->rtCameraEnabled = false;
        return;
    }
    SceneRealtimeHost& host = *Services().realtime;
    int number = 0;
    SceneObjectIterator it(mObjects);
    while (Object* camera = it.NextRealtimeCamera()) {
        const bool chosen = number == wanted;
        host.SetActivePath(camera, chosen);
        if (chosen) mActiveCamera = camera;
        ++number;
    }
    if (wanted >= number) gSettings->rtCameraEnabled = false;
}

void Scene::WarmUpRealtime() {
    // Four rounds settle the animations and effects while the camera stays where it is. Only a
    // chosen camera has a path to hold still.
    SceneRealtimeHost& host = *Services().realtime;
    Object* camera = mActiveCamera;
    if (camera) host.SetActivePath(camera, false);
    for (int round = 0; round < 4; ++round) {
        mObjects.Update();
        mObjects.EndFrame();
        mEffects->UpdateEffects();
    }
    if (camera) host.SetActivePath(camera, true);
}

void Scene::SpawnWildlife() {
    if (!gSettings || gSettings->timeOfDay == AppSettings::kEveningPreset) return;
    const int butterflies = ButterflyCount(gSettings->wildlifeAmt);
    if (butterflies > 0 && gApp && gControlRegistry.FindByKey(kClassButterfly)) {
        for (int i = 0; i < butterflies; ++i) {
            Control* c = gApp->CreateObject(kClassButterfly);
            if (!c || !c->IsObject()) continue;
            auto* butterfly = static_cast<Object*>(c);
            if (gRealtimeHooks.spawnButterfly) gRealtimeHooks.spawnButterfly(butterfly);
            AddObject(butterfly, false);
        }
    }
    if (gRealtimeHooks.spawnBirds) gRealtimeHooks.spawnBirds(gSettings->wildlifeAmt);
}

void Scene::RestoreCameraVisibility() {
    if (!mCamerasWereHidden) return;
    mCamerasWereHidden = false;
    std::vector<int> hidden = mObjects.HiddenClasses();
    if (std::find(hidden.begin(), hidden.end(), static_cast<int>(kClassRealtimeCamera)) == hidden.end()) {
        hidden.push_back(kClassRealtimeCamera);
        mObjects.SetHiddenClasses(hidden);
    }
}

bool Scene::StartRealtime() {
    if (mRealtime) return false;
    if (mHost) mHost->BeginWaitCursor();

    RealtimeStartState before;
    before.activeCamera = mActiveCamera;
    {
        SceneObjectIterator it(mObjects);
        while (Object* camera = it.NextRealtimeCamera()) {
            before.activePaths.emplace_back(camera, Services().realtime->IsActivePath(camera));
        }
    }
    before.hiddenClasses = mObjects.HiddenClasses();
    before.cameraEnabled = gSettings && gSettings->rtCameraEnabled;
    before.masterVolume = gRealtimeHooks.getMasterVolume ? gRealtimeHooks.getMasterVolume() : 0;

    mActiveCamera = nullptr;
    ChooseRealtimeCamera();

    RequestViewRedraw();
    if (mHost) mHost->PaintNow();
    SetMasterVolume(0);

    App::Log("*** Starting Realtime ***");
    App::SetLogBuffered(true);
    mRealtime = true;
    mRealtimeStartFrame = gFrameCount;
    if (mHost) mHost->SaveFramePlacement();
    if (gRealtimeHooks.newPerchList) gRealtimeHooks.newPerchList(*this);
    // A rebuild flagged before the walk (the terrain after a load) is not news to the walk: the
    // warm-up's dependants would otherwise rebuild what PrepareRealtime just built and linked.
    mObjects.EndFrame();
    mObjects.PrepareRealtime();
    mObjects.StartRealtime();
    WarmUpRealtime();

    bool cancelled = false;
    if (gSettings && gSettings->shadowQuality != 0 && !BuildLightmaps(*this)) {
        cancelled = true;
        DeletePerchList();
        mRealtime = false;
        mRealtimeStartFrame = 0;
        DeleteActors();
        mEffects->ClearEffects();
        mObjects.StopRealtime();
        mObjects.ClearLightmaps();
    }

    if (!cancelled) {
        SetTool(kClassRealtimeTool);
        if (gSettings && gSettings->fullScreenRealtime) {
            Services().realtime->SetFullscreen(true);
        } else if (mHost) {
            mHost->SetEditorUiVisible(false);
        }
        SpawnWildlife();
    }
    ApplyPendingChanges(true);

    if (cancelled) {
        App::Log("*** Realtime Canceled ***");
        App::SetLogBuffered(false);
        mRealtimeStartFrame = 0;
        RequestViewRedraw();
        // Nothing of the attempt stays: the camera choice, its filter and setting, the sound.
        mActiveCamera = before.activeCamera;
        for (const auto& [camera, active] : before.activePaths) Services().realtime->SetActivePath(camera, active);
        mObjects.SetHiddenClasses(before.hiddenClasses);
        mCamerasWereHidden = false;
        if (gSettings) gSettings->rtCameraEnabled = before.cameraEnabled;
        SetMasterVolume(before.masterVolume);
    } else {
        SetMasterVolume(gSettings ? gSettings->soundVolume : 100);
    }
    if (mHost) mHost->EndWaitCursor();
    return !cancelled;
}

bool Scene::StopRealtime() {
    if (!mRealtime) return false;
    SetMasterVolume(0);
    App::Log("*** Stopping Realtime ***");
    mRealtime = false;
    mRealtimeStartFrame = 0;
    mActiveCamera = nullptr;
    DeleteActors();
    RemoveEffectsOf(nullptr);
    mObjects.StopRealtime();
    mObjects.ClearLightmaps();
    DeletePerchList();
    if (gSettings && gSettings->fullScreenRealtime) {
        Services().realtime->SetFullscreen(false);
    } else if (mHost) {
        mHost->SetEditorUiVisible(true);
    }
    RestoreCameraVisibility();
    App::SetLogBuffered(false);
    SetTool(kClassMoveTool);
    if (mToolKey == kClassRealtimeTool && mTool && gApp) {
        // A build without the move tool: the walkthrough's tool must still go, its walk is over.
        // Deleting it from inside its own handler (the key or click that ended the walk) only
        // queues it until that handler has returned.
        gApp->DeleteNow(mTool);
        mTool = nullptr;
        mPreviousToolKey = mToolKey;
        mToolKey = 0;
    }
    return true;
}
