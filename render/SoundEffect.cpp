/*
 * Drives one voice of a cached Sound for the length of an effect's life. Start, Start3D and
 * LoadKeys end in StartSound, which drops the previous voice, asks the Sound for a new one and
 * calls Play. The end is judged by gTime against the stored start and duration, not by the voice,
 * so a silent effect runs out too.
 */
#include "render/SoundEffect.h"

#include "app/App.h"
#include "app/KeyValueFile.h"
#include "platform/sound/SoundDevice.h"
#include "render/EffectManager.h"
#include "render/Sound.h"
#include "render/SoundSystem.h"

SoundEffect::SoundEffect(int index, std::uint32_t magic) : Effect(index, magic) {}

SoundEffect::~SoundEffect() {
    // The voice goes before the hold on the Sound whose samples it plays.
    mVoice.reset();
    mSound.Clear();
}

void SoundEffect::StartSound(std::string_view file, bool positioned, int volumePercent, float durationSeconds,
                             bool loop) {
    mVoice.reset();
    mSound.Clear();
    mPositioned = positioned;
    mVolume = volumePercent;
    mDuration = durationSeconds;
    mLoop = loop;
    mStartTime = gTime;

    Sound* sound = render::GetSound(file);
    if (sound) mVoice = sound->Duplicate(positioned);
    if (mVoice) {
        mSound.Set(sound);
        // Duplicate has loaded the file by now, so its length is known: a given 0 with a 2.5
        // second file becomes 2.5. Without a voice the 0 stays, and an effect that does not loop
        // ends at its first update.
        if (mDuration < kMinDuration) mDuration = sound->Duration();
    }
    Play();
}

void SoundEffect::Start3D(std::string_view file, const Vec3& position, float minDistance, float maxDistance,
                          int volumePercent, float durationSeconds, bool loop) {
    // Stored before StartSound, because the Play inside it sends them to the voice.
    mPosition = position;
    mMinDistance = minDistance;
    mMaxDistance = maxDistance;
    StartSound(file, true, volumePercent, durationSeconds, loop);
}

void SoundEffect::Start(std::string_view file, int volumePercent, float durationSeconds, bool loop) {
    StartSound(file, false, volumePercent, durationSeconds, loop);
}

void SoundEffect::Play() {
    if (mVoice) {
        mVoice->SetVolume(PercentToMillibels(mVolume));
        if (mPositioned) {
            mVoice->SetDistances(mMinDistance, mMaxDistance);
            mVoice->SetPosition(mPosition);
        }
        // Position and distances are deferred; without this commit the voice would start before
        // they reach the mixer.
        if (gSoundSystem) gSoundSystem->Commit();
        mVoice->Play(mLoop);
    }
    mStartTime = gTime;
}

Sound* SoundEffect::GetSound() const { return mSound.As<Sound>(); }

void SoundEffect::SetVolume(int percent) {
    mVolume = percent;
    if (mVoice) mVoice->SetVolume(PercentToMillibels(percent));
}

// Started at 10.0 with a duration of 2.5, this is true at 12.0 and false from 12.5 on.
bool SoundEffect::UpdateEffect() { return mLoop || mStartTime + mDuration > gTime; }

void SoundEffect::LoadKeys(const EffectDefinition& definition, const Vec3& position, const Vec3&) {
    const KeyValueFile& keys = definition.keys;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    int volume = 0;
    float duration = 0.0f;
    bool loop = false;
    std::string path;
    keys.GetFloat("MinDist", minDistance, 48.0f);
    keys.GetFloat("MaxDist", maxDistance, 2688.0f);
    keys.GetInt("Volume", volume, 100);
    keys.GetFloat("Duration", duration, 0.0f);
    keys.GetBool("Loop", loop, false);
    keys.GetString("Path", path, Sound::kDefaultSound);
    Start3D(path, position, minDistance, maxDistance, volume, duration, loop);
}

void StartAmbientSound(const std::string& file, int volumePercent, Control* owner) {
    if (!gApp || !gSceneEffects) return;
    Control* made = gApp->CreateObject(kClassSoundEffect);
    if (!made) return;
    // The object table is asked by key, so the kind is checked before the cast below relies on it.
    if (!made->IsKindOf(kClassSoundEffect)) {
        gApp->DeleteLater(made);
        return;
    }
    auto* effect = static_cast<SoundEffect*>(made);
    effect->Start(file, volumePercent, 0.0f, true);
    effect->SetOwner(owner ? owner->Handle() : ObjectHandle());
    gSceneEffects->Manager().Add(effect);
}
