#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/math/Polygon.h"
#include "app/math/Vec3.h"
#include "structures/RoofFace.h"

namespace rooftest {

inline double Radians(double degrees) { return degrees * 3.141592653589793 / 180.0; }

// The outline as the building hands it over: turned so that its Newell normal points up, each
// slope staying with its edge.
inline void Orient(std::vector<Vec3>& points, std::vector<double>& slopes) {
    Plane plane;
    PolygonPlane(plane, points.data(), static_cast<int>(points.size()));
    if (plane.b >= 0.0f) return;
    std::reverse(points.begin(), points.end());
    std::reverse(slopes.begin(), slopes.end());
    std::rotate(slopes.begin(), slopes.begin() + 1, slopes.end());
}

struct Roof {
    bool built = false;
    std::vector<Vec3> outline;  // oriented
    std::vector<double> slopes;
    std::vector<RoofFace> faces;
};

inline Roof BuildTestRoof(std::vector<Vec3> outline, std::vector<double> slopes) {
    Roof roof;
    Orient(outline, slopes);
    roof.outline = outline;
    roof.slopes = slopes;
    roof.built = BuildRoof(roof.faces, outline, slopes);
    return roof;
}

inline std::vector<Vec3> Outline(std::initializer_list<std::pair<float, float>> xz) {
    std::vector<Vec3> points;
    for (const auto& [x, z] : xz) points.emplace_back(x, 0.0f, z);
    return points;
}

// Distance of (x, z) from the line through a and b in the ground plane.
inline double DistanceToEdgeLine(const Vec3& p, const Vec3& a, const Vec3& b) {
    const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
    return std::fabs((double(p.x) - a.x) * dz - (double(p.z) - a.z) * dx) / std::sqrt(dx * dx + dz * dz);
}

inline double GroundArea(const std::vector<Vec3>& points) {
    double twice = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % points.size()];
        twice += double(a.x) * b.z - double(b.x) * a.z;
    }
    return std::fabs(twice) * 0.5;
}

// Every roof point lies on its face's plane (tan(slope) x distance to the edge line) and the
// faces tile the outline.
inline void ExpectRoofIsSound(const Roof& roof) {
    ASSERT_TRUE(roof.built);
    const size_t n = roof.outline.size();
    ASSERT_EQ(roof.faces.size(), n);
    double area = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const RoofFace& face = roof.faces[k];
        SCOPED_TRACE("face " + std::to_string(k));
        ASSERT_GE(face.points.size(), 3u);
        const Vec3& a = roof.outline[k];
        const Vec3& b = roof.outline[(k + 1) % n];
        EXPECT_EQ(face.points[0], a);
        EXPECT_EQ(face.points[1], b);
        const double rise = std::tan(roof.slopes[k]);
        for (const Vec3& p : face.points) {
            const double expected = rise * DistanceToEdgeLine(p, a, b);
            // A nearly vertical face turns the float rounding of x and z into height.
            EXPECT_NEAR(p.y, expected, 1e-3 * std::max(1.0, rise)) << p.x << ", " << p.z;
        }
        EXPECT_GT(face.normal.y, 0.0f);
        area += GroundArea(face.points);
    }
    EXPECT_NEAR(area, GroundArea(roof.outline), 1e-3 * GroundArea(roof.outline));
}

}  // namespace rooftest
