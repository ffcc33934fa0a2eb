#include "app/math/Random.h"

#include <cmath>

std::uint32_t gRandomSeed = 0;

int RandomInt(int lo, int hi) {
    const int k = RandomNext();
    if (hi < lo) {
        const int t = lo;
        lo = hi;
        hi = t;
    }
    // In 64 bits the span of the full int range (2^32) neither wraps to 0 nor overflows.
    const std::int64_t span = static_cast<std::int64_t>(hi) - lo + 1;
    return static_cast<int>(lo + static_cast<std::int64_t>(k) % span);
}

void RandomizeDirection(Vec3& out, const Vec3& direction, float yawSpread, float pitchSpread) {
    const float lengthSquared = direction.LengthSquared();
    if (!std::isfinite(lengthSquared) || lengthSquared < 1e-12f) {
        out = direction;
        return;
    }
    Matrix frame;
    MatrixLookAt(frame, Vec3(), direction, Vec3(0.0f, 1.0f, 0.0f));
    // The frame of a finite, non-zero direction is a rotation and always invertible; the
    // check only keeps an extreme value from a file from ending the program.
    Matrix back;
    if (!MatrixInverse(back, frame)) {
        out = direction;
        return;
    }
    frame.RotateX(RandomFloat(-pitchSpread, pitchSpread));
    frame.RotateY(RandomFloat(-yawSpread, yawSpread));
    MatrixMultiply(frame, frame, back);
    out = direction.Transform(frame);
}
