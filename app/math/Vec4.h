#pragma once

#include "app/math/Vec3.h"

// Four floats: homogeneous points and planes handed around as vectors.
struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr Vec4(const Vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    constexpr Vec3 XYZ() const { return {x, y, z}; }
    constexpr bool operator==(const Vec4&) const = default;
};

// [x y z 1] x m with w kept: the homogeneous (clip-space) form of a point.
inline Vec4 TransformHomogeneous(const Vec3& p, const Matrix& mat) {
    const auto& m = mat.m;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
            p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]};
}
