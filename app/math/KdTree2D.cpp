#include "app/math/KdTree2D.h"

#include <algorithm>
#include <cmath>

void KdTree2D::Clear() {
    mNodes.clear();
    mRoot = -1;
}

void KdTree2D::Build(const std::vector<Vec3>& points) {
    Clear();
    mNodes.reserve(points.size());
    for (const Vec3& p : points) {
        // A NaN would break the ordering the median split relies on.
        if (std::isfinite(p.x) && std::isfinite(p.z)) mNodes.push_back({p.x, p.z, -1, -1});
    }
    mRoot = BuildRange(0, static_cast<int>(mNodes.size()), 0);
}

// The node of [begin, end) is its median on the axis; smaller values go left, larger right,
// and equal values may sit on either side, which the search's pruning allows for.
std::int32_t KdTree2D::BuildRange(int begin, int end, int axis) {
    if (begin >= end) return -1;
    const int mid = begin + (end - begin) / 2;
    auto first = mNodes.begin();
    if (axis == 0) {
        std::nth_element(first + begin, first + mid, first + end,
                         [](const Node& a, const Node& b) { return a.x < b.x; });
    } else {
        std::nth_element(first + begin, first + mid, first + end,
                         [](const Node& a, const Node& b) { return a.z < b.z; });
    }
    mNodes[mid].left = BuildRange(begin, mid, 1 - axis);
    mNodes[mid].right = BuildRange(mid + 1, end, 1 - axis);
    return mid;
}

float KdTree2D::FindNearest(float x, float z, Vec2* nearest) const {
    struct Pending {
        std::int32_t node;
        std::int32_t axis;
        float bound;  // no point of the subtree is nearer than this (squared)
    };
    // A balanced tree of 2^62 points is 63 levels deep; each level leaves at most one entry.
    Pending stack[128];
    int top = 0;
    float best = kMaxSquaredDistance;
    std::int32_t bestNode = -1;
    if (mRoot >= 0) stack[top++] = {mRoot, 0, 0.0f};

    while (top > 0) {
        const Pending p = stack[--top];
        if (!(p.bound < best)) continue;
        const Node& n = mNodes[p.node];
        const float dx = n.x - x, dz = n.z - z;
        const float d = dx * dx + dz * dz;
        if (d < best) {
            best = d;
            bestNode = p.node;
        }
        const float diff = p.axis == 0 ? x - n.x : z - n.z;
        const std::int32_t nearChild = diff < 0.0f ? n.left : n.right;
        const std::int32_t farChild = diff < 0.0f ? n.right : n.left;
        // The far side goes on the stack first, so it is looked at after the near side has
        // had the chance to shrink `best`.
        if (farChild >= 0) stack[top++] = {farChild, 1 - p.axis, diff * diff};
        if (nearChild >= 0) stack[top++] = {nearChild, 1 - p.axis, p.bound};
    }
    if (bestNode >= 0 && nearest) *nearest = Vec2(mNodes[bestNode].x, mNodes[bestNode].z);
    return std::sqrt(best);
}
