// Lot boundaries: the plan area in square feet and acres, draped corners, colour edits and
// the pick of the line.

#include <string>
#include <vector>

#include "app/math/HitQuery.h"
#include "objects/LotBoundary.h"
#include "tests/objects/AnnotationTestSupport.h"

namespace {

// Places rectangular lots on the scene's ground and checks the area, the draping, the colour and
// the pick through the lot's public calls. AddLot sets up a lot before handing it to the scene,
// Rect supplies corners in either winding, and Row reads a value as the property panel would list
// it. Coordinates are in inches, while the expected areas are in square feet and acres.
class LotBoundaryTest : public annotationtest::AnnotationFixture {
protected:
    LotBoundary* AddLot(const std::vector<Vec3>& points) {
        auto* lot = Make<LotBoundary>();
        lot->InitFromTool(points, LotBoundary::kDefaultColour);
        scene->AddObject(lot, true);
        return lot;
    }
    static std::vector<Vec3> Rect(float x, float z, float width, float depth, bool clockwise) {
        std::vector<Vec3> p = {Vec3(x, 0, z), Vec3(x + width, 0, z), Vec3(x + width, 0, z + depth), Vec3(x, 0, z + depth)};
        // Swapping the second and fourth corners reverses the winding but keeps the same start
        // corner and outline, so the area must come out equal and positive both ways.
        if (clockwise) std::swap(p[1], p[3]);
        return p;
    }
    static std::string Row(LotBoundary* lot, int id) {
        PropList list;
        lot->GetProps(list);
        const PropEntry* e = list.FindEntry(id);
        // A missing row gives a readable text, so a comparison fails with a message instead of
        // following a null entry.
        return e ? e->value : "(missing)";
    }
};

TEST_F(LotBoundaryTest, ThePanelShowsThePlanAreaInSquareFeetAndAcres) {
    struct Case {
        float width, depth;
        bool clockwise;
        const char* area;
        const char* acres;
    };
    // 43,560 square feet make an acre: 242 by 180 feet.
    const Case cases[] = {
        {120.0f, 120.0f, false, "100 sq ft", "0.002"},
        {120.0f, 120.0f, true, "100 sq ft", "0.002"},
        {2904.0f, 2160.0f, false, "43560 sq ft", "1"},
    };
    // 120 by 120 inches is 14400 / 144 = 100 square feet, and 100 / 43560 is about 0.0023, shown
    // as 0.002. 2904 by 2160 inches is 242 by 180 feet, exactly one acre.
    for (const Case& c : cases) {
        LotBoundary* lot = AddLot(Rect(0.0f, 0.0f, c.width, c.depth, c.clockwise));
        EXPECT_EQ(Row(lot, LotBoundary::kPropIdArea), c.area) << c.width;
        EXPECT_EQ(Row(lot, LotBoundary::kPropIdAcres), c.acres) << c.width;
        Remove(lot);
    }
    // The Add tool's panel has no area rows.
    EXPECT_EQ(LotBoundary::PropertyTable().FindEntry(LotBoundary::kPropIdArea), nullptr);
}

TEST_F(LotBoundaryTest, CornersLieOnTheGroundAndTheAreaStaysThePlanArea) {
    LotBoundary* lot = AddLot(Rect(600, 600, 120, 120, false));
    // The ground rises along x after the lot is placed, so its corners at x = 600 and 720 must
    // move to heights 60 and 72. Measured along the slope the area would be about 100.5, well
    // outside the 0.01 tolerance below.
    ShapeTerrain([](float x, float) { return x * 0.1f; });
    for (const Vec3& p : lot->GetShape()->WorldPoints()) EXPECT_NEAR(p.y, p.x * 0.1f, 0.2f);
    EXPECT_NEAR(lot->AreaSquareFeet(), 100.0f, 0.01f);
    EXPECT_NEAR(lot->GetBounds().max.y, 72.0f, 0.2f);
}

TEST_F(LotBoundaryTest, TheColourActsAtTheNextDrawAndOnlyTheMousePickHitsTheLine) {
    LotBoundary* lot = AddLot(Rect(0, 0, 120, 120, false));
    // 4278255360 is 0xFF00FF00, above the signed 32-bit range, so the text has to be read as an
    // unsigned number.
    lot->SetProperty(LotBoundary::kPropIdColour, "4278255360", nullptr);
    EXPECT_EQ(lot->Colour(), 0xFF00FF00u);
    // Text that is not a number leaves the last colour in place.
    lot->SetProperty(LotBoundary::kPropIdColour, "not a colour", nullptr);
    EXPECT_EQ(lot->Colour(), 0xFF00FF00u);
    std::string text;
    lot->GetProperty(LotBoundary::kPropIdColour, text, nullptr);
    EXPECT_EQ(text, "4278255360");
    // Seen from above (the fixture's projection), a click on the edge picks it.
    for (int mode : {1, 2}) {
        // The ray drops straight down through (60, 0), the middle of the edge from (0, 0) to (120,
        // 0). Only mode 1 may report the lot.
        HitQuery q(Vec3(60, 500, 0), Vec3(60, -500, 0), kHitEverything, nullptr, nullptr, nullptr, mode);
        lot->HitTest(q);
        EXPECT_EQ(q.hitObject == lot, mode == 1) << mode;
    }
    EXPECT_EQ(QueuedDraws(lot), 1);
    scene->StartRealtime();
    // The line is queued once while editing and not at all during realtime.
    EXPECT_EQ(QueuedDraws(lot), 0);
    scene->StopRealtime();
}

}  // namespace
