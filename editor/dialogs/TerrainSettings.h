#pragma once

// "Terrain material" (dialog 2015): the terrain's ground texture as a picture; a click on it
// chooses another texture of "data\terrain\". OK gives the terrain the chosen texture and marks
// the scene modified.
//
// The choice steps to the next texture of the folder (by name, round to the first) until the
// art browser takes its place.

#include <string>

#include "ui/dialogs/PictureSwatch.h"
#include "ui/dialogs/SkinnedDialog.h"

class TerrainSettings : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2015;
    static constexpr int kSwatchPlace = 4067;
    static constexpr const char* kFolder = "data\\terrain\\";

    explicit TerrainSettings(wnd::HWND parent);

    // The chosen texture file.
    const std::string& File() const { return mSwatch.File(); }
    const PictureSwatch& Swatch() const { return mSwatch; }

    // The texture after `current` among the folder's (the first after the last or for a file
    // not there); `current` itself when the folder has none.
    static std::string NextTexture(const std::string& current);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    PictureSwatch mSwatch{PictureSwatch::kSmall};
};
