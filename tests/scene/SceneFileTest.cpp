// Reading and writing scene files: the whole round trip, and the reader's answers to damaged
// and foreign files.

#include "app/SceneWriter.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

// The path is built from TW_SOURCE_DIR, so a fixture is found whatever directory the tests are run
// from.
std::string Fixture(const char* name) {
    return testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/tests/scene/" + name);
}

// A minimal file: the version line, then the given lines.
std::string File(const std::string& body) { return "FileVersion=102\n" + body; }

// The keys Index and Magic occur twice, and only their place tells them apart: the first pair is
// the plant's own handle, the second is its group's. The defaults -1 and 0 stand for no group,
// while PlantEntry(1, 1, 9, 9) is plant 1/1 in group 9/9.
std::string PlantEntry(int index, int magic, int groupIndex = -1, int groupMagic = 0) {
    return "[Class]=Plant\nIndex=" + std::to_string(index) + "\nMagic=" + std::to_string(magic) +
           "\nIndex=" + std::to_string(groupIndex) + "\nMagic=" + std::to_string(groupMagic) +
           "\nPosition=1.000000,0.000000,2.000000\nModel=m\n";
}

using SceneFileTest = SceneFixture;

// Three updates run between the read and the write, so the test also shows that updating alone
// neither changes the saved text nor marks the scene as modified.
TEST_F(SceneFileTest, AGardenOpensUpdatesAndWritesBackTheSameText) {
    const std::string text = Fixture("garden.tks");
    ASSERT_TRUE(OpenText(text, "garden.tks"));
    for (int i = 0; i < 3; ++i) scene->Update();

    // Handles are compared by order of appearance, because the numbers in the file need not be the
    // ones the loaded objects receive.
    EXPECT_EQ(CanonicalHandles(SceneText(*scene)), CanonicalHandles(text));

    // What the text says reached the objects and the settings.
    const auto plants = All<TestPlant>();
    const auto groups = All<TestGroup>();
    ASSERT_EQ(plants.size(), 2u);
    ASSERT_EQ(groups.size(), 1u);
    // Each plant must resolve to the live group object itself, which shows that the handle was
    // mapped from its file value and not just copied.
    for (TestPlant* p : plants) EXPECT_EQ(p->GroupHandle().Resolve(), groups[0]);
    EXPECT_EQ(groups[0]->Members().size(), 2u);
    EXPECT_EQ(settings->fullScreenRes[0], 1024);
    EXPECT_EQ(settings->soundVolume, 80);
    EXPECT_EQ(settings->timeOfDay, 0);
    EXPECT_FALSE(settings->autoDim);
    EXPECT_EQ(scene->HiddenClasses(), (std::vector<int>{28, 13}));
    EXPECT_FLOAT_EQ(TestPlant::Table().GetFloat(6, 0.0f), 48.0f);
    EXPECT_EQ(scene->Path(), "garden.tks");
    EXPECT_FALSE(scene->IsModified());

    // A written scene reads back as the same scene.
    const std::string written = SceneText(*scene);
    // The second open replaces the garden in the same scene, so its objects are built again from
    // the written text alone.
    ASSERT_TRUE(OpenText(written));
    EXPECT_EQ(CanonicalHandles(SceneText(*scene)), CanonicalHandles(text));
}

// Scene and MoveTool are registered in StandardClasses and still have to be refused as entries, so
// being registered is not enough. The empty name takes the same path as an unknown word.
TEST_F(SceneFileTest, AClassThatIsNoSceneClassFailsTheOpenAndLeavesTheDocument) {
    TestPlant* kept = Add<TestPlant>();
    for (const char* name : {"Spaceship", "Scene", "MoveTool", "ParticleEmitter", ""}) {
        SCOPED_TRACE(name);
        // The hook appends to one list for the whole test, and each pass expects exactly one
        // prompt.
        prompts.clear();
        // A good plant stands before the bad entry, so the read fails after it has already met a
        // valid object. The single plant counted below must then be the one added at the start,
        // not one from the file.
        const std::string text = File("[SceneObjects]=0\n" + PlantEntry(1, 1) + "[Class]=" + name +
                                      "\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nFilterCount=0\n");
        EXPECT_FALSE(OpenText(text, "alien.tks"));
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0], "File alien.tks is not a valid tarnwick.");
        EXPECT_TRUE(scene->Contains(kept));
        EXPECT_EQ(All<TestPlant>().size(), 1u);
    }
    // The log is read once after the loop, so this text holds the lines of all five opens.
    EXPECT_NE(Log().find("names the unknown class Spaceship"), std::string::npos);
}

// Here the list is read without a scene around it, so the clean-up must come from ObjectList::Load
// itself.
TEST_F(SceneFileTest, AnUnknownClassInADirectReadDeletesWhatTheReadMade) {
    const std::string text = File("[SceneObjects]=0\n" + PlantEntry(1, 1) + PlantEntry(2, 2) +
                                  "[Class]=Spaceship\nIndex=3\nMagic=3\n");
    MemoryStream stream;
    stream.SetData(text.data(), text.size());
    Persist persist(&stream);
    // File puts the version line first, so it is dealt with before the list starts to read.
    persist.CheckFileVersion(102);
    ObjectList list;
    std::string bad;
    std::vector<Object*> loaded;
    EXPECT_FALSE(list.Load(persist, &loaded, &bad));
    EXPECT_EQ(bad, "Spaceship");
    EXPECT_EQ(list.Count(), 0);
    // The caller's vector has to be empty as well, or it would keep pointers to objects that the
    // failed load has deleted.
    EXPECT_TRUE(loaded.empty());
    int live = 0;
    // The application's table is searched because an object missing from the list could still be
    // alive. Slots may be null, hence the test before the call, and each plant found adds 1.
    for (Control* c : app->ObjectTable()) live += c && c->IsKindOf(kClassPlant);
    EXPECT_EQ(live, 0);
}

// Fence is treated differently from Spaceship: its name is known but no class is registered for
// it, so its entry is passed over, the PostHeight line included. Plant 3 and the hidden class 16
// come after it and show that reading goes on at the right place.
TEST_F(SceneFileTest, AClassThisBuildLacksIsSkippedAndTheRestLoads) {
    const std::string text = File("[SceneObjects]=0\n" + PlantEntry(1, 1) +
                                  "[Class]=Fence\nIndex=2\nMagic=2\nIndex=-1\nMagic=0\nPostHeight=72\n" +
                                  PlantEntry(3, 3) + "FilterCount=1\n0=16\n");
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(All<TestPlant>().size(), 2u);
    EXPECT_EQ(scene->HiddenClasses(), (std::vector<int>{16}));
    EXPECT_NE(Log().find("class Fence is not part of this build, entry skipped"), std::string::npos);
}

TEST_F(SceneFileTest, ASecondOnePerSceneObjectGoesAndNothingPointsAtIt) {
    // The group lists both; the second Light is dropped, and its handle must read as empty
    // after post-load instead of naming the freed object.
    const std::string light = "[Class]=Light\nIndex=%d\nMagic=%d\nIndex=-1\nMagic=0\nPosition=0,0,0\nModel=\n";
    // Each replace removes the first %d that is left, so the second one finds the Magic field:
    // entry(2) gives Index=2 and Magic=2.
    auto entry = [&](int i) {
        std::string s = light;
        s.replace(s.find("%d"), 2, std::to_string(i));
        s.replace(s.find("%d"), 2, std::to_string(i));
        return s;
    };
    const std::string text = File("[SceneObjects]=0\n" + entry(1) + entry(2) +
                                  "[Class]=Group\nIndex=3\nMagic=3\nIndex=-1\nMagic=0\nCount=2\n"
                                  "Index=1\nMagic=1\nIndex=2\nMagic=2\nFilterCount=0\n");
    ASSERT_TRUE(OpenText(text));
    const auto lights = All<TestUnique>();
    ASSERT_EQ(lights.size(), 1u);
    const auto groups = All<TestGroup>();
    ASSERT_EQ(groups.size(), 1u);
    // The group keeps both member slots. The handle of the dropped light is emptied in place, not
    // taken out of the list.
    ASSERT_EQ(groups[0]->members.size(), 2u);
    EXPECT_EQ(groups[0]->members[0].Resolve(), lights[0]);
    EXPECT_TRUE(groups[0]->members[1].IsEmpty());
}

TEST_F(SceneFileTest, GroupHandlesMapOnlyToGroupsOfTheSameFile) {
    // In the first case the plant comes before its group, so the handle 9/9 cannot be mapped until
    // the later entries have been read.
    struct Case {
        const char* what;
        std::string body;
        bool grouped;
    } cases[] = {
        {"a real group", PlantEntry(1, 1, 9, 9) + "[Class]=Group\nIndex=9\nMagic=9\nIndex=-1\nMagic=0\nCount=0\n", true},
        {"a handle naming a plant", PlantEntry(1, 1, 2, 2) + PlantEntry(2, 2), false},
        {"a handle naming itself", PlantEntry(1, 1, 1, 1), false},
        {"a group not in the file", PlantEntry(1, 1, 5, 5), false},
        // Both handles missing their fields read as index 0, magic 0: no mapping between them.
        {"missing fields on both sides",
         "[Class]=Plant\nPosition=0,0,0\n[Class]=Group\nCount=0\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenText(File("[SceneObjects]=0\n" + c.body + "FilterCount=0\n")));
        const auto plants = All<TestPlant>();
        ASSERT_FALSE(plants.empty());
        Control* group = plants.back()->GroupHandle().Resolve();
        EXPECT_EQ(group != nullptr, c.grouped);
        // A null result from Resolve is not enough, since a stale handle could give that too. The
        // stored handle itself must be empty, so that it cannot match some later object.
        if (!c.grouped) {
            EXPECT_TRUE(plants.back()->GroupHandle().IsEmpty());
        }
    }
}

TEST_F(SceneFileTest, HiddenClassCountsAreBoundedBeforeUse) {
    for (const char* count : {"2000000000", "-5", "257"}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(OpenText(File("[SceneObjects]=0\n" + PlantEntry(1, 1) + "FilterCount=" + count + "\n0=7\n")));
        EXPECT_TRUE(scene->HiddenClasses().empty());
        EXPECT_EQ(All<TestPlant>().size(), 1u);
    }
    // A file without objects still has its hidden classes.
    ASSERT_TRUE(OpenText(File("[SceneObjects]=0\nFilterCount=3\n0=24\n1=29\n2=26\n")));
    // The order of the file is kept, with 29 before 26, so the list is not sorted on reading.
    EXPECT_EQ(scene->HiddenClasses(), (std::vector<int>{24, 29, 26}));
}

TEST_F(SceneFileTest, AMissingSectionDoesNotHideTheSectionsAfterIt) {
    // No "[Settings]" and no "[DefaultProps]": the objects and the view cameras still load.
    settings->soundVolume = 5;
    const std::string text = File("[SceneObjects]=0\n" + PlantEntry(1, 1) +
                                  "FilterCount=0\n[ViewSettings 0]=\nEye=1.000000,2.000000,3.000000\n"
                                  "At=4.000000,5.000000,6.000000\nViewSetting=0\n");
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(All<TestPlant>().size(), 1u);
    EXPECT_EQ(settings->soundVolume, 100);  // the defaults, not the old value
    // The view cameras are the last section of the text, so finding them shows that the searches
    // for the absent sections did not use up the rest of the stream.
    EXPECT_TRUE(scene->ViewSettings().present[0]);
    EXPECT_EQ(scene->ViewSettings().at[0], Vec3(4, 5, 6));
    EXPECT_FALSE(scene->HadDefaultProps());
}

TEST_F(SceneFileTest, SettingsFromAFileAreHeldToTheirRanges) {
    // A key that is not in the lines takes its default: volume 100, time of day 1, wind 2,
    // wildlife 2 and width 800. Values out of range go to the nearest limit, so in the first row
    // 250 becomes 100, 9 becomes 5, -1 becomes 0 and 12 becomes 3. The resolution is different, as
    // 0,-20 falls back to 800. A camera index of -3 becomes 0 and also switches the camera off,
    // while index 2 leaves it on.
    struct Case {
        const char* lines;
        int volume, timeOfDay, wind, wildlife, cameraIndex, resX;
        bool cameraEnabled;
    } cases[] = {
        {"SoundVolume=250\nTimeOfDay=9\nWindAmt=-1\nWildlifeAmt=12\n", 100, 5, 0, 3, 0, 800, false},
        {"RTCameraEnabled=1\nRTCameraIndex=-3\n", 100, 1, 2, 2, 0, 800, false},
        {"FullScreenRes=0,-20\nRTCameraEnabled=1\nRTCameraIndex=2\n", 100, 1, 2, 2, 2, 800, true},
        {"FullScreenRes=1280,1024\nSoundVolume=-4\nTimeOfDay=-2\n", 0, 0, 2, 2, 0, 1280, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_TRUE(OpenText(File(std::string("[Settings]=0\n") + c.lines + "[SceneObjects]=0\nFilterCount=0\n")));
        EXPECT_EQ(settings->soundVolume, c.volume);
        EXPECT_EQ(settings->timeOfDay, c.timeOfDay);
        EXPECT_EQ(settings->windAmt, c.wind);
        EXPECT_EQ(settings->wildlifeAmt, c.wildlife);
        EXPECT_EQ(settings->rtCameraIndex, c.cameraIndex);
        EXPECT_EQ(settings->rtCameraEnabled, c.cameraEnabled);
        EXPECT_EQ(settings->fullScreenRes[0], c.resX);
    }
    // A float that is not a number keeps the default.
    ASSERT_TRUE(OpenText(File("[Settings]=0\nFullScreenRes=800,600\nMovieRes=640,480\nMovieCodec=0\n"
                              "ShadowQuality=2\nRTViewFactors=nan,inf\nRTViewWalkHeight=nan\n"
                              "[SceneObjects]=0\nFilterCount=0\n")));
    // Comparisons with a NaN are false, so a limit check made only of less-than and greater-than
    // tests could let one through. These values need a check of their own.
    EXPECT_FLOAT_EQ(settings->rtViewFactors[0], 0.005f);
    EXPECT_FLOAT_EQ(settings->rtViewWalkHeight, 60.0f);
}

TEST_F(SceneFileTest, DefaultPropertiesAreReadOnlyWhenTheyFit) {
    // The first two rows fail on the section number and on the version, the third on its
    // properties. Entry 6 stays at 0.000000 in all of them, even in the third row, which offers
    // ID6=5.
    struct Case {
        const char* section;
        const char* logLine;
    } cases[] = {
        {"[DefaultProps]=2\nVersion=272\n", "Ignoring invalid default properties"},
        {"[DefaultProps]=1\nVersion=271\n", "Ignoring invalid default properties: version=271, expected=272"},
        {"[DefaultProps]=1\nVersion=272\nCount=3\nID14=x\nID3=y\nID6=5\n", "Ignoring invalid property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ASSERT_TRUE(OpenText(File(std::string("[SceneObjects]=0\nFilterCount=0\n") + c.section)));
        EXPECT_EQ(TestPlant::Table().GetString(6, "?"), "0.000000");
        // Log starts a new file on each call, so a pass sees only its own lines and cannot succeed
        // on a message from the row before.
        EXPECT_NE(Log().find(c.logLine), std::string::npos);
    }
    // A fitting section with one key missing sets that entry to the empty text.
    ASSERT_TRUE(OpenText(File("[SceneObjects]=0\nFilterCount=0\n[DefaultProps]=1\nVersion=272\nCount=4\n"
                              "ID14=Add Plant\nID3=Options\nID7=0\n")));
    // The result is the empty text and not the "?" passed in, so the entry has been set to an
    // empty value.
    EXPECT_EQ(TestPlant::Table().GetString(6, "?"), "");
    EXPECT_EQ(TestPlant::Table().GetString(7, "?"), "0");
    // A new document starts from the class defaults again.
    scene->New();
    EXPECT_EQ(TestPlant::Table().GetString(6, "?"), "0.000000");
}

// A wrong version and an empty text are reported as an invalid file, while a path that cannot be
// opened gets a message of its own. The plant has to survive all three.
TEST_F(SceneFileTest, WrongVersionsAndMissingFilesAreReportedAndChangeNothing) {
    TestPlant* kept = Add<TestPlant>();
    EXPECT_FALSE(OpenText("FileVersion=101\n[SceneObjects]=0\n", "old.tks"));
    EXPECT_FALSE(OpenText("", "empty.tks"));
    EXPECT_FALSE(scene->Open("data\\no such scene.tks"));
    // The prompts were collected in the order of the calls, so this one comparison checks their
    // number, order and wording.
    EXPECT_EQ(prompts, (std::vector<std::string>{"File old.tks is not a valid tarnwick.",
                                                 "File empty.tks is not a valid tarnwick.",
                                                 "Error opening data\\no such scene.tks"}));
    EXPECT_TRUE(scene->Contains(kept));
}

// The list is separate from the scene, whose terrain stays alive during the read. That terrain is
// what makes the entry be skipped.
TEST_F(SceneFileTest, ATerrainEntryIsSkippedWhileTheSceneHasOne) {
    Terrain* terrain = scene->GetTerrain();
    ASSERT_NE(terrain, nullptr);
    const std::string text = File("[SceneObjects]=0\n[Class]=Terrain\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\n"
                                  "Texture=data\\terrain\\other.jpg\n" + PlantEntry(2, 2) + "FilterCount=1\n0=26\n");
    MemoryStream stream;
    stream.SetData(text.data(), text.size());
    Persist persist(&stream);
    persist.CheckFileVersion(102);
    ObjectList list;
    ASSERT_TRUE(list.Load(persist));
    // Only the plant is left, and the load still returned true, so a skipped terrain is not an
    // error.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Objects()[0]->GetClassKey(), kClassPlant);
    EXPECT_EQ(scene->GetTerrain(), terrain);
    // The texture named in the skipped entry must not reach the terrain that already exists.
    EXPECT_EQ(terrain->GroundTextureName(), Terrain::kDefaultTexture);
    EXPECT_EQ(list.HiddenClasses(), (std::vector<int>{26}));
    // The plant belongs to this local list and not to the scene, so it is deleted here while the
    // application is still running.
    list.DeleteAll();
}

// Only the texture name is turned down. The open still succeeds, and the scene has a terrain with
// the default ground.
TEST_F(SceneFileTest, ATerrainTextureThatLeavesTheDataFolderIsRefused) {
    ASSERT_TRUE(OpenText(File("[SceneObjects]=0\n[Class]=Terrain\nIndex=1\nMagic=1\nIndex=-1\nMagic=0\n"
                              "Texture=..\\..\\etc\\passwd\nFilterCount=0\n")));
    ASSERT_NE(scene->GetTerrain(), nullptr);
    EXPECT_EQ(scene->GetTerrain()->GroundTextureName(), Terrain::kDefaultTexture);
}

TEST_F(SceneFileTest, TheWriterReplacesAFileWithTheScene) {
    Add<TestPlant>();
    const std::string path = dir.File("out.tks");
    // The file exists beforehand with other text, so the comparison below fails if the writer
    // appends to it or leaves it alone.
    testsupport::WriteWholeFile(path, "old contents");
    std::string error;
    ASSERT_TRUE(WriteSceneFile(*scene, path, &error)) << error;
    EXPECT_EQ(testsupport::ReadWholeFile(path), SceneText(*scene));
}

}  // namespace
}  // namespace scenetest
