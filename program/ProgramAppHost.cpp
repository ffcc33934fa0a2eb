/*
 * Supplies the App with drawing, caches, prompts, sound and teardown through one static host
 * object, which InstallAppHost registers. Most overrides forward to the render functions, while
 * the host itself owns the text renderer and the sound system. The sound system is made first and
 * opened in a separate later call.
 */
#include "program/ProgramAppHost.h"

#include <memory>

#include "app/App.h"
#include "app/AppHost.h"
#include "platform/window/Window.h"
#include "program/ProgramHooks.h"
#include "render/Device.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/SoundSystem.h"
#include "render/TextRenderer.h"
#include "render/View.h"
#include "ui/dialogs/PromptDlg.h"
#include "ui/skin/Skin.h"
#include "ui/skin/SkinControls.h"

namespace {

class ProgramAppHost final : public AppHost {
public:
    int Prompt(int stringId, const std::string& argument, unsigned style) override {
        // The base class answers here, so no dialog is built.
        if (mPrompts == PromptDrawing::kUnseen) return AppHost::Prompt(stringId, argument, style);
        PromptDlg prompt(nullptr, stringId, argument, style);
        return prompt.Run();
    }

    void CreateTextRenderer() override {
        mTextRenderer = std::make_unique<TextRenderer>();
        SetTextDrawing(mTextRenderer.get());
    }
    void DeleteTextRenderer() override {
        // Clears the shared pointer before the renderer dies, but only while it still points to
        // this one; a drawing set by someone else stays.
        if (GetTextDrawing() == mTextRenderer.get()) SetTextDrawing(nullptr);
        mTextRenderer.reset();
    }

    // The caches are handed over before the hooks go in, because the hooks reach them;
    // DetachCaches undoes this in reverse.
    void AttachCaches(App& app) override {
        render::SetResourceCaches(app.TextureCache(), app.CubeTextureCache(), app.ShaderCache());
        render::SetModelCaches(app.ModelCache(), app.AnimationCache());
        // The scene model (the settings' environment maps, the terrain's textures) reaches the
        // same caches.
        InstallProgramHooks(StartStep::kCaches);
    }
    void DetachCaches() override {
        RemoveProgramHooks(StartStep::kCaches);
        // Models hold materials that point into the texture caches: they go first.
        render::ReleaseModelCaches();
        render::ReleaseResourceCaches();
    }

    Model* GetModel(const std::string& name) override { return render::GetModel(name); }
    Model* CreateModel(const std::string& name) override { return render::CreateModel(name); }
    Model* GetModelInstance(const std::string& baseName, const std::string& instanceName) override {
        return render::GetModelInstance(baseName, instanceName);
    }
    Animation* GetAnimation(const std::string& name) override { return render::GetAnimation(name); }

    void RenderControls(ControlList& active) override { RenderControlsThroughView(active); }

    void DestroyViewWindow() override {
        // Destroys only the window, not the gView object; a run without a view passes through.
        if (gView && gView->GetHwnd()) wnd::DestroyWindow(gView->GetHwnd());
    }
    void ReleaseEffectPool() override { render::ReleaseEffectPool(); }
    void DeleteModelInstances(ResourceCache& models) override { render::DeleteModelInstances(models); }
    void DeleteSoundSystem() override { mSoundSystem.reset(); }
    void ReleaseDefaultTextures() override { render::ReleaseDefaultTextures(); }
    void DeleteDevice() override {
        // Deleting null does nothing, so a run without a device is fine. The main frame's hooks
        // stay installed until the device's destructor has finished.
        delete gDevice;
        RemoveProgramHooks(StartStep::kMainFrame);
    }
    // The leading :: selects the free function; without it this method would call itself
    // endlessly.
    void DestroyInterface() override { ::DestroyInterface(); }

    void MakeSoundSystem() { mSoundSystem = std::make_unique<SoundSystem>(); }
    void OpenSoundSystem() {
        // Does nothing when no sound system was made or it has already been deleted.
        if (mSoundSystem) mSoundSystem->Init();
    }

    void SetPromptDrawing(PromptDrawing prompts) { mPrompts = prompts; }

private:
    PromptDrawing mPrompts = PromptDrawing::kDialog;
    std::unique_ptr<SoundSystem> mSoundSystem;
    std::unique_ptr<TextRenderer> mTextRenderer;
};

// Made on first use, so that a test's set-up that runs at load may install it; it outlives the
// App, whose exit has deleted what it holds by then.
ProgramAppHost& TheHost() {
    static ProgramAppHost host;
    return host;
}

}  // namespace

void InstallAppHost(PromptDrawing prompts) {
    // The host is one shared object, so each install overwrites the prompt mode left by the
    // previous one.
    TheHost().SetPromptDrawing(prompts);
    SetAppHost(&TheHost());
}

// Compares addresses, so another AppHost installed in its place gives false.
bool ProgramAppHostInstalled() { return &GetAppHost() == &TheHost(); }

void MakeSoundSystem() { TheHost().MakeSoundSystem(); }

void OpenSoundSystem() { TheHost().OpenSoundSystem(); }
