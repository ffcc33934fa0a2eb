// The definition library: which files become definitions, how a failed one is reported, and
// how names and types lead to effects.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/Resource.h"
#include "render/EffectLibrary.h"
#include "tests/effects/EffectTestSupport.h"

namespace {

using namespace effecttest;

class EffectLibraryTest : public EffectFixture {
protected:
    // Definition files data\effect\<name>.txt, listed in this order.
    void Define(std::initializer_list<std::pair<const char*, const char*>> files) {
        // The name "spray" becomes data\effect\spray.txt. Two names that differ only in case are
        // added as two separate files.
        for (const auto& [name, text] : files) source.Add(std::string("data\\effect\\") + name + ".txt", text);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const EffectDefinition& d : library.Definitions()) out.push_back(d.name);
        return out;
    }
    OrderedSource source;
    EffectLibrary library;
};

TEST_F(EffectLibraryTest, ReadsEachTextFileDirectlyInTheFolderAndNamesTheOnesItSkips) {
    source.Add("data\\effect\\fountain_spray_sm.txt",
               "// fountain spray\n  // indented comment\nType=Particle\nVel=6,12,6\nTexture=data\\effect\\spray%02d.tga\n");
    // One line without "=" discards the whole file, including the valid Type line before it.
    source.Add("data\\effect\\broken.txt", "Type=Light\nthis line has no equals sign\nColor=1,1,1\n");
    source.Add("data\\effect\\locked.txt", "Type=Sound\n", /*opens=*/false);
    // An empty line ends the file: the keys after it are not part of the definition.
    source.Add("data\\effect\\short.txt", "Type=Light\n\nColor=1,0,0\n");
    // The next three files are left out without being errors: one has another extension, one lies
    // in a subfolder and one in a different folder.
    source.Add("data\\effect\\notes.fx", "Type=Light\n");
    source.Add("data\\effect\\old\\nested.txt", "Type=Light\n");
    source.Add("data\\other\\elsewhere.txt", "Type=Light\n");
    source.Add("data\\effect\\empty.txt", "");

    ASSERT_TRUE(library.Load(source));

    // Definitions keep the order of the files, and skipped ones leave no gap. A file with no lines
    // still becomes a definition, one without keys.
    EXPECT_EQ(Names(), (std::vector<std::string>{"fountain_spray_sm", "short", "empty"}));
    const EffectDefinition* spray = library.Find("FOUNTAIN_SPRAY_SM");
    ASSERT_NE(spray, nullptr);
    std::string texture;
    spray->keys.GetString("Texture", texture, "");
    EXPECT_EQ(texture, "data\\effect\\spray%02d.tga");
    const EffectDefinition* shortDef = library.Find("short");
    ASSERT_NE(shortDef, nullptr);
    EXPECT_EQ(shortDef->keys.Find("Color"), nullptr);

    const std::string log = Log();
    EXPECT_NE(log.find("Effect definition data\\effect\\broken.txt has a line without \"=\"; skipped"), std::string::npos)
        << log;
    EXPECT_NE(log.find("Effect definition data\\effect\\locked.txt could not be opened; skipped"), std::string::npos)
        << log;
    // Stopping at an empty line is the normal end of a definition, so nothing is logged for it.
    EXPECT_EQ(log.find("short.txt"), std::string::npos) << log;
}

TEST_F(EffectLibraryTest, LoadingAgainStartsFromAnEmptyLibraryAndNoStoreIsAFailure) {
    source.Add("data\\effect\\a.txt", "Type=Light\n");
    ASSERT_TRUE(library.Load(source));
    // Loading the same source twice must give one definition, not two.
    ASSERT_TRUE(library.Load(source));
    EXPECT_EQ(library.Count(), 1u);

    DataStore* saved = gDataStore;
    // Load without an argument reads from the global store. With none there it fails, and the
    // definition loaded before is gone as well. The checks in between do not end the test, so the
    // store is put back in either case for the fixture's own cleanup.
    gDataStore = nullptr;
    EXPECT_FALSE(library.Load());
    EXPECT_EQ(library.Count(), 0u);
    gDataStore = saved;
}

TEST_F(EffectLibraryTest, NamesDifferingOnlyInCaseLetTheFirstListedWin) {
    source.Add("data\\effect\\Lamp.txt", "Type=Light\nColor=1,0,0\n");
    source.Add("data\\effect\\lamp.txt", "Type=Light\nColor=0,0,1\nNearDist=3\n");
    ASSERT_TRUE(library.Load(source));
    // Both files are kept as definitions; being first decides only which of them a lookup by name
    // returns.
    ASSERT_EQ(library.Count(), 2u);

    auto* effect = static_cast<StandIn*>(library.Create("LAMP", Vec3(), Vec3()));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->id, "Lamp");
    // The first file has two keys and the second three, so the count shows whose keys were handed
    // over.
    EXPECT_EQ(effect->keys, 2u);
    EXPECT_EQ(library.Find("lamp"), &library.Definitions()[0]);
}

TEST_F(EffectLibraryTest, CreateMakesTheKindOfTheTypeAndHandsItTheKeysPositionAndDirection) {
    // The type values, and the key itself in the second file, are written in different cases, as
    // are the names asked for below; none of this may matter.
    Define({{"spray", "Type=particle\n"}, {"lamp", "type=LIGHT\nColor=1,1,1\n"}, {"splash", "Type=Sound\nLoop=1\n"}});
    ASSERT_TRUE(library.Load(source));

    struct Case {
        const char* name;
        int classKey;
    };
    for (const Case& c : {Case{"spray", kClassParticleEmitter}, Case{"Lamp", kClassLightEffect},
                          Case{"SPLASH", kClassSoundEffect}}) {
        SCOPED_TRACE(c.name);
        Effect* effect = library.Create(c.name, Vec3(1, 2, 3), Vec3(0, 1, 0));
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetClassKey(), c.classKey);
        EXPECT_TRUE(effect->IsKindOf(c.classKey));
        EXPECT_TRUE(effect->IsKindOf(Effect::sClassKey));
        EXPECT_TRUE(effect->IsEnabled());
        // Create leaves the effect without an owner or a manager, though its handle can already be
        // resolved by the program.
        EXPECT_TRUE(effect->Owner().IsEmpty());
        EXPECT_EQ(effect->Manager(), nullptr);
        const auto* standIn = static_cast<StandIn*>(effect);
        EXPECT_EQ(standIn->position, Vec3(1, 2, 3));
        EXPECT_EQ(standIn->direction, Vec3(0, 1, 0));
        EXPECT_EQ(app->ResolveHandle(effect->Handle()), effect);
    }
    // Each effect is loaded once, in the order of creation, under the name from its definition:
    // asking for "SPLASH" loads "splash".
    EXPECT_EQ(gEvents, (std::vector<std::string>{"load ParticleEmitter spray", "load LightEffect lamp",
                                                 "load SoundEffect splash"}));
}

TEST_F(EffectLibraryTest, NamesAndTypesThatMakeNothingGiveNull) {
    // The first "glow" has a type that is no kind: it is passed over for the second one.
    Define({{"glow", "Type=Fog\n"},
            {"GLOW", "Type=Light\n"},
            {"untyped", "Color=1,1,1\n"},
            {"odd", "Type=Lights\n"},
            {"spaced", "Type =Light\n"}});
    ASSERT_TRUE(library.Load(source));

    Effect* glow = library.Create("glow", Vec3(), Vec3());
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(static_cast<StandIn*>(glow)->id, "GLOW");
    for (const char* name : {"untyped", "odd", "spaced", "missing", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(library.Create(name, Vec3(), Vec3()), nullptr);
    }
}

TEST_F(EffectLibraryTest, AKindThatIsNotBuiltMakesNoEffectInsteadOfEndingTheProgram) {
    // The fixture has already started with sound, so it is taken down and started again without
    // it. This comes before Load so that the library works with the new program. GoogleTest calls
    // TearDown once more after the test.
    TearDown();
    Start(/*withSound=*/false);
    source.Add("data\\effect\\waterfall.txt", "Type=Sound\nPath=data\\sound\\effect\\waterfall_slow.wav\n");
    ASSERT_TRUE(library.Load(source));

    EXPECT_EQ(library.Create("waterfall", Vec3(), Vec3()), nullptr);
    EXPECT_FALSE(app->IsTerminating());
    EXPECT_NE(Log().find("Effect waterfall: the Sound kind is not part of this program"), std::string::npos);
}

TEST(EffectKindsTest, TheTypeTableMapsEachKindToItsClassWithoutCase) {
    EXPECT_EQ(EffectKindClassKey("Particle"), kClassParticleEmitter);
    EXPECT_EQ(EffectKindClassKey("LIGHT"), kClassLightEffect);
    EXPECT_EQ(EffectKindClassKey("sound"), kClassSoundEffect);
    // 0 stands for a type that names no kind.
    EXPECT_EQ(EffectKindClassKey("Ripple"), 0);
    EXPECT_EQ(EffectKindClassKey(""), 0);
}

// The "Texture" value reaches the texture cache only as names: "%02d" is replaced by the frame
// number as text, and nothing else in the value is ever read as a format.
TEST_F(EffectLibraryTest, TheTextureValueIsAFramePatternNeverAFormat) {
    Define({{"spray", "Type=Particle\nTexture=data\\effect\\a%s%n%x%02d.tga\n"},
            {"plain", "Type=Particle\nTexture=data\\effect\\100%.tga\n"},
            {"bare", "Type=Particle\n"}});
    ASSERT_TRUE(library.Load(source));

    // `own` tells whether the texture has a file of its own, so a resource can exist in the cache
    // for a name that has none.
    struct FakeTexture : Resource {
        FakeTexture(std::string_view name, bool own) : Resource(name), own(own) {}
        void Load() override { MarkLoaded(); }
        void Unload() override { MarkUnloaded(); }
        bool own;
    };
    // The cache owns the textures and is declared before the references to them, so the references
    // are destroyed first.
    ResourceCache cache;
    std::vector<std::string> requested;
    const std::vector<std::string> files = {"data\\effect\\a%s%n%x00.tga", "data\\effect\\a%s%n%x01.tga",
                                            "data\\effect\\100%.tga"};
    const TextureSequenceSource fake{
        [&](const std::string& name) -> Resource* {
            // The request is noted before the cache is searched, so names that are already cached
            // are recorded too.
            requested.push_back(name);
            if (Resource* r = cache.Find(name)) return r;
            const bool own = std::find(files.begin(), files.end(), name) != files.end();
            return cache.Add(std::make_unique<FakeTexture>(name, own));
        },
        [](Resource& r) { return static_cast<FakeTexture&>(r).own; }};

    std::vector<ResourceRef> textures;
    LoadEffectTextures(library.Find("spray")->keys, textures, fake);
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0]->Name(), "data\\effect\\a%s%n%x00.tga");
    EXPECT_EQ(textures[1]->Name(), "data\\effect\\a%s%n%x01.tga");
    // Frames are counted up from 00 until one has no file of its own. 02 is asked for, found
    // missing and left out of the result. The other percent signs stay in the names as they were
    // written.
    EXPECT_EQ(requested.back(), "data\\effect\\a%s%n%x02.tga");

    // The same vector is passed again: it goes from two textures to one, so the call replaces its
    // contents instead of adding to them. A value without "%02d" is used as a single name.
    LoadEffectTextures(library.Find("plain")->keys, textures, fake);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->Name(), "data\\effect\\100%.tga");

    // No texture at all still gives one picture to draw with.
    LoadEffectTextures(library.Find("bare")->keys, textures, fake);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->Name(), kDefaultTextureName);
}

}  // namespace
