#pragma once

#include <cstdint>
#include <vector>

#include "app/math/Vec2.h"
#include "app/math/Vec3.h"

// Nearest stored point in the ground plane (x and z), for the per-cell distance fields of
// region outlines: built once from an outline, then queried once per grid cell.
//
// The tree is balanced (median splits, x at the root, then z, alternating), so a query costs
// about log n even for outlines whose points come in sorted order, which an insertion-order
// tree would turn into a list. Searches keep their state on the stack: they may nest and run
// from several threads at once over a tree that is not being rebuilt.
class KdTree2D {
public:
    // The search radius: squared distances from 9999999 up are never reported, so nothing
    // beyond 3162.2775 is found.
    static constexpr float kMaxSquaredDistance = kFarValue;

    KdTree2D() = default;
    explicit KdTree2D(const std::vector<Vec3>& points) { Build(points); }

    // Replaces the tree by copies of the x and z of the points. Non-finite points are left out.
    void Build(const std::vector<Vec3>& points);
    void Clear();
    bool Empty() const { return mNodes.empty(); }
    int Size() const { return static_cast<int>(mNodes.size()); }

    // Distance from (x, z) to the nearest stored point; its x and z go to `nearest` (x, y) when
    // given. With nothing stored within reach the answer is sqrt(9999999) = 3162.2775 and
    // `nearest` is left untouched.
    float FindNearest(float x, float z, Vec2* nearest = nullptr) const;

private:
    struct Node {
        float x, z;
        std::int32_t left, right;  // -1: none
    };

    std::int32_t BuildRange(int begin, int end, int axis);

    std::vector<Node> mNodes;
    std::int32_t mRoot = -1;
};
