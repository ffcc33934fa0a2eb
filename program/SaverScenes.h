#pragma once

// The scenes the screen saver can run: the ".tks" files directly in "data\" of the data store,
// the scene name the settings dialog shows, the scene the run takes, and the start of the chosen
// scene's walkthrough.

#include <string>
#include <vector>

inline constexpr const char* kDefaultSaverScene = "Tranquil Garden Sunrise";
inline constexpr const char* kRandomSaverScene = "Choose Randomly";

// The base names of the package's scenes, the default scene first; "Choose Randomly" last when
// `withRandom`. A package without scenes gives the default scene alone.
void ListSaverScenes(std::vector<std::string>& out, bool withRandom);

// One of the listed scenes, drawn with the standard generator seeded from the clock (not the
// program's own sequence, which the scene's animations share).
std::string PickRandomSaverScene();

// The profile's "Settings"/"Scene" (default the default scene); with `resolveRandom`, the value
// "Choose Randomly" (without case) becomes one of the listed scenes at random.
std::string GetSaverSceneName(bool resolveRandom);

// The run's choice: the saver settings' scene (gSettings, already read), or one of the listed
// scenes at random. A stored name that would reach outside the data folder gives the default
// scene.
std::string ChooseSaverScene();

// Starts the saver's scene: the settings' scene (or a random one) is read from the package
// with its realtime data under the loading window, the screen size is held to one the device
// offers, and realtime starts. `chosen` receives the scene's name (for the failure message).
// False when the scene or its realtime data cannot be read; the reason was told the user.
bool StartSaverScene(std::string* chosen = nullptr);

// The saver run (the start-up's last step): the configured (or a random) scene in realtime in
// the program's scene (gScene); nothing when it is in realtime already. A failure ends the
// program with "Error opening %s" naming the scene.
void RunSaver();
