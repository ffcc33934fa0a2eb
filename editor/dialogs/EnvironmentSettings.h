#pragma once

// "Environment settings" (dialog 2068): the time of day with a picture of its sky, the amount
// of wind and wildlife, the volume and the ambient sound, which can be heard while the dialog
// runs (Play loops it; it follows the time of day, the choice and the volume). OK stores the
// scene's settings, switches the sky and the lighting, rebuilds the terrain's shading when the
// time of day changed and marks the scene modified.

#include <string>
#include <vector>

#include "ui/dialogs/PictureSwatch.h"
#include "ui/dialogs/SkinnedDialog.h"

class SoundEffect;

class EnvironmentSettings : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2068;
    static constexpr int kTimeOfDay = 4228;  // the first of the six radio buttons
    static constexpr int kSkyPlace = 4229;
    static constexpr int kWind = 4234;
    static constexpr int kWildlife = 4236;
    static constexpr int kVolume = 4231;
    static constexpr int kWindLabel = 4235;
    static constexpr int kWildlifeLabel = 4237;
    static constexpr int kVolumeLabel = 4233;
    static constexpr int kAmbient = 4232;
    static constexpr int kPlay = 3;
    static constexpr int kStop = 4;
    static constexpr int kDefaultChoice = 1;

    // Copies the time of day, volume, wind and wildlife (gSettings).
    explicit EnvironmentSettings(wnd::HWND parent);
    // Stops a preview that still plays.
    ~EnvironmentSettings() override;

    // "data\skybox\<preset>.jpg".
    static std::string SkyPicture(int timeOfDay);
    // "None", "Low", "Medium", "High"; empty for other levels.
    static std::string LevelName(int level);
    // How a choice of the ambient list is shown: the file's name without folder and extension.
    static std::string ShownName(const std::string& choice);

    int timeOfDay = 1;
    int volume = 100;
    int wind = 2;
    int wildlife = 2;
    int ambient = kDefaultChoice;  // index into Choices()

    const std::vector<std::string>& Choices() const { return mChoices; }
    // The sound the choice plays (the preset's own for "Default"; empty for "None").
    std::string ChosenSound() const;
    SoundEffect* Preview() const { return mPreview; }
    const std::string& PreviewFile() const { return mPreviewFile; }
    const PictureSwatch& Sky() const { return mSky; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;

private:
    void UpdateSoundPreview();
    void Play();
    void StopPreview();
    void ShowPlay(bool play);

    std::vector<std::string> mChoices;
    PictureSwatch mSky{PictureSwatch::kLarge};
    SoundEffect* mPreview = nullptr;
    std::string mPreviewFile;
    bool mInitialised = false;
};
