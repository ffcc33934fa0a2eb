#pragma once

// Stand-in effect kinds registered under the real keys of the light, particle and sound
// classes, a data source that lists files in a chosen order (and can refuse to open some),
// and an application fixture whose log goes to a file the test reads.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FileHelpers.h"
#include "app/LogFile.h"
#include "app/math/Vec3.h"
#include "program/HeadlessProgram.h"
#include "render/Effect.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/TestSupport.h"

namespace effecttest {

// What the stand-ins did, in order: "load <class> <definition>", "update <id>", "render <id>",
// "delete <id>".
inline std::vector<std::string> gEvents;

// What every stand-in kind records.
class StandIn : public Effect {
public:
    using Effect::Effect;
    ~StandIn() override { gEvents.push_back("delete " + id); }

    void LoadKeys(const EffectDefinition& definition, const Vec3& p, const Vec3& d) override {
        gEvents.push_back(std::string("load ") + GetClassName() + " " + definition.name);
        id = definition.name;
        position = p;
        direction = d;
        keys = definition.keys.Entries().size();
    }
    bool UpdateEffect() override {
        gEvents.push_back("update " + id);
        ++updates;
        if (onUpdate) onUpdate(this);
        return updates < lifeFrames;
    }
    void Render(RenderContext&) override { gEvents.push_back("render " + id); }

    std::string id;
    Vec3 position;
    Vec3 direction;
    std::size_t keys = 0;
    int updates = 0;
    int lifeFrames = 1000000;
    void (*onUpdate)(StandIn*) = nullptr;
};

template <int Key>
class StandInEffect : public StandIn {
public:
    static constexpr int sClassKey = Key;
    StandInEffect(int index, std::uint32_t magic) : StandIn(index, magic) {}
    TW_EFFECT_CLASS(StandIn, kClassNames[Key])
};

using TestLight = StandInEffect<kClassLightEffect>;
using TestParticles = StandInEffect<kClassParticleEmitter>;
using TestSound = StandInEffect<kClassSoundEffect>;

// Files listed in the order they were added (a package keeps its own order); a file added as
// unreadable is listed but does not open.
class OrderedSource final : public DataSource {
public:
    void Add(const std::string& name, const std::string& bytes, bool opens = true) {
        mFiles.push_back({name, bytes, opens});
    }
    std::unique_ptr<DataStream> Open(std::string_view path, int = 0) override {
        // The name as listed first, then without case.
        const File* found = nullptr;
        for (const File& f : mFiles) {
            if (f.name == path) found = &f;
        }
        for (const File& f : mFiles) {
            if (!found && EqualsNoCase(f.name, path)) found = &f;
        }
        if (!found || !found->opens) return nullptr;
        auto stream = std::make_unique<MemoryStream>();
        stream->SetData(found->bytes.data(), found->bytes.size());
        return stream;
    }
    bool Exists(std::string_view path) const override {
        for (const File& f : mFiles) {
            if (EqualsNoCase(f.name, path)) return true;
        }
        return false;
    }
    void Enumerate(FileKind kind, std::string_view folder, std::vector<std::string>& out) const override {
        const std::string listing = ListingFolder(folder);
        for (const File& f : mFiles) {
            if (IsListedIn(f.name, listing, kind)) out.push_back(f.name);
        }
    }

private:
    struct File {
        std::string name;
        std::string bytes;
        bool opens;
    };
    std::vector<File> mFiles;
};

// An application whose registry holds the stand-in kinds (all three unless told otherwise).
class EffectFixture : public ::testing::Test {
protected:
    void SetUp() override { Start(true); }
    void Start(bool withSound) {
        ResetAppGlobals();
        gEvents.clear();
        HeadlessOptions options;
        options.memoryProfiles = false;
        options.classes = HeadlessOptions::Classes::kGiven;
        options.classTable = {{kClassLightEffect, &mLight}, {kClassParticleEmitter, &mParticles}};
        if (withSound) options.classTable[kClassSoundEffect] = &mSound;
        options.initClasses = false;
        options.settings = false;
        ASSERT_TRUE(program.Start(std::move(options))) << program.Error();
        app = &program.GetApp();
        gLog.Open(dir.File("log.txt").c_str());
    }
    void TearDown() override {
        program.EndApp();
        app = nullptr;
        gLog.Close();
        program.End();
    }
    // The log so far.
    std::string Log() {
        gLog.Flush();
        return testsupport::ReadWholeFile(dir.File("log.txt"));
    }

    testsupport::TempDir dir;
    HeadlessProgram program;
    App* app = nullptr;

private:
    ControlClassOf<TestLight> mLight{"LightEffect"};
    ControlClassOf<TestParticles> mParticles{"ParticleEmitter"};
    ControlClassOf<TestSound> mSound{"SoundEffect"};
};

}  // namespace effecttest
