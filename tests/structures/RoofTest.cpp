#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/LogFile.h"
#include "app/math/Matrix.h"
#include "app/math/Polygon.h"
#include "app/Shape.h"
#include "assets/scenes/GardenScenes.h"
#include "structures/Building.h"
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

namespace {

// Faces as sets of rounded points, so that the same roof read from another start compares equal.
std::vector<std::vector<std::array<int, 3>>> FaceSets(const std::vector<RoofFace>& faces) {
    std::vector<std::vector<std::array<int, 3>>> sets;
    for (const RoofFace& f : faces) {
        std::vector<std::array<int, 3>> points;
        for (const Vec3& p : f.points)
            points.push_back({int(std::lround(p.x * 100)), int(std::lround(p.y * 100)), int(std::lround(p.z * 100))});
        std::sort(points.begin(), points.end());
        sets.push_back(points);
    }
    std::sort(sets.begin(), sets.end());
    return sets;
}

}  // namespace

TEST(BuildRoof, WindingAndRepeatedPointsGiveTheSameFaces) {
    const std::vector<double> slopes = {Radians(45), kGableSlope, Radians(30), Radians(45), Radians(45), kGableSlope};
    const Roof reference = BuildTestRoof(kL, slopes);
    ASSERT_TRUE(reference.built);

    std::vector<Vec3> reversed(kL.rbegin(), kL.rend());
    std::vector<double> reversedSlopes(slopes.rbegin(), slopes.rend());
    std::rotate(reversedSlopes.begin(), reversedSlopes.begin() + 1, reversedSlopes.end());
    // A repeated point carries the slope of its empty edge; the copy's slope is the real one.
    std::vector<Vec3> repeated = kL;
    std::vector<double> repeatedSlopes = slopes;
    repeated.insert(repeated.begin() + 2, repeated[2]);
    repeatedSlopes.insert(repeatedSlopes.begin() + 2, Radians(80));
    repeated.push_back(repeated.front());
    repeatedSlopes.push_back(Radians(10));

    for (const auto& [points, edgeSlopes] : {std::pair(reversed, reversedSlopes), std::pair(repeated, repeatedSlopes)}) {
        std::vector<Vec3> oriented = points;
        std::vector<double> orientedSlopes = edgeSlopes;
        Orient(oriented, orientedSlopes);
        std::vector<RoofFace> faces;
        ASSERT_TRUE(BuildRoof(faces, oriented, orientedSlopes));
        EXPECT_EQ(FaceSets(faces), FaceSets(reference.faces));
    }
}

// Moving each point by t x its direction moves the eave, and the rakes beside gables, out by t
// in the face's own plane; hip faces keep their sloping edges.
TEST(BuildRoof, OverhangDirectionsPushEavesAndRakesOut) {
    const Roof gabled = BuildTestRoof(kRectangle, {Radians(45), kGableSlope, Radians(45), kGableSlope});
    const Roof hipped = BuildTestRoof(kSquare, std::vector<double>(4, Radians(45)));
    for (const Roof* roof : {&gabled, &hipped}) {
        ASSERT_TRUE(roof->built);
        for (const RoofFace& face : roof->faces) {
            const size_t n = face.points.size();
            ASSERT_EQ(face.directions.size(), n);
            ASSERT_EQ(face.neighbourIds.size(), n);
            if (face.gableId != 0) {
                for (const Vec3& d : face.directions) EXPECT_EQ(d, Vec3());
                continue;
            }
            for (size_t e = 0; e < n; ++e) {
                const Vec3& a = face.points[e];
                const Vec3& b = face.points[(e + 1) % n];
                Vec3 outward = Vec3(b.x - a.x, 0, b.z - a.z).Normalized().Cross(Vec3(0, 1, 0));
                const bool moves = e == 0 || face.neighbourIds[e] != 0;
                for (const Vec3* d : {&face.directions[e], &face.directions[(e + 1) % n]}) {
                    const float out = d->x * outward.x + d->z * outward.z;
                    if (moves) {
                        EXPECT_NEAR(out, 1.0f, 1e-4f) << "edge " << e;
                    }
                    // The moved point stays in the face's plane.
                    EXPECT_NEAR(d->Dot(face.normal), 0.0f, 1e-4f);
                }
            }
        }
    }
    // Both rakes of each sloping face of the gabled rectangle border a gable, by its id.
    for (const RoofFace& face : gabled.faces) {
        if (face.gableId != 0) continue;
        std::vector<int> ids = face.neighbourIds;
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 2}));
    }
    for (const RoofFace& face : hipped.faces)
        for (int id : face.neighbourIds) EXPECT_EQ(id, 0);
}

TEST(BuildRoof, ShapesWithoutARoofSaySo) {
    testsupport::TempDir dir;
    gLog.Open(dir.File("log.txt").c_str());
    struct Case { const char* name; std::vector<Vec3> outline; std::vector<double> slopes; };
    const Case cases[] = {
        {"two points", Outline({{0, 0}, {100, 0}}), {0.5, 0.5}},
        {"one point repeated", Outline({{5, 5}, {5, 5}, {5, 5}}), {0.5, 0.5, 0.5}},
        {"slopes missing", kSquare, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RoofFace> faces;
        EXPECT_FALSE(BuildRoof(faces, c.outline, c.slopes));
    }
    gLog.Flush();
    const std::string log = testsupport::ReadWholeFile(dir.File("log.txt"));
    gLog.Close();
    size_t count = 0;
    for (size_t at = log.find("Invalid shape -- cannot build roof"); at != std::string::npos;
         at = log.find("Invalid shape -- cannot build roof", at + 1))
        ++count;
    EXPECT_EQ(count, std::size(cases));
}

TEST(TraceRoofFace, BrokenLinksFailInsteadOfWalkingForEver) {
    // A hip triangle: the eave P-Q (line 0), Q up to the peak (line 1), P up to the peak (line 2).
    const SkelPoint p{0, 0, 0}, q{10, 0, 0}, peak{5, 5, 5};
    std::vector<SkelLine> lines(3);
    lines[0].lowerPoint = p;
    lines[0].higherPoint = q;
    lines[1].lowerPoint = q;
    lines[1].higherPoint = peak;
    lines[2].lowerPoint = p;
    lines[2].higherPoint = peak;
    lines[0].lowerRight = 2;
    lines[2].higherLeft = 1;
    lines[1].lowerRight = 0;
    std::vector<Vec3> points;
    ASSERT_TRUE(TraceRoofFace(lines, {0, 0, 0}, {10, 0, 0}, points));
    EXPECT_EQ(points, (std::vector<Vec3>{{0, 0, 0}, {10, 0, 0}, {5, 5, 5}}));

    struct Case { const char* name; int lowerRightOfLine1; Vec3 end; };
    const Case broken[] = {
        {"a ring that never comes back to the edge", 2, {10, 0, 0}},
        {"a link out of the list", 7, {10, 0, 0}},
        {"an empty slot", -1, {10, 0, 0}},
        {"no such edge", 0, {20, 0, 0}},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.name);
        lines[1].lowerRight = c.lowerRightOfLine1;
        EXPECT_FALSE(TraceRoofFace(lines, {0, 0, 0}, c.end, points));
    }
}

namespace {

// A plan of winged houses: offsets from the house's point, each with whether its wall (from it
// to the next point) is a gable.
struct PlanCorner {
    float dx, dz;
    bool gable;
};

struct WingedPlan {
    const char* name;
    std::vector<PlanCorner> corners;
};

std::vector<WingedPlan> WingedPlans() {
    std::vector<WingedPlan> plans;
    WingedPlan cottage{"cottage L", {}};
    for (const gardenscenes::CottageCorner& c : gardenscenes::kCottage) {
        cottage.corners.push_back({c.dx, c.dz, c.gable});
    }
    plans.push_back(cottage);
    plans.push_back({"T", {{-200, 0, false}, {-60, 0, false}, {-60, -160, true}, {60, -160, false}, {60, 0, false},
                           {200, 0, true}, {200, 200, false}, {-200, 200, true}}});
    plans.push_back({"U", {{-200, -200, true}, {-80, -200, false}, {-80, 0, false}, {80, 0, false}, {80, -200, true},
                           {200, -200, false}, {200, 160, false}, {-200, 160, false}}});
    plans.push_back({"cross", {{-60, -220, true}, {60, -220, false}, {60, -60, false}, {220, -60, true},
                               {220, 60, false}, {60, 60, false}, {60, 220, true}, {-60, 220, false},
                               {-60, 60, false}, {-220, 60, true}, {-220, -60, false}, {-60, -60, false}}});
    return plans;
}

}  // namespace

// Houses where the saver's cottage stands, turned about their point in steps of 15 degrees by
// their placement, as the turn tool turns them, at the pitches a user picks: every roof builds,
// every point lies on its face's plane and the faces tile the outline. (In float, a corner near
// x = 1,900 is off by up to 6.1e-5, beyond the solver's tolerance.)
TEST(BuildRoof, TurnedWingedHousesAtTheCottagesLotPositionRoofSoundly) {
    const Vec3 house(gardenscenes::GardenPlan::kHouse[0], 0.0f, gardenscenes::GardenPlan::kHouse[1]);
    for (const WingedPlan& plan : WingedPlans()) {
        std::vector<Vec3> points;
        std::vector<float> gables;
        for (const PlanCorner& c : plan.corners) {
            points.emplace_back(house.x + c.dx, 0.0f, house.z + c.dz);
            gables.push_back(c.gable ? 1.0f : 0.0f);
        }
        Shape outline;
        outline.Set(Matrix(), points, std::vector<float>(points.size(), 1.0f), true, nullptr);
        outline.SetChannelCount(1);
        outline.SetChannelInfo(Building::kGableChannel, 0.0f, 1.0f, &gables, true);
        for (int turn = 0; turn < 360; turn += 15) {
            outline.SetPlacement(Matrix::Translation(Vec3() - house) * Matrix::RotationY(float(turn) * kPi / 180.0f) *
                                 Matrix::Translation(house));
            for (float pitch : {20.0f, 30.0f, 40.0f, 55.0f}) {
                SCOPED_TRACE(std::string(plan.name) + " turned " + std::to_string(turn) + " at " +
                             std::to_string(pitch));
                Roof roof;
                RoofOutline ground;
                ASSERT_TRUE(Building::PlanOutline(outline, pitch, ground, roof.slopes));
                roof.outline = ground.points;
                roof.built = BuildRoof(roof.faces, ground, roof.slopes);
                ExpectRoofIsSound(roof);
            }
        }
    }
}
