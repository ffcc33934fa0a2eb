// Application settings: defaults, presets, profile values and the scene's hidden Dimensions.

#include "app/DataStore.h"
#include "tests/scene/SceneTestSupport.h"

namespace scenetest {
namespace {

using SettingsTest = SceneFixture;

// Preset 2 shines straight down. Preset 0 gives a unit vector lying almost along negative x, so
// its sun is near the horizon. Preset 5 shows the moon and shares the angle of preset 3.
TEST_F(SettingsTest, PresetsPointTheSunByTheirAngle) {
    EXPECT_EQ(settings->timeOfDay, 1);
    EXPECT_EQ(settings->CurrentPreset().name, "morning");
    const Vec3 noon = AppSettings::DefaultPreset(2).sunDirection;
    EXPECT_TRUE(noon.NearlyEqual(Vec3(0, -1, 0), 1e-5f));
    const Vec3 sunrise = AppSettings::DefaultPreset(0).sunDirection;
    EXPECT_NEAR(sunrise.Length(), 1.0f, 1e-5f);
    EXPECT_LT(sunrise.x, -0.9f);
    EXPECT_TRUE(AppSettings::DefaultPreset(5).moonShown);
    EXPECT_FLOAT_EQ(AppSettings::DefaultPreset(5).sunAngle, AppSettings::DefaultPreset(3).sunAngle);
    // A time past the last preset is held to it, so 17 becomes 5.
    settings->SetTimeOfDay(17);
    EXPECT_EQ(settings->timeOfDay, 5);
}

// With true the stored name is resolved: DEFAULT gives the sound of the current preset, None gives
// the empty text, and a path is returned as it is. With false DEFAULT comes back unresolved.
TEST_F(SettingsTest, AmbientSoundResolvesThroughThePreset) {
    settings->SetTimeOfDay(4);
    settings->ambientSound = "DEFAULT";
    EXPECT_EQ(settings->GetAmbientSound(true), "data\\sound\\ambient\\bird chimes.wav");
    EXPECT_EQ(settings->GetAmbientSound(false), "DEFAULT");
    settings->ambientSound = "None";
    EXPECT_EQ(settings->GetAmbientSound(true), "");
    settings->ambientSound = "data\\sound\\ambient\\frogs.wav";
    EXPECT_EQ(settings->GetAmbientSound(true), "data\\sound\\ambient\\frogs.wav");
}

TEST_F(SettingsTest, TheWindowSwitchAndTheProfileSetDefaults) {
    gWindowed = true;
    // The profile holds whole numbers, and the 5 is read as a plain true.
    profile::UserProfile().WriteInt("Settings", "Metric", 5);
    profile::UserProfile().WriteInt("Settings", "AutoSaveFreq", 3);
    settings->SetDefaults();
    EXPECT_FALSE(settings->fullScreenRealtime);
    EXPECT_TRUE(settings->metric);
    EXPECT_FLOAT_EQ(settings->autoSaveFreq, 3.0f);
    // The switch is a global, so it is put back before the rest of the test.
    gWindowed = false;

    settings->SetAutoSaveFreq(7.9f);
    settings->SetShowIntro(false);
    settings->SetHWAccelAllowed(false);
    // The fraction is cut off on writing, not rounded, so 7.9 is stored as 7.
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "AutoSaveFreq", 0), 7);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "ShowIntro", 1), 0);
    EXPECT_EQ(profile::UserProfile().GetInt("Settings", "HWAccelAllowed", 1), 0);
}

TEST_F(SettingsTest, SaverValuesFromTheProfileAreHeldToTheirRanges) {
    profile::Profile& p = profile::UserProfile();
    p.WriteInt("Settings", "ResX", 100000);
    p.WriteInt("Settings", "ResY", 200);
    p.WriteInt("Settings", "Volume", 400);
    p.WriteInt("Settings", "Wind", -2);
    p.WriteInt("Settings", "Wildlife", 1);
    p.WriteString("Settings", "Scene", "Pond Party");
    settings->ReadSaverSettings();
    // A width of 100000 falls back to 800 instead of the nearest limit, unlike the volume, where
    // 400 becomes 100.
    EXPECT_EQ(settings->fullScreenRes[0], 800);
    EXPECT_EQ(settings->soundVolume, 100);
    EXPECT_EQ(settings->windAmt, 0);
    EXPECT_EQ(settings->wildlifeAmt, 1);
    EXPECT_EQ(settings->saverScene, "Pond Party");
    // Both sides now fit, and the second read takes them over the earlier fallback.
    p.WriteInt("Settings", "ResX", 1280);
    p.WriteInt("Settings", "ResY", 720);
    settings->ReadSaverSettings();
    EXPECT_EQ(settings->fullScreenRes[1], 720);
}

// The region is hidden from the start and must stay so throughout. The second call with false may
// not add a second Dimension entry, and the call with true removes just that class.
TEST_F(SettingsTest, AutoDimHidesDimensionsOnce) {
    scene->SetHiddenClasses({kClassRegion});
    settings->SetAutoDim(false);
    settings->SetAutoDim(false);
    EXPECT_EQ(scene->HiddenClasses(), (std::vector<int>{kClassRegion, kClassDimension}));
    settings->SetAutoDim(true);
    EXPECT_EQ(scene->HiddenClasses(), (std::vector<int>{kClassRegion}));
}

TEST_F(SettingsTest, AmbientSoundsAreListedAfterNoneAndDefault) {
    DataStore store;
    auto source = std::make_unique<MemorySource>();
    source->Add("data\\sound\\ambient\\wind bell.wav", "RIFF");
    source->Add("data\\sound\\ambient\\Country.wav", "RIFF");
    source->Add("data\\sound\\ambient\\notes.txt", "x");
    store.AddSource(std::move(source));
    // The global points at a local store, so it is cleared again before the store goes out of
    // scope.
    gDataStore = &store;
    settings->ListAmbientSounds();
    gDataStore = nullptr;
    // Country.wav was added after wind bell.wav but is listed first, so the names are sorted. The
    // text file in the same folder is left out.
    EXPECT_EQ(settings->AmbientSounds(),
              (std::vector<std::string>{"None", "Default", "data\\sound\\ambient\\Country.wav",
                                        "data\\sound\\ambient\\wind bell.wav"}));
}

}  // namespace
}  // namespace scenetest
