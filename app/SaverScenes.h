#pragma once

// The scenes the screen saver can run: the ".tks" files directly in "data\" of the data store,
// and the scene name the settings chose.

#include <string>
#include <vector>

inline constexpr const char* kDefaultSaverScene = "Tranquil Garden Sunrise";
inline constexpr const char* kRandomSaverScene = "Choose Randomly";

// The base names of the package's scenes, the default scene first; "Choose Randomly" last when
// `withRandom`. A package without scenes gives the default scene alone.
void ListSaverScenes(std::vector<std::string>& out, bool withRandom);

// The profile's "Settings"/"Scene" (default the default scene); with `resolveRandom`, the value
// "Choose Randomly" (without case) becomes one of the listed scenes at random.
std::string GetSaverSceneName(bool resolveRandom);
