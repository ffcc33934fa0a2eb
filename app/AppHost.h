#pragma once

// What the application object asks of the layers above it: the prompt dialog, the renderer's
// model and animation caches, the drawing of a frame of the active list, the text renderer and
// the sound system the program owns, and the middle steps of the exit that take those layers
// down. The program installs its host at its entry (InstallAppHost), before the App exists;
// whatever builds an App without the program's start-up installs the same host, so that its
// App starts and ends as the program's does.
//
// Without an installed host the App asks a neutral one: no prompt is shown (the answer is
// IDCANCEL, as when nobody can be asked), the getters answer null, and the steps do nothing.
// Every call comes from the user-interface thread.

#include <memory>
#include <string>

class Animation;
struct Bitmap;
class UserMaterialList;
class App;
class ControlList;
class Model;
class ResourceCache;

class AppHost {
public:
    virtual ~AppHost() = default;

    // App::Prompt's modal dialog over the main frame with a string id, its argument and a
    // message-box style; answers the button chosen (IDOK, IDYES, IDNO or IDCANCEL).
    virtual int Prompt(int stringId, const std::string& argument, unsigned style);

    // Start-up step 15: the text renderer, installed as the render context's text side. Exit
    // step 4 deletes it, before the caches that hold its textures go.
    virtual void CreateTextRenderer() {}
    virtual void DeleteTextRenderer() {}

    // Start-up step 16: the App's caches exist; the renderer's loaders and the scene model's
    // texture getter reach them from now on. Exit step 11 lets go of them again before the App
    // deletes the caches (models first: their materials point into the texture caches).
    virtual void AttachCaches(App& app) {}
    virtual void DetachCaches() {}

    // The model and animation getters of App (GetModel, CreateModel, GetModelInstance,
    // GetAnimation); the caches own what they answer.
    virtual Model* GetModel(const std::string& name);
    virtual Model* CreateModel(const std::string& name);
    virtual Model* GetModelInstance(const std::string& baseName, const std::string& instanceName);
    virtual Animation* GetAnimation(const std::string& name);

    // Thumbnails (app/PreviewCache.h): a `size` x `size` picture of the model file `path`
    // rendered alone through the current device, with the material overrides applied when
    // given; null when there is no device or the model did not load from its own file. And the
    // hash that tells one list of overrides from another (0 for none or an empty list).
    virtual std::unique_ptr<Bitmap> RenderModelThumbnail(const std::string& path, const UserMaterialList* overrides,
                                                         int size);
    virtual int MaterialListHash(const UserMaterialList* overrides) { return 0; }
    // The application's running name number, raised before each use: generated model names,
    // unnamed model instances and the thumbnails' serials share it. The neutral host counts
    // on its own.
    virtual int NextNameNumber();

    // One frame of the active list through the current view's camera (App::RenderControls,
    // which has already made sure the main frame is not being moved or sized).
    virtual void RenderControls(ControlList& active) {}

    // The exit's steps on the layers above the App, each called at its place in the App's
    // fixed order (App::Shutdown).
    // 3. The view's window goes, after the main frame's (which usually took it along).
    virtual void DestroyViewWindow() {}
    // 6. The shader effect pool, after the settings.
    virtual void ReleaseEffectPool() {}
    // 7. Every loaded model instance of the model cache, before anything else of the caches.
    virtual void DeleteModelInstances(ResourceCache& models) {}
    // 8. The sound system: its device closes and the master volume it found is put back.
    virtual void DeleteSoundSystem() {}
    // 9. The default textures.
    virtual void ReleaseDefaultTextures() {}
    // 10. The render device the start-up made (and the hosts installed with it), after every
    //     window that presented through it. Called only for an App that was started.
    virtual void DeleteDevice() {}
    // 12. The interface skin, after the caches. Called only for an App that was started.
    virtual void DestroyInterface() {}
};

// The host the App asks; null puts back the neutral one. The host outlives every App.
void SetAppHost(AppHost* host);
AppHost& GetAppHost();
