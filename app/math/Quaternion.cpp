/*
 * Creates, normalises and blends rotations held as quaternions, and converts them to matrices that
 * turn row vectors the same way as the Matrix rotations do.
 */
#include "app/math/Quaternion.h"

#include <cmath>

Quaternion Quaternion::FromAxisAngle(const Vec3& axis, float radians) {
    Vec3 n = axis;
    if (n.Normalize() <= kMathEpsilon) return Quaternion();
    const float s = std::sin(radians * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

Quaternion Quaternion::Normalized() const {
    const float len = std::sqrt(Dot(*this));
    // Negated so that a NaN length also yields the default quaternion.
    if (!(len > kMathEpsilon)) return Quaternion();
    const float inv = 1.0f / len;
    return {x * inv, y * inv, z * inv, w * inv};
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
    float cosTheta = a.Dot(b);
    // q and -q are the same rotation: go the short way round.
    float sign = 1.0f;
    if (cosTheta < 0.0f) {
        sign = -1.0f;
        cosTheta = -cosTheta;
    }
    float wa = 1.0f - t;
    float wb = t;
    // For nearly equal rotations sinTheta approaches 0, so the linear weights stay in use. At a
    // right angle between a and b with t = 0.5, both weights are about 0.707.
    if (1.0f - cosTheta > 0.001f) {
        const float theta = std::acos(cosTheta < 1.0f ? cosTheta : 1.0f);
        const float sinTheta = std::sin(theta);
        wa = std::sin(theta * (1.0f - t)) / sinTheta;
        wb = std::sin(theta * t) / sinTheta;
    }
    wb *= sign;
    return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

// Expects a unit quaternion, since other lengths would distort the result. A quarter turn about y,
// (0, 0.707, 0, 0.707), gives the third row (1, 0, 0), so +z turns to +x.
void MatrixFromQuaternion(Matrix& out, const Quaternion& q) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out = Matrix(1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f,  //
                 2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f,  //
                 2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f,  //
                 0.0f, 0.0f, 0.0f, 1.0f);
}
