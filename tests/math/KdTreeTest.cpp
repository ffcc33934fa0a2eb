/*
 * Checks the nearest-point search on the x-z plane against a plain scan, over random, sorted and
 * repeated points, and then its limits. BruteNearest gives the expected distance, while Scattered
 * and SortedEdge supply the point sets. The last test reuses one tree through build, rebuild and
 * clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "app/math/KdTree2D.h"

namespace {

float BruteNearest(const std::vector<Vec3>& points, float x, float z) {
    // The square root of this start value is about 3162.2775, the distance the tree also returns
    // when it finds nothing in reach. Height is ignored.
    float best = 9999999.0f;
    for (const Vec3& p : points) {
        const float d = (p.x - x) * (p.x - x) + (p.z - z) * (p.z - z);
        if (d < best) best = d;
    }
    return std::sqrt(best);
}

std::vector<Vec3> Scattered(std::mt19937& rng, int n) {
    std::uniform_real_distribution<float> u(-500.0f, 500.0f);
    std::vector<Vec3> p;
    for (int i = 0; i < n; ++i) p.emplace_back(u(rng), u(rng), u(rng));
    return p;
}

// Outlines often arrive sorted along an edge, with repeated coordinates.
std::vector<Vec3> SortedEdge(int n) {
    std::vector<Vec3> p;
    // Integer division gives seven neighbours in a row the same z: 0 for i = 0 to 6, 1 for 7 to
    // 13.
    for (int i = 0; i < n; ++i) p.emplace_back(static_cast<float>(i), 0.0f, static_cast<float>(i / 7));
    for (int i = 0; i < n / 4; ++i) p.emplace_back(5.0f, 0.0f, 5.0f);  // duplicates
    return p;
}

TEST(KdTree2DTest, MatchesBruteForce) {
    std::mt19937 rng(2024);  // fixed seed: reproducible
    std::uniform_real_distribution<float> q(-700.0f, 700.0f);
    const std::vector<std::vector<Vec3>> sets = {Scattered(rng, 1), Scattered(rng, 2), Scattered(rng, 37),
                                                 Scattered(rng, 1000), SortedEdge(3000)};
    for (const auto& points : sets) {
        const KdTree2D tree(points);
        EXPECT_EQ(tree.Size(), static_cast<int>(points.size()));
        for (int i = 0; i < 300; ++i) {
            const float x = q(rng), z = q(rng);
            // Starts far away, so an output left unwritten fails the check below. Its y holds the
            // world z.
            Vec2 nearest(1e9f, 1e9f);
            const float d = tree.FindNearest(x, z, &nearest);
            ASSERT_FLOAT_EQ(d, BruteNearest(points, x, z));
            // The reported point is one at that distance.
            EXPECT_FLOAT_EQ(std::sqrt((nearest.x - x) * (nearest.x - x) + (nearest.y - z) * (nearest.y - z)), d);
        }
        // Every stored point finds itself.
        for (std::size_t i = 0; i < points.size(); i += 17) {
            EXPECT_EQ(tree.FindNearest(points[i].x, points[i].z), 0.0f);
        }
    }
}

TEST(KdTree2DTest, ReachEmptyTreeAndBadPoints) {
    KdTree2D tree;
    Vec2 untouched(7, 7);
    EXPECT_FLOAT_EQ(tree.FindNearest(0, 0, &untouched), 3162.2775f);
    EXPECT_EQ(untouched, Vec2(7, 7));

    tree.Build({{0, 0, 0}, {10, 0, 10}});
    // The nearer point, (10, 10), is about 4990 away, so the output stays as it was.
    EXPECT_FLOAT_EQ(tree.FindNearest(5000, 0, &untouched), 3162.2775f);  // beyond reach
    EXPECT_EQ(untouched, Vec2(7, 7));
    EXPECT_FLOAT_EQ(tree.FindNearest(13, 14, &untouched), 5.0f);
    EXPECT_EQ(untouched, Vec2(10, 10));

    // Rebuilding replaces; non-finite points are left out.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    tree.Build({{nan, 0, 0}, {3, 0, 4}, {1, 0, std::numeric_limits<float>::infinity()}});
    EXPECT_EQ(tree.Size(), 1);
    // Only (3, 4) is left, at distance 5; a surviving (0, 0) from the earlier build would give 0.
    EXPECT_FLOAT_EQ(tree.FindNearest(0, 0), 5.0f);
    tree.Clear();
    EXPECT_TRUE(tree.Empty());
    EXPECT_FLOAT_EQ(tree.FindNearest(3, 4), 3162.2775f);
}

}  // namespace
