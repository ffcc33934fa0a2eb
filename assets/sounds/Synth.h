#pragma once

// A small seeded synthesiser for the saver's sounds: filtered noise (water, wind), FM chirps
// (birds), decaying inharmonic partials (bells, chimes), pulse trains (frogs, crickets), and
// seamless loops made by cross-fading a rendered tail into the head. Mono, 22050 Hz.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace synth {

inline constexpr int kRate = 22050;
inline constexpr double kTwoPi = 6.283185307179586;

// The same numbers on every machine: mt19937 is fully specified, and the mapping to floats is
// ours (the standard distributions are not the same everywhere).
class Rng {
public:
    explicit Rng(std::uint32_t seed) : mGen(seed) {}
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(mGen() >> 8) / 16777216.0f; }
    float Noise() { return Uniform(-1.0f, 1.0f); }
    int Pick(int count) { return static_cast<int>(mGen() % static_cast<std::uint32_t>(count)); }

private:
    std::mt19937 mGen;
};

// A two-pole filter of the audio cookbook kind.
class Biquad {
public:
    static Biquad LowPass(double hz, double q) { return Make(hz, q, false); }
    static Biquad BandPass(double hz, double q) { return Make(hz, q, true); }
    float Run(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }

private:
    static Biquad Make(double hz, double q, bool band) {
        const double w = kTwoPi * hz / kRate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        Biquad f;
        if (band) {
            f.b0 = alpha / a0;
            f.b1 = 0.0;
            f.b2 = -alpha / a0;
        } else {
            f.b0 = (1.0 - std::cos(w)) / 2.0 / a0;
            f.b1 = (1.0 - std::cos(w)) / a0;
            f.b2 = f.b0;
        }
        f.a1 = -2.0 * std::cos(w) / a0;
        f.a2 = (1.0 - alpha) / a0;
        return f;
    }
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
};

// A loop under construction: `loopSeconds` of sound plus a tail that Finish folds into the head.
class Track {
public:
    static constexpr float kFadeSeconds = 1.5f;

    explicit Track(float loopSeconds)
        : mLoop(static_cast<std::size_t>(loopSeconds * kRate)),
          mSamples(mLoop + static_cast<std::size_t>(kFadeSeconds * kRate), 0.0f) {}

    // Seconds in which events may start and still end inside the rendered buffer.
    float Span(float eventSeconds) const { return static_cast<float>(mSamples.size()) / kRate - eventSeconds; }
    std::size_t Size() const { return mSamples.size(); }
    void Add(std::size_t i, float v) {
        if (i < mSamples.size()) mSamples[i] += v;
    }

    // Noise through `filter`, scaled by `level` x gain(t) (t in seconds).
    template <typename Gain>
    void AddNoise(Rng& rng, Biquad filter, float level, Gain gain) {
        for (std::size_t i = 0; i < mSamples.size(); ++i) {
            mSamples[i] += level * gain(static_cast<float>(i) / kRate) * filter.Run(rng.Noise());
        }
    }

    // A sweep from f0 to f1 Hz over `seconds`, with vibrato (FM) and a rise-and-fall envelope.
    void AddChirp(float start, float seconds, float f0, float f1, float vibratoHz, float vibratoDepth, float level) {
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(seconds * kRate);
        double phase = 0.0;
        for (std::size_t n = 0; n < count; ++n) {
            const double u = static_cast<double>(n) / count;
            const double hz = f0 + (f1 - f0) * u + vibratoDepth * std::sin(kTwoPi * vibratoHz * n / kRate);
            phase += kTwoPi * hz / kRate;
            const double envelope = std::sin(M_PI * u) * std::sin(M_PI * u);
            Add(first + n, static_cast<float>(level * envelope * std::sin(phase)));
        }
    }

    // A bird's phrase: a few chirps of one voice, rising, falling or trilling.
    void AddBirdPhrase(Rng& rng, float start, float baseHz, float level) {
        const int notes = 2 + rng.Pick(5);
        float t = start;
        for (int i = 0; i < notes; ++i) {
            const float length = rng.Uniform(0.05f, 0.16f);
            const float from = baseHz * rng.Uniform(0.85f, 1.2f);
            const float to = from * rng.Uniform(0.7f, 1.45f);
            AddChirp(t, length, from, to, rng.Uniform(20.0f, 60.0f), baseHz * rng.Uniform(0.0f, 0.08f), level);
            t += length + rng.Uniform(0.02f, 0.12f);
        }
    }

    // A struck bell: inharmonic partials, the higher ones dying sooner.
    void AddBell(float start, float fundamental, float level, float decaySeconds) {
        static constexpr float kRatios[] = {0.5f, 1.0f, 1.19f, 1.56f, 2.0f, 2.51f, 2.66f, 3.01f, 4.1f};
        static constexpr float kLevels[] = {0.35f, 1.0f, 0.6f, 0.45f, 0.5f, 0.25f, 0.2f, 0.18f, 0.1f};
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(decaySeconds * 3.0f * kRate);
        for (std::size_t p = 0; p < std::size(kRatios); ++p) {
            const double hz = fundamental * kRatios[p];
            if (hz > kRate * 0.45) continue;
            const double decay = decaySeconds / (1.0 + 0.6 * p);
            for (std::size_t n = 0; n < count; ++n) {
                const double t = static_cast<double>(n) / kRate;
                const double attack = std::min(1.0, t * 400.0);
                Add(first + n, static_cast<float>(level * kLevels[p] * attack * std::exp(-t / decay) *
                                                  std::sin(kTwoPi * hz * t)));
            }
        }
    }

    // A train of `pulses` short resonant clicks at `hz`, `perSecond` apart.
    void AddPulseTrain(float start, int pulses, float perSecond, float hz, float ringSeconds, float level) {
        for (int k = 0; k < pulses; ++k) {
            const auto first = static_cast<std::size_t>((start + k / perSecond) * kRate);
            const auto count = static_cast<std::size_t>(ringSeconds * 4.0f * kRate);
            const double shape = std::sin(M_PI * (k + 0.5) / pulses);  // the call swells and fades
            for (std::size_t n = 0; n < count; ++n) {
                const double t = static_cast<double>(n) / kRate;
                Add(first + n, static_cast<float>(level * shape * std::min(1.0, t * 2000.0) * std::exp(-t / ringSeconds) *
                                                  std::sin(kTwoPi * hz * t)));
            }
        }
    }

    // The loop: the tail cross-faded (equal power) over the head, then scaled so that the
    // loudest sample is `peak` of full scale.
    std::vector<std::int16_t> Finish(float peak) const {
        std::vector<float> loop(mSamples.begin(), mSamples.begin() + static_cast<std::ptrdiff_t>(mLoop));
        const std::size_t fade = mSamples.size() - mLoop;
        for (std::size_t i = 0; i < fade; ++i) {
            const double u = static_cast<double>(i) / fade;
            loop[i] = static_cast<float>(loop[i] * std::sqrt(u) + mSamples[mLoop + i] * std::sqrt(1.0 - u));
        }
        float top = 1e-9f;
        for (float v : loop) top = std::max(top, std::fabs(v));
        std::vector<std::int16_t> out(loop.size());
        for (std::size_t i = 0; i < loop.size(); ++i) {
            out[i] = static_cast<std::int16_t>(std::lround(loop[i] / top * peak * 32767.0f));
        }
        return out;
    }

private:
    std::size_t mLoop;
    std::vector<float> mSamples;
};

}  // namespace synth
