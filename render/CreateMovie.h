#pragma once

// Movie export: the realtime walkthrough along one camera path recorded into an AVI file at 25
// frames per second, each frame a copy of the presented screen, with the ambient sound as an
// uncompressed audio stream.
//
// While it lives the program steps the simulation by exactly 0.04 s a frame however long a
// frame takes, and the desktop's screen saver and power time-outs are held off. Init switches
// the walkthrough to full screen at the movie's size ("FullScreenRes" = "MovieRes") following the
// camera paths ("RTCameraEnabled"); the destructor puts those settings back.
//
// Lifetime: StartMovieExport makes one and hands it to the scene (Scene::CreateMovie), which
// starts realtime, steps it after every presented frame (Step), stops realtime when it answers
// false, then finishes and deletes it. User-interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MovieRecorder.h"
#include "app/ObjectHandle.h"
#include "platform/gpu/Gpu.h"
#include "platform/movie/Movie.h"

class Object;

class CreateMovie final : public MovieRecorder {
public:
    static constexpr float kFrameTime = 0.04f;
    // The video stream's rate over scale: 25 frames per second.
    static constexpr std::uint32_t kRate = 1000;
    static constexpr std::uint32_t kScale = 40;

    // Told after each written frame: the frames written so far and the frames the movie will
    // have.
    using Progress = std::function<void(int framesWritten, int frameTotal)>;

    // `camera` is the realtime camera whose path the movie follows (anything else is no path).
    CreateMovie(std::string fileName, const movie::CompressOptions& options, Object* camera, Progress progress = {});
    ~CreateMovie() override;
    CreateMovie(const CreateMovie&) = delete;
    CreateMovie& operator=(const CreateMovie&) = delete;

    // Takes over the settings, makes the streams, the capture texture and the file. False (with
    // a log line) when any of them could not be made; the file is then untouched.
    bool Init() override;
    bool Step() override { return WriteFrame(); }
    void Cancel() override;
    bool IsCancelled() const override { return mCancelled; }
    // Closes the file; false when the movie failed, was cancelled or could not be finished.
    bool Finish() override;
    const std::string& FileName() const override { return mFileName; }
    void Render(RenderContext& rc) override { DrawProgress(rc); }

    // One frame from the screen just presented, with its share of the sound. False once the
    // path is back at its first point or the frame total is written, or when writing failed
    // (nothing is written after that).
    bool WriteFrame();
    // The progress line at the screen's top, in the band each frame leaves black.
    void DrawProgress(RenderContext& rc);

    int FrameCount() const { return mFrameCount; }
    int FrameTotal() const { return mFrameTotal; }
    bool HasAudio() const { return !mSound.empty(); }
    bool Failed() const { return mFailed; }

private:
    Object* CameraPath() const;
    bool MakeCaptureTexture();
    // The ambient sound's samples and its audio stream, when the movie is to have sound.
    bool MakeAudioStream();
    bool CopyScreen();
    bool WriteSound();
    void RestoreSettings();

    std::string mFileName;
    movie::CompressOptions mOptions;
    ObjectHandle mCamera;
    Progress mProgress;
    std::unique_ptr<movie::AviWriter> mWriter;
    bool mOpened = false;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint8_t> mFrame;  // bottom row first, 3 bytes a pixel
    gpu::Ref<gpu::Texture> mCapture;
    gpu::Ref<gpu::Surface> mCaptureLevel;
    int mFrameTotal = 0;
    bool mTotalCounted = false;
    int mFrameCount = 0;
    bool mFailed = false;
    bool mCancelled = false;

    // The sound, repeated from its start for as long as the movie runs.
    std::vector<std::uint8_t> mSound;
    movie::AudioFormat mAudioFormat;
    std::uint64_t mSoundBytesWritten = 0;
    std::vector<std::uint8_t> mSoundSlice;

    // The settings Init changed, as they were.
    bool mSettingsTaken = false;
    bool mSavedFullScreen = false;
    int mSavedFullScreenRes[2] = {0, 0};
    bool mSavedCameraEnabled = false;
};

// The export the main frame starts after the movie dialog: a recorder for the file, the
// compressor's options and the camera, handed to the scene. False when no movie started (the
// scene has told the user why); nothing happens without a scene or while realtime runs.
bool StartMovieExport(const std::string& fileName, const movie::CompressOptions& options, Object* camera,
                      CreateMovie::Progress progress = {});
