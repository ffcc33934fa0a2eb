#pragma once

// A sound played as an effect: positioned in the scene (fountains, jets, waterfalls, made
// from "Sound" definitions) or global (the walkthrough's ambient sound, previews). It plays
// from the moment it starts; a looping one lives until it is removed, any other one for its
// duration, after which the effect list deletes it and the sound stops.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/ClassKeys.h"
#include "app/Resource.h"
#include "app/math/Vec3.h"
#include "render/Effect.h"

class Sound;
namespace snd { class Voice; }

class SoundEffect : public Effect {
public:
    static constexpr int sClassKey = kClassSoundEffect;
    // Below this a given duration means "the length of the file".
    static constexpr float kMinDuration = 0.000001f;

    SoundEffect(int index, std::uint32_t magic);
    // Stops the sound and lets go of it.
    ~SoundEffect() override;

    TW_EFFECT_CLASS(Effect, "SoundEffect")

    void Render(RenderContext& rc) override {}
    // True while the sound loops, or until its duration has passed since it started.
    bool UpdateEffect() override;
    // The keys of a "Sound" definition ("MinDist" 48, "MaxDist" 2688, "Volume" 100, "Duration"
    // 0, "Loop" 0, "Path" ".\data\default\default.wav"), then Start3D at `position`. The
    // direction is not used.
    void LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3& direction) override;

    // Plays `file` at `position` (scene inches): full volume within `minDistance`, fading
    // beyond it and silent past `maxDistance`. A duration below kMinDuration becomes the
    // file's length. Without sound, or when no voice can be had, the effect stays silent and
    // keeps no hold on the sound.
    void Start3D(std::string_view file, const Vec3& position, float minDistance, float maxDistance,
                 int volumePercent, float durationSeconds, bool loop);
    // The same for a global sound: heard as it is, wherever the listener is.
    void Start(std::string_view file, int volumePercent, float durationSeconds, bool loop);
    // (Re)starts the sound from its beginning with the stored settings; the effect's time
    // starts again in every case.
    void Play();
    // Stored, and applied at once to a playing sound.
    void SetVolume(int percent);

    int Volume() const { return mVolume; }
    float Duration() const { return mDuration; }
    float StartTime() const { return mStartTime; }
    bool IsLooping() const { return mLoop; }
    bool IsPositioned() const { return mPositioned; }
    const Vec3& Position() const { return mPosition; }
    float MinDistance() const { return mMinDistance; }
    float MaxDistance() const { return mMaxDistance; }
    // Whether a voice was had: false while sound is off.
    bool HasVoice() const { return mVoice != nullptr; }
    Sound* GetSound() const;

private:
    void StartSound(std::string_view file, bool positioned, int volumePercent, float durationSeconds, bool loop);

    Vec3 mPosition;
    float mMinDistance = 0.0f;
    float mMaxDistance = 0.0f;
    int mVolume = 100;
    float mStartTime = 0.0f;
    float mDuration = 0.0f;
    bool mLoop = false;
    bool mPositioned = false;
    ResourceRef mSound;
    std::unique_ptr<snd::Voice> mVoice;
};

// The walkthrough's ambient sound: a looping global SoundEffect made through the object table,
// started at `volumePercent` and put in the scene's effect list with `owner` as its owner, so
// that it stops when realtime stops. Does nothing without an application or an effect list.
void StartAmbientSound(const std::string& file, int volumePercent, Control* owner);
