#pragma once

#include <bit>
#include <cstdint>

#include "app/math/Vec3.h"

// Small scalar helpers: angle wrapping, snapping, power-of-two sizes, headings.
// Angles are radians.

// Into [-pi, pi). Angles come from files, so any float is safe here: non-finite input gives 0
// and huge values are reduced without looping.
float WrapAngle(float radians);
// Into [0, 2·pi] (2·pi itself stays 2·pi). Non-finite input gives 0.
float WrapAnglePositive(float radians);
// The signed turn from `from` to `to`, the short way round: (0.1, 6.2) is about -0.183.
float AngleDifference(float from, float to);

// The multiple of step nearest to x, halves away from zero. A step of 0 (or a non-finite
// one) leaves x unchanged.
float SnapValue(float x, float step);
// SnapValue on x and z; y unchanged.
void SnapToGrid(Vec3& out, const Vec3& point, float step);

// `start` doubled while it is below both `wanted` and `cap` (texture sizes). A start of 0 or
// less counts as 1, and doubling stops before it would overflow.
int NextPowerOfTwo(int wanted, int start, int cap);

// Squared distance of two integer screen points (anything with int x and y), in 64 bits so that
// points far off screen (coordinates up to 2^30) cannot overflow it.
template <class Point>
constexpr std::int64_t PointDistanceSquared(const Point& a, const Point& b) {
    const std::int64_t dx = static_cast<std::int64_t>(a.x) - b.x;
    const std::int64_t dy = static_cast<std::int64_t>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// Index of the lowest set bit; 0 for 0.
constexpr int LowestBitIndex(std::uint32_t n) { return n == 0 ? 0 : std::countr_zero(n); }

// value + step, not past the limit: with a negative step not below it, otherwise not above it.
constexpr float StepToward(float value, float limit, float step) {
    const float r = value + step;
    if (step < 0.0f) return r < limit ? limit : r;
    return r > limit ? limit : r;
}

// The angle by which Matrix::RotateY turns +x onto the direction (x and z only).
float HeadingAngle(const Vec3& direction);
// The angle by which Matrix::RotateY turns +z onto the direction: HeadingAngle + pi/2.
float FacingAngle(const Vec3& direction);
// Minus the arcsine of the direction's normalised y; 0 for a level or zero direction.
float PitchAngle(const Vec3& direction);
