// Volume and distance arithmetic: percent to millibels, millibels to amplitude, and the fade of
// a positioned sound with distance.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sound/SoundDevice.h"
#include "render/SoundSystem.h"

namespace {

// The level is 2000 * log10(percent / 100), cut toward zero: 75% gives -249.9 and is expected as
// -249. Percentages above 100 count as full volume, and 0 or less as silence.
TEST(SoundVolume, PercentToMillibels) {
    const struct {
        int percent;
        int millibels;
    } cases[] = {
        {100, 0},     {150, 0},      {99, -8},      {75, -249},    {50, -602},  {25, -1204},
        {10, -2000},  {1, -4000},    {0, -10000},   {-20, -10000},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentToMillibels(c.percent), c.millibels) << c.percent << "%";
}

TEST(SoundVolume, MillibelsToAmplitudeAndBack) {
    EXPECT_FLOAT_EQ(snd::MillibelsToGain(0), 1.0f);
    EXPECT_FLOAT_EQ(snd::MillibelsToGain(250), 1.0f);
    EXPECT_NEAR(snd::MillibelsToGain(-602), 0.5f, 0.001f);
    EXPECT_NEAR(snd::MillibelsToGain(-4000), 0.01f, 1e-6f);
    EXPECT_EQ(snd::MillibelsToGain(-10000), 0.0f);
    EXPECT_EQ(snd::MillibelsToGain(-12000), 0.0f);
    // Each level must survive the trip through a float gain exactly, down to -9999, the last step
    // above silence.
    for (int mb : {0, -1, -602, -2000, -4000, -9999}) EXPECT_EQ(snd::GainToMillibels(snd::MillibelsToGain(mb)), mb);
    EXPECT_EQ(snd::GainToMillibels(0.0f), snd::kVolumeSilent);
    EXPECT_EQ(snd::GainToMillibels(2.0f), snd::kVolumeFull);
}

// The gain is 48 / (48 + rolloff * (distance - 48)), and 1 within 48. At 96 that is 48 / 240 =
// 0.2; at 2688 about 0.0045 is left, and just beyond it the sound is cut to 0. The expected values
// are written with a rolloff of 4, so changing kRolloffFactor means changing them too.
TEST(SoundVolume, DistanceFadeIsInverseDistanceWithRolloffAndMutesPastTheMaximum) {
    const float rolloff = SoundSystem::kRolloffFactor;
    const struct {
        float distance;
        float gain;
    } cases[] = {
        {0.0f, 1.0f},
        {48.0f, 1.0f},
        {96.0f, 48.0f / (48.0f + 4.0f * 48.0f)},
        {600.0f, 48.0f / (48.0f + 4.0f * 552.0f)},
        {2688.0f, 48.0f / (48.0f + 4.0f * 2640.0f)},
        {2688.5f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(snd::DistanceGain(c.distance, 48.0f, 2688.0f, rolloff), c.gain) << c.distance;
    }
}

}  // namespace
