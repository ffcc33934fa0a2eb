// The sound device over OpenAL Soft.
//
// Sections: helpers and test hooks; Mixer (the device, context and listener state); Device;
// Buffer; Voice.

#include "platform/sound/SoundDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/sound/SoundTesting.h"

namespace snd {

// ---------------------------------------------------------------------------------------------
// Helpers and test hooks

namespace {

// One instance serves the whole process: Open, the volume calls and the create and release paths
// all read or update it.
struct TestState {
    // Open asks about each step just before taking it and never about kOk, so the default lets
    // every step through.
    OpenResult failAt = OpenResult::kOk;
    bool failVolumeRead = false;
    std::vector<int> volumeWrites;
    // Counts the open device, the context, the mixer buffers and the sources. Each is added only
    // once it exists and taken off where it is destroyed.
    int live = 0;
};

TestState& T() {
    static TestState t;
    return t;
}

bool Failing(OpenResult step) { return T().failAt == step; }

// The scene is left-handed with z forward; OpenAL is right-handed with -z forward.
void ToMixer(const Vec3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

bool Finite(float v) { return std::isfinite(v); }

// Any channel count but 1 is taken as stereo and any depth but 8 as 16 bits, so the caller checks
// the format first, as CreateBuffer does.
ALenum MixerFormat(int channels, int bits) {
    if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// A new mixer buffer holding `bytes`, or 0.
ALuint MakeAlBuffer(ALenum format, const void* bytes, std::size_t size, std::uint32_t rate) {
    // OpenAL keeps an error until it is read. Clearing it here makes the checks below speak of
    // these calls alone.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    alBufferData(id, format, bytes, static_cast<ALsizei>(size), static_cast<ALsizei>(rate));
    // The name exists although its data was refused. It is given back here, before it was counted
    // in `live`.
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return 0;
    }
    ++T().live;
    return id;
}

// Zeroes the caller's id, so a second call does nothing and the live count drops once.
void DeleteAlBuffer(ALuint& id) {
    if (!id) return;
    alDeleteBuffers(1, &id);
    id = 0;
    --T().live;
}

}  // namespace

// Millibels are hundredths of a decibel, and 2000 of them make a factor of ten in amplitude.
// Between the two limits, -600 gives 10^-0.3, about 0.50.
float MillibelsToGain(int millibels) {
    if (millibels <= kVolumeSilent) return 0.0f;
    if (millibels >= kVolumeFull) return 1.0f;
    return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

// The inverse of MillibelsToGain, rounded to the nearest millibel: 0.5 gives 2000 * log10(0.5) =
// -602.06, so -602.
int GainToMillibels(float gain) {
    // Written as a negated comparison so that NaN also counts as silent. Zero and negative gains
    // stop here too, before the logarithm.
    if (!(gain > 0.00001f)) return kVolumeSilent;
    const long mb = std::lround(2000.0 * std::log10(static_cast<double>(gain)));
    return static_cast<int>(std::clamp<long>(mb, kVolumeSilent, kVolumeFull));
}

// Full gain up to the minimum, then an inverse fall, then silence past the maximum. With minimum
// 1, maximum 100 and rolloff 1, distance 4 gives 1 / (1 + 3) = 0.25. The maximum is tested first,
// so it wins if the limits are crossed.
float DistanceGain(float distance, float minDistance, float maxDistance, float rolloff) {
    if (distance > maxDistance) return 0.0f;
    if (distance <= minDistance) return 1.0f;
    return minDistance / (minDistance + rolloff * (distance - minDistance));
}

namespace testing {

void FailOpenAt(OpenResult step) { T().failAt = step; }
void FailVolumeRead(bool on) { T().failVolumeRead = on; }
const std::vector<int>& VolumeWrites() { return T().volumeWrites; }
int LiveObjects() { return T().live; }
// Leaves `live` alone, since it counts objects that still exist.
void ClearTestOverrides() {
    T().failAt = OpenResult::kOk;
    T().failVolumeRead = false;
    T().volumeWrites.clear();
}

}  // namespace testing

// ---------------------------------------------------------------------------------------------
// Mixer

struct Mixer {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set only once the context has been made current, so that a half-opened mixer does not clear
    // a context it never set.
    bool current = false;
    // This and processUpdates are either both set or both null.
    LPALDEFERUPDATESSOFT deferUpdates = nullptr;
    LPALPROCESSUPDATESSOFT processUpdates = nullptr;
    bool metresPerUnitKnown = false;

    // Listener settings as last set (applied at Commit).
    Vec3 position;
    Vec3 velocity;
    Vec3 front{0.0f, 0.0f, 1.0f};
    Vec3 top{0.0f, 1.0f, 0.0f};
    float metresPerUnit = 1.0f;
    float doppler = 1.0f;
    float rolloff = 1.0f;

    // Buffers and voices belong to whoever holds their unique_ptr. These lists only point at them,
    // and each object takes itself off in Release.
    std::vector<Buffer*> buffers;
    std::vector<Voice*> voices;

    // Also cleans up after an Open that stopped halfway, hence the null checks. Each Release
    // removes its object from the list, which is what ends the loops. Buffers and voices that
    // outlive the mixer are left with a null mMixer, and their methods then do nothing on the
    // mixer.
    ~Mixer() {
        // Voices before the buffers they play, then the mixer, then the device.
        while (!voices.empty()) voices.back()->Release();
        while (!buffers.empty()) buffers.back()->Release();
        if (current) alcMakeContextCurrent(nullptr);
        if (context) {
            alcDestroyContext(context);
            --T().live;
        }
        if (device) {
            alcCloseDevice(device);
            --T().live;
        }
    }

    // Sends a positioned voice's stored settings to its source. Commit runs it for each such
    // voice, and CreateVoice for a new one.
    void ApplyVoice(Voice& v) {
        float p[3];
        ToMixer(v.mPosition, p);
        alSourcefv(v.mSource, AL_POSITION, p);
        alSourcef(v.mSource, AL_REFERENCE_DISTANCE, v.mMinDistance);
        alSourcef(v.mSource, AL_MAX_DISTANCE, v.mMaxDistance);
        alSourcef(v.mSource, AL_ROLLOFF_FACTOR, rolloff);
        // The clamped distance model holds the gain steady past the maximum instead of silencing
        // it, so the cut-off is made here. With a maximum of 50, a voice at 50 is still heard and
        // one at 60 is muted.
        v.mMuted = (v.mPosition - position).Length() > v.mMaxDistance;
        v.ApplyGain();
    }

    void Commit() {
        // Everything of one commit reaches the mixer in the same update.
        if (deferUpdates) deferUpdates();
        float v[3];
        ToMixer(position, v);
        alListenerfv(AL_POSITION, v);
        ToMixer(velocity, v);
        alListenerfv(AL_VELOCITY, v);
        // OpenAL takes the orientation as six floats, the front vector followed by the top one.
        float orientation[6];
        ToMixer(front, orientation);
        ToMixer(top, orientation + 3);
        alListenerfv(AL_ORIENTATION, orientation);
        alDopplerFactor(doppler);
        if (metresPerUnitKnown) alListenerf(AL_METERS_PER_UNIT, metresPerUnit);
        for (Voice* voice : voices) {
            // Global voices do not depend on the listener, and their gain is sent as soon as it
            // changes.
            if (voice->mPositioned) ApplyVoice(*voice);
        }
        if (processUpdates) processUpdates();
    }

    template <typename Item>
    static void Forget(std::vector<Item*>& list, Item* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
};

// ---------------------------------------------------------------------------------------------
// Device

Device::Device(std::unique_ptr<Mixer> mixer) : mMixer(std::move(mixer)) {}

// Defined here because destroying the unique_ptr needs the complete Mixer type.
Device::~Device() = default;

// `result` names each step before it is tried, so any early return already reports the step that
// failed, and the Mixer's destructor undoes the steps before it.
std::unique_ptr<Device> Device::Open(const OutputFormat& format, OpenResult& result) {
    auto m = std::make_unique<Mixer>();

    result = OpenResult::kNoDevice;
    if (Failing(result)) return nullptr;
    m->device = alcOpenDevice(nullptr);
    if (!m->device) return nullptr;
    ++T().live;

    result = OpenResult::kNoMixer;
    // A list of key and value pairs that ends with a zero.
    const ALCint attributes[] = {ALC_FREQUENCY, format.samplesPerSec, 0};
    if (Failing(result)) return nullptr;
    m->context = alcCreateContext(m->device, attributes);
    if (!m->context) return nullptr;
    ++T().live;

    // The mixer runs at the rate it was asked for (or the nearest the device allows: OpenAL
    // resamples either way); only a device that cannot report its format, or a layout the
    // mixer has no output for, is refused.
    result = OpenResult::kBadOutputFormat;
    if (Failing(result)) return nullptr;
    alcGetError(m->device);
    ALCint rate = 0;
    alcGetIntegerv(m->device, ALC_FREQUENCY, 1, &rate);
    if (alcGetError(m->device) != ALC_NO_ERROR || rate <= 0) return nullptr;
    if (format.channels < 1 || format.channels > 2) return nullptr;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return nullptr;

    result = OpenResult::kNoListener;
    if (Failing(result)) return nullptr;
    // The al* calls act on the current context, so this has to come before all of them.
    if (!alcMakeContextCurrent(m->context)) return nullptr;
    m->current = true;

    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        m->deferUpdates = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
        m->processUpdates = reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
        // With only one of the pair, updates could be deferred and never processed, so both are
        // dropped.
        if (!m->deferUpdates || !m->processUpdates) m->deferUpdates = m->processUpdates = nullptr;
    }
    // AL_METERS_PER_UNIT comes with the EFX extension, and Commit sets it only where that is
    // present.
    m->metresPerUnitKnown = alcIsExtensionPresent(m->device, "ALC_EXT_EFX") != ALC_FALSE;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, 1.0f);
    // Sends the default listener settings, so the mixer matches the stored values before the
    // caller sets any.
    m->Commit();

    result = OpenResult::kOk;
    return std::unique_ptr<Device>(new Device(std::move(m)));
}

// Takes effect at once, without a Commit. The value is recorded as given, before the limits are
// applied.
void Device::SetVolume(int millibels) {
    T().volumeWrites.push_back(millibels);
    alListenerf(AL_GAIN, MillibelsToGain(millibels));
}

// Reads the gain back from the mixer. On failure `millibels` keeps its old value.
bool Device::GetVolume(int& millibels) const {
    if (T().failVolumeRead) return false;
    alGetError();
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    if (alGetError() != AL_NO_ERROR) return false;
    millibels = GainToMillibels(gain);
    return true;
}

// The listener setters only store their values, and nothing is heard of them until Commit.
void Device::SetListenerPosition(const Vec3& position) { mMixer->position = position; }
void Device::SetListenerVelocity(const Vec3& velocity) { mMixer->velocity = velocity; }
void Device::SetListenerOrientation(const Vec3& front, const Vec3& top) {
    mMixer->front = front;
    mMixer->top = top;
}
// A value that is not finite or not positive is ignored and the former one stays.
void Device::SetDistanceFactor(float metresPerUnit) {
    if (Finite(metresPerUnit) && metresPerUnit > 0.0f) mMixer->metresPerUnit = metresPerUnit;
}
// Zero is allowed and turns the Doppler effect off.
void Device::SetDopplerFactor(float factor) {
    if (Finite(factor) && factor >= 0.0f) mMixer->doppler = factor;
}
void Device::SetRolloffFactor(float rolloff) {
    if (Finite(rolloff) && rolloff >= 0.0f) mMixer->rolloff = rolloff;
}

void Device::Commit() { mMixer->Commit(); }

std::unique_ptr<Buffer> Device::CreateBuffer(const WaveFormat& format, std::span<const std::uint8_t> samples) {
    if ((format.channels != 1 && format.channels != 2) || (format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        format.samplesPerSec == 0 || samples.empty()) {
        return nullptr;
    }
    // Only whole frames are kept. 16-bit stereo has frames of 2 * 16 / 8 = 4 bytes, so 1003 bytes
    // are cut to 1000.
    const std::size_t frame = static_cast<std::size_t>(format.channels) * format.bitsPerSample / 8;
    const std::size_t size = samples.size() - samples.size() % frame;
    if (size == 0) return nullptr;

    std::unique_ptr<Buffer> b(new Buffer());
    b->mFormat = format;
    // The buffer keeps its own copy, from which MixerBuffer can later make the mono version.
    b->mSamples = std::make_unique<std::uint8_t[]>(size);
    std::memcpy(b->mSamples.get(), samples.data(), size);
    b->mSize = size;
    b->mAl = MakeAlBuffer(MixerFormat(format.channels, format.bitsPerSample), b->mSamples.get(), size,
                          format.samplesPerSec);
    if (!b->mAl) return nullptr;
    // Set only after success: a buffer without a mixer is not in the list, and its Release returns
    // at once.
    b->mMixer = mMixer.get();
    mMixer->buffers.push_back(b.get());
    return b;
}

// ---------------------------------------------------------------------------------------------
// Buffer

Buffer::~Buffer() { Release(); }

// Runs from the destructor or from the Mixer's, whichever comes first, and the second call finds
// mMixer null.
void Buffer::Release() {
    if (!mMixer) return;
    // No voice outlives the samples it plays.
    std::vector<Voice*> mine;
    // The voices are gathered first because each Release erases from the list being walked here.
    for (Voice* v : mMixer->voices) {
        if (v->mBuffer == this) mine.push_back(v);
    }
    for (Voice* v : mine) v->Release();
    // OpenAL refuses to delete a buffer that a source still holds, so this has to follow the
    // voices' release.
    DeleteAlBuffer(mAlMono);
    DeleteAlBuffer(mAl);
    Mixer::Forget(mMixer->buffers, this);
    mMixer = nullptr;
}

// OpenAL places only mono sounds in space, so a positioned voice on a stereo buffer needs a mono
// copy. It is made on first need and shared by later voices. If making it fails the answer is 0,
// and the next call tries again.
unsigned Buffer::MixerBuffer(bool positioned) {
    if (!positioned || mFormat.channels == 1) return mAl;
    if (mAlMono) return mAlMono;
    // A positioned voice is a point: the two channels are heard as their average.
    const std::size_t frames = mSize / mFormat.blockAlign;
    if (mFormat.bitsPerSample == 16) {
        std::vector<std::int16_t> mono(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            std::int16_t lr[2];
            std::memcpy(lr, mSamples.get() + i * 4, 4);
            // The sum is made in int and cannot overflow: 30000 and 10000 give 40000, then 20000.
            mono[i] = static_cast<std::int16_t>((lr[0] + lr[1]) / 2);
        }
        mAlMono = MakeAlBuffer(AL_FORMAT_MONO16, mono.data(), frames * 2, mFormat.samplesPerSec);
    } else {
        std::vector<std::uint8_t> mono(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            // 8-bit samples are unsigned with silence at 128, and averaging keeps that centre: 128
            // and 128 give 128.
            mono[i] = static_cast<std::uint8_t>((mSamples[i * 2] + mSamples[i * 2 + 1]) / 2);
        }
        mAlMono = MakeAlBuffer(AL_FORMAT_MONO8, mono.data(), frames, mFormat.samplesPerSec);
    }
    return mAlMono;
}

std::unique_ptr<Voice> Buffer::CreateVoice(bool positioned) {
    if (!mMixer) return nullptr;
    const ALuint buffer = MixerBuffer(positioned);
    if (!buffer) return nullptr;
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    ++T().live;

    std::unique_ptr<Voice> v(new Voice());
    v->mMixer = mMixer;
    v->mBuffer = this;
    v->mSource = source;
    v->mPositioned = positioned;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    if (positioned) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        // Applied now, so that the source has its distances and muting even if it plays before the
        // next Commit.
        mMixer->ApplyVoice(*v);
    } else {
        // A global voice sits on the listener and never fades.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        v->ApplyGain();
    }
    mMixer->voices.push_back(v.get());
    return v;
}

// ---------------------------------------------------------------------------------------------
// Voice

Voice::~Voice() { Release(); }

// After this the voice is inert: the other methods test mMixer before touching the source.
// Detaching the buffer lets the buffer be deleted afterwards.
void Voice::Release() {
    if (!mMixer) return;
    alSourceStop(mSource);
    alSourcei(mSource, AL_BUFFER, 0);
    alDeleteSources(1, &mSource);
    --T().live;
    mSource = 0;
    Mixer::Forget(mMixer->voices, this);
    mMixer = nullptr;
    mBuffer = nullptr;
}

// Muting by distance is kept apart from mGain, so the set volume returns when the voice comes back
// into range.
void Voice::ApplyGain() {
    if (mMixer) alSourcef(mSource, AL_GAIN, mMuted ? 0.0f : mGain);
}

void Voice::SetVolume(int millibels) {
    mGain = MillibelsToGain(millibels);
    ApplyGain();
}

// Stored until the next Commit. One coordinate that is not finite rejects the whole position, and
// a global voice ignores the call.
void Voice::SetPosition(const Vec3& position) {
    if (mPositioned && Finite(position.x) && Finite(position.y) && Finite(position.z)) mPosition = position;
}

void Voice::SetDistances(float minDistance, float maxDistance) {
    if (!mPositioned) return;
    // The mixer refuses negative distances, and a zero minimum divides by zero at the
    // listener; a maximum below the minimum would amplify.
    mMinDistance = Finite(minDistance) ? std::max(minDistance, 0.0001f) : 1.0f;
    // Uses the minimum settled just above: distances 5 and 2 become 5 and 5. A maximum that is not
    // finite becomes 1e9, in effect no limit.
    mMaxDistance = Finite(maxDistance) ? std::max(maxDistance, mMinDistance) : 1e9f;
}

void Voice::Play(bool loop) {
    if (!mMixer) return;
    alSourcei(mSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // Rewinding first makes each Play start from the first sample, even when the voice is already
    // playing.
    alSourceRewind(mSource);
    alSourcePlay(mSource);
}

void Voice::Stop() {
    if (mMixer) alSourceStop(mSource);
}

bool Voice::IsPlaying() const {
    if (!mMixer) return false;
    // Starts as stopped, so a query that fails answers false.
    ALint state = AL_STOPPED;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace snd
