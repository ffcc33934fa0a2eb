/*
 * Owns the output device and publishes it through two globals: gSoundSystem from construction to
 * destruction, gSoundDevice from a successful Init to Shutdown. Code that needs samples or voices
 * tests the second, the static hooks test the first, and both may be null. Listener settings sent
 * before Init are dropped, since there is no device to take them.
 */
#include "render/SoundSystem.h"

#include <cmath>

#include "app/App.h"
#include "app/math/Vec3.h"
#include "platform/sound/SoundDevice.h"

SoundSystem* gSoundSystem = nullptr;
snd::Device* gSoundDevice = nullptr;

int PercentToMillibels(int percent) {
    double v = percent * 0.01;
    if (v >= 1.0) v = 1.0;
    // The floor keeps log10 away from zero and negative values. It gives -12000, which the clamp
    // below raises to silence.
    if (v <= 0.000001) v = 0.000001;
    // 50 percent gives 2000 x -0.30103 = -602.06, cut to -602; 10 percent gives -2000.
    const int mb = static_cast<int>(std::trunc(2000.0 * std::log10(v)));
    if (mb > snd::kVolumeFull) return snd::kVolumeFull;
    if (mb < snd::kVolumeSilent) return snd::kVolumeSilent;
    return mb;
}

SoundSystem::SoundSystem() { gSoundSystem = this; }

SoundSystem::~SoundSystem() {
    Shutdown();
    // A system made later may have taken the global over; then it is left as it is.
    if (gSoundSystem == this) gSoundSystem = nullptr;
}

bool SoundSystem::Init() {
    if (mDevice) return true;
    snd::OpenResult result = snd::OpenResult::kOk;
    mDevice = snd::Device::Open(snd::OutputFormat{22050, 2, 16}, result);
    switch (result) {
        case snd::OpenResult::kOk: break;
        case snd::OpenResult::kNoDevice: App::Log("Failed to create DirectSound object"); break;
        case snd::OpenResult::kNoMixer: App::Log("Failed to create primary sound buffer"); break;
        case snd::OpenResult::kBadOutputFormat: App::Log("Failed to set primary sound buffer format"); break;
        case snd::OpenResult::kNoListener: App::Log("Failed to obtain primary sound buffer."); break;
    }
    if (!mDevice) return false;
    // Published only once the device is open, so a non-null pointer means that sound is on.
    gSoundDevice = mDevice.get();

    mDevice->SetDistanceFactor(kDistanceFactor);
    mDevice->SetDopplerFactor(kDopplerFactor);
    mDevice->SetRolloffFactor(kRolloffFactor);
    mDevice->SetListenerPosition(Vec3());
    mDevice->SetListenerVelocity(Vec3());
    mDevice->Commit();

    mVolumeSaved = mDevice->GetVolume(mSavedVolume);
    return true;
}

void SoundSystem::Shutdown() {
    if (!mDevice) return;
    // A volume that was never read is not "put back": writing a made-up value would change
    // the output level the program found.
    if (mVolumeSaved) mDevice->SetVolume(mSavedVolume);
    mVolumeSaved = false;
    // Cleared before the device is destroyed, so that nobody can pick up a dangling pointer.
    if (gSoundDevice == mDevice.get()) gSoundDevice = nullptr;
    mDevice.reset();
}

void SoundSystem::SetListener(const Vec3& position, const Vec3& front, const Vec3& top) {
    if (!mDevice) return;
    mDevice->SetListenerPosition(position);
    mDevice->SetListenerOrientation(front, top);
    mDevice->Commit();
}

void SoundSystem::Commit() {
    if (mDevice) mDevice->Commit();
}

void SoundSystem::SetMasterVolume(int percent) {
    // Kept even while sound is off, so MasterVolumeNow still reports the percent last set.
    mMasterVolume = percent;
    if (mDevice) mDevice->SetVolume(PercentToMillibels(percent));
}

void SoundSystem::ListenerHook(const Vec3& position, const Vec3& front, const Vec3& top) {
    if (gSoundSystem) gSoundSystem->SetListener(position, front, top);
}

void SoundSystem::MasterVolumeHook(int percent) {
    if (gSoundSystem) gSoundSystem->SetMasterVolume(percent);
}

int SoundSystem::MasterVolumeNow() { return gSoundSystem ? gSoundSystem->MasterVolume() : 100; }

void SoundSystem::CommitHook() {
    if (gSoundSystem) gSoundSystem->Commit();
}
