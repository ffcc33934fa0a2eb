/*
 * Builds a whole headless application around one scene for each test and takes it down again. The
 * fixture starts the program with a map of classes, creates the scene, connects the host and the
 * projection, and only then initialises it. Prompts, panel calls and log text are kept in the
 * fixture and tool events in a global list, so a test acts on the scene first and reads the
 * records afterwards. The text helpers at the end cut out entries and renumber handles, which lets
 * written scenes be compared.
 */
#pragma once

// A scene with the stand-in classes of StandIns.h registered under their real keys and names,
// stand-in tools, a recording host and a top-down screen projection.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassDefaults.h"
#include "app/Command.h"
#include "app/DataStream.h"
#include "app/GroupBase.h"
#include "app/LogFile.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/SceneHost.h"
#include "app/SceneTool.h"
#include "app/ScreenProjection.h"
#include "app/Shape.h"
#include "platform/profile/Profile.h"
#include "platform/window/MessageBox.h"
#include "program/HeadlessProgram.h"
#include "terrain/Terrain.h"
#include "tests/app/AppTestSupport.h"
#include "app/SceneStandIns.h"
#include "tests/support/TestSupport.h"

namespace scenetest {

// The events are kept outside the tools because a tool also records its own deletion, and that
// entry has to outlive it. Start empties the list for each test.
struct ToolLog {
    std::vector<std::string> events;
};
inline ToolLog gToolLog;

template <int Key>
class TestTool : public SceneTool {
public:
    static constexpr int sClassKey = Key;
    TestTool(int index, std::uint32_t magic) : SceneTool(index, magic) {}
    ~TestTool() override { gToolLog.events.push_back(std::string("delete ") + kClassNames[Key]); }
    bool IsKindOf(int classKey) const override { return classKey == Key || SceneTool::IsKindOf(classKey); }
    void Activate() override { gToolLog.events.push_back(std::string("activate ") + kClassNames[Key]); }
    bool ShowsSelectionProperties() const override { return true; }
    bool OnKeyDown(int vk) override {
        gToolLog.events.push_back(std::string("key ") + kClassNames[Key]);
        // A tool that hands over from inside its own handler.
        if (switchTo) gScene->SetTool(switchTo);
        return true;
    }
    void PostUpdate() override { ++postUpdates; }
    // The class key to pass to SetTool on the next key press. Zero means the tool stays.
    int switchTo = 0;
    int postUpdates = 0;
};

// Clipboard in memory; records panels, redraws and help.
class TestHost : public SceneHost {
public:
    // The contents are read at once, so the clipboard stays valid when the source file is later
    // changed or deleted.
    bool CopyFileToClipboard(const std::string& path) override {
        clipboard = testsupport::ReadWholeFile(path);
        copiedFrom = path;
        return true;
    }
    // An empty clipboard counts as a failure: no file is written and pastedTo keeps its old value.
    bool PasteClipboardToFile(const std::string& path) override {
        if (clipboard.empty()) return false;
        testsupport::WriteWholeFile(path, clipboard);
        pastedTo = path;
        return true;
    }
    bool ClipboardHasScene() override { return !clipboard.empty(); }
    void ShowObjectPanel(const std::vector<Object*>& objects) override { panels.push_back("object"); }
    void ShowMixedPanel(const std::vector<Object*>&) override { panels.push_back("mixed"); }
    void ShowEmptyPanel() override { panels.push_back("empty"); }
    void ShowToolPanel(std::unique_ptr<PropPanel> panel) override {
        // The panel is tested before the move, since afterwards the pointer would be null and each
        // call would be recorded as having no form.
        panels.push_back(panel ? "tool form" : "no tool form");
        toolPanel = std::move(panel);
    }
    void ShowHelpTopic(int id) override { help.push_back(id); }
    void RequestRedraw() override { ++redraws; }

    std::string clipboard;
    std::string copiedFrom;
    std::string pastedTo;
    std::vector<std::string> panels;
    std::unique_ptr<PropPanel> toolPanel;
    std::vector<int> help;
    int redraws = 0;
};

// Top-down: screen x = world x, screen y = world z.
class TopDownProjection : public ScreenProjection {
public:
    // The casts cut towards zero, so a world point at x 2.9 and z -0.5 lands on pixel 2, 0. The
    // height is ignored.
    wnd::POINT WorldToScreen(const Vec3& w) const override {
        return wnd::POINT{static_cast<int>(w.x), static_cast<int>(w.z)};
    }
    // The point is moved into the world first. Unlike WorldToScreen this keeps the fractions, and
    // the output y again receives the world z.
    int ProjectPoint(const Matrix& world, const Vec3& p, float& x, float& y) const override {
        const Vec3 w = p.Transform(world);
        x = w.x;
        y = w.z;
        return 0;
    }
    // The area is wide enough that points within 100000 units of the origin count as on screen.
    wnd::RECT ClientRect() const override { return wnd::RECT{-100000, -100000, 100000, 100000}; }
};

// Fills the registry with the given classes at their keys (the rest left empty).
inline void RegisterClasses(const std::map<int, const ControlClass*>& classes) {
    gControlRegistry.Clear();
    // Register is given no key, so it is called once for every key from 1 upwards, with null for a
    // class missing from the map.
    for (int key = 1; key < kClassCount; ++key) {
        const auto it = classes.find(key);
        gControlRegistry.Register(it == classes.end() ? nullptr : it->second);
    }
}

// The map holds plain pointers, so the class objects are static and outlive each test that uses
// them. The names are the ones that scene files use in their [Class] lines, so TestUnique is
// written as Light and TestModifier as HeightGrid.
inline const std::map<int, const ControlClass*>& StandardClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<TestPlant> plant("Plant");
    static const ControlClassOf<TestRegion> region("Region");
    static const ControlClassOf<TestPath> path("Path");
    static const ControlClassOf<TestGroup> group("Group");
    static const ControlClassOf<TestSky> sky("Skybox");
    static const ControlClassOf<TestUnique> unique("Light");
    static const ControlClassOf<TestActor> actor("Actor");
    static const ControlClassOf<TestModifier> modifier("HeightGrid");
    static const ControlClassOf<TestTool<kClassMoveTool>> move("MoveTool");
    static const ControlClassOf<TestTool<kClassRotateTool>> rotate("RotateTool");
    static const ControlClassOf<TestTool<kClassRealtimeTool>> realtime("RealtimeTool");
    static const ControlClassOf<TestTool<kClassSubMoveTool>> subMove("SubMoveTool");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene},       {kClassTerrain, &terrain},     {kClassPlant, &plant},
        {kClassRegion, &region},     {kClassPath, &path},           {kClassGroup, &group},
        {kClassSkybox, &sky},        {kClassActor, &actor},         {kClassLight, &unique},         {kClassHeightGrid, &modifier},
        {kClassMoveTool, &move},     {kClassRotateTool, &rotate},   {kClassRealtimeTool, &realtime},
        {kClassSubMoveTool, &subMove},
    };
    return classes;
}

// An application with a scene (initialised), settings and a host; the log goes to a file.
class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(StandardClasses()); }
    // The class map is a parameter so that a fixture can start with another set of classes than
    // the standard one.
    void Start(const std::map<int, const ControlClass*>& classes) {
        ResetAppGlobals();
        // The hook answers each message box with OK, so a prompt never blocks a test. It captures
        // this fixture and must therefore be removed in TearDown.
        wnd::SetMessageBoxHook([this](const std::string& text, const std::string&, unsigned) {
            prompts.push_back(text);
            return IDOK;
        });
        gToolLog = ToolLog();
        HeadlessOptions options;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = classes;
        options.freshClassDefaults = true;
        options.onApp = [this](App&) { gLog.Open(dir.File(LogName()).c_str()); };
        // Runs after the defaults are filled in and before the options are moved into the program,
        // so an override can change any of them.
        Configure(options);
        // A failed start leaves this function with app and scene still null. The framework then
        // skips the test body but still calls TearDown.
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        app = &program.GetApp();
        settings = program.GetSettings();
        scene = static_cast<Scene*>(app->CreateObject(kClassScene));
        // The host and the projection are set before Init, so they are already in place for
        // whatever the initialisation calls.
        scene->SetHost(&host);
        SetScreenProjection(&projection);
        scene->Init(true);
    }
    // What a fixture adds to the start: a device host stand-in, the data, the saver's hooks.
    virtual void Configure(HeadlessOptions& options) {}
    void TearDown() override {
        // The projection and the hook refer to this fixture, so neither may stay installed after
        // the test. The undo history is emptied while the program still runs, and the log and the
        // hook stay until it has ended so that they can record its last messages.
        SetScreenProjection(nullptr);
        gUndoHistory.Clear();
        program.End();
        gLog.Close();
        wnd::SetMessageBoxHook(nullptr);
    }

    // The log since the last call.
    std::string Log() {
        // The file is closed before it is read so that all buffered lines are in it. The number
        // then goes up and logging continues in a new file: the first call returns log0.txt and
        // the next one log1.txt.
        gLog.Close();
        const std::string text = testsupport::ReadWholeFile(dir.File(LogName()));
        ++logNumber;
        gLog.Open(dir.File(LogName()).c_str());
        return text;
    }
    std::string LogName() const { return "log" + std::to_string(logNumber) + ".txt"; }
    // The cast is unchecked, so the class registered under T::sClassKey must really be T. The new
    // object is not yet part of the scene.
    template <typename T>
    T* Make() {
        return static_cast<T*>(app->CreateObject(T::sClassKey));
    }
    template <typename T>
    T* Add() {
        T* o = Make<T>();
        scene->AddObject(o, true);
        return o;
    }
    // The name is what prompts show and what Path returns after a successful open. No file of that
    // name is needed, since the text comes from memory.
    bool OpenText(const std::string& text, const std::string& name = "test.tks") {
        MemoryStream stream;
        stream.SetData(text.data(), text.size());
        return scene->OpenStream(stream, name);
    }
    // Objects of the scene of one class, in list order.
    template <typename T>
    std::vector<T*> All() {
        std::vector<T*> out;
        for (Object* o : scene->GetObjectList().Objects()) {
            // The key is compared exactly, without IsKindOf, so objects of derived classes are
            // left out and the cast fits.
            if (o->GetClassKey() == T::sClassKey) out.push_back(static_cast<T*>(o));
        }
        return out;
    }

    // Members are destroyed in reverse order, so the folder outlives the program, but the host and
    // the projection go before it. That is why TearDown ends the program explicitly.
    testsupport::TempDir dir;
    HeadlessProgram program;
    App* app = nullptr;
    AppSettings* settings = nullptr;
    Scene* scene = nullptr;
    TestHost host;
    TopDownProjection projection;
    std::vector<std::string> prompts;
    int logNumber = 0;
};

// The lines of the first entry of a class, from its "[Class]" line to the next one.
inline std::vector<std::string> EntryLines(const std::string& text, const std::string& className) {
    std::vector<std::string> out;
    // The line break is part of the search, so a class whose name merely begins with className
    // does not match. The result starts after this line and is empty when the class does not
    // occur.
    size_t at = text.find("[Class]=" + className + "\n");
    if (at == std::string::npos) return out;
    at = text.find('\n', at) + 1;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        // The last entry has no [Class] line after it, so the hidden class count that closes the
        // object list ends it instead.
        if (line.rfind("[Class]=", 0) == 0 || line.rfind("FilterCount=", 0) == 0) break;
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

// Replaces every stored handle ("Index" then "Magic") by its order of first appearance, so
// that texts written by two runs compare by structure; the empty handle stays as it is.
inline std::string CanonicalHandles(const std::string& text) {
    std::map<std::pair<std::string, std::string>, int> ids;
    std::string out;
    size_t at = 0;
    std::vector<std::string> lines;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // A handle is recognised only as two lines in a row. An Index line without a Magic line
        // after it is left unchanged.
        if (lines[i].rfind("Index=", 0) == 0 && i + 1 < lines.size() && lines[i + 1].rfind("Magic=", 0) == 0) {
            const auto key = std::make_pair(lines[i].substr(6), lines[i + 1].substr(6));
            if (key.first != "-1") {
                // emplace keeps the number of a known handle and gives a new one the current size
                // of the map. The handles 7/3, 9/1, 7/3 therefore become #0, #1, #0. Index and
                // magic together form the key, so 7/4 would be a different handle.
                const auto it = ids.emplace(key, static_cast<int>(ids.size())).first;
                lines[i] = "Index=#" + std::to_string(it->second);
                lines[i + 1] = "Magic=#";
            }
            ++i;
        }
    }
    // Each line gets a line break, so a text with and one without a final break come out the same.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

}  // namespace scenetest
