#include "app/math/Scalar.h"

#include <climits>
#include <cmath>

namespace {

// Below this magnitude the plain add/subtract loop runs (a few dozen steps at most) and gives
// the exact float results callers have always seen; above it the angle is first reduced by
// fmod so that the loop runs at most once.
constexpr float kLoopLimit = 256.0f;

float ReduceLarge(float a) {
    if (std::fabs(a) > kLoopLimit) {
        return static_cast<float>(std::fmod(static_cast<double>(a), static_cast<double>(kTwoPi)));
    }
    return a;
}

float Clamp1(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

float WrapAngle(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = ReduceLarge(a);
    while (a >= kPi) a -= kTwoPi;
    while (a < -kPi) a += kTwoPi;
    return a;
}

float WrapAnglePositive(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = ReduceLarge(a);
    while (a < 0.0f) a += kTwoPi;
    while (a > kTwoPi) a -= kTwoPi;
    return a;
}

float AngleDifference(float from, float to) {
    float d = WrapAnglePositive(to) - WrapAnglePositive(from);
    if (d > kPi) {
        d -= kTwoPi;
    } else if (d < -kPi) {
        d += kTwoPi;
    }
    return d;
}

float SnapValue(float x, float step) {
    if (step == 0.0f || !std::isfinite(step)) return x;
    return std::round(x / step) * step;
}

void SnapToGrid(Vec3& out, const Vec3& point, float step) {
    out = Vec3(SnapValue(point.x, step), point.y, SnapValue(point.z, step));
}

int NextPowerOfTwo(int wanted, int start, int cap) {
    if (start <= 0) start = 1;
    while (start < wanted && start < cap && start <= INT_MAX / 2) start *= 2;
    return start;
}

float HeadingAngle(const Vec3& direction) {
    float x = direction.x, z = direction.z;
    const float len = std::sqrt(x * x + z * z);
    if (len > kMathEpsilon) {
        x /= len;
        z /= len;
    }
    const float angle = std::acos(Clamp1(x));
    return z > 0.0f ? -angle : angle;
}

float FacingAngle(const Vec3& direction) { return HeadingAngle(direction) + kHalfPi; }

float PitchAngle(const Vec3& direction) {
    const float len = direction.Length();
    const float y = len > kMathEpsilon ? direction.y / len : direction.y;
    if (std::fabs(y) < kMathEpsilon) return 0.0f;
    return -std::asin(Clamp1(y));
}
