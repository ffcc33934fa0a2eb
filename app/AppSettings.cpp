/*
 * Holds the settings of the program and of the current scene, which come from three places:
 * built-in defaults, the user profile and the "[Settings]" section of a scene file. The
 * constructor fills in the defaults and the profile's values; a scene or the saver's own profile
 * keys may then replace some of them. Values from a scene or from the saver's keys are
 * range-checked or clamped in most cases, while the setters for program-wide options write to the
 * profile at once. The time of day is the one setting with wide effects: SetTimeOfDay also updates
 * the sky and the environment textures, so changes to it go through that method.
 */
#include "app/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "app/DataStore.h"
#include "app/DataStream.h"
#include "app/FilePaths.h"
#include "app/Persist.h"
#include "app/Scene.h"
#include "app/TextureHook.h"
#include "app/math/Matrix.h"
#include "app/math/Units.h"
#include "platform/profile/Profile.h"

// Set by the constructor and cleared by the destructor; null while no settings exist.
AppSettings* gSettings = nullptr;

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kAmbientFolder = "data\\sound\\ambient\\";
// Pi / 180. Angles are kept in radians, so 15 degrees is held as about 0.2618.
constexpr float kDegrees = 0.017453292f;

// Both hooks belong to the process, not to an AppSettings object. The resolution rule is consulted
// in SetDefaults, so it has to be set before construction to affect the starting size.
AppSettings::FullScreenResRule gResRule = nullptr;
AppSettings::SkyTimeHook gSkyHook = nullptr;

TimeOfDayPreset MakePreset(const char* name, float angleDegrees, bool sun, bool moon, Vec3 ambient,
                           Vec3 sunColor, const char* sound, float lightFactor) {
    TimeOfDayPreset p;
    p.name = name;
    p.sunAngle = angleDegrees * kDegrees;
    p.sunShown = sun;
    p.moonShown = moon;
    // The direction starts along negative X and turns about Z with the sun's angle; at 90 degrees
    // (noon) it lies along the Y axis.
    p.sunDirection = TransformNormal(Vec3(-1.0f, 0.0f, 0.0f), Matrix::RotationZ(p.sunAngle));
    p.sunDirection.Normalize();
    p.ambientColor = ambient;
    p.sunColor = sunColor;
    p.ambientSound = std::string(kAmbientFolder) + sound;
    p.lightFactor = lightFactor;
    return p;
}

// The table is built at the first call, so it does not depend on the order in which statics of
// different files are made.
const TimeOfDayPreset* BuildPresets() {
    static const TimeOfDayPreset presets[AppSettings::kPresetCount] = {
        MakePreset("sunrise", 15, false, false, {0.2f, 0.15f, 0.15f}, {0.7f, 0.5f, 0.5f}, "morning birds.wav", 0.5f),
        MakePreset("morning", 45, true, false, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}, "morning birds.wav", 0.0f),
        MakePreset("noon", 90, true, false, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, "country.wav", 0.0f),
        MakePreset("afternoon", 135, true, false, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, "wind bell.wav", 0.0f),
        MakePreset("sunset", 165, false, false, {0.2f, 0.15f, 0.15f}, {0.7f, 0.5f, 0.5f}, "bird chimes.wav", 0.5f),
        MakePreset("evening", 135, false, true, {0.1f, 0.1f, 0.15f}, {0.15f, 0.15f, 0.2f}, "frogs.wav", 0.8f),
    };
    return presets;
}

bool ProfileBool(const char* key, bool def) {
    return profile::UserProfile().GetInt(kSection, key, def ? 1 : 0) != 0;
}

void WriteProfileBool(const char* key, bool on) { profile::UserProfile().WriteInt(kSection, key, on ? 1 : 0); }

bool ResolutionOk(int w, int h) {
    // The lower limit for the height is three quarters of that for the width, which admits 4:3
    // sizes at the smallest width. The product is taken before the integer division, so no
    // precision is lost early.
    return w >= AppSettings::kMinResolution && w <= AppSettings::kMaxResolution &&
           h >= AppSettings::kMinResolution * 3 / 4 && h <= AppSettings::kMaxResolution;
}

// A resolution pair read from outside: taken only when both sizes are usable.
void TakeResolution(int (&res)[2], int w, int h) {
    // Both sizes change together or not at all; a good width with a bad height leaves the old
    // pair.
    if (ResolutionOk(w, h)) {
        res[0] = w;
        res[1] = h;
    }
}

void TakeFloat(float& field, float value, float min, float max) {
    if (std::isfinite(value) && value >= min && value <= max) field = value;
}

}  // namespace

const TimeOfDayPreset& AppSettings::DefaultPreset(int index) {
    return BuildPresets()[std::clamp(index, 0, kPresetCount - 1)];
}

// The presets are copied before SetDefaults runs, because that ends in SetTimeOfDay, which needs
// the current preset's name for its texture paths.
AppSettings::AppSettings() {
    ListAmbientSounds();
    gSettings = this;
    for (int i = 0; i < kPresetCount; ++i) mPresets[i] = DefaultPreset(i);
    SetDefaults();
}

// The textures are let go here, and App::Shutdown destroys the settings before it releases the
// caches. The global is cleared only if it still points here, so a newer object stays reachable.
AppSettings::~AppSettings() {
    mEnvCube.Clear();
    mEnvTexture.Clear();
    if (gSettings == this) gSettings = nullptr;
}

// Answers from this object's own copies, where DefaultPreset reads the shared table; both clamp an
// index outside the table to its nearest end.
const TimeOfDayPreset& AppSettings::Preset(int index) const {
    return mPresets[static_cast<size_t>(std::clamp(index, 0, kPresetCount - 1))];
}

void AppSettings::SetFullScreenResRule(FullScreenResRule rule) { gResRule = rule; }

void AppSettings::SetSkyTimeHook(SkyTimeHook hook) { gSkyHook = hook; }

AppSettings::FullScreenResRule AppSettings::GetFullScreenResRule() { return gResRule; }

AppSettings::SkyTimeHook AppSettings::GetSkyTimeHook() { return gSkyHook; }

// The first group gets fixed values, which a scene file can replace. The second group comes from
// the profile and is not part of the scene section.
void AppSettings::SetDefaults() {
    movieRes[0] = 640;
    movieRes[1] = 480;
    movieCodec = 0;
    shadowQuality = 2;
    fullScreenRealtime = !gWindowed;
    rtViewFactors[0] = rtViewFactors[1] = 0.005f;
    rtViewWalkHeight = 60.0f;
    rtCameraEnabled = false;
    rtCameraIndex = 0;
    autoDim = angleSnap = gridSnap = true;
    gridSize = 24.0f;
    angleSnapSize = 15.0f * kDegrees;
    showGrid = true;
    ambientSound = "Default";
    soundVolume = 100;
    windAmt = 2;
    wildlifeAmt = 2;

    metric = ProfileBool("Metric", false);
    // The units module keeps its own state, so it is told here as well as in SetMetric.
    SetUnitsMetric(metric);
    rtViewInverted = ProfileBool("RTViewInverted", false);
    autoSaveFreq = static_cast<float>(profile::UserProfile().GetInt(kSection, "AutoSaveFreq", 10));
    autoSaveEnabled = ProfileBool("AutoSaveEnabled", true);
    hwAccelAllowed = ProfileBool("HWAccelAllowed", true);
    coronas = ProfileBool("Coronas", true);
    gamma = ProfileBool("Gamma", true);
    antiAliasing = ProfileBool("AntiAliasing", false);
    showIntro = ProfileBool("ShowIntro", true);

    // An installed rule decides alone. Otherwise the software device starts at the smaller 640 x
    // 480; InitInstance may have set gSoftwareDevice before it makes the settings.
    if (gResRule) {
        gResRule(fullScreenRes[0], fullScreenRes[1]);
    } else if (gSoftwareDevice) {
        fullScreenRes[0] = 640;
        fullScreenRes[1] = 480;
    } else {
        fullScreenRes[0] = 800;
        fullScreenRes[1] = 600;
    }
    // Comes last and goes through the setter, so that the sky and the textures match the number.
    SetTimeOfDay(kStartPreset);
}

// Each read passes the current value as its fallback, so a key absent from the scene leaves the
// setting unchanged. The keys are read in the order WriteSceneSettings writes them; a new key
// belongs at the same place in both.
void AppSettings::ReadSceneSettings(Persist& persist) {
    DataStream* stream = persist.Stream();
    const std::uint64_t start = stream ? stream->Tell() : 0;
    if (!persist.SeekKey("[Settings]")) {
        // The search ran to the end (or the first empty line): the sections after a missing
        // "[Settings]" are sought from where it began.
        if (stream) stream->Seek(start);
        return;
    }
    int unused = 0;
    // The heading is written as an integer entry of value 0, so it is read back the same way and
    // its value ignored.
    persist.ReadInt("[Settings]", unused, 0);

    int w = 0, h = 0;
    persist.ReadInt2("FullScreenRes", w, h, fullScreenRes[0], fullScreenRes[1]);
    TakeResolution(fullScreenRes, w, h);
    persist.ReadInt2("MovieRes", w, h, movieRes[0], movieRes[1]);
    TakeResolution(movieRes, w, h);
    persist.ReadUInt("MovieCodec", movieCodec, movieCodec);
    // Read into a local and clamped, so the field never holds the raw number: 7 becomes 4.
    int quality = shadowQuality;
    persist.ReadInt("ShadowQuality", quality, shadowQuality);
    shadowQuality = std::clamp(quality, 0, 4);
    float a = 0.0f, b = 0.0f;
    persist.ReadFloat2("RTViewFactors", a, b, rtViewFactors[0], rtViewFactors[1]);
    TakeFloat(rtViewFactors[0], a, -1.0f, 1.0f);
    TakeFloat(rtViewFactors[1], b, -1.0f, 1.0f);
    persist.ReadFloat("RTViewWalkHeight", a, rtViewWalkHeight);
    TakeFloat(rtViewWalkHeight, a, 0.0f, 2400.0f);
    persist.ReadBool("RTCameraEnabled", rtCameraEnabled, rtCameraEnabled);
    persist.ReadInt("RTCameraIndex", rtCameraIndex, rtCameraIndex);
    if (rtCameraIndex < 0) {
        // No camera has a negative number: the same as the walkthrough's own answer to it.
        rtCameraIndex = 0;
        rtCameraEnabled = false;
    }
    persist.ReadBool("AutoDim", autoDim, autoDim);
    persist.ReadBool("AngleSnap", angleSnap, angleSnap);
    persist.ReadBool("GridSnap", gridSnap, gridSnap);
    persist.ReadFloat("GridSize", a, gridSize);
    TakeFloat(gridSize, a, 0.01f, 100000.0f);
    persist.ReadFloat("AngleSnapSize", a, angleSnapSize);
    // The upper limit is one full turn in radians.
    TakeFloat(angleSnapSize, a, 0.0001f, 6.2831855f);
    persist.ReadBool("ShowGrid", showGrid, showGrid);
    persist.ReadString("AmbientSound", ambientSound, ambientSound);
    int volume = soundVolume;
    persist.ReadInt("SoundVolume", volume, soundVolume);
    soundVolume = std::clamp(volume, 0, 100);
    // Kept aside until the end, where SetTimeOfDay applies it once with its textures and sky.
    int tod = timeOfDay;
    persist.ReadInt("TimeOfDay", tod, timeOfDay);
    int wind = windAmt;
    persist.ReadInt("WindAmt", wind, windAmt);
    windAmt = std::clamp(wind, 0, 3);
    int wildlife = wildlifeAmt;
    persist.ReadInt("WildlifeAmt", wildlife, wildlifeAmt);
    wildlifeAmt = std::clamp(wildlife, 0, 3);
    SetTimeOfDay(std::clamp(tod, 0, kPresetCount - 1));
}

void AppSettings::WriteSceneSettings(Persist& persist) const {
    persist.WriteInt("[Settings]", 0);
    persist.WriteRaw("FullScreenRes", std::to_string(fullScreenRes[0]) + "," + std::to_string(fullScreenRes[1]));
    persist.WriteRaw("MovieRes", std::to_string(movieRes[0]) + "," + std::to_string(movieRes[1]));
    persist.WriteUInt("MovieCodec", movieCodec);
    persist.WriteInt("ShadowQuality", shadowQuality);
    // Large enough for any two finite floats: at most 47 characters each with sign and six
    // decimals, plus the comma and the terminating null, make 96.
    char pair[96];
    std::snprintf(pair, sizeof pair, "%.6f,%.6f", static_cast<double>(rtViewFactors[0]),
                  static_cast<double>(rtViewFactors[1]));
    persist.WriteRaw("RTViewFactors", pair);
    persist.WriteFloat("RTViewWalkHeight", rtViewWalkHeight);
    persist.WriteBool("RTCameraEnabled", rtCameraEnabled);
    persist.WriteInt("RTCameraIndex", rtCameraIndex);
    persist.WriteBool("AutoDim", autoDim);
    persist.WriteBool("AngleSnap", angleSnap);
    persist.WriteBool("GridSnap", gridSnap);
    persist.WriteFloat("GridSize", gridSize);
    persist.WriteFloat("AngleSnapSize", angleSnapSize);
    persist.WriteBool("ShowGrid", showGrid);
    persist.WriteString("AmbientSound", ambientSound);
    persist.WriteInt("SoundVolume", soundVolume);
    persist.WriteInt("TimeOfDay", timeOfDay);
    persist.WriteInt("WindAmt", windAmt);
    persist.WriteInt("WildlifeAmt", wildlifeAmt);
}

// The saver's choices live under keys of their own (ResX, Volume, Wind and so on) and override
// what the fields hold now. A missing key keeps the present value, except Scene, which falls back
// to a fixed name. A lone ResX is checked together with the current height.
void AppSettings::ReadSaverSettings() {
    const profile::Profile& p = profile::UserProfile();
    TakeResolution(fullScreenRes, p.GetInt(kSection, "ResX", fullScreenRes[0]),
                   p.GetInt(kSection, "ResY", fullScreenRes[1]));
    soundVolume = std::clamp(p.GetInt(kSection, "Volume", soundVolume), 0, 100);
    windAmt = std::clamp(p.GetInt(kSection, "Wind", windAmt), 0, 3);
    wildlifeAmt = std::clamp(p.GetInt(kSection, "Wildlife", wildlifeAmt), 0, 3);
    saverScene = p.GetString(kSection, "Scene", "Tranquil Garden Sunrise");
}

void AppSettings::SetRTViewInverted(bool on) {
    rtViewInverted = on;
    WriteProfileBool("RTViewInverted", on);
}

void AppSettings::SetMetric(bool on) {
    metric = on;
    SetUnitsMetric(on);
    WriteProfileBool("Metric", on);
}

void AppSettings::SetAutoSaveEnabled(bool on) {
    autoSaveEnabled = on;
    WriteProfileBool("AutoSaveEnabled", on);
}

void AppSettings::SetAutoSaveFreq(float minutes) {
    autoSaveFreq = minutes;
    // The profile stores whole minutes: 2.5 stays 2.5 for this run but is written as 2 and read as
    // 2 next time. The clamp comes before the cast, since converting a float too large for an int
    // is undefined.
    const float whole = std::isfinite(minutes) ? std::clamp(minutes, 0.0f, 1.0e6f) : 10.0f;
    profile::UserProfile().WriteInt(kSection, "AutoSaveFreq", static_cast<int>(whole));
}

// Does not touch the running device; InitInstance reads the stored value at the next start, before
// the device is made.
void AppSettings::SetHWAccelAllowed(bool on) {
    hwAccelAllowed = on;
    WriteProfileBool("HWAccelAllowed", on);
}

void AppSettings::SetShowIntro(bool on) {
    showIntro = on;
    WriteProfileBool("ShowIntro", on);
}

void AppSettings::SetTimeOfDay(int index) {
    timeOfDay = std::clamp(index, 0, kPresetCount - 1);
    ApplyTimeOfDayToSky();
    // The preset's name is part of the file names: "sunrise" leads to sunrise_env.dds for the cube
    // map and sunrise_env.jpg for the flat texture. Renaming a preset therefore needs matching
    // files.
    const std::string base = "data\\envmap\\" + CurrentPreset().name;
    mEnvCube.Set(GetCachedTexture(base + "_env.dds", TextureCacheKind::CubeTexture, true));
    mEnvTexture.Set(GetCachedTexture(base + "_env.jpg", TextureCacheKind::Texture, false));
}

// Does nothing until a hook, a scene and its skybox all exist. InitInstance makes the settings
// before the scene, so the constructor's call does not reach a sky there.
void AppSettings::ApplyTimeOfDayToSky() const {
    if (gSkyHook && gScene && gScene->GetSkybox()) gSkyHook(gScene->GetSkybox(), timeOfDay);
}

// Unresolved, it gives the stored word, as a scene file keeps it. Resolved, "Default" becomes the
// current preset's sound file, so it follows the time of day, and "None" becomes an empty string;
// case is ignored.
std::string AppSettings::GetAmbientSound(bool resolve) const {
    if (!resolve) return ambientSound;
    if (EqualsNoCase(ambientSound, "default")) return CurrentPreset().ambientSound;
    if (EqualsNoCase(ambientSound, "none")) return std::string();
    return ambientSound;
}

void AppSettings::SetAutoDim(bool on) {
    autoDim = on;
    if (!gScene) return;
    std::vector<int> hidden = gScene->HiddenClasses();
    // Removed first in both cases, so turning the option off twice does not list the class twice.
    hidden.erase(std::remove(hidden.begin(), hidden.end(), static_cast<int>(kClassDimension)), hidden.end());
    if (!on) hidden.push_back(kClassDimension);
    gScene->SetHiddenClasses(hidden);
}

void AppSettings::ListAmbientSounds() {
    mAmbientSounds.clear();
    if (gDataStore) {
        std::vector<std::string> found;
        gDataStore->Enumerate(kFileKindSound, kAmbientFolder, found);
        for (const std::string& name : found) mAmbientSounds.push_back(MakeRelativePath(name));
        std::sort(mAmbientSounds.begin(), mAmbientSounds.end(), NoCaseLess());
    }
    // Added after the sort to keep "None" at index 0 and "Default" at 1; without a data store they
    // are the whole list.
    mAmbientSounds.insert(mAmbientSounds.begin(), {"None", "Default"});
}
