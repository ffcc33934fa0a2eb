/*
 * Lets the user choose a video compressor, its quality and a forced key-frame interval, working on
 * a copy of the caller's options. OnInitDialog turns the options into dialog fields,
 * DoDataExchange moves these to and from the controls, and OnOK writes them back into mOptions. In
 * between, the slider, list and check box are exchanged singly, so an unfinished count is not
 * refused early. The list's position is used as an index into mCodecs, so both must keep the same
 * order.
 */
#include "editor/dialogs/CodecOptionsDlg.h"

#include <algorithm>
#include <string>

using namespace wnd;

namespace {

// Units of stored quality in one percent: OnInitDialog divides by it and OnOK multiplies, so 75
// percent is stored as 75 * kQualityStep.
constexpr int kQualityStep = movie::kQualityMax / 100;

}  // namespace

CodecOptionsDlg::CodecOptionsDlg(const movie::CompressOptions& options, HWND parent)
    : SkinnedDialog(kTemplate, parent), mOptions(options) {}

bool CodecOptionsDlg::OnInitDialog() {
    ApplyInterfaceLook();
    SkinTemplateControls({kQualityLabel});
    mCodecs = movie::ListCodecs();
    HWND combo = GetDlgItem(kCodec);
    // Stays at the first compressor when none has the handler from the options.
    codecIndex = 0;
    for (std::size_t i = 0; i < mCodecs.size(); ++i) {
        SendMessage(combo, dlg::CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mCodecs[i].description.c_str()));
        if (mCodecs[i].handler == mOptions.handler) codecIndex = static_cast<int>(i);
    }
    // Options not marked valid start at full quality; their quality field is not read.
    const std::uint32_t quality = (mOptions.flags & movie::kCompressValid) ? mOptions.quality : movie::kQualityMax;
    qualityPercent = static_cast<int>(std::min(quality, movie::kQualityMax) / kQualityStep);
    keyFrames = (mOptions.flags & movie::kCompressKeyFrames) != 0 && mOptions.keyFrameEvery > 0;
    // With an interval of 0 the field keeps its initial value.
    if (mOptions.keyFrameEvery > 0) {
        keyFrameEvery = static_cast<int>(std::min<std::uint32_t>(mOptions.keyFrameEvery, kMaxKeyFrameEvery));
    }
    ReplaceSlider(kQuality, 100);
    // From here on DoDataExchange also updates the quality label. Set before the base call so that
    // an exchange made there does so too.
    mInitialised = true;
    const bool result = SkinnedDialog::OnInitDialog();
    EnableOptions();
    return result;
}

void CodecOptionsDlg::DoDataExchange(dlg::DataExchange& dx) {
    dlg::DDX_CBIndex(dx, kCodec, codecIndex);
    DDX_SkinSlider(dx, kQuality, qualityPercent);
    DDX_SkinCheck(dx, kKeyFrames, keyFrames);
    // The count matters only while key frames are forced.
    if (!dx.Saving() || keyFrames) {
        dlg::DDX_Text(dx, kKeyFrameEvery, keyFrameEvery);
        // The range is checked only if the exchange has not failed already, so one mistake is
        // reported once.
        if (dx.Saving() && !dx.Failed() && (keyFrameEvery < 1 || keyFrameEvery > kMaxKeyFrameEvery)) {
            dx.Fail(GetDlgItem(kKeyFrameEvery), "Please enter a number from 1 to " + std::to_string(kMaxKeyFrameEvery) + ".");
        }
    }
    if (mInitialised) ShowQuality();
}

void CodecOptionsDlg::ShowQuality() { SetWindowText(GetDlgItem(kQualityLabel), std::to_string(qualityPercent)); }

LRESULT CodecOptionsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HSCROLL) {
        // Only the quality follows the slider: a half-typed count is not refused while it moves.
        dlg::DataExchange dx(*this, true);
        DDX_SkinSlider(dx, kQuality, qualityPercent);
        ShowQuality();
        return 0;
    }
    return SkinnedDialog::WindowProc(msg, wParam, lParam);
}

void CodecOptionsDlg::EnableOptions() {
    const movie::Codec* codec =
        codecIndex >= 0 && codecIndex < static_cast<int>(mCodecs.size()) ? &mCodecs[static_cast<std::size_t>(codecIndex)] : nullptr;
    const bool quality = codec && codec->hasQuality;
    const bool keys = codec && codec->hasKeyFrames;
    EnableWindow(GetDlgItem(kQuality), quality);
    EnableWindow(GetDlgItem(kQualityLabel), quality);
    EnableWindow(GetDlgItem(kKeyFrames), keys);
    EnableWindow(GetDlgItem(kKeyFrameEvery), keys && keyFrames);
}

bool CodecOptionsDlg::OnCommand(int id, int code, HWND) {
    if ((id == kCodec && code == dlg::CBN_SELCHANGE) || (id == kKeyFrames && code == dlg::BN_CLICKED)) {
        // A half-typed key-frame count must not hold up the choice of another compressor.
        dlg::DataExchange dx(*this, true);
        dlg::DDX_CBIndex(dx, kCodec, codecIndex);
        DDX_SkinCheck(dx, kKeyFrames, keyFrames);
        EnableOptions();
        return true;
    }
    return false;
}

void CodecOptionsDlg::OnOK() {
    // A refused count keeps the dialog open, with mOptions still untouched.
    if (!UpdateData(true)) return;
    // With no compressors listed, the old handler stays.
    if (codecIndex >= 0 && codecIndex < static_cast<int>(mCodecs.size())) {
        mOptions.handler = mCodecs[static_cast<std::size_t>(codecIndex)].handler;
    }
    mOptions.streamType = movie::kStreamTypeVideo;
    // Added with OR, so the other flags the caller passed in survive.
    mOptions.flags |= movie::kCompressValid;
    mOptions.quality = static_cast<std::uint32_t>(std::clamp(qualityPercent, 0, 100)) * kQualityStep;
    if (keyFrames) {
        mOptions.flags |= movie::kCompressKeyFrames;
        mOptions.keyFrameEvery = static_cast<std::uint32_t>(keyFrameEvery);
    } else {
        mOptions.flags &= ~movie::kCompressKeyFrames;
        mOptions.keyFrameEvery = 0;
    }
    EndDialog(wnd::IDOK);
}
