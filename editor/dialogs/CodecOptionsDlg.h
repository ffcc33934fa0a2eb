#pragma once

// "Video compression" (dialog 2030), the movie dialog's "Setup...": the compressor among those
// this machine offers, its quality (percent) where it has one, and a key frame every so many
// frames where it forces them. OK hands the options back through Options(); nothing is written
// anywhere while it is open.

#include <vector>

#include "platform/movie/Movie.h"
#include "ui/dialogs/SkinnedDialog.h"

class CodecOptionsDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2030;
    static constexpr int kCodec = 4290;
    static constexpr int kQuality = 4291;
    static constexpr int kQualityLabel = 4292;
    static constexpr int kKeyFrames = 4293;
    static constexpr int kKeyFrameEvery = 4294;
    static constexpr int kMaxKeyFrameEvery = 600;

    CodecOptionsDlg(const movie::CompressOptions& options, wnd::HWND parent);

    const movie::CompressOptions& Options() const { return mOptions; }
    const std::vector<movie::Codec>& Codecs() const { return mCodecs; }

    int codecIndex = 0;
    int qualityPercent = 100;
    bool keyFrames = false;
    int keyFrameEvery = 15;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;
    wnd::LRESULT WindowProc(wnd::UINT msg, wnd::WPARAM wParam, wnd::LPARAM lParam) override;

private:
    void ShowQuality();
    // The quality and key-frame controls only where the chosen compressor has them.
    void EnableOptions();

    movie::CompressOptions mOptions;
    std::vector<movie::Codec> mCodecs;
    bool mInitialised = false;
};
