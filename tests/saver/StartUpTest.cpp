// The program's own start-up in saver mode, in this process: what it leaves installed for the
// layers below it (the hosts and hooks through which they reach the program), the start-up's
// own state (the hourglass, the recent-file list) and the documents it opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppHost.h"
#include "app/AppSettings.h"
#include "app/ClassPanels.h"
#include "program/AppWin.h"
#include "app/Scene.h"
#include "app/TextureHook.h"
#include "app/math/Spline.h"
#include "platform/dialog/Dialog.h"
#include "platform/profile/Profile.h"
#include "platform/window/Cursor.h"
#include "platform/window/Paint.h"
#include "program/AppInit.h"
#include "program/LightmapProgressDlg.h"
#include "program/ProgramAppHost.h"
#include "program/ProgramHooks.h"
#include "render/Device.h"
#include "render/LightmapBuilder.h"
#include "render/ModelCache.h"
#include "render/RenderContext.h"
#include "render/Skybox.h"
#include "render/SoundSystem.h"
#include "render/Texture.h"
#include "terrain/Terrain.h"
#include "tests/saver/SaverTestSupport.h"
#include "ui/skin/SkinControls.h"

namespace savertest {
namespace {

constexpr const char* kDefault = "Tranquil Garden Sunrise";

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(SaverBase::StagedData()) + "/" + kDefault + ".bin")) {
            GTEST_SKIP() << "the build staged no realtime data for the default scene";
        }
        ASSERT_TRUE(saver.Pack({{kDefault, kDefault}}));
        for (const auto& [name, value] : saver.env) setenv(name.c_str(), value.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 0);  // no sound card here, and no complaints about it
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(saver.base);
        profile::ResetProfiles();  // this test's settings folder, not an earlier test's
        // What main() does before the App, after its crash step.
        InstallProgramHooks(StartStep::kEntry);
        RegisterControlClasses();
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
        if (!previousFolder.empty()) std::filesystem::current_path(previousFolder);
        profile::ResetProfiles();
    }

    // The software device: the same start-up, and no OpenGL needed.
    bool Start() {
        app = std::make_unique<App>(std::vector<std::string>{"/s", "/software"});
        gApp = app.get();
        return InitInstance(*app);
    }

    SaverBase saver;
    std::filesystem::path previousFolder;
    std::unique_ptr<App> app;
};

// Pixels of an ImageStatic's window after it painted.
std::vector<std::uint32_t> Painted(ImageStatic& picture, int width, int height) {
    wnd::InvalidateRect(picture.GetHwnd(), nullptr, false);
    wnd::UpdateWindow(picture.GetHwnd());
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels.push_back(wnd::ReadPixel(picture.GetHwnd(), x, y) & 0xFFFFFFu);
    }
    return pixels;
}

TEST_F(StartUpTest, TheSaverLeavesEveryHostAndHookOfTheLowerLayersInstalled) {
    saver.WriteSettings("Volume=40\n");
    ASSERT_TRUE(Start()) << saver.Log();
    ASSERT_TRUE(gScene && gScene->IsRealtime()) << saver.Log();

    // Every seam of the program's list is set, but those still waiting for their first user
    // (which must come off that list when they get one). The crash step's are the crash
    // process tests' to check.
    std::vector<std::string> awaiting;
    for (const ProgramSeam& seam : ProgramSeams()) {
        if (!seam.isSet) continue;
        if (seam.awaitingFirstUser) {
            EXPECT_FALSE(seam.isSet()) << seam.name << " is installed: it waits for no user any more";
            awaiting.push_back(seam.name);
        } else {
            EXPECT_TRUE(seam.isSet()) << seam.name << " is not set after the start";
        }
    }
    EXPECT_EQ(awaiting, std::vector<std::string>{});
    EXPECT_EQ(gClassPanels.Count(), kClassCount) << "the class-key panel table";

    // The scene and the walkthrough reach the sound system: muted while realtime started, then
    // the volume of the settings.
    ASSERT_NE(gSoundSystem, nullptr);
    EXPECT_EQ(gSoundSystem->MasterVolume(), 40);

    // The frame tick, the scene and the render device reach the program through the frame.
    EXPECT_TRUE(app->HasMainFrameWindow());
    EXPECT_EQ(gScene->Host(), static_cast<SceneHost*>(gAppWin));
    EXPECT_TRUE(GetDeviceHost().RealtimeRunning()) << "the device still asks the default host";

    // The scene's effects, frame drawing and walkthrough host are the program's.
    EXPECT_NE(Scene::Services().makeEffects, nullptr);
    EXPECT_NE(Scene::Services().render, nullptr);
    EXPECT_NE(Scene::Services().realtime, nullptr);

    // The settings reach the texture caches: the time of day's environment maps are the real
    // files, which the render context hands the device.
    ASSERT_NE(gSettings, nullptr);
    gSettings->SetTimeOfDay(2);
    auto* cube = static_cast<CubeTexture*>(gSettings->EnvironmentCubeTexture());
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->IsLoadedFromFile());
    EXPECT_EQ(cube->Name(), "data\\envmap\\noon_env.dds");
    ASSERT_NE(gSettings->EnvironmentTexture(), nullptr);
    EXPECT_EQ(gSettings->EnvironmentTexture()->Name(), "data\\envmap\\noon_env.jpg");
    EXPECT_EQ(GetCachedTexture("data\\envmap\\nowhere_env.dds", TextureCacheKind::CubeTexture, true), nullptr)
        << "a missing file is not answered with the default that stands in for it";

    // The time of day reaches the sky.
    auto* sky = static_cast<Skybox*>(gScene->GetSkybox());
    ASSERT_NE(sky, nullptr);
    gSettings->SetTimeOfDay(5);
    EXPECT_EQ(sky->PresetIndex(), 5);

    // Curves dropped onto the ground find the terrain.
    Terrain* terrain = gScene->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    std::vector<Vec3> samples;
    SampleSpline({Vec3(600, 5000, 600), Vec3(900, 5000, 900)}, nullptr, samples, false, nullptr, kGroundTerrain, 2);
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_FLOAT_EQ(samples[0].y, terrain->HeightAt(Vec3(600, 0, 600)));

    // The interface's scene pictures are drawn by the render device.
    wnd::HWND parent = wnd::CreateWindowEx(0, "", "", wnd::WS_POPUP | wnd::WS_VISIBLE, 0, 0, 96, 72, nullptr, 0);
    ImageStatic picture;
    ASSERT_TRUE(picture.Create(parent, {0, 0, 96, 72}, 1));
    const std::vector<std::uint32_t> wood = Painted(picture, 96, 72);
    picture.SetCamera(1300.0f, 400.0f, 1300.0f, 0.8f, -0.4f);
    const std::vector<std::uint32_t> scene = Painted(picture, 96, 72);
    size_t differing = 0;
    for (size_t i = 0; i < wood.size(); ++i) differing += wood[i] != scene[i] ? 1 : 0;
    EXPECT_GT(differing, wood.size() / 2) << "the picture still shows the skin";
    wnd::DestroyWindow(parent);

    // The lightmap bake shows its progress in the program's dialog.
    {
        LightmapBuilder bake(*gScene);
        auto* shown = dynamic_cast<LightmapProgressDlg*>(bake.Progress());
        ASSERT_NE(shown, nullptr) << "no progress window for the bake";
        EXPECT_TRUE(shown->Dialog().IsOpen());
    }
}

TEST_F(StartUpTest, StartUpEndsItsHourglassAndReadsFourRecentFiles) {
    saver.WriteSettings("Scene=\"" + std::string(kDefault) + "\"\n[Recent File List]\nFile1=\"a.tks\"\n"
                        "File2=\"b.tks\"\nFile3=\"\"\nFile4=\"d.tks\"\nFile5=\"e.tks\"\n");
    ASSERT_TRUE(Start()) << saver.Log();
    EXPECT_EQ(app->WaitCursorDepth(), 0);
    EXPECT_NE(wnd::GetCursor(), wnd::LoadSystemCursor(wnd::IDC_WAIT));
    // The saver's own scene joins the list at its head; "File5" is past the four.
    const std::string opened = std::string("data\\") + kDefault + ".tks";
    EXPECT_EQ(app->RecentFiles(), (std::vector<std::string>{opened, "a.tks", "b.tks", "d.tks"}));
    app->AddToRecentFileList("D.TKS");
    app->AddToRecentFileList("f.tks");
    app->AddToRecentFileList("g.tks");
    EXPECT_EQ(app->RecentFiles(), (std::vector<std::string>{"g.tks", "f.tks", "D.TKS", opened}));
}

TEST_F(StartUpTest, TheSettingsDialogEndsTheHourglassAndThenTheProgram) {
    bool shown = false;
    dlg::SetModalHookForTesting([&](dlg::Dialog& dialog) {
        shown = true;
        EXPECT_EQ(app->WaitCursorDepth(), 1) << "the hourglass lasts until the dialog is done";
        dialog.EndDialog(wnd::IDCANCEL);
    });
    app = std::make_unique<App>(std::vector<std::string>{"/c"});
    gApp = app.get();
    EXPECT_FALSE(InitInstance(*app));
    dlg::SetModalHookForTesting(nullptr);
    EXPECT_TRUE(shown);
    EXPECT_EQ(app->WaitCursorDepth(), 0);
    EXPECT_NE(wnd::GetCursor(), wnd::LoadSystemCursor(wnd::IDC_WAIT));
}

TEST_F(StartUpTest, ADocumentOpensOnlyOutsideTheWalkthrough) {
    ASSERT_TRUE(Start()) << saver.Log();
    const std::string file = std::string("data\\") + kDefault + ".tks";
    EXPECT_FALSE(app->OpenDocumentFile(file)) << "not while the walkthrough runs";
    ASSERT_TRUE(gScene->StopRealtime());
    app->AddToRecentFileList("other.tks");
    EXPECT_TRUE(app->OpenDocumentFile(file)) << saver.Log();
    EXPECT_EQ(gScene->Path(), file);
    EXPECT_EQ(app->RecentFiles().front(), file);
    EXPECT_FALSE(app->OpenDocumentFile("data\\nowhere.tks"));
}

// Writes down each call the application object makes on its host and passes it on to the
// program's host, so that the run is the program's own.
class HostCallRecorder final : public AppHost {
public:
    explicit HostCallRecorder(AppHost& program) : mProgram(program) {}

    int Prompt(int stringId, const std::string& argument, unsigned style) override {
        calls.push_back("Prompt");
        return mProgram.Prompt(stringId, argument, style);
    }
    void CreateTextRenderer() override { Pass("CreateTextRenderer", [&] { mProgram.CreateTextRenderer(); }); }
    void DeleteTextRenderer() override { Pass("DeleteTextRenderer", [&] { mProgram.DeleteTextRenderer(); }); }
    void AttachCaches(App& app) override { Pass("AttachCaches", [&] { mProgram.AttachCaches(app); }); }
    void DetachCaches() override { Pass("DetachCaches", [&] { mProgram.DetachCaches(); }); }
    Model* GetModel(const std::string& name) override {
        calls.push_back("GetModel");
        return mProgram.GetModel(name);
    }
    Model* CreateModel(const std::string& name) override {
        calls.push_back("CreateModel");
        return mProgram.CreateModel(name);
    }
    Model* GetModelInstance(const std::string& baseName, const std::string& instanceName) override {
        calls.push_back("GetModelInstance");
        return mProgram.GetModelInstance(baseName, instanceName);
    }
    Animation* GetAnimation(const std::string& name) override {
        calls.push_back("GetAnimation");
        return mProgram.GetAnimation(name);
    }
    void RenderControls(ControlList& active) override { Pass("RenderControls", [&] { mProgram.RenderControls(active); }); }
    void DestroyViewWindow() override { Pass("DestroyViewWindow", [&] { mProgram.DestroyViewWindow(); }); }
    void ReleaseEffectPool() override { Pass("ReleaseEffectPool", [&] { mProgram.ReleaseEffectPool(); }); }
    void DeleteModelInstances(ResourceCache& models) override {
        Pass("DeleteModelInstances", [&] { mProgram.DeleteModelInstances(models); });
    }
    void DeleteSoundSystem() override { Pass("DeleteSoundSystem", [&] { mProgram.DeleteSoundSystem(); }); }
    void ReleaseDefaultTextures() override { Pass("ReleaseDefaultTextures", [&] { mProgram.ReleaseDefaultTextures(); }); }
    void DeleteDevice() override { Pass("DeleteDevice", [&] { mProgram.DeleteDevice(); }); }
    void DestroyInterface() override { Pass("DestroyInterface", [&] { mProgram.DestroyInterface(); }); }

    // The calls of one kind or another, in order, without the getters and frames between them.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const std::string& call : calls) {
            if (call.rfind("Get", 0) != 0 && call != "CreateModel" && call != "RenderControls") steps.push_back(call);
        }
        return steps;
    }
    size_t Count(const std::string& name) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), name)); }

    std::vector<std::string> calls;

private:
    template <typename F>
    void Pass(const char* name, F&& call) {
        calls.push_back(name);
        call();
    }
    AppHost& mProgram;
};

// The program's host goes back in however the test ends, before the recorder goes.
struct ProgramHostAgain {
    ~ProgramHostAgain() { InstallAppHost(); }
};

TEST_F(StartUpTest, TheApplicationReachesTheLayersAboveThroughTheProgramsHostInStartUpAndExitOrder) {
    HostCallRecorder recorder(GetAppHost());
    ProgramHostAgain restore;
    SetAppHost(&recorder);
    ASSERT_TRUE(Start()) << saver.Log();
    EXPECT_EQ(recorder.Steps(), (std::vector<std::string>{"CreateTextRenderer", "AttachCaches"}));
    // What the host made and reached: the text side of the render context, the sound system,
    // the scene's placed models and the frames drawn through the view.
    EXPECT_NE(GetTextDrawing(), nullptr);
    EXPECT_NE(gSoundSystem, nullptr);
    EXPECT_GT(recorder.Count("GetModelInstance"), 0u);
    ASSERT_NE(App::GetModel(Skybox::kModelName), nullptr);
    EXPECT_EQ(App::GetModel(Skybox::kModelName), render::GetModel(Skybox::kModelName));
    app->RenderControls();
    EXPECT_GT(recorder.Count("RenderControls"), 0u);

    recorder.calls.clear();
    app->ExitInstance();
    EXPECT_EQ(recorder.Steps(),
              (std::vector<std::string>{"DestroyViewWindow", "DeleteTextRenderer", "ReleaseEffectPool", "DeleteModelInstances",
                                        "DeleteSoundSystem", "ReleaseDefaultTextures", "DeleteDevice", "DetachCaches",
                                        "DestroyInterface"}));
    EXPECT_EQ(GetTextDrawing(), nullptr);
    EXPECT_EQ(gSoundSystem, nullptr);
    EXPECT_EQ(gDevice, nullptr);
}

}  // namespace
}  // namespace savertest
