// The saver's sounds: the ambient loops of the times of day and the water effects, all seeded.
// Writes below the data folder given as the one argument.

#include <cmath>
#include <string>
#include <vector>

#include "assets/kit/AssetKit.h"
#include "assets/sounds/Synth.h"

namespace {

using synth::Biquad;
using synth::Rng;
using synth::Track;

// Base of the seven generator seeds: main adds 0 to 6, one offset per sound, so a new value here
// redraws all of them.
constexpr std::uint32_t kSeed = 0x50D1A7u;
constexpr float kAmbientSeconds = 30.0f;

// A slow swell between `low` and 1 (wind gusts), from a few unrelated sines.
auto Gusts(float low, float phase) {
    // The three weights add up to 0.5, so g stays between 0 and 1 and the result between `low` and
    // 1. With low at 0.4, a g of 0.5 gives 0.7. Both arguments are captured by copy because the
    // returned function outlives this call.
    return [low, phase](float t) {
        const double g = 0.5 + 0.25 * std::sin(0.21 * t + phase) + 0.15 * std::sin(0.53 * t + 2.0 * phase) +
                         0.1 * std::sin(1.37 * t + 3.0 * phase);
        return static_cast<float>(low + (1.0 - low) * g);
    };
}
auto Steady(float level) {
    // The time is ignored but still taken, so this fits AddNoise in the same place as Gusts.
    return [level](float) { return level; };
}

void Birds(Track& track, Rng& rng, int phrases, const std::vector<float>& voices, float loudest) {
    for (int i = 0; i < phrases; ++i) {
        // `voices` must not be empty, since an entry is picked from it for each phrase.
        const float hz = voices[rng.Pick(static_cast<int>(voices.size()))];
        // Starts are drawn independently, so phrases may overlap. A `loudest` of 0.3 gives levels
        // from 0.075 to 0.3.
        track.AddBirdPhrase(rng, rng.Uniform(0.0f, track.Span(1.5f)), hz, loudest * rng.Uniform(0.25f, 1.0f));
    }
}

// Crickets: groups of fast tone pulses, again and again.
void Crickets(Track& track, Rng& rng, float hz, float every, float level) {
    // The random first start keeps two calls from beginning in step, and the gap is drawn again on
    // each pass: 0.45 gives 0.36 to 0.54 seconds. `every` must be above zero or the loop never
    // ends.
    for (float t = rng.Uniform(0.0f, every); t < track.Span(0.5f); t += every * rng.Uniform(0.8f, 1.2f)) {
        track.AddPulseTrain(t, 3 + rng.Pick(3), 28.0f, hz * rng.Uniform(0.97f, 1.03f), 0.006f, level);
    }
}

std::vector<std::int16_t> MorningBirds(Rng& rng) {
    Track track(kAmbientSeconds);
    // All steps draw from the same generator in turn, so adding or removing a random draw here
    // also alters the birds after it.
    track.AddNoise(rng, Biquad::LowPass(350.0, 0.7), 0.08f, Gusts(0.4f, 0.3f));
    Birds(track, rng, 70, {2600.0f, 3200.0f, 3900.0f, 4600.0f}, 0.3f);
    return track.Finish(0.7f);
}

std::vector<std::int16_t> Country(Rng& rng) {
    Track track(kAmbientSeconds);
    track.AddNoise(rng, Biquad::BandPass(500.0, 0.6), 0.35f, Gusts(0.2f, 1.1f));
    Birds(track, rng, 14, {2100.0f, 2900.0f}, 0.08f);
    // Insects: a thin buzz that comes and goes.
    track.AddNoise(rng, Biquad::BandPass(3800.0, 18.0), 0.12f, [](float t) {
        // The product of the sines lies between -1 and 1, so the level stays between 0 and 1. The
        // slow sine sets the depth of the fast one, which runs at about five cycles a second;
        // where the slow one crosses zero the level is 0.5.
        return static_cast<float>(0.5 + 0.5 * std::sin(0.9 * t) * std::sin(31.0 * t));
    });
    return track.Finish(0.6f);
}

// One strike of a bell or chime tuned to one of five notes.
void Strike(Track& track, Rng& rng, float start, const float (&notes)[5], float loudest, float decaySeconds) {
    // The array reference accepts exactly five notes, which keeps Pick(5) within it.
    track.AddBell(start, notes[rng.Pick(5)], rng.Uniform(0.4f, 1.0f) * loudest, decaySeconds);
}

std::vector<std::int16_t> WindBell(Rng& rng) {
    static constexpr float kNotes[] = {523.25f, 587.33f, 659.26f, 783.99f, 880.0f};
    Track track(kAmbientSeconds);
    track.AddNoise(rng, Biquad::LowPass(600.0, 0.8), 0.25f, Gusts(0.15f, 2.0f));
    for (int i = 0; i < 14; ++i) Strike(track, rng, rng.Uniform(0.0f, track.Span(8.0f)), kNotes, 0.2f, 2.5f);
    return track.Finish(0.65f);
}

std::vector<std::int16_t> BirdChimes(Rng& rng) {
    static constexpr float kNotes[] = {1046.5f, 1174.7f, 1318.5f, 1568.0f, 1760.0f};
    Track track(kAmbientSeconds);
    track.AddNoise(rng, Biquad::LowPass(400.0, 0.7), 0.06f, Gusts(0.3f, 0.7f));
    // Chimes in small clusters, as a breeze sets them off.
    for (int cluster = 0; cluster < 7; ++cluster) {
        const float t = rng.Uniform(0.0f, track.Span(6.0f));
        // The first strike falls exactly on t. The offset is drawn anew for each k, so the second
        // comes 0.15 to 0.5 seconds later and the third 0.3 to 1.0, and the third may sound before
        // the second.
        for (int k = 0; k < 3; ++k) Strike(track, rng, t + k * rng.Uniform(0.15f, 0.5f), kNotes, 0.12f, 1.2f);
    }
    Birds(track, rng, 20, {1800.0f, 2400.0f, 3000.0f}, 0.12f);
    return track.Finish(0.65f);
}

std::vector<std::int16_t> Frogs(Rng& rng) {
    Track track(kAmbientSeconds);
    track.AddNoise(rng, Biquad::LowPass(300.0, 0.7), 0.05f, Gusts(0.3f, 1.7f));
    Crickets(track, rng, 4300.0f, 0.45f, 0.05f);
    // A second, lower and quieter layer with a longer period, so the two drift against each other.
    Crickets(track, rng, 3900.0f, 0.7f, 0.03f);
    for (int i = 0; i < 40; ++i) {
        const float pitch = rng.Uniform(180.0f, 420.0f);
        track.AddPulseTrain(rng.Uniform(0.0f, track.Span(1.0f)), 6 + rng.Pick(10), rng.Uniform(18.0f, 32.0f), pitch,
                            0.012f, rng.Uniform(0.08f, 0.3f));
    }
    return track.Finish(0.7f);
}

std::vector<std::int16_t> WaterfallSlow(Rng& rng) {
    Track track(10.0f);
    track.AddNoise(rng, Biquad::LowPass(900.0, 0.7), 0.9f, Gusts(0.75f, 0.4f));
    track.AddNoise(rng, Biquad::BandPass(180.0, 1.2), 0.8f, Steady(1.0f));
    track.AddNoise(rng, Biquad::BandPass(2800.0, 1.5), 0.12f, Gusts(0.5f, 2.4f));
    for (int i = 0; i < 120; ++i) {
        // A train of one pulse is a single blip; 120 of them in ten seconds average about twelve a
        // second.
        track.AddPulseTrain(rng.Uniform(0.0f, track.Span(0.1f)), 1, 1.0f, rng.Uniform(900.0f, 2600.0f), 0.008f,
                            rng.Uniform(0.02f, 0.08f));
    }
    return track.Finish(0.75f);
}

std::vector<std::int16_t> JetSplash(Rng& rng) {
    Track track(4.0f);
    track.AddNoise(rng, Biquad::BandPass(1800.0, 0.9), 0.6f, [](float t) {
        // Swings between 0.4 and 1, so the spray flutters without dropping out.
        return static_cast<float>(0.7 + 0.3 * std::sin(9.0 * t) * std::sin(2.3 * t));
    });
    track.AddNoise(rng, Biquad::LowPass(400.0, 0.7), 0.3f, Steady(1.0f));
    for (int i = 0; i < 90; ++i) {
        track.AddPulseTrain(rng.Uniform(0.0f, track.Span(0.1f)), 1, 1.0f, rng.Uniform(1200.0f, 3800.0f), 0.006f,
                            rng.Uniform(0.05f, 0.2f));
    }
    return track.Finish(0.75f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string data = std::string(argv[1]) + "/";
    const std::string ambient = data + "sound/ambient/";
    const std::string effect = data + "sound/effect/";
    // Each sound has a generator of its own, so that changing one leaves the others as they were.
    Rng r0(kSeed), r1(kSeed + 1), r2(kSeed + 2), r3(kSeed + 3), r4(kSeed + 4), r5(kSeed + 5), r6(kSeed + 6);
    assetkit::WriteWav(ambient + "morning birds.wav", MorningBirds(r0), synth::kRate);
    assetkit::WriteWav(ambient + "country.wav", Country(r1), synth::kRate);
    assetkit::WriteWav(ambient + "wind bell.wav", WindBell(r2), synth::kRate);
    assetkit::WriteWav(ambient + "bird chimes.wav", BirdChimes(r3), synth::kRate);
    assetkit::WriteWav(ambient + "frogs.wav", Frogs(r4), synth::kRate);
    assetkit::WriteWav(effect + "waterfall_slow.wav", WaterfallSlow(r5), synth::kRate);
    assetkit::WriteWav(effect + "jet_splash.wav", JetSplash(r6), synth::kRate);
    return 0;
}
