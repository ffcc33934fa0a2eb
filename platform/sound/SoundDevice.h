#pragma once

// The sound device: our substitute for the DirectSound device, its primary buffer and 3-D
// listener, over OpenAL Soft. No OpenAL type leaves this folder.
//
// Shape:
//  - Device: the output device with its mixer and the one listener. Volumes are millibels
//    (-10000 is silence, 0 full). Positions are the scene's left-handed coordinates (x right,
//    y up, z forward); the layer turns them into OpenAL's right-handed ones.
//  - Buffer: the samples of one sound, kept in memory as well (movie export reads them).
//  - Voice: one playing instance of a buffer, global or positioned. Many voices share one
//    buffer's samples.
//
// 3-D settings of the listener and of positioned voices are deferred: they take effect
// together at Device::Commit, which also mutes every positioned voice farther from the listener
// than its maximum distance. Distance attenuation is the inverse-distance model (DistanceGain).
//
// Lifetime: a Device may close while buffers and voices made from it still exist (the resource
// caches outlive the sound system at shutdown). Its closing releases their mixer objects; they
// stay valid C++ objects whose operations do nothing.
//
// Everything here runs on the user-interface thread; the mixer runs on its own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "app/math/Vec3.h"
#include "platform/sound/WaveFile.h"

namespace snd {

inline constexpr int kVolumeSilent = -10000;  // millibels
inline constexpr int kVolumeFull = 0;

// Millibels to linear amplitude: 10^(mB / 2000); kVolumeSilent and below are 0.
float MillibelsToGain(int millibels);
// Linear amplitude to millibels, limited to kVolumeSilent..kVolumeFull.
int GainToMillibels(float gain);

// The amplitude factor of a positioned voice at `distance` from the listener: 1 within
// `minDistance`, minDistance / (minDistance + rolloff x (distance - minDistance)) up to
// `maxDistance`, and 0 (muted) beyond it.
float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff);

// The mixer's output format.
struct OutputFormat {
    int samplesPerSec = 22050;
    int channels = 2;
    int bitsPerSample = 16;
};

// The step of Device::Open that failed.
enum class OpenResult {
    kOk,
    kNoDevice,         // no output device could be opened
    kNoMixer,          // the device would not make a mixer
    kBadOutputFormat,  // the mixer would not take the output format
    kNoListener,       // the mixer's listener could not be taken
};

class Buffer;
class Voice;
struct Mixer;

class Device {
public:
    // Opens the system's default output device with a mixer at `format` and takes its
    // listener (at the origin, facing +z, gain 1). Null when a step fails, with `result` naming
    // it; whatever the earlier steps made is released again.
    static std::unique_ptr<Device> Open(const OutputFormat& format, OpenResult& result);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The master volume (the listener's gain), applied at once.
    void SetVolume(int millibels);
    // False when the mixer does not answer.
    bool GetVolume(int& millibels) const;

    // Listener settings, deferred until Commit. `metresPerUnit` scales the scene's units for
    // air absorption and the Doppler shift; `rolloff` scales the distance attenuation of every
    // positioned voice.
    void SetListenerPosition(const Vec3& position);
    void SetListenerVelocity(const Vec3& velocity);
    void SetListenerOrientation(const Vec3& front, const Vec3& top);
    void SetDistanceFactor(float metresPerUnit);
    void SetDopplerFactor(float factor);
    void SetRolloffFactor(float rolloff);

    // Applies every deferred setting of the listener and of the positioned voices at once, and
    // mutes the positioned voices beyond their maximum distance (unmutes the others).
    void Commit();

    // A buffer holding a copy of `samples` (whole frames of `format`, which ReadWave accepted).
    // Null when the mixer refuses it.
    std::unique_ptr<Buffer> CreateBuffer(const WaveFormat& format, std::span<const std::uint8_t> samples);

private:
    explicit Device(std::unique_ptr<Mixer> mixer);
    std::unique_ptr<Mixer> mMixer;
};

class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    const WaveFormat& Format() const { return mFormat; }
    // False once the device it was made on has closed: it plays nothing any more.
    bool IsLive() const { return mMixer != nullptr; }
    // The PCM bytes as read from the file.
    std::span<const std::uint8_t> Samples() const { return {mSamples.get(), mSize}; }

    // A new voice of this buffer. A positioned voice has 3-D controls; a stereo buffer is heard
    // through a positioned voice as its mono mix. Null when no voice can be made (the device
    // has closed, or the mixer has no voice left).
    std::unique_ptr<Voice> CreateVoice(bool positioned);

private:
    friend class Device;
    friend class Voice;
    friend struct Mixer;
    Buffer() = default;
    // The mixer's buffer for a voice of that kind (the mono mix made on first need).
    unsigned MixerBuffer(bool positioned);
    void Release();

    Mixer* mMixer = nullptr;
    WaveFormat mFormat;
    std::unique_ptr<std::uint8_t[]> mSamples;
    std::size_t mSize = 0;
    unsigned mAl = 0;      // the samples as given
    unsigned mAlMono = 0;  // their mono mix for positioned voices of a stereo buffer
};

class Voice {
public:
    // Stops the voice.
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    bool IsPositioned() const { return mPositioned; }
    // Applied at once.
    void SetVolume(int millibels);
    // Positioned voices only; deferred until Device::Commit. A new voice sits at the origin
    // with distances 1 and 1e9.
    void SetPosition(const Vec3& position);
    void SetDistances(float minDistance, float maxDistance);
    // Plays from the start, looping or once.
    void Play(bool loop);
    void Stop();
    bool IsPlaying() const;

private:
    friend class Buffer;
    friend struct Mixer;
    Voice() = default;
    void Release();
    void ApplyGain();

    Mixer* mMixer = nullptr;
    Buffer* mBuffer = nullptr;
    unsigned mSource = 0;
    bool mPositioned = false;
    bool mMuted = false;
    float mGain = 1.0f;
    Vec3 mPosition;
    float mMinDistance = 1.0f;
    float mMaxDistance = 1e9f;
};

}  // namespace snd
