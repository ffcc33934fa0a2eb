#pragma once

// The scene wizards as the main frame's commands run them (Pond 3141, House 3142, whole lot
// 3143). Each runs modally over `parent` and answers whether it finished.

#include "platform/window/WinTypes.h"

// Adds a pond template to the middle of the current scene.
bool RunPondWizard(wnd::HWND parent);
// Adds a house template to the middle of the current scene.
bool RunHouseWizard(wnd::HWND parent);
// Replaces the scene by a new lot with a pond, a house and a fence round it. Asks first
// whether to save the current scene (prompt 3502); Cancel there runs nothing.
bool RunLotWizard(wnd::HWND parent);

// The wizards' pages and help topics.
namespace wizards {
inline constexpr int kPondHelp = 154;
inline constexpr int kHouseHelp = 153;
inline constexpr int kLotHelp = 155;
inline constexpr int kLotCaption = 5011;
inline constexpr int kPondCaption = 5012;
inline constexpr int kHouseCaption = 5013;
inline constexpr int kSavePrompt = 3502;
inline constexpr const char* kPondFolder = "data\\pond\\";
inline constexpr const char* kPondStyle = "data\\pond\\pond style1.sty";
inline constexpr const char* kHouseFolder = "data\\building\\style\\";
inline constexpr const char* kHouseStyle = "data\\building\\style\\house style1.sty";
inline constexpr const char* kFenceFolder = "data\\deck_fence\\fence_style\\";
inline constexpr const char* kFenceStyle = "data\\deck_fence\\fence_style\\fence style1.sty";
}  // namespace wizards
