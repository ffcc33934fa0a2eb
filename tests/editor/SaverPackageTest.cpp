// The saver package writer on the editor stage (the program's own start-up, the software device
// presenting without OpenGL): a saver scene of the build's package turned into a package of its
// own, which the real program then plays as its saver; and the ways a build fails.

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "app/AppSettings.h"
#include "app/FilePaths.h"
#include "app/SaverPackage.h"
#include "app/Scene.h"
#include "platform/profile/Profile.h"
#include "platform/system/FileSystem.h"
#include "program/HeadlessProgram.h"
#include "tests/editor/StageCommandTest.h"
#include "tests/saver/SaverTestSupport.h"

namespace savertest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScene = "Noon Cottage";
// The same scene without shadows: built without a lightmap bake, for the failures.
constexpr const char* kQuickScene = "Quick Cottage";

std::string Text(PackageFile& package, const std::string& name) {
    std::unique_ptr<DataStream> stream = package.Open(name);
    if (!stream) return "";
    std::string bytes(static_cast<std::size_t>(stream->GetSize()), '\0');
    stream->Read(bytes.data(), bytes.size());
    return bytes;
}

// The log lines a file that did not load as itself leaves behind.
std::vector<std::string> FallbackLines(const std::string& log) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        const std::string line = log.substr(start, end - start);
        for (const char* mark : {"not found", "loading default", "Error opening", "Error reading", "not compatible",
                                 "does not contain"}) {
            if (line.find(mark) != std::string::npos) {
                found.push_back(line);
                break;
            }
        }
        start = end + 1;
    }
    return found;
}

class SaverPackageTest : public editortest::StageCommandTest {
protected:
    void SetUp() override {
        StageCommandTest::SetUp();
        // The base folder of the design program: the package writer's files go below it.
        previousFolder = platform::GetWorkingDirectory();
        previousBase = gBaseDir;
        ASSERT_EQ(platform::SetWorkingDirectory(base.Path()), 0);
        gBaseDir = ToDesignedPath(base.Path());
        AppendBackslash(gBaseDir);
        setenv("TW_CRATEFORGE", (testsupport::BinDir() + "/crateforge").c_str(), 1);

        // The build's package, and a copy of one of its scenes that has no shadows.
        auto package = std::make_unique<PackageFile>();
        ASSERT_TRUE(package->Load(testsupport::BinDir() + "/../tksaver.dat")) << package->LastError();
        std::string quick = Text(*package, std::string("data\\") + kScene + ".tks");
        const std::size_t shadows = quick.find("ShadowQuality=2");
        ASSERT_NE(shadows, std::string::npos);
        quick.replace(shadows, 15, "ShadowQuality=0");
        auto memory = std::make_unique<MemorySource>();
        memory->Add(std::string("data\\") + kQuickScene + ".tks", quick);
        store.AddSource(std::move(memory));
        store.AddSource(std::move(package));

        // The stage with the saver scene open in it.
        HeadlessOptions options = HeadlessProgram::EditorStageOptions("", HeadlessDevice::kExactSoftware, kScene);
        options.store = &store;
        options.userSettings["Scene"] = "Tranquil Garden Sunrise";
        StartStage(std::move(options));
        if (HasFatalFailure()) return;
        settings->saverScene = "Tranquil Garden Sunrise";
        settings->fullScreenRealtime = true;
    }
    void TearDown() override {
        StageCommandTest::TearDown();
        unsetenv("TW_CRATEFORGE");
        platform::SetWorkingDirectory(previousFolder);
        gBaseDir = previousBase;
    }

    std::string StoredScene() { return profile::UserProfile().GetString("Settings", "Scene", ""); }
    std::string Staged(const std::string& name) { return base.File("saver/temp/data/" + name); }
    // What a failed build must leave as it was.
    void ExpectSceneSettingKept() {
        EXPECT_EQ(StoredScene(), "Tranquil Garden Sunrise");
        EXPECT_EQ(settings->saverScene, "Tranquil Garden Sunrise");
        EXPECT_TRUE(settings->fullScreenRealtime);
        EXPECT_FALSE(scene->IsRealtime());
    }

    testsupport::TempDir base;
    std::string previousFolder;
    std::string previousBase;
    DataStore store;
};

// The whole path: the build, the package's contents, and the real program playing it as its
// saver on both devices without a file standing in for another.
TEST_F(SaverPackageTest, ASaverSceneBecomesAPackageTheSaverPlays) {
    // A file of another scene's earlier build is no part of this one.
    fs::create_directories(base.File("saver/temp/data"));
    testsupport::WriteWholeFile(Staged("Older Garden.tks"), "FileVersion=102\n");

    ASSERT_EQ(scene->Path(), std::string("data\\") + kScene + ".tks");
    ASSERT_TRUE(BuildSaverPackage());
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    EXPECT_EQ(StoredScene(), kScene);
    EXPECT_EQ(settings->saverScene, kScene);
    EXPECT_TRUE(settings->fullScreenRealtime);
    EXPECT_FALSE(scene->IsRealtime());
    EXPECT_NE(testsupport::ReadWholeFile(base.File("saver/qxlog.txt")).find("crateforge: packed"), std::string::npos);

    const std::string packagePath = base.File(std::string("saver/") + kScene + ".dat");
    PackageFile package;
    ASSERT_TRUE(package.Load(packagePath)) << package.LastError();
    for (const std::string& name : {std::string("data\\") + kScene + ".tks", std::string("data\\") + kScene + ".bin",
                                    std::string("data\\") + kScene + "_lmap.bmp",
                                    std::string("data\\") + kScene + "_$LMapSheet_1.bmp",
                                    std::string("data\\shader\\common.fxh"), std::string("data\\default\\default.jpg"),
                                    std::string("data\\ui\\saverhelp.tga"), std::string("data\\ui\\rt_f1help.tga"),
                                    std::string("data\\wildlife\\bird\\robin.ism"),
                                    std::string("data\\effect\\fountain_spray_sm.txt"),
                                    std::string("data\\skybox\\skybox.ism"),
                                    std::string("data\\sound\\ambient\\country.wav")}) {
        EXPECT_TRUE(package.Exists(name)) << name;
    }
    EXPECT_FALSE(package.Exists("data\\Older Garden.tks"));
    EXPECT_FALSE(package.Exists("data\\Tranquil Garden Sunrise.tks"));
    // The scene's realtime data is the build's own bake of it.
    EXPECT_EQ(Text(package, std::string("data\\") + kScene + ".bin"),
              testsupport::ReadWholeFile(SaverBase::StagedData() + "/" + kScene + ".bin"));

    // The package as a saver's own, in a base folder of its own, played on a virtual display
    // until the walk has drawn its frames.
    testsupport::VirtualDisplay display(1024, 768);
    if (!display.Ok() || access("/usr/bin/import", X_OK) != 0) GTEST_SKIP() << "no Xvfb or ImageMagick here";
    SaverBase saver;
    saver.env["SDL_VIDEODRIVER"] = "x11";
    saver.env["DISPLAY"] = display.Name();
    // Sound on (with nothing to hear), so that a sound missing from the package would show.
    saver.env["ALSOFT_DRIVERS"] = "null";
    fs::copy_file(packagePath, saver.base + "/tksaver.dat");
    saver.WriteSettings(std::string("Scene=") + kScene + "\nResX=640\nResY=480\n");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/s"}, std::vector<std::string>{"/s", "/software"}}) {
        SCOPED_TRACE(args.back());
        testsupport::ChildProcess player(SaverBase::Program(), args, saver.env, saver.base);
        ASSERT_TRUE(WaitForDrawnFrame(display)) << saver.Log();
        // The desktop ends it; the log is then written whole.
        ASSERT_EQ(kill(player.Pid(), SIGTERM), 0);
        int code = -1;
        ASSERT_TRUE(player.Wait(60000, &code)) << saver.Log();
        EXPECT_EQ(code, 0);
        const std::string log = saver.Log();
        EXPECT_NE(log.find(std::string("Loading data\\") + kScene + ".bin"), std::string::npos) << log;
        EXPECT_NE(log.find("*** Stopping Realtime ***"), std::string::npos) << log;
        std::string fallbacks;
        for (const std::string& line : FallbackLines(log)) fallbacks += line + "\n";
        EXPECT_TRUE(fallbacks.empty()) << fallbacks;
    }
}

TEST_F(SaverPackageTest, ABuildThatCannotFinishSaysWhyAndKeepsTheSaversScene) {
    const std::string quick = std::string("data\\") + kQuickScene + ".tks";
    // A scene with no file of its own cannot be built from its file.
    scene->New();
    EXPECT_FALSE(BuildSaverPackage());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Error opening Untitled");
    ExpectSceneSettingKept();

    // A packer that fails: the prompt names the package, nothing is stored.
    prompts.clear();
    ASSERT_TRUE(scene->Open(quick));
    setenv("TW_CRATEFORGE", "/bin/false", 1);
    EXPECT_FALSE(BuildSaverPackage());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::string("Error writing saver\\") + kQuickScene + ".dat. Is disk full?");
    ExpectSceneSettingKept();
    // A packer that cannot even start.
    prompts.clear();
    setenv("TW_CRATEFORGE", base.File("no-such-packer").c_str(), 1);
    EXPECT_FALSE(BuildSaverPackage());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::string("Error writing saver\\") + kQuickScene + ".dat. Is disk full?");
    ExpectSceneSettingKept();

    // A base folder where the staging folder cannot be made.
    prompts.clear();
    setenv("TW_CRATEFORGE", (testsupport::BinDir() + "/crateforge").c_str(), 1);
    fs::remove_all(base.File("saver"));
    testsupport::WriteWholeFile(base.File("saver"), "not a folder");
    EXPECT_FALSE(BuildSaverPackage());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::string("Error writing saver\\temp\\data\\") + kQuickScene + ".bin. Is disk full?");
    ExpectSceneSettingKept();
    fs::remove(base.File("saver"));

    // Realtime data that does not reach the disk whole (files may grow to 64 bytes only, as
    // if the disk were full): the prompt names it and no part of it stays.
    prompts.clear();
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit limit {}, saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool built = BuildSaverPackage();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(built);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::string("Error writing saver\\temp\\data\\") + kQuickScene + ".bin. Is disk full?");
    EXPECT_FALSE(fs::exists(Staged(std::string(kQuickScene) + ".bin")));
    ExpectSceneSettingKept();

    // After all that, the build goes through.
    prompts.clear();
    EXPECT_TRUE(BuildSaverPackage());
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(StoredScene(), kQuickScene);
    EXPECT_TRUE(fs::exists(base.File(std::string("saver/") + kQuickScene + ".dat")));
}

TEST_F(SaverPackageTest, ACancelledLightmapBuildLeavesNoRealtimeDataAndNoPrompt) {
    // The user cancels the lightmaps' progress window.
    const SceneRealtimeHooks program = Scene::RealtimeHooks();
    SceneRealtimeHooks cancelling = program;
    cancelling.buildLightmaps = [] { return false; };
    Scene::SetRealtimeHooks(cancelling);
    const bool built = BuildSaverPackage();
    Scene::SetRealtimeHooks(program);
    EXPECT_FALSE(built);
    EXPECT_TRUE(prompts.empty());
    EXPECT_FALSE(fs::exists(Staged(std::string(kScene) + ".bin")));
    EXPECT_FALSE(fs::exists(base.File(std::string("saver/") + kScene + ".dat")));
    ExpectSceneSettingKept();
}

}  // namespace
}  // namespace savertest
