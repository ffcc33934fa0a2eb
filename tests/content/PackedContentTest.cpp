// Every file of the build's data package, loaded through the program's own loader for its kind
// with the log captured, on both render devices: a file that makes its loader fall back to a
// default, report an error or resize it is listed with the lines it caused. Files without a
// loader of their own (a scene's realtime data) are checked through the scene that reads them,
// run as the saver runs it; effect files compile only on the hardware device. With TW_SHOW_LOG
// set, each test prints its whole log.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/DataStore.h"
#include "app/FileHelpers.h"
#include "app/FilePaths.h"
#include "app/LogFile.h"
#include "app/PackageFile.h"
#include "app/Object.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/Shape.h"
#include "app/TextSink.h"
#include "editor/wizards/SceneTemplates.h"
#include "platform/window/MessageBox.h"
#include "program/ArtFolders.h"
#include "program/HeadlessProgram.h"
#include "render/Animation.h"
#include "render/EffectLibrary.h"
#include "render/EffectManager.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/RenderResources.h"
#include "render/Shader.h"
#include "render/Sound.h"
#include "render/SoundSystem.h"
#include "render/Texture.h"
#include "structures/Fence.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::DeviceKind;
using Faults = std::map<std::string, std::vector<std::string>>;

constexpr const char* kDefaultScene = "Tranquil Garden Sunrise";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// What the loaders write when a file did not load as itself. The software device's notes on
// what it cannot draw are about the device, whatever file is bound.
bool IsFaultLine(const std::string& line) {
    if (line.rfind("Software renderer:", 0) == 0) return false;
    const std::string lower = Lower(line);
    for (const char* word : {"not found", "loading default", "error", "unable", "invalid", "not compatible",
                             "resizing", "fail", "cannot", "not part of this program", "does not contain"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string BaseName(const std::string& name) { return SplitPath(name).name; }
std::string PackagePath() { return testsupport::BinDir() + "/../tksaver.dat"; }

// The names in the package, in its index order.
std::vector<std::string> PackageNames() {
    PackageFile package;
    EXPECT_TRUE(package.Load(PackagePath())) << PackagePath() << ": " << package.LastError()
                                             << " (build the data package, tw_data_package, first)";
    std::vector<std::string> names;
    for (const PackageFile::Entry& entry : package.Entries()) names.push_back(entry.name);
    return names;
}

// Whether one of the checks below loads the file (".fxh" files are read by the effect files
// that include them, ".bin" files by their scenes).
bool IsChecked(const std::string& name) {
    const std::string ext = Lower(SplitPath(name).extension);
    switch (GetFileKind(name)) {
        case kFileKindImage:
        case kFileKindDds:
        case kFileKindModel:
        case kFileKindScene:
        case kFileKindSound:
        case kFileKindAnimation:
        case kFileKindEffect:
        case kFileKindStyle:
            return true;
        case kFileKindText:
            return StartsWithNoCase(name, "data\\effect\\");
        default:
            return (ext == ".fxh" && StartsWithNoCase(name, "data\\shader\\")) || ext == ".bin";
    }
}

TEST(PackedContentKindsTest, EveryFileIsOfAKindTheProgramReads) {
    const std::vector<std::string> names = PackageNames();
    EXPECT_FALSE(names.empty());
    std::vector<std::string> unchecked;
    for (const std::string& name : names) {
        if (!IsChecked(name)) unchecked.push_back(name);
    }
    EXPECT_EQ(unchecked, std::vector<std::string>()) << "files no loader here reads";
}

// Every file the art browser lists has its thumbnail beside it, as the browser names it: a
// 128 x 128, 24-bit BMP with something drawn in it. The folders are the program's own (its
// property tables and dialogs).
TEST(PackedContentKindsTest, EveryBrowsedFileHasItsPreview) {
    std::vector<ArtFolder> folders;
    {
        HeadlessProgram program;
        ASSERT_TRUE(program.Start(HeadlessOptions())) << program.Error();
        folders = BrowsedArtFolders();
        program.End();
    }
    PackageFile package;
    ASSERT_TRUE(package.Load(PackagePath())) << package.LastError();
    int files = 0;
    bool styles = false;
    for (const ArtFolder& folder : folders) {
        std::vector<std::string> names;
        package.Enumerate(static_cast<FileKind>(folder.category), folder.folder, names);
        for (const std::string& name : names) {
            ++files;
            styles = styles || folder.category == kFileKindStyle;
            const PathParts parts = SplitPath(MakeRelativePath(name));
            const std::string preview = parts.folder + "preview\\preview_" + parts.name + ".bmp";
            const std::unique_ptr<DataStream> file = package.Open(preview);
            ASSERT_TRUE(file) << name << ": no " << preview;
            std::string bytes(static_cast<std::size_t>(file->GetSize()), '\0');
            ASSERT_EQ(file->Read(bytes.data(), bytes.size()), bytes.size()) << preview;
            ASSERT_GE(bytes.size(), 54u) << preview;
            const auto* header = reinterpret_cast<const std::uint8_t*>(bytes.data());
            const auto u16 = [&](std::size_t at) { return header[at] | header[at + 1] << 8; };
            const auto s32 = [&](std::size_t at) {
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16);
            };
            EXPECT_EQ(header[0], 'B') << preview;
            EXPECT_EQ(header[1], 'M') << preview;
            EXPECT_EQ(s32(18), 128) << preview << " width";
            EXPECT_EQ(std::abs(s32(22)), 128) << preview << " height";
            EXPECT_EQ(u16(28), 24) << preview << " bits per pixel";
            EXPECT_EQ(s32(30), 0) << preview << " compression";
            ASSERT_GE(bytes.size(), 54u + 128u * 128u * 3u) << preview;
            // Not one plain colour: the art shows (an empty picture means it did not draw).
            const std::uint8_t* pixels = header + s32(10);
            int differing = 0;
            for (std::size_t i = 0; i < 128u * 128u; ++i) {
                differing += pixels[3 * i] != pixels[0] || pixels[3 * i + 1] != pixels[1] || pixels[3 * i + 2] != pixels[2];
            }
            EXPECT_GT(differing, 128 * 128 / 100) << preview << " is nearly empty";
        }
    }
    EXPECT_GT(files, 30);
    EXPECT_TRUE(styles) << "the fence styles are browsed";
}

// A saver scene started from the package on the device of the test's parameter, sound on a
// silent output, the log captured and charged file by file.
class PackedContentTest : public ::testing::TestWithParam<DeviceKind> {
protected:
    void SetUp() override {
        if (!testsupport::CanStartDevice(GetParam())) GTEST_SKIP() << "no OpenGL 3.3 context here";
        names = PackageNames();
        ASSERT_FALSE(names.empty());
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            prompts.push_back(text);
            return wnd::DefaultMessageBoxAnswer(0);
        });
        gLog.Open(LogPath().c_str());
        // OpenAL Soft's silent output: sounds load exactly as with a speaker. Sound is on before
        // any scene starts, as in the program, so that the scenes' sounds load too.
        const std::string conf = dir.File("alsoft.conf");
        testsupport::WriteWholeFile(conf, "[general]\ndrivers=null\nfrequency=22050\n");
        setenv("ALSOFT_CONF", conf.c_str(), 0);
        sound = std::make_unique<SoundSystem>();
        ASSERT_TRUE(sound->Init()) << "no sound output could be opened here";
    }

    void TearDown() override {
        if (std::getenv("TW_SHOW_LOG")) std::cout << testsupport::ReadWholeFile(LogPath());
        stage.reset();
        render::ReleaseSoundCache();
        sound.reset();
        gLog.Close();
        wnd::SetMessageBoxHook(nullptr);
    }

    // Starts the saver on `scene` (a new stage each time); its lines are charged to `file`.
    bool StartScene(const std::string& scene, const std::string& file) {
        stage.reset();
        stage = std::make_unique<HeadlessProgram>();
        const DeviceKind kind = GetParam();
        const auto makeDevice = [kind](wnd::HWND window) { return testsupport::StartDevice(kind, window, nullptr); };
        const bool started =
            stage->Start(HeadlessProgram::SaverOptions(PackagePath(), makeDevice, scene)) && stage->RunSaverScene(scene);
        if (!started) Fault(file, "the saver did not start: " + stage->Error());
        Take(file);
        return started;
    }

    std::string LogPath() const { return dir.File("log.txt"); }

    // The fault lines written since the last call, and the prompts shown, charged to `file`.
    void Take(const std::string& file) {
        gLog.Flush();
        const std::string text = testsupport::ReadWholeFile(LogPath());
        std::istringstream in(text.size() > logRead ? text.substr(logRead) : std::string());
        logRead = std::max(logRead, text.size());
        std::string line;
        while (std::getline(in, line)) {
            const std::string message = line.size() > 9 ? line.substr(9) : line;  // "hh:mm:ss "
            if (IsFaultLine(message)) faults[file].push_back(message);
        }
        for (const std::string& prompt : prompts) faults[file].push_back("prompt: " + prompt);
        prompts.clear();
    }
    void Fault(const std::string& file, const std::string& why) { faults[file].push_back(why); }
    // Forgets what was charged so far (the start a check needs but does not examine).
    void Forget() {
        Take("");
        faults.clear();
    }

    std::vector<std::string> Named(FileKind kind) const {
        std::vector<std::string> out;
        for (const std::string& name : names) {
            if (GetFileKind(name) == kind) out.push_back(name);
        }
        return out;
    }

    // Fails listing every file that left fault lines, with its lines.
    void ExpectNoFaults(std::size_t checked) {
        EXPECT_GT(checked, 0u) << "the package holds no file of this kind";
        std::ostringstream report;
        for (const auto& [file, lines] : faults) {
            report << "\n  " << file;
            for (const std::string& l : lines) report << "\n      " << l;
        }
        EXPECT_TRUE(faults.empty()) << "files that did not load cleanly:" << report.str();
    }

    testsupport::TempDir dir;
    std::vector<std::string> names;
    std::unique_ptr<SoundSystem> sound;
    std::unique_ptr<HeadlessProgram> stage;
    std::vector<std::string> prompts;
    Faults faults;
    std::size_t logRead = 0;
};

// The cache of each kind, answering whether the file itself loaded (not a stand-in for it).
struct KindLoader {
    FileKind kind;
    bool (*load)(const std::string& name);
};
const KindLoader kLoaders[] = {
    {kFileKindImage,
     [](const std::string& name) {
         // A picture asked for earlier without loading it (the settings' environment pictures)
         // loads on its first use.
         Texture* texture = render::GetTexture(name);
         if (texture) texture->Use();
         return texture && (texture->Flags() & Texture::kLoaded) != 0;
     }},
    {kFileKindDds,
     [](const std::string& name) {
         const CubeTexture* cube = render::GetCubeTexture(name);
         return cube && cube->IsLoadedFromFile();
     }},
    {kFileKindModel,
     [](const std::string& name) {
         const Model* model = render::GetModel(name);
         return model && (model->GetFlags() & Model::kFromOwnFile) != 0;
     }},
    {kFileKindAnimation,
     [](const std::string& name) {
         const Animation* animation = render::GetAnimation(name);
         return animation && animation->IsFromOwnFile();
     }},
    {kFileKindSound,
     [](const std::string& name) {
         const Sound* sound = render::GetSound(name);
         return sound && sound->OwnFileLoaded();
     }},
    // A fence style: its values written back make the same file, so every key was there, in
    // its place, and read. A wizard's style template (a small scene file): its objects load,
    // every outline level and on the ground (y = 0), a deck's at its floor's height.
    {kFileKindStyle,
     [](const std::string& name) {
         const std::unique_ptr<DataStream> file = gDataStore->Open(name);
         if (!file) return false;
         std::string bytes(static_cast<std::size_t>(file->GetSize()), '\0');
         bytes.resize(file->Read(bytes.data(), bytes.size()));
         file->Seek(0);
         if (bytes.rfind("FileVersion=", 0) == 0) {
             std::vector<Object*> objects;
             LoadTemplateObjects(name, objects);
             bool level = !objects.empty();
             for (Object* o : objects) {
                 Shape* shape = o->GetShape();
                 if (!shape || shape->GetPointCount() == 0) continue;
                 const float ground = o->IsKindOf(kClassDeck) ? shape->GetPoint(0).y : 0.0f;
                 for (const Vec3& p : shape->WorldPoints()) level = level && p.y == ground;
             }
             DeleteTemplateObjects(objects);
             return level;
         }
         Persist reader(file.get());
         std::string className;
         reader.ReadString("[Class]", className, "");
         const FenceStyle style = Fence::ReadStyleValues(reader);
         TextSink written;
         Persist writer(&written);
         Fence::WriteStyleValues(writer, style);
         return className == "Fence" && bytes == written.text;
     }},
};

TEST_P(PackedContentTest, EveryFileLoadsFromItsOwnFileThroughTheCacheOfItsKind) {
    ASSERT_TRUE(StartScene(kDefaultScene, "(start)"));
    Forget();
    std::size_t checked = 0;
    for (const KindLoader& loader : kLoaders) {
        for (const std::string& name : Named(loader.kind)) {
            if (!loader.load(name)) Fault(name, "did not load");
            Take(name);
            ++checked;
        }
    }
    ExpectNoFaults(checked);
}

// Each definition makes its effect, which loads what it names (frames, shader, corona, sound).
TEST_P(PackedContentTest, EveryEffectDefinitionMakesItsEffect) {
    ASSERT_TRUE(StartScene(kDefaultScene, "(start)"));
    Forget();
    Scene* scene = stage->GetScene();
    std::size_t checked = 0;
    for (const std::string& name : Named(kFileKindText)) {
        if (!StartsWithNoCase(name, EffectLibrary::kFolder)) continue;
        const std::string definition = BaseName(name);
        if (!scene->Effects().Library().Find(definition)) {
            Fault(name, "not in the effect library");
        } else if (!scene->CreateEffect(definition, Vec3(1344, 40, 1344), Vec3(0, 1, 0), nullptr)) {
            Fault(name, "made no effect");
        }
        Take(name);
        ++checked;
    }
    ExpectNoFaults(checked);
}

// Effect files compile on the hardware device only: the software device draws without them.
using PackedEffectFilesTest = PackedContentTest;

TEST_P(PackedEffectFilesTest, EveryEffectFileCompilesWithAValidTechnique) {
    // The device compiles the effect files it knows as it starts: of the start's lines, those
    // naming an effect file count here.
    ASSERT_TRUE(StartScene(kDefaultScene, "(start)"));
    std::vector<std::string> start;
    for (const std::string& line : faults["(start)"]) {
        if (Lower(line).find(".fx") != std::string::npos) start.push_back(line);
    }
    faults.clear();
    if (!start.empty()) faults["(start)"] = start;
    std::size_t checked = 0;
    for (const std::string& name : Named(kFileKindEffect)) {
        Shader* shader = render::GetShader(name);
        if (shader) shader->Use();  // the cache compiles on first use
        if (!shader || !shader->GetEffect()) Fault(name, "not compiled");
        Take(name);
        ++checked;
    }
    ExpectNoFaults(checked);
}

// Each scene directly in data\ runs as the saver runs it: its realtime data, the scene file,
// the walkthrough started and a frame drawn (which loads what objects only ask for when they
// draw). Realtime data without its scene is reported.
TEST_P(PackedContentTest, EverySceneRunsWithItsRealtimeDataAndDraws) {
    std::set<std::string> scenes;
    for (const std::string& name : Named(kFileKindScene)) scenes.insert(Lower(BaseName(name)));
    for (const std::string& name : names) {
        if (EqualsNoCase(SplitPath(name).extension, ".bin") && !scenes.count(Lower(BaseName(name))))
            Fault(name, "no scene reads it");
    }
    std::size_t checked = 0;
    for (const std::string& name : Named(kFileKindScene)) {
        ++checked;
        if (!EqualsNoCase(SplitPath(name).folder, "data\\")) {
            Fault(name, "not directly in data\\, where the saver looks for scenes");
            continue;
        }
        if (!StartScene(BaseName(name), name)) continue;
        EXPECT_TRUE(stage->GetScene()->IsRealtime()) << name;
        stage->DrawFrame(Vec3(1344, 240, -200), Vec3(1344, 0, 1344));
        Take(name);
        stage.reset();
        Take(name);
    }
    ExpectNoFaults(checked);
}

std::string DeviceName(const ::testing::TestParamInfo<DeviceKind>& info) {
    return info.param == DeviceKind::kHardware ? "Hardware" : "Software";
}

INSTANTIATE_TEST_SUITE_P(Devices, PackedContentTest, ::testing::Values(DeviceKind::kSoftware, DeviceKind::kHardware),
                         DeviceName);
INSTANTIATE_TEST_SUITE_P(Devices, PackedEffectFilesTest, ::testing::Values(DeviceKind::kHardware), DeviceName);

}  // namespace
