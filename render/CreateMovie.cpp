// Movie export: the recorder the scene steps after each presented frame.

#include "render/CreateMovie.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>

#include "app/App.h"
#include "app/AppSettings.h"
#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "app/SceneServices.h"
#include "app/math/Scalar.h"
#include "platform/res/Resources.h"
#include "platform/sound/SoundDevice.h"
#include "platform/system/Paths.h"
#include "render/Device.h"
#include "render/Sound.h"

namespace {

constexpr std::uint32_t kProgressColour = 0xFFFFFFFFu;

// String 3601 with its two numbers put in as text (the string is never a printf format).
std::string ProgressText(int frame, int total) {
    std::string text = res::ResString(3601);
    for (int value : {frame, total}) {
        const std::size_t at = text.find("%d");
        if (at == std::string::npos) break;
        text.replace(at, 2, std::to_string(value));
    }
    return text;
}

void LogResult(const char* step, movie::Result result, const movie::AviWriter& writer) {
    App::Log("%s failed: rc=%u", step, static_cast<unsigned>(result));
    if (!writer.ErrorText().empty()) App::Log("CreateMovie: %s", writer.ErrorText().c_str());
}

}  // namespace

CreateMovie::CreateMovie(std::string fileName, const movie::CompressOptions& options, Object* camera, Progress progress)
    : mFileName(std::move(fileName)),
      mOptions(options),
      mProgress(std::move(progress)),
      mWriter(std::make_unique<movie::AviWriter>()) {
    if (camera) mCamera = camera->Handle();
    if (gApp) {
        gApp->Timeouts().Disable();
        gApp->SetFixedTimeStep(kFrameTime);
    }
}

CreateMovie::~CreateMovie() {
    mCaptureLevel = nullptr;
    mCapture = nullptr;
    mWriter.reset();
    RestoreSettings();
    if (gApp) {
        gApp->SetFixedTimeStep(0.0f);
        gApp->Timeouts().Restore();
    }
}

void CreateMovie::RestoreSettings() {
    if (!mSettingsTaken || !gSettings) return;
    gSettings->fullScreenRealtime = mSavedFullScreen;
    gSettings->fullScreenRes[0] = mSavedFullScreenRes[0];
    gSettings->fullScreenRes[1] = mSavedFullScreenRes[1];
    gSettings->rtCameraEnabled = mSavedCameraEnabled;
    mSettingsTaken = false;
}

Object* CreateMovie::CameraPath() const {
    Control* control = gApp ? gApp->ResolveHandle(mCamera) : nullptr;
    if (!control || !control->IsObject() || !control->IsKindOf(kClassRealtimeCamera)) return nullptr;
    return static_cast<Object*>(control);
}

bool CreateMovie::Init() {
    App::Log("CreateMovie::Init()");
    if (!gSettings || !gDevice || !gDevice->GetGpuDevice()) return false;

    mWidth = gSettings->movieRes[0];
    mHeight = gSettings->movieRes[1];
    mSavedFullScreen = gSettings->fullScreenRealtime;
    mSavedFullScreenRes[0] = gSettings->fullScreenRes[0];
    mSavedFullScreenRes[1] = gSettings->fullScreenRes[1];
    mSavedCameraEnabled = gSettings->rtCameraEnabled;
    mSettingsTaken = true;
    gSettings->fullScreenRealtime = true;
    gSettings->fullScreenRes[0] = mWidth;
    gSettings->fullScreenRes[1] = mHeight;
    gSettings->rtCameraEnabled = true;

    // Without a path there is no end to the recording and no frame total.
    if (!CameraPath()) {
        App::Log("CreateMovie: no realtime camera path to follow");
        return false;
    }

    movie::Result result = mWriter->CreateVideoStream(mWidth, mHeight, kRate, kScale);
    if (result != movie::Result::kOk) {
        LogResult("AVIFileCreateStream", result, *mWriter);
        return false;
    }
    result = mWriter->SetCompressor(mOptions);
    if (result != movie::Result::kOk) {
        LogResult("AVIMakeCompressedStream", result, *mWriter);
        return false;
    }
    mFrame.assign(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 3, 0);
    result = mWriter->SetVideoFormat(mWidth, mHeight, 24);
    if (result != movie::Result::kOk) {
        LogResult("AVIStreamSetFormat", result, *mWriter);
        return false;
    }
    if (!MakeCaptureTexture() || !MakeAudioStream()) return false;

    // The file last: a movie that cannot be made leaves a file of that name as it was.
    result = mWriter->Open(platform::ToNativePath(mFileName));
    if (result != movie::Result::kOk) {
        App::Log("CreateMovie: %s", mWriter->ErrorText().c_str());
        return false;
    }
    mOpened = true;
    return true;
}

bool CreateMovie::MakeCaptureTexture() {
    int width = mWidth, height = mHeight;
    if (gDevice->NeedsPow2Textures()) {
        width = NextPowerOfTwo(width, 4, 1024);
        height = NextPowerOfTwo(height, 4, 1024);
    }
    const gpu::HRESULT hr = gDevice->GetGpuDevice()->CreateTexture(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                                                   1, 0, gpu::FMT_A8R8G8B8, gpu::POOL_SYSTEMMEM, mCapture);
    if (gpu::Failed(hr) || !mCapture) {
        App::Log("DirectX error creating movie texture %XH: %s", static_cast<unsigned>(hr), gpu::ResultDescription(hr));
        return false;
    }
    gpu::SurfaceDesc desc;
    if (gpu::Failed(mCapture->GetSurfaceLevel(0, mCaptureLevel)) || !mCaptureLevel ||
        gpu::Failed(mCaptureLevel->GetDesc(desc))) {
        return false;
    }
    // A movie wider or taller than the largest texture would read past the copy.
    if (static_cast<int>(desc.width) < mWidth || static_cast<int>(desc.height) < mHeight) {
        App::Log("CreateMovie: a %d x %d movie does not fit the %u x %u capture", mWidth, mHeight, desc.width, desc.height);
        return false;
    }
    return static_cast<int>(desc.width) == width && static_cast<int>(desc.height) == height;
}

bool CreateMovie::MakeAudioStream() {
    if (gSettings->soundVolume == 0) return true;
    const std::string name = gSettings->GetAmbientSound(true);
    if (name.empty()) return true;
    Sound* sound = render::GetSound(name);
    const snd::Buffer* buffer = sound ? sound->GetBuffer() : nullptr;
    // The default sound standing in for a missing file is no part of the movie.
    if (!buffer || !sound->OwnFileLoaded()) return true;
    const std::span<const std::uint8_t> samples = buffer->Samples();
    const snd::WaveFormat& format = buffer->Format();
    // A sound without a sample frame gives the movie no audio at all.
    if (samples.empty() || format.blockAlign == 0 || samples.size() < format.blockAlign) return true;
    movie::AudioFormat audio;
    audio.channels = format.channels;
    audio.samplesPerSec = format.samplesPerSec;
    audio.bitsPerSample = format.bitsPerSample;
    audio.blockAlign = format.blockAlign;
    const movie::Result result = mWriter->CreateAudioStream(audio);
    if (result != movie::Result::kOk) {
        LogResult("AVIFileCreateStream", result, *mWriter);
        return false;
    }
    mAudioFormat = audio;
    mSound.assign(samples.begin(), samples.end());
    return true;
}

void CreateMovie::Cancel() {
    mCancelled = true;
    mFailed = true;
}

bool CreateMovie::WriteFrame() {
    // The scene's step waits for a device that is not lost: a lost frame was never shown.
    if (gDevice && gDevice->IsLost()) return true;
    SceneRealtimeHost* host = Scene::Services().realtime;
    Object* camera = CameraPath();
    if (!mTotalCounted && camera && host) {
        mFrameTotal = host->CountPathFrames(camera, kFrameTime);
        mTotalCounted = true;
    }
    if (mFailed || !mOpened) return false;
    if (!camera || !host || mFrameTotal <= 0) {
        App::Log("CreateMovie: the camera path has no flight to record");
        mFailed = true;
        return false;
    }
    if (!CopyScreen()) {
        mFailed = true;
        return false;
    }
    const movie::Result result = mWriter->WriteVideo(mFrame.data(), mFrame.size(), true);
    if (result != movie::Result::kOk) {
        App::Log("CreateMovie: %s", mWriter->ErrorText().c_str());
        mFailed = true;
        return false;
    }
    ++mFrameCount;
    if (!WriteSound()) {
        mFailed = true;
        return false;
    }
    if (mProgress) mProgress(mFrameCount, mFrameTotal);
    // The path's lap ends the movie, and so does the frame total it announced: the count flies
    // the path from a clock of its own, and with the program's clock far on, the float steps of
    // a hold can round the lap a frame later than the count had it.
    return !host->PathBackAtStart(camera) && mFrameCount < mFrameTotal;
}

bool CreateMovie::CopyScreen() {
    if (!gDevice || !gDevice->GrabFrontBuffer(mCapture.Get())) return false;
    gpu::LockedRect locked;
    if (gpu::Failed(mCaptureLevel->LockRect(locked, nullptr, gpu::LOCK_READONLY)) || !locked.bits) return false;
    // The rows of the progress line's band stay black, so the line is never in the movie.
    const int band = std::min(std::max(gDevice->GetFontHeight(), 0), mHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(mWidth) * 3;
    for (int y = 0; y < mHeight; ++y) {
        std::uint8_t* out = mFrame.data() + rowBytes * static_cast<std::size_t>(mHeight - 1 - y);
        if (y < band) {
            std::memset(out, 0, rowBytes);
            continue;
        }
        const auto* in = static_cast<const std::uint8_t*>(locked.bits) + static_cast<std::size_t>(locked.pitch) * y;
        for (int x = 0; x < mWidth; ++x, in += 4, out += 3) {
            out[0] = in[0];  // blue
            out[1] = in[1];  // green
            out[2] = in[2];  // red
        }
    }
    mCaptureLevel->UnlockRect();
    return true;
}

bool CreateMovie::WriteSound() {
    if (mSound.empty()) return true;
    // The sound runs as long as the frames so far: samples per second x frames x 40 ms.
    const std::uint64_t samples =
        static_cast<std::uint64_t>(mAudioFormat.samplesPerSec) * static_cast<std::uint64_t>(mFrameCount) * kScale / kRate;
    const std::uint64_t until = samples * mAudioFormat.blockAlign;
    if (until <= mSoundBytesWritten) return true;
    mSoundSlice.resize(static_cast<std::size_t>(until - mSoundBytesWritten));
    for (std::size_t i = 0; i < mSoundSlice.size(); ++i) {
        mSoundSlice[i] = mSound[static_cast<std::size_t>((mSoundBytesWritten + i) % mSound.size())];
    }
    const movie::Result result = mWriter->WriteAudio(mSoundSlice.data(), mSoundSlice.size());
    if (result != movie::Result::kOk) {
        App::Log("CreateMovie: %s", mWriter->ErrorText().c_str());
        return false;
    }
    mSoundBytesWritten = until;
    return true;
}

void CreateMovie::DrawProgress(RenderContext&) {
    if (gDevice) gDevice->QueueTextOverlay(20, 0, ProgressText(mFrameCount + 1, mFrameTotal), kProgressColour);
}

bool CreateMovie::Finish() {
    if (mOpened) {
        mOpened = false;
        const movie::Result result = mWriter->Close();
        if (result != movie::Result::kOk) {
            App::Log("CreateMovie: %s", mWriter->ErrorText().c_str());
            mFailed = true;
        }
    }
    return !mFailed;
}

bool StartMovieExport(const std::string& fileName, const movie::CompressOptions& options, Object* camera,
                      CreateMovie::Progress progress) {
    if (!gScene || gScene->IsRealtime()) return false;
    Object* path = camera && camera->IsKindOf(kClassRealtimeCamera) ? camera : nullptr;
    return gScene->CreateMovie(std::make_unique<CreateMovie>(fileName, options, path, std::move(progress)), path);
}
