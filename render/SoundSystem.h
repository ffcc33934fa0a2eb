#pragma once

// The sound system: the output device, its master volume and the listener, which the view
// moves with the camera. One object, owned by the application and initialised once the main
// window exists. When the device cannot be set up, sound stays off for the whole run and every
// sound operation (here, in Sound and in SoundEffect) quietly does nothing.
//
// Distances are scene inches; the listener counts 0.0254 metres per unit and every positioned
// sound fades with roll-off factor 4 (snd::DistanceGain). Listener and positioned-sound
// settings are deferred and reach the mixer together at Commit: SetListener commits at once,
// and the frame commits once more after its updates.

#include <memory>

struct Vec3;
namespace snd { class Device; }

// A volume in percent as millibels: 2000 x log10(percent / 100) truncated toward zero and kept
// within -10000 (silence) .. 0. 100 and more are 0; 0 and less are -10000.
int PercentToMillibels(int percent);

class SoundSystem {
public:
    static constexpr float kDistanceFactor = 0.0254f;  // metres per scene inch
    static constexpr float kDopplerFactor = 1.0f;
    static constexpr float kRolloffFactor = 4.0f;

    // Sets gSoundSystem.
    SoundSystem();
    // Shuts down; clears gSoundSystem.
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Opens the default output device (22050 Hz, stereo, 16 bits), sets the listener up and
    // remembers the master volume it found. A step that fails is logged and leaves nothing
    // open; true when sound is on. A second call while sound is on does nothing.
    bool Init();
    // Puts back the master volume Init read (only when it could read one) and closes the
    // device. Sound is off afterwards; sounds and voices still held stay silent.
    void Shutdown();
    bool IsEnabled() const { return mDevice != nullptr; }

    // Moves the listener (scene coordinates; `front` and `top` need not be unit length) and
    // commits at once.
    void SetListener(const Vec3& position, const Vec3& front, const Vec3& top);
    // Commits the deferred settings of the listener and of every positioned sound, and mutes
    // the positioned sounds beyond their maximum distance.
    void Commit();
    // Master volume in percent, applied at once (0 mutes everything).
    void SetMasterVolume(int percent);
    // The percent last set (100 before any).
    int MasterVolume() const { return mMasterVolume; }

    // The calls above in the shapes the view, the scene and the frame take as hooks; each does
    // nothing without a sound system.
    static void ListenerHook(const Vec3& position, const Vec3& front, const Vec3& top);
    static void MasterVolumeHook(int percent);
    static int MasterVolumeNow();
    static void CommitHook();

private:
    std::unique_ptr<snd::Device> mDevice;
    int mSavedVolume = 0;      // millibels found at Init
    bool mVolumeSaved = false;  // whether Init could read it
    int mMasterVolume = 100;
};

extern SoundSystem* gSoundSystem;
// The open output device; null while sound is off.
extern snd::Device* gSoundDevice;
