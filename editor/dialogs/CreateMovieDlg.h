#pragma once

// "Create movie" (dialog 2023): the realtime camera whose path the movie follows, the file it is
// written to, the compressor with its options, the frame size among the device's full-screen
// modes and the shadow quality. OK stores them as the scene's movie settings and makes the chosen
// camera the only active one; the opener then starts the export with FilePath(), Options() and
// Camera().
//
// The dialog may end inside its own start with 0, which the opener treats as Cancel: when the
// scene has no realtime camera (after offering to make one), when the file choice that opens with
// it is cancelled, or when no compressor is offered here.

#include <string>
#include <utility>
#include <vector>

#include "app/ObjectHandle.h"
#include "platform/movie/Movie.h"
#include "ui/dialogs/SkinnedDialog.h"

class CreateMovieDlg : public SkinnedDialog {
public:
    static constexpr int kTemplate = 2023;
    static constexpr int kCamera = 4064;
    static constexpr int kFileLabel = 4083;
    static constexpr int kChooseFile = 4075;
    static constexpr int kCodecLabel = 4084;
    static constexpr int kSetup = 4076;
    static constexpr int kResolution = 4262;
    static constexpr int kResolutionLabel = 4263;
    static constexpr int kShadows = 4258;
    static constexpr int kShadowsLabel = 4259;
    // The main frame's commands that begin a realtime camera: the Utilities bar, then its tool.
    static constexpr int kUtilitiesCommand = 1904;
    static constexpr int kCameraToolCommand = 3103;

    explicit CreateMovieDlg(wnd::HWND parent);

    // Stores `handler` in the options (filled in for a video stream at the finest quality the
    // first time) and shows its description; handler 0 takes the first compressor offered. With
    // no compressor at all the dialog ends with 0 ("No codecs found" in the log).
    void SetCodec(std::uint32_t handler);

    const std::string& FilePath() const { return mFilePath; }
    const movie::CompressOptions& Options() const { return mOptions; }
    // The chosen camera's handle; a null handle when none is chosen.
    ObjectHandle Camera() const;

    int cameraIndex = -1;
    int resolution = 0;  // index into Modes()
    int shadowQuality = 0;

    const std::vector<std::pair<int, int>>& Modes() const { return mModes; }
    int CameraCount() const { return static_cast<int>(mCameras.size()); }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(dlg::DataExchange& dx) override;
    bool OnCommand(int id, int code, wnd::HWND control) override;
    void OnOK() override;

private:
    void ShowFile();

    wnd::HWND mFrame;  // the main frame, which receives the camera tool's commands
    movie::CompressOptions mOptions;
    std::string mFilePath;
    std::vector<ObjectHandle> mCameras;
    std::vector<std::pair<int, int>> mModes;
    bool mInitialised = false;
};
