#pragma once

// Constants shared by the whole geometry layer. The float values are the exact ones every
// caller compares against, so they are spelled out rather than derived.

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kHalfPi = 1.5707964f;

// The one threshold of "nearly zero" for lengths, denominators and determinants.
inline constexpr float kMathEpsilon = 1e-6f;

// Marks "no value": the corners of the empty box, the distance of a ray query without a hit,
// and the mixed / empty markers of property getters.
inline constexpr float kFarValue = 9999999.0f;
