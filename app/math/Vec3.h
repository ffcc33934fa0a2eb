#pragma once

#include <cmath>

#include "app/math/MathConstants.h"

struct Matrix;

// A point, a direction or an RGB triple. Three packed floats, the device's own layout, so
// arrays of them go to the renderer as they are.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3& operator+=(const Vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3& operator-=(const Vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr Vec3 Negate() const { return {-x, -y, -z}; }
    constexpr float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // this x other, left-handed as everywhere in the program.
    constexpr Vec3 Cross(const Vec3& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    constexpr float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }
    constexpr float DistanceSquared(const Vec3& o) const { return (*this - o).LengthSquared(); }
    float Distance(const Vec3& o) const { return (*this - o).Length(); }

    // In place. Returns the length before; a vector of length 1e-6 or less is left as it is
    // (callers test the returned length to tell a degenerate direction).
    float Normalize() {
        const float len = Length();
        if (len > kMathEpsilon) {
            const float inv = 1.0f / len;
            x *= inv;
            y *= inv;
            z *= inv;
        }
        return len;
    }
    Vec3 Normalized() const {
        Vec3 v = *this;
        v.Normalize();
        return v;
    }

    // True when every component differs by strictly less than the tolerance.
    bool NearlyEqual(const Vec3& o, float tolerance) const {
        return std::fabs(x - o.x) < tolerance && std::fabs(y - o.y) < tolerance &&
               std::fabs(z - o.z) < tolerance;
    }

    // x, y, z of [x y z 1] x m; no division by w. Defined with Matrix.
    Vec3 Transform(const Matrix& m) const;
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }
constexpr float Dot(const Vec3& a, const Vec3& b) { return a.Dot(b); }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) { return a.Cross(b); }

// Vec3::Transform is defined inline with Matrix; every user of Vec3 gets both.
#include "app/math/Matrix.h"
