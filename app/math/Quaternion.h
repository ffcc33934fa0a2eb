#pragma once

#include "app/math/Matrix.h"

// Rotation quaternion (x, y, z, w), as stored in animation keys. The matrix forms follow the
// program's row-vector, left-handed conventions: RotationMatrix of the quaternion for
// (axis y, angle a) equals Matrix::RotationY(a).
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Rotation by `radians` about `axis` (normalised here; a zero axis gives the identity).
    static Quaternion FromAxisAngle(const Vec3& axis, float radians);

    constexpr float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    // Unit length; a zero quaternion becomes the identity.
    Quaternion Normalized() const;
    constexpr bool operator==(const Quaternion&) const = default;
};

// Spherical linear interpolation from a (t = 0) to b (t = 1) along the shorter arc; nearly
// equal rotations are blended linearly.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// The rotation matrix of a unit quaternion (translation zero).
void MatrixFromQuaternion(Matrix& out, const Quaternion& q);
