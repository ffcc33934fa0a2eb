#pragma once

#include "app/math/Vec4.h"

// a·x + b·y + c·z + d: (a, b, c) is the normal, unit length when built by the builders here.
// Clippers accept unnormalised planes, since they use only signs and ratios of distances.
struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    constexpr Plane() = default;
    constexpr Plane(float a_, float b_, float c_, float d_) : a(a_), b(b_), c(c_), d(d_) {}
    constexpr Plane(const Vec3& normal, float d_) : a(normal.x), b(normal.y), c(normal.z), d(d_) {}
    constexpr explicit Plane(const Vec4& v) : a(v.x), b(v.y), c(v.z), d(v.w) {}

    // Normal (c - a) x (a - b), normalised when longer than 1e-6; passes through p0.
    static Plane FromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2) {
        Vec3 n = (p2 - p0).Cross(p0 - p1);
        n.Normalize();
        return Plane(n, -n.Dot(p0));
    }
    // Through the point with the given normal (taken as it is).
    static constexpr Plane FromPointNormal(const Vec3& point, const Vec3& normal) {
        return Plane(normal, -normal.Dot(point));
    }

    constexpr Vec3 Normal() const { return {a, b, c}; }
    constexpr Vec4 AsVec4() const { return {a, b, c, d}; }
    // Signed distance (scaled by the normal's length when it is not unit).
    constexpr float Distance(const Vec3& p) const { return a * p.x + b * p.y + c * p.z + d; }
    constexpr bool operator==(const Plane&) const = default;
};
