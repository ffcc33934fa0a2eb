#pragma once

// "Realtime Walkthrough Settings" (dialog 2016): manual control (with the inverted mouse) or
// one of the scene's realtime cameras, the walkthrough's screen size among the device's full
// screen modes and the shadow quality. OK stores them; the opener then starts the walkthrough.

#include <string>
#include <utility>
#include <vector>

#include "ui/dialogs/SkinnedDialog.h"

class RealtimeSettings : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2016;
    static constexpr int kManual = 4051;     // the first of the two radio buttons
    static constexpr int kAutomatic = 4050;
    static constexpr int kCameraLabel = 4065;
    static constexpr int kCamera = 4064;
    static constexpr int kInvert = 4052;
    static constexpr int kResolution = 4262;
    static constexpr int kResolutionLabel = 4263;
    static constexpr int kShadows = 4258;
    static constexpr int kShadowsLabel = 4259;
    static constexpr int kMaxShadowQuality = 3;

    explicit RealtimeSettings(wnd::HWND parent);

    // "640 x 480".
    static std::string ResolutionText(int width, int height);
    // Strings 1114-1117: "No shadows", "Low", "Medium", "High".
    static std::string ShadowName(int quality);
    // The index of the mode of that size; 0 when none is.
    static int FindMode(const std::vector<std::pair<int, int>>& modes, const int (&size)[2]);
    // Mode `index` into `size`; true when that changed it.
    static bool StoreMode(const std::vector<std::pair<int, int>>& modes, int index, int (&size)[2]);

    int cameraIndex = -1;
    int mode = 0;  // 0 manual, 1 automatic
    bool invert = false;
    int resolution = 0;  // index into Modes()
    int shadowQuality = 2;

    const std::vector<std::pair<int, int>>& Modes() const { return mModes; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;

private:
    std::vector<std::pair<int, int>> mModes;
    int mCameraCount = 0;
    bool mInitialised = false;
};
