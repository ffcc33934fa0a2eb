#pragma once

// The program's options (kept in the profile's "Settings" section) and the current scene's
// options (a scene file's "[Settings]" section), the six time-of-day presets and the list of
// ambient sounds. One instance, reached through gSettings; every new or opened document resets
// it to its defaults before the scene's values apply.

#include <cstdint>
#include <string>
#include <vector>

#include "app/Resource.h"
#include "app/math/Vec3.h"

class Object;
class Persist;

struct TimeOfDayPreset {
    std::string name;
    float sunAngle = 0.0f;  // radians
    bool sunShown = false;
    bool moonShown = false;
    Vec3 sunDirection;      // (-1, 0, 0) turned by the sun angle, normalised
    Vec3 ambientColor;      // r, g, b
    Vec3 sunColor;          // r, g, b
    std::string ambientSound;  // relative path under "data\sound\ambient\", empty for none
    float lightFactor = 1.0f;  // light coronas are made only when it is positive
};

class AppSettings {
public:
    static constexpr int kPresetCount = 6;
    static constexpr int kEveningPreset = 5;
    // The time of day every document starts with (SetDefaults), before a scene sets its own.
    static constexpr int kStartPreset = 1;
    // Screen sizes accepted from a file or the profile; other values keep the current size.
    static constexpr int kMinResolution = 320;
    static constexpr int kMaxResolution = 16384;

    // Lists the ambient sounds, sets gSettings, fills the presets, then SetDefaults.
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Every field to its default, the profile values read again, the time of day kStartPreset.
    void SetDefaults();
    // A scene file's "[Settings]" section over the current values. A file without the section
    // leaves the reader where it was, so the sections after it are still found. Values out of
    // their ranges keep the current value (levels and the time of day are held to theirs).
    void ReadSceneSettings(Persist& persist);
    // The inverse of ReadSceneSettings (the scene writer's form).
    void WriteSceneSettings(Persist& persist) const;
    // The saver's own profile values over the scene's: resolution, volume, wind, wildlife,
    // scene name.
    void ReadSaverSettings();

    // Store the member and write the profile value at once (booleans as 0 or 1).
    void SetRTViewInverted(bool on);
    void SetMetric(bool on);
    void SetAutoSaveEnabled(bool on);
    void SetAutoSaveFreq(float minutes);  // the profile keeps whole minutes
    void SetHWAccelAllowed(bool on);
    void SetShowIntro(bool on);

    // Index 0..5 (others are held to that range): the sky and the environment textures follow.
    void SetTimeOfDay(int index);
    // Hands the current time of day to the scene's sky (a sky made after SetTimeOfDay).
    void ApplyTimeOfDayToSky() const;
    const TimeOfDayPreset& CurrentPreset() const { return mPresets[static_cast<size_t>(timeOfDay)]; }
    const TimeOfDayPreset& Preset(int index) const;
    // The six presets as the program defines them.
    static const TimeOfDayPreset& DefaultPreset(int index);

    // Without resolve the stored value; with it "default" gives the current preset's sound
    // path and "none" the empty text (both without case).
    std::string GetAmbientSound(bool resolve) const;
    // Shows or hides the Dimension objects through the scene's hidden-class filter.
    void SetAutoDim(bool on);
    void ListAmbientSounds();
    const std::vector<std::string>& AmbientSounds() const { return mAmbientSounds; }

    Resource* EnvironmentCubeTexture() const { return mEnvCube.Get(); }
    Resource* EnvironmentTexture() const { return mEnvTexture.Get(); }

    // The walkthrough's screen size when the profile has none: the device layer installs the
    // rule of its adapter (640 x 480 for the software device and low-end adapters, else 800 x
    // 600 unless the desktop is narrower); until then software gives 640 x 480, else 800 x 600.
    using FullScreenResRule = void (*)(int& width, int& height);
    static void SetFullScreenResRule(FullScreenResRule rule);
    static FullScreenResRule GetFullScreenResRule();
    // The sky object receives the time of day; the program installs the sky class's receiver
    // with the scene's services.
    using SkyTimeHook = void (*)(Object* sky, int timeOfDay);
    static void SetSkyTimeHook(SkyTimeHook hook);
    static SkyTimeHook GetSkyTimeHook();

    // Fields (defaults as SetDefaults sets them).
    int fullScreenRes[2] = {800, 600};
    int movieRes[2] = {640, 480};
    unsigned movieCodec = 0;
    int shadowQuality = 2;
    bool fullScreenRealtime = true;
    float rtViewFactors[2] = {0.005f, 0.005f};
    bool rtViewInverted = false;
    float rtViewWalkHeight = 60.0f;
    bool rtCameraEnabled = false;
    int rtCameraIndex = 0;
    bool autoDim = true;
    bool angleSnap = true;
    bool gridSnap = true;
    float gridSize = 24.0f;
    float angleSnapSize = 0.2617994f;  // 15 degrees
    bool showGrid = true;
    std::string ambientSound = "Default";
    int soundVolume = 100;
    bool metric = false;
    int timeOfDay = 1;
    int windAmt = 2;
    int wildlifeAmt = 2;
    bool autoSaveEnabled = true;
    float autoSaveFreq = 10.0f;  // minutes
    bool hwAccelAllowed = true;
    bool coronas = true;
    bool antiAliasing = false;
    bool gamma = true;
    bool showIntro = true;
    std::string saverScene = "Tranquil Garden Sunrise";

    // Display switches, and the drawing flags of the moment: the viewport sets simplified
    // drawing for the frames of a drag, so that objects draw only what the drag needs.
    static constexpr std::uint32_t kSimplifiedDrawing = 0x2;
    std::uint32_t displayFlags = 0;
    std::uint32_t drawFlags = 0;
    bool SimplifiedDrawing() const { return (drawFlags & kSimplifiedDrawing) != 0; }

private:
    std::vector<std::string> mAmbientSounds;
    TimeOfDayPreset mPresets[kPresetCount];
    ResourceRef mEnvCube;
    ResourceRef mEnvTexture;
};

extern AppSettings* gSettings;
