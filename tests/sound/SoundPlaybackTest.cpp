// What reaches the output: OpenAL Soft's wave backend writes the mix to a file, which these
// tests read back. A global sound plays for its own length, positioned sounds fade with
// distance as the inverse-distance model says and fall silent past their maximum distance,
// left and right follow the scene's left-handed axes, and volume 0 is silence.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "platform/sound/SoundDevice.h"
#include "render/EffectManager.h"
#include "render/Sound.h"
#include "render/SoundEffect.h"
#include "render/SoundSystem.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

using namespace soundtest;

constexpr const char* kTone = "data\\sound\\tone.wav";
constexpr float kMin = 48.0f;
constexpr float kMax = 2688.0f;

class SoundPlaybackTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        Add(kTone, Wav16(Tone(0.5f)));
    }

    // A looping tone at `position` heard by a listener at `eye` looking along `front`.
    Recording Positioned(const Vec3& position, const Vec3& eye = Vec3(), const Vec3& front = Vec3(0, 0, 1)) {
        std::unique_ptr<SoundEffect> effect;
        Recording r = Record(0.45f, [&] {
            gSoundSystem->SetListener(eye, front, Vec3(0, 1, 0));
            effect = std::make_unique<SoundEffect>(1, 1);
            effect->Start3D(kTone, position, kMin, kMax, 100, 0, true);
        });
        return r;
    }
    // Loudness of the steady part of a recording: from 0.1 s after the sound began, 0.25 s long.
    static double Level(const Recording& r, int channel = 2) {
        const std::size_t first = r.Span().first;
        return r.Rms(first + kRate / 10, first + kRate / 10 + kRate / 4, channel);
    }
};

TEST_F(SoundPlaybackTest, AGlobalSoundPlaysOnceForItsOwnLength) {
    std::unique_ptr<SoundEffect> effect;
    const Recording r = Record(1.0f, [&] {
        effect = std::make_unique<SoundEffect>(1, 1);
        effect->Start(kTone, 100, 0, false);
        EXPECT_TRUE(effect->HasVoice());
        EXPECT_FLOAT_EQ(effect->Duration(), 0.5f);
        EXPECT_TRUE(effect->UpdateEffect());
        gTime += 0.49f;
        EXPECT_TRUE(effect->UpdateEffect());
        gTime += 0.02f;
        EXPECT_FALSE(effect->UpdateEffect());
    });
    ASSERT_FALSE(r.Silent());
    const auto [first, last] = r.Span();
    // 11025 frames of tone, give or take a half period at each end.
    EXPECT_NEAR(static_cast<double>(last - first), 0.5 * kRate, 60.0);
    // A global mono sound is heard in the middle: both channels alike.
    EXPECT_NEAR(r.Rms(first, last, 0), r.Rms(first, last, 1), 1.0);
    EXPECT_GT(r.Rms(first, last), 1000.0);
}

TEST_F(SoundPlaybackTest, APositionedSoundFadesWithDistanceAndIsMutedPastItsMaximum) {
    const double reference = Level(Positioned(Vec3(0, 0, kMin)));
    ASSERT_GT(reference, 1000.0);
    for (float distance : {kMin / 2, 96.0f, 300.0f, 1200.0f, kMax - 8.0f}) {
        SCOPED_TRACE(distance);
        const double expected = reference * snd::DistanceGain(distance, kMin, kMax, SoundSystem::kRolloffFactor);
        const double level = Level(Positioned(Vec3(0, 0, distance)));
        EXPECT_NEAR(level, expected, expected * 0.03 + 0.5);
    }
    EXPECT_TRUE(Positioned(Vec3(0, 0, kMax + 8.0f)).Silent());
    // Distance is measured from the listener, wherever it stands.
    const Vec3 eye(1000, 50, -700);
    EXPECT_NEAR(Level(Positioned(eye + Vec3(0, 0, 300), eye)), Level(Positioned(Vec3(0, 0, 300))), reference * 0.01);
    EXPECT_TRUE(Positioned(eye + Vec3(kMax + 8.0f, 0, 0), eye).Silent());
}

TEST_F(SoundPlaybackTest, MovingTheListenerMutesAndUnmutesAtTheNextCommit) {
    std::unique_ptr<SoundEffect> effect;
    const Recording r = Record(0.9f, [&] {
        effect = std::make_unique<SoundEffect>(1, 1);
        effect->Start3D(kTone, Vec3(0, 0, 100), kMin, kMax, 100, 0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gSoundSystem->SetListener(Vec3(0, 0, -2 * kMax), Vec3(0, 0, 1), Vec3(0, 1, 0));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        gSoundSystem->SetListener(Vec3(), Vec3(0, 0, 1), Vec3(0, 1, 0));
    });
    ASSERT_FALSE(r.Silent());
    const auto [first, last] = r.Span();
    // Sound, then a stretch of exact silence, then sound again until the device closed.
    std::size_t longestGap = 0;
    std::size_t gap = 0;
    for (std::size_t i = first; i < last; ++i) {
        gap = (r.left[i] == 0 && r.right[i] == 0) ? gap + 1 : 0;
        longestGap = std::max(longestGap, gap);
    }
    EXPECT_GT(longestGap, static_cast<std::size_t>(kRate / 5));
    EXPECT_LT(r.Frames() - last, static_cast<std::size_t>(kRate / 5));
}

TEST_F(SoundPlaybackTest, LeftAndRightFollowTheLeftHandedScene) {
    // Facing +z, +x is on the right.
    const Recording right = Positioned(Vec3(200, 0, 0));
    EXPECT_GT(Level(right, 1), 2.0 * Level(right, 0));
    // Facing +x, +z is on the left.
    const Recording left = Positioned(Vec3(0, 0, 200), Vec3(), Vec3(1, 0, 0));
    EXPECT_GT(Level(left, 0), 2.0 * Level(left, 1));
}

TEST_F(SoundPlaybackTest, VolumeZeroIsSilence) {
    std::unique_ptr<SoundEffect> quiet;
    EXPECT_TRUE(Record(0.3f, [&] {
                    quiet = std::make_unique<SoundEffect>(1, 1);
                    quiet->Start(kTone, 0, 0, true);
                }).Silent());
    EXPECT_TRUE(Record(0.3f, [&] {
                    quiet = std::make_unique<SoundEffect>(1, 1);
                    quiet->Start(kTone, 100, 0, true);
                    quiet->SetVolume(0);
                }).Silent());
    EXPECT_TRUE(Record(0.3f, [&] {
                    SoundSystem::MasterVolumeHook(0);
                    quiet = std::make_unique<SoundEffect>(1, 1);
                    quiet->Start3D(kTone, Vec3(0, 0, 10), kMin, kMax, 100, 0, true);
                }).Silent());
    // Half volume is half the amplitude (-602 mB).
    std::unique_ptr<SoundEffect> full;
    const Recording both = Record(0.5f, [&] {
        full = std::make_unique<SoundEffect>(1, 1);
        full->Start(kTone, 50, 0, true);
    });
    const Recording reference = Record(0.5f, [&] {
        full = std::make_unique<SoundEffect>(1, 1);
        full->Start(kTone, 100, 0, true);
    });
    EXPECT_NEAR(Level(both) / Level(reference), 0.5, 0.01);
}

TEST_F(SoundPlaybackTest, TheAmbientSoundLoopsInTheSceneUntilItsEffectsAreCleared) {
    SceneEffects effects;
    const Recording r = Record(1.0f, [&] {
        StartAmbientSound(kTone, 100, nullptr);
        ASSERT_EQ(effects.Manager().Count(), 1u);
        auto* ambient = static_cast<SoundEffect*>(effects.Manager().At(0));
        EXPECT_TRUE(ambient->IsLooping());
        EXPECT_FALSE(ambient->IsPositioned());
        gTime += 100.0f;
        effects.Manager().Update();
        EXPECT_EQ(effects.Manager().Count(), 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        // Realtime stops: every effect goes, and its sound with it.
        effects.Manager().Clear();
        app->FlushDeletes();
    });
    ASSERT_FALSE(r.Silent());
    const auto [first, last] = r.Span();
    // Two loops of the half-second tone and more, without a gap at the seam.
    EXPECT_GT(last - first, static_cast<std::size_t>(0.6 * kRate));
    for (std::size_t i = first + kRate / 4; i < last - 100; i += 50) {
        ASSERT_GT(r.Rms(i, i + 50), 1000.0) << "gap at frame " << i;
    }
    EXPECT_GT(r.Frames() - last, static_cast<std::size_t>(kRate / 5));
}

}  // namespace
