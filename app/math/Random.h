#pragma once

#include <cstdint>

#include "app/math/Vec3.h"

// The program's one random-number generator, a linear congruential generator shared by all
// code: seed = seed · 214013 + 2531011 (mod 2^32), then bits 16..30 of the new seed
// (0..32767). The seed is 0 at start and the clock never seeds it, so every run draws the same
// sequence; code that needs a private reproducible sequence sets its own seed for a while
// (RandomSeedScope) and restores the shared one afterwards.

extern std::uint32_t gRandomSeed;

inline std::uint32_t GetRandomSeed() { return gRandomSeed; }
inline void SetRandomSeed(std::uint32_t seed) { gRandomSeed = seed; }

// Advances the shared seed; answers the next value in 0..32767.
inline int RandomNext() {
    gRandomSeed = gRandomSeed * 214013u + 2531011u;
    return static_cast<int>((gRandomSeed >> 16) & 0x7FFFu);
}

// Sets a private seed for its lifetime and puts the shared sequence back where it was.
class RandomSeedScope {
public:
    explicit RandomSeedScope(std::uint32_t seed) : mSaved(gRandomSeed) { gRandomSeed = seed; }
    ~RandomSeedScope() { gRandomSeed = mSaved; }
    RandomSeedScope(const RandomSeedScope&) = delete;
    RandomSeedScope& operator=(const RandomSeedScope&) = delete;

private:
    std::uint32_t mSaved;
};

// lo..hi with both ends included. Bounds given the wrong way round are swapped, and the full
// int range works too: the result never leaves the range. Always draws exactly once.
int RandomInt(int lo, int hi);

// lo + (hi - lo) · k / 32767, so both ends are reachable.
inline float RandomFloat(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(RandomNext()) * 3.0518509e-5f;
}

// Turns a direction by random angles in its own frame (particle emission): the pitch is drawn
// first, then the yaw. A zero or non-finite direction comes back unchanged without drawing.
void RandomizeDirection(Vec3& out, const Vec3& direction, float yawSpread, float pitchSpread);
