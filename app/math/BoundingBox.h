#pragma once

#include <vector>

#include "app/math/Vec3.h"

// Axis-aligned box. The empty box has min at +9999999 and max at -9999999 on every axis, so
// extending it by one point makes min = max = that point.
struct BoundingBox {
    Vec3 min{kFarValue, kFarValue, kFarValue};
    Vec3 max{-kFarValue, -kFarValue, -kFarValue};

    constexpr BoundingBox() = default;
    // Two corners taken unchanged (not sorted).
    constexpr BoundingBox(const Vec3& min_, const Vec3& max_) : min(min_), max(max_) {}

    constexpr void SetEmpty() { *this = BoundingBox(); }

    constexpr void Extend(const Vec3& p) {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.z < min.z) min.z = p.z;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
        if (p.z > max.z) max.z = p.z;
    }
    void AddPoints(const Vec3* points, int count) {
        for (int i = 0; i < count; ++i) Extend(points[i]);
    }
    void AddPoints(const std::vector<Vec3>& points) {
        for (const Vec3& p : points) Extend(p);
    }

    // Touching boxes intersect.
    constexpr bool Intersects(const BoundingBox& o) const {
        return !(min.x > o.max.x || o.min.x > max.x || min.y > o.max.y || o.min.y > max.y ||
                 min.z > o.max.z || o.min.z > max.z);
    }
    // Bounds inclusive.
    constexpr bool Contains(const Vec3& p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
               p.z <= max.z;
    }
    constexpr bool IsValid() const { return max.x >= min.x && max.y >= min.y && max.z >= min.z; }
    constexpr Vec3 Center() const { return (min + max) * 0.5f; }
    // The full extent, not the half size.
    constexpr Vec3 Size() const { return max - min; }

    // Replaces the box by the box of its eight transformed corners. The corners go to
    // `corners` (24 floats) when given, bottom face first: (min.x, min.z), (min.x, max.z),
    // (max.x, max.z), (max.x, min.z), then the same four on the top face.
    void Transform(const Matrix& m, float* corners = nullptr);

    constexpr bool operator==(const BoundingBox&) const = default;
};
