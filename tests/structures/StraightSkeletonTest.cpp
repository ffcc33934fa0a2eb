#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "structures/RoofFace.h"
#include "structures/skeleton/StraightSkeleton.h"
#include "tests/structures/RoofTestSupport.h"

using namespace rooftest;

namespace {

SkelEvent EventAt(double height, int tag) {
    SkelEvent e;
    e.height = height;
    e.point = {static_cast<double>(tag), height, 0.0};
    return e;
}

std::vector<SkelInputPoint> Polygon(std::vector<Vec3> points, double slopeDegrees) {
    std::vector<double> slopes(points.size(), Radians(slopeDegrees));
    Orient(points, slopes);
    std::vector<SkelInputPoint> polygon;
    for (size_t i = 0; i < points.size(); ++i) polygon.push_back({points[i].x, 0.0, points[i].z, slopes[i]});
    return polygon;
}

// Histogram outlines with repeated points, hair-thin edges and gables, from the fuzz target:
// with point-less events queued, the first dereferenced a missing vertex and the second went
// round for ever.
const std::vector<SkelInputPoint> kMissingVertexOutline = {
    {0, 150, 1.0122909661567112}, {119.987999, 150, 0.57595865315812877},
    {120, 150, 1.2566370614359172}, {120, 130, 0.17453292519943295},
    {120, 130, 1.5620696999999999}, {143.717651, 130, 0.17453292519943295},
    {160, 130, 1.1519173063162575}, {160, 10, 1.3089969389957472},
    {177.788239, 10, 0.24434609527920614}, {190, 10, 0.17453292519943295},
    {190, 39.6470566, 0.48869219055841229}, {190, 60, 0.83775804095727813},
    {200, 60, 0.069813170079773182}, {200, 60, 1.5620696999999999},
    {200, 65.9294128, 0.36651914291880922}, {200, 70, 0.97738438111682457},
    {223.717651, 70, 0.24434609527920614}, {240, 70, 0.82030474843733492},
    {240, 70, 1.064650843716541}, {240, 70, 0.052359877559829883},
    {250, 70, 0.6108652381980153}, {250, 123.3647, 0.069813170079773182},
    {250, 160, 0.17453292519943295}, {330, 160, 1.5620696999999999},
    {330, 130.352936, 0.85521133347722145}, {330, 110, 1.5620696999999999},
    {341.858826, 110, 1.3962634015954636}, {350, 110, 1.5620696999999999},
    {350, 30, 0.87266462599716477}, {350, 30, 1.2915436464758039},
    {470, 30, 0.48869219055841229}, {470, 30, 1.3962634015954636},
    {470, 100, 1.0995574287564276}, {530, 100, 1.3264502315156903},
    {530, 140, 0.50614548307835561}, {530, 140, 0.66322511575784515},
    {589.294128, 140, 1.0471975511965976}, {630, 140, 0.76794487087750496},
    {630, 134.070587, 0.66322511575784515}, {630, 130, 1.5620696999999999},
    {647.788208, 130, 1.1693705988362006}, {660, 130, 0.715584993317675},
    {660, 0, 1.0995574287564276}, {660, 0, 0.94247779607693793},
    {0, 0, 1.5620696999999999}, {0, 0, 0.66322511575784515},
};
const std::vector<SkelInputPoint> kEndlessOutline = {
    {0, 150, 0.52359877559829882}, {0, 150, 0.52359877559829882},
    {119.987999, 150, 0.715584993317675}, {120, 150, 1.0995574287564276},
    {120, 130, 0.94247779607693793}, {160, 130, 1.5620696999999999},
    {160, 10.0120001, 1.2217304763960306}, {160, 10, 0.41887902047863906},
    {190, 10, 0.92502450355699462}, {190, 10, 1.5620696999999999},
    {190, 10, 0.087266462599716474}, {190, 10, 1.5620696999999999},
    {270, 10, 1.0821041362364843}, {270, 130, 0.40142572795869574},
    {380, 130, 0.12217304763960307}, {380, 20, 1.1693705988362006},
    {490, 20, 0.3490658503988659}, {490, 10, 1.5620696999999999},
    {500, 10, 1.5620696999999999}, {500, 140, 0.36651914291880922},
    {610, 140, 0.55850536063818546}, {610, 110, 0.48869219055841229},
    {680, 110, 1.3962634015954636}, {680, 70, 1.0995574287564276},
    {740, 70, 1.3264502315156903}, {740, 70, 0.50614548307835561},
    {740, 90, 1.5620696999999999}, {809.992981, 90, 0.27925268031909273},
    {810, 90, 0.76794487087750496}, {810, 70, 0.66322511575784515},
    {910, 70, 1.5620696999999999}, {910, 0, 1.1693705988362006},
    {0, 0, 0.715584993317675}, {0, 0, 0.3490658503988659},
};

// A skeleton corner lands within the tolerance of the end of the hair-thin edge (16.8246,
// 10.8144)-(16.8250, 10.8128): the face walk must not stop there before it is closed.
const std::vector<SkelInputPoint> kCornerAtEdgeEndOutline = {
    {16.8250751, 0, -10.812809, 0.017453292519943295}, {31.2783127, 0, -68.4899292, 0.017453292519943295},
    {-2.84629083, 0, -19.7964306, 0.017453292519943295}, {-13.0972109, 0, -15.114995, 0.017453292519943295},
    {-19.1898594, 0, -5.63465118, 0.017453292519943295}, {-19.1898613, 0, 5.63464737, 0.017453292519943295},
    {-13.0972176, 0, 15.1149893, 0.017453292519943295}, {-3.34955931, 0, 23.2890968, 0.017453292519943295},
    {-3.34858441, 0, 23.2899151, 0.15707963267948966}, {12.2165308, 0, 26.7535381, 1.2217304763960306},
    {12.2180872, 0, 26.7538853, 0.69813170079773179}, {16.8246078, 0, 10.8144112, 0.68067840827778847},
    {16.8250694, 0, 10.8128166, 0.99483767363676778}, {23.5287399, 0, 0.00108128169, 1.3613568165555769},
    {23.5294113, 0, 0, 0.83775804095727813},
};

}  // namespace

// Equal heights leave in heap order: the hole takes the right child on a tie.
TEST(StraightSkeleton, QueueOrdersByHeightAndTiesByHeapOrder) {
    StraightSkeleton solver;
    for (int tag = 0; tag < 4; ++tag) solver.PushEvent(EventAt(7.0, tag));
    std::vector<int> order;
    while (!solver.QueueEmpty()) order.push_back(static_cast<int>(solver.PopEvent().point.x));
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 3}));

    const double heights[] = {5, 3, 9, 1, 3.00001, 8, 2};
    for (int tag = 0; tag < 7; ++tag) solver.PushEvent(EventAt(heights[tag], tag));
    double last = -1.0;
    while (!solver.QueueEmpty()) {
        const double h = solver.PopEvent().height;
        EXPECT_TRUE(SkelLessEqual(last, h)) << last << " before " << h;
        last = h;
    }
}

TEST(StraightSkeleton, RepeatedNeighboursMakeOneVertex) {
    StraightSkeleton solver;
    solver.Begin({{0, 0, 0, 0.5}, {0, 0, 0, 0.6}, {100, 0, 0, 0.5}, {100, 0, 100, 0.5}, {0, 0, 100, 0.5}});
    ASSERT_EQ(solver.Pool().size(), 4u);
    // The first of the two stays, with its slope for the edge that leaves it.
    EXPECT_EQ(solver.Pool()[0]->rightEdge.slope, 0.5);
    EXPECT_EQ(solver.Pool()[0]->next, solver.Pool()[1]);
    EXPECT_EQ(solver.Pool()[3]->next, solver.Pool()[0]);
}

// The rejection of a split judges against the event record's height as ComputeEvent holds it
// while testing: still 0. Against the split's own height this split would be rejected.
TEST(StraightSkeleton, InvalidSplitJudgesAgainstTheHeightFieldOfZero) {
    StraightSkeleton solver;
    solver.Begin(Polygon(Outline({{45, -51}, {-15, -18}, {-89, -6}, {-40, 93}, {40, 49}}), 45));
    SkelVertex* v = solver.Pool()[0];
    double distance = 0.0;
    SkelVertex* e1 = nullptr;
    SkelVertex* e2 = nullptr;
    const SkelPoint split = solver.NearestSplit(v, distance, e1, e2);
    ASSERT_FALSE(split.IsNone());
    SkelEvent event;
    event.kind = SkelEvent::Kind::kSplit;
    event.point = split;
    event.left = event.right = v;
    event.height = 0.0;
    EXPECT_FALSE(solver.InvalidSplit(v, event));
    event.height = split.height;
    EXPECT_TRUE(solver.InvalidSplit(v, event));
}

// A notch reaching down near the far eave: its corner runs into that eave's roof plane before
// anything else happens and cuts the wavefront in two.
TEST(StraightSkeleton, ReflexCornerSplitsAtTheOppositeRoofPlane) {
    const std::vector<SkelInputPoint> polygon =
        Polygon(Outline({{0, 0}, {200, 0}, {200, 60}, {110, 60}, {100, 10}, {90, 60}, {0, 60}}), 45);
    StraightSkeleton solver;
    solver.Begin(polygon);
    SkelVertex* notch = nullptr;
    for (SkelVertex* v : solver.Pool())
        if (v->position.x == 100 && v->position.z == 10) notch = v;
    ASSERT_NE(notch, nullptr);
    const SkelEvent event = solver.ComputeEvent(notch);
    EXPECT_EQ(event.kind, SkelEvent::Kind::kSplit);
    EXPECT_EQ(event.left, notch);
    EXPECT_EQ(event.right, notch);
    // tan(45) z = tan(45) x sin(atan(10 / 50)) (10 - z): the notch's own height meets the eave's.
    const double z = 10.0 * std::sin(std::atan(0.2)) / (1.0 + std::sin(std::atan(0.2)));
    EXPECT_NEAR(event.point.x, 100.0, 1e-9);
    EXPECT_NEAR(event.point.z, z, 1e-9);
    EXPECT_NEAR(event.height, z, 1e-9);

    StraightSkeleton full;
    full.Compute(polygon);
    std::vector<SkelLine> lines;
    full.Collect(lines, polygon);
    ASSERT_FALSE(lines.empty());
    // Outline edges first, in outline order, then the arcs, renumbered.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].id, static_cast<int>(i));
    for (size_t i = 0; i < polygon.size(); ++i) {
        EXPECT_DOUBLE_EQ(lines[i].lowerPoint.x, polygon[i].x);
        EXPECT_DOUBLE_EQ(lines[i].higherPoint.x, polygon[(i + 1) % polygon.size()].x);
    }
    // The two rings close on their own peaks either side of the notch.
    const Roof roof = BuildTestRoof(Outline({{0, 0}, {200, 0}, {200, 60}, {110, 60}, {100, 10}, {90, 60}, {0, 60}}),
                                    std::vector<double>(7, Radians(45)));
    ExpectRoofIsSound(roof);
}

// A comb: the corners between the teeth split the wavefront into one ring per tooth.
TEST(StraightSkeleton, EachRingOfACombFinishesOnItsOwn) {
    const std::vector<Vec3> comb = Outline({{0, 0}, {300, 0}, {300, 200}, {250, 200}, {250, 40}, {200, 40},
                                            {200, 200}, {150, 200}, {150, 40}, {100, 40}, {100, 200}, {50, 200},
                                            {50, 40}, {0, 40}});
    ExpectRoofIsSound(BuildTestRoof(comb, std::vector<double>(comb.size(), Radians(40))));
}

TEST(StraightSkeleton, FuzzedOutlinesEndWithReadableFacesOrNone) {
    for (const auto* polygon : {&kMissingVertexOutline, &kEndlessOutline, &kCornerAtEdgeEndOutline}) {
        StraightSkeleton solver;
        solver.Compute(*polygon);
        std::vector<SkelLine> lines;
        solver.Collect(lines, *polygon);
        std::vector<Vec3> face;
        for (size_t k = 0; k < lines.size() && k < polygon->size(); ++k) {
            const SkelInputPoint& a = (*polygon)[k];
            const SkelInputPoint& b = (*polygon)[(k + 1) % polygon->size()];
            EXPECT_TRUE(TraceRoofFace(lines, Vec3(float(a.x), 0, float(a.z)), Vec3(float(b.x), 0, float(b.z)), face));
        }
    }
}
