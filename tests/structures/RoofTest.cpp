#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/LogFile.h"
#include "app/math/Polygon.h"
#include "structures/RoofFace.h"
#include "structures/skeleton/StraightSkeleton.h"
#include "tests/support/TestSupport.h"
#include "tests/structures/RoofTestSupport.h"

using namespace rooftest;

namespace {

bool HasPoint(const RoofFace& face, const Vec3& p, float tolerance) {
    return std::any_of(face.points.begin(), face.points.end(),
                       [&](const Vec3& q) { return q.Distance(p) <= tolerance; });
}

const std::vector<Vec3> kSquare = Outline({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
const std::vector<Vec3> kRectangle = Outline({{0, 0}, {100, 0}, {100, 60}, {0, 60}});
// Turned half round in float, as a placement matrix does: edges along -x carry angles that
// straddle +pi and -pi.
std::vector<Vec3> TurnedHalfRound(const std::vector<Vec3>& points) {
    const float c = std::cos(kPi), s = std::sin(kPi);
    std::vector<Vec3> turned;
    for (const Vec3& p : points) turned.emplace_back(p.x * c - p.z * s, 0.0f, p.x * s + p.z * c);
    return turned;
}

const std::vector<Vec3> kL = Outline({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}});

}  // namespace

struct RoofCase {
    const char* name;
    std::vector<Vec3> outline;
    std::vector<double> slopesDegrees;
    size_t triangles;  // faces of three points
    std::vector<Vec3> corners;  // skeleton points that must appear in some face
};

void PrintTo(const RoofCase& c, std::ostream* os) { *os << c.name; }

class RoofShapes : public ::testing::TestWithParam<RoofCase> {};

TEST_P(RoofShapes, FacesLieOnTheirPlanesAndTileTheOutline) {
    const RoofCase& c = GetParam();
    std::vector<double> slopes;
    for (double d : c.slopesDegrees) slopes.push_back(d == 89.5 ? kGableSlope : Radians(d));
    const Roof roof = BuildTestRoof(c.outline, slopes);
    ExpectRoofIsSound(roof);
    if (!roof.built) return;
    const size_t triangles = std::count_if(roof.faces.begin(), roof.faces.end(),
                                           [](const RoofFace& f) { return f.points.size() == 3; });
    EXPECT_EQ(triangles, c.triangles);
    // Gable faces count 1, 2, 3 ... in face order.
    int gables = 0;
    for (size_t k = 0; k < roof.faces.size(); ++k) {
        const bool gable = roof.slopes[k] == kGableSlope;
        EXPECT_EQ(roof.faces[k].gableId, gable ? ++gables : 0);
    }
    for (const Vec3& corner : c.corners) {
        EXPECT_TRUE(std::any_of(roof.faces.begin(), roof.faces.end(),
                                [&](const RoofFace& f) { return HasPoint(f, corner, 0.01f); }))
            << "no face reaches " << corner.x << ", " << corner.y << ", " << corner.z;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roofs, RoofShapes,
    ::testing::Values(
        RoofCase{"Square", kSquare, {45, 45, 45, 45}, 4, {{50, 50, 50}}},
        RoofCase{"Rectangle", kRectangle, {45, 45, 45, 45}, 2, {{30, 30, 30}, {70, 30, 30}}},
        // tan(60) d = 60 - d: the ridge 21.96 from the steep edge, at 38.04.
        RoofCase{"SteepLongEdge", kRectangle, {60, 45, 45, 45}, 2, {{38.038f, 38.038f, 21.962f}, {61.962f, 38.038f, 21.962f}}},
        // 30 / tan(89.5) = 0.262 from each gable.
        RoofCase{"GabledShortEdges", kRectangle, {45, 89.5, 45, 89.5}, 2, {{0.262f, 30, 30}, {99.738f, 30, 30}}},
        RoofCase{"TurnedHalfRound", TurnedHalfRound(kRectangle), {45, 45, 45, 45}, 2,
                 {{-30, 30, -30}, {-70, 30, -30}}},
        RoofCase{"LShape", kL, {45, 45, 45, 45, 45, 45}, 2, {{20, 20, 20}}},
        RoofCase{"AllGabledButTheFirst", kRectangle, {45, 89.5, 89.5, 89.5}, 2, {}},
        RoofCase{"Clockwise", Outline({{0, 60}, {100, 60}, {100, 0}, {0, 0}}), {45, 45, 45, 45}, 2,
                 {{30, 30, 30}, {70, 30, 30}}},
        RoofCase{"PitchOf002Degrees", kSquare, {0.02, 0.02, 0.02, 0.02}, 4, {{50, 0.0174533f, 50}}},
        RoofCase{"PitchOf001Degrees", kSquare, {0.01, 0.01, 0.01, 0.01}, 4, {{50, 0.0087266f, 50}}}),
    [](const ::testing::TestParamInfo<RoofCase>& info) { return std::string(info.param.name); });
