// Decks and their stairs: the deck's geometry (railings, posts and caps, support posts, the
// openings at the stairs), the flight's steps and auto height, where stairs hang and how they
// keep their deck (drags, point edits, scene files, deletion and undo, orphans), and the walk up
// the stairs onto the deck.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/SceneWriter.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "render/Texture.h"
#include "structures/Building.h"
#include "structures/Deck.h"
#include "structures/DeckStairs.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/SceneTestSupport.h"
#include "tools/RealtimeTool.h"

namespace {

// NaN fails every ordered comparison, so it slips past a guard written as "value below the
// minimum"; the tables below feed it in for that reason.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

const std::map<int, const ControlClass*>& DeckClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Building> building("Building");
    static const ControlClassOf<Deck> deck("Deck");
    static const ControlClassOf<DeckStairs> stairs("DeckStairs");
    // Both the deck and its stairs need an entry, because the tests that reopen a scene text have
    // the two created from it.
    static const std::map<int, const ControlClass*> classes = {{kClassScene, &scene},
                                                               {kClassTerrain, &terrain},
                                                               {kClassBuilding, &building},
                                                               {kClassDeck, &deck},
                                                               {kClassDeckStairs, &stairs}};
    return classes;
}

// A rectangle's corners from (x, z), counter-clockwise seen from above, or the other way.
std::vector<Vec3> Rectangle(float x, float z, float width, float depth, bool reversed = false) {
    // Unreversed, edge 0 is the front at the smaller z and edge 1 the side at the larger x.
    // Reversed, the front becomes edge 2 and runs towards -x, so code that takes the outside from
    // the edge's direction is tried both ways.
    std::vector<Vec3> p = {Vec3(x, 0, z), Vec3(x + width, 0, z), Vec3(x + width, 0, z + depth), Vec3(x, 0, z + depth)};
    if (reversed) std::reverse(p.begin(), p.end());
    return p;
}

// The flat lot with the real deck classes, a software device, the package's deck-board twin of
// wood12 and the ball cap.
class DeckTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        // The files are in the store before the scene starts, so they are there when the first
        // deck asks for its textures and caps. Without a board twin a deck falls back to its plain
        // texture, as the wood11 case further down shows.
        data.files->Add("data\\deck_fence\\board\\wood12_boards.jpg",
                        modeltest::GeneratedFile("data/deck_fence/board/wood12_boards.jpg"));
        data.files->Add(Deck::kCapRound, modeltest::GeneratedFile("data/deck_fence/fence_model/fence_cap_round.ism"));
        Start(DeckClasses());
        ASSERT_NE(scene->GetTerrain(), nullptr);
        scene->Update();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    // Cap style 2 is the ball top, counting from None at 0, and it matches the cap model that
    // SetUp stores. The class table's own default is 1.
    Deck* AddDeck(const std::vector<Vec3>& points, float elevation, bool railings = true, int capStyle = 2) {
        auto* deck = Make<Deck>();
        deck->InitFromTool(points, Deck::kDefaultTexture, elevation, 0.0f, capStyle, railings);
        scene->AddObject(deck, true);
        return deck;
    }
    // As the Add tool makes them: the settings, hung on the nearest deck edge, into the scene;
    // then the frame in which the deck opens its railing for them.
    DeckStairs* AddStairs(const Vec3& at, float width = 36, bool autoHeight = true, float height = 36,
                          float rise = 7, float run = 7) {
        auto* stairs = Make<DeckStairs>();
        // With auto height on, the passed height has no effect: on a deck 30 high the flight comes
        // out 30 high, not 36. SetParams also takes rise and run before the height, unlike this
        // helper.
        stairs->SetParams(width, rise, run, autoHeight, height, true, true);
        // Hung before they join the scene, because stairs that have no deck delete themselves in
        // an update.
        stairs->AttachToNearestDeck(at);
        scene->AddObject(stairs, true);
        scene->Update();
        return stairs;
    }
    static Vec3 Origin(DeckStairs* stairs) { return stairs->GetMatrix()->GetTranslation(); }
    // Counts direct children of the root only and expects a model that has been built; neither a
    // null model nor a missing root is caught.
    static int CountNodes(Model* model, const char* name) {
        int count = 0;
        for (const auto& child : model->GetRootNode()->Children()) count += child->GetName() == name ? 1 : 0;
        return count;
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
};

void ExpectNearVec(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The railing pieces on the edge z = 0 of a 120-inch rectangle from the origin, as x ranges.
std::vector<std::pair<float, float>> FrontRailing(const std::vector<Vec3>& points, const std::vector<std::uint8_t>& flags) {
    // Flag i belongs to the edge from point i to the next, and the last edge closes the outline.
    // An opening cuts the front edge into several edges on the same line, so each flagged one is a
    // piece of railing and an unflagged one is a gap.
    std::vector<std::pair<float, float>> out;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec3& a = points[i];
        const Vec3& b = points[(i + 1) % points.size()];
        // The exact comparison with 0 works because points inserted on this edge keep its z of 0.
        if (flags[i] && a.z == 0.0f && b.z == 0.0f) out.emplace_back(a.x, b.x);
    }
    return out;
}

TEST(DeckRailing, StairsOpenTheRailingOfTheirEdgeAndTheRailingRestartsWithTheEdgesOwnFlag) {
    using Spans = std::vector<std::pair<float, float>>;
    struct Row {
        const char* name;
        // An opening is the edge's index, the place along the edge as a fraction, and the stairs'
        // width.
        std::vector<Deck::StairOpening> openings;
        Spans railing;
    };
    // Half an opening is half the width plus 1.75. For 36 at the middle of 120 that is 60 - 19.75
    // = 40.25 and 60 + 19.75 = 79.75; for 24 at 0.6 it is 72 - 13.75 = 58.25 and 72 + 13.75 =
    // 85.75. An opening that runs past a corner is cut off there.
    const Row rows[] = {
        {"36 wide at the middle", {{0, 0.5f, 36}}, {{0, 40.25f}, {79.75f, 120}}},
        {"at the edge's start", {{0, 0.0f, 36}}, {{19.75f, 120}}},
        {"at its end", {{0, 1.0f, 36}}, {{0, 100.25f}}},
        // The second stair's restart is the edge's railing even though the first one took the
        // railing away from the edge's start.
        {"one at the start, one further on", {{0, 0.0f, 36}, {0, 0.6f, 24}}, {{19.75f, 58.25f}, {85.75f, 120}}},
        {"in the list's other order", {{0, 0.6f, 24}, {0, 0.0f, 36}}, {{19.75f, 58.25f}, {85.75f, 120}}},
        // Overlapping openings are one: no piece of railing inside the second stair.
        {"overlapping", {{0, 0.5f, 36}, {0, 0.6f, 36}}, {{0, 40.25f}, {91.75f, 120}}},
        {"a stair on another edge", {{1, 0.5f, 36}}, {{0, 120}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Vec3> points = Rectangle(0, 0, 120, 96);
        std::vector<std::uint8_t> flags(4, 1);
        // Points and flags grow together here; FrontRailing reads them by the same index, so they
        // must stay equally long.
        Deck::OpenRailings(points, flags, row.openings);
        const Spans spans = FrontRailing(points, flags);
        ASSERT_EQ(spans.size(), row.railing.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].first, row.railing[i].first, 1e-3f);
            EXPECT_NEAR(spans[i].second, row.railing[i].second, 1e-3f);
        }
    }
}

TEST(DeckRailing, BalustersKeepEveryGapWithinTheSpacingAndANegativeSpacingCountsAsNone) {
    struct Row {
        float length, spacing;
        int balusters;
    };
    // The counts fit the length divided by spacing plus 1, rounded down: 96 / 5 = 19.2 gives 19. A
    // spacing of -1 would divide by zero and -0.5 would double the count, so both count as 0, as
    // NaN does. An endless length gives 0, since infinity has no integer value.
    const Row rows[] = {{120, 4, 24}, {96, 4, 19}, {120, 0, 120}, {120, -1, 120}, {120, -0.5f, 120},
                        {120, kNaN, 120}, {0, 4, 0}, {kInf, 4, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(Deck::BalusterCount(row.length, row.spacing), row.balusters) << row.length << " " << row.spacing;
    }
}

TEST_F(DeckTest, ARailedDeckHasARailingPerEdgePostsWithCapsAndSupportPostsOnItsGridEitherWinding) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        // The deck stands away from the origin, and the positions checked below are taken relative
        // to its corner at 1000.
        Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96, reversed), 30.0f);
        scene->Update();
        EXPECT_FLOAT_EQ(deck->DeckHeight(), 30.0f);
        Model* model = deck->GetModel();
        ModelNode* body = model->FindNode("Deck");
        ASSERT_NE(body, nullptr);
        // Four railings, then the boards and the frame.
        EXPECT_EQ(body->Meshes().size(), 6u);
        EXPECT_EQ(CountNodes(model, "Cap"), 4);
        const Deck::BuildReport& built = deck->LastBuild();
        std::vector<int> balusters;
        for (const auto& railing : built.railings) balusters.push_back(railing.balusters);
        // The railings come in edge order, which changes with the winding, so the counts are
        // sorted before comparing.
        std::sort(balusters.begin(), balusters.end());
        EXPECT_EQ(balusters, (std::vector<int>{19, 19, 24, 24}));
        for (const auto& railing : built.railings) {
            // Every gap 4.8 inches on the long edges (120 / 25).
            if (railing.balusters == 24) {
                // 24 balusters divide the edge into 25 equal steps.
                EXPECT_NEAR(railing.start.Distance(railing.end) / 25.0f, 4.8f, 1e-4f);
            }
        }
        EXPECT_EQ(built.posts.size(), 4u);
        std::vector<std::pair<float, float>> supports;
        // z goes first in the pair, so sorting orders the posts row by row, in the order of the
        // expected list.
        for (const Vec3& p : built.supportPosts) supports.emplace_back(p.z - 1000.0f, p.x - 1000.0f);
        std::sort(supports.begin(), supports.end());
        // Along x the posts run from 7 to 120 - 7 = 113 in three steps of 106 / 3 = 35.333. Along
        // z the rows stand at 7 and 48 further on, at 55.
        const std::vector<std::pair<float, float>> expected = {{7, 7},  {7, 42.333f},  {7, 77.667f},  {7, 113},
                                                               {55, 7}, {55, 42.333f}, {55, 77.667f}, {55, 113}};
        ASSERT_EQ(supports.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(supports[i].first, expected[i].first, 1e-2f);
            EXPECT_NEAR(supports[i].second, expected[i].second, 1e-2f);
        }
        // The outline is drawn and picked at deck level.
        for (const Vec3& p : deck->GetShape()->WorldPoints()) EXPECT_FLOAT_EQ(p.y, 30.0f);
        // The next round puts its deck in the same place, so this one has to go first.
        scene->DeleteObject(deck, true);
    }
}

TEST_F(DeckTest, SupportPostsStandOnlyWhereTheGroundIsMoreThanAnInchBelowAndTheDeckIsWideEnough) {
    struct Row {
        const char* name;
        float width, depth, elevation;
        bool posts;
    };
    // The underside is 9.5 below the surface.
    const Row rows[] = {{"ground an inch below", 120, 96, 10.5f, false},
                        {"ground just over an inch below", 120, 96, 10.6f, true},
                        {"under 14 wide", 13.9f, 96, 30, false},
                        {"under 14 deep", 120, 13.9f, 30, false},
                        {"14.5 wide", 14.5f, 96, 30, true}};
    // The first two rows leave 10.5 - 9.5 = 1 and 10.6 - 9.5 = 1.1 under the deck, and 1 itself is
    // not enough. The limit of 14 is twice the 7 that posts stand in from an edge, so at 13.9 the
    // two insets would cross.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Deck* deck = AddDeck(Rectangle(1000, 1000, row.width, row.depth), row.elevation);
        scene->Update();
        EXPECT_EQ(!deck->LastBuild().supportPosts.empty(), row.posts);
        scene->DeleteObject(deck, true);
    }
}

TEST_F(DeckTest, AStairHangsOnItsEdgeFacingIntoTheDeckAndOpensTheRailingThere) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96, reversed), 30.0f);
        scene->Update();
        DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
        ASSERT_EQ(stairs->HostDeck(), deck);
        const Matrix& frame = *stairs->GetMatrix();
        // The click was 10 in front of the edge and on the ground; the stairs take the edge's line
        // and the deck's height.
        ExpectNearVec(frame.GetTranslation(), Vec3(1060, 30, 1000), 1e-3f);
        // The axes are the rows of the matrix.
        const Vec3 x(frame.m[0][0], frame.m[0][1], frame.m[0][2]);
        const Vec3 y(frame.m[1][0], frame.m[1][1], frame.m[1][2]);
        const Vec3 z(frame.m[2][0], frame.m[2][1], frame.m[2][2]);
        ExpectNearVec(y, Vec3(0, 1, 0), 1e-5f);
        ExpectNearVec(z, Vec3(0, 0, 1), 1e-5f);  // into the deck
        // With x equal to y cross z the frame is a plain rotation for both windings; a mirrored
        // one would turn the stairs' faces inside out.
        ExpectNearVec(x, y.Cross(z), 1e-5f);
        // The railing of that edge stops and restarts 19.75 either side, with posts there.
        int cuts = 0;
        for (const auto& railing : deck->LastBuild().railings) {
            for (const Vec3& end : {railing.start, railing.end}) {
                // The winding decides whether a cut is the start or the end of its railing, so
                // both ends are tried. The cuts lie at 1060 - 19.75 and 1060 + 19.75.
                if (std::fabs(end.z - 1000) < 1e-3f && (std::fabs(end.x - 1040.25f) < 1e-3f || std::fabs(end.x - 1079.75f) < 1e-3f)) ++cuts;
            }
        }
        EXPECT_EQ(cuts, 2);
        // Four corners and one post at either side of the opening.
        EXPECT_EQ(deck->LastBuild().posts.size(), 6u);
        scene->DeleteObject(deck, true);
        // Carries out the waiting changes now, so the next round starts without leftovers of this
        // deck and its stairs.
        scene->ApplyPendingChanges(true);
    }
}

TEST(DeckStairsSteps, TheFlightHasEqualRisesNoneAboveTheLargestAndABoundedCount) {
    struct Row {
        const char* name;
        float height, rise, run;
        bool built;
        int treads;
        float stepRise, totalRun;
    };
    const Row rows[] = {
        {"36 high", 36, 7, 7, true, 5, 6, 35},
        {"lower than one rise", 6.5f, 7, 7, true, 0, 6.5f, 0},
        {"exactly one rise", 7, 7, 7, true, 0, 7, 0},
        // A rise below the least one (0 is what a file without the key gives) builds with 4.
        {"rise 0", 36, 0, 7, true, 8, 4, 56},
        {"rise not a number", 36, kNaN, 7, true, 8, 4, 56},
        {"very high", 1.0e6f, 7, 7, true, 600, 1.0e6f / 601.0f, 4200},
        {"height not a number", kNaN, 7, 7, false, 0, 0, 0},
        {"endless height", kInf, 7, 7, false, 0, 0, 0},
        {"no height", 0, 7, 7, false, 0, 0, 0},
    };
    // The number of rises is height over rise, rounded up, and there is one tread fewer: 36 / 7
    // gives 6 rises of 6, 5 treads and a run of 35. With the least rise of 4, 36 gives 9 rises and
    // 8 treads. The very high flight stops at 600 treads, and there the bound wins over the
    // largest rise.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh value for each row, so the refused heights must leave zeros behind and cannot
        // show the result of the row before.
        DeckStairs::Steps steps;
        EXPECT_EQ(DeckStairs::ComputeSteps(row.height, row.rise, row.run, steps), row.built);
        EXPECT_EQ(steps.treads, row.treads);
        EXPECT_NEAR(steps.stepRise, row.stepRise, 1e-3f);
        EXPECT_NEAR(steps.totalRun, row.totalRun, 1e-3f);
    }
}

TEST_F(DeckTest, AutoHeightFindsTheGroundDownTheSlopeAndTheRailingsFollowTheDeck) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
    EXPECT_NEAR(stairs->Height(), 30.0f, 1e-3f);
    // A reference to the stairs' own report, so it is read here before the edits below; later
    // checks ask LastBuild again.
    const DeckStairs::BuildReport& built = stairs->LastBuild();
    // 30 / 7 rounds up to 5 rises of 6, which makes 4 treads of 7 and a run of 28.
    EXPECT_EQ(built.steps.treads, 4);
    EXPECT_NEAR(built.steps.stepRise, 6.0f, 1e-4f);
    EXPECT_NEAR(built.steps.totalRun, 28.0f, 1e-4f);
    EXPECT_EQ(built.railings, 2);
    EXPECT_TRUE(built.slopedRails);
    EXPECT_EQ(built.balusters, 5);  // int(28 / 5)
    EXPECT_EQ(CountNodes(stairs->GetModel(), "Cap"), 2);
    ASSERT_NE(stairs->GetModel()->FindNode("Stairs"), nullptr);
    EXPECT_EQ(stairs->GetModel()->FindNode("Stairs")->Meshes().size(), 2u);

    // The deck's spacing decides the stairs' balusters; a negative one counts as none.
    deck->SetProperty(Deck::kPropIdRailSpacing, "-0.5", nullptr);
    // A change to the deck reaches its stairs in the scene's update. The stairs' own properties
    // further down take effect without one.
    scene->Update();
    // With the spacing taken as 0 the divisor is 1, so the run of 28 gives 28 balusters.
    EXPECT_EQ(stairs->LastBuild().balusters, 28);
    // A deck without caps gives stairs without caps.
    deck->SetProperty(Deck::kPropIdCapStyle, "0", nullptr);
    scene->Update();
    EXPECT_EQ(CountNodes(stairs->GetModel(), "Cap"), 0);

    // A flight lower than one rise: one tread, no sloped rails or balusters.
    stairs->SetProperty(DeckStairs::kPropIdAutoHeight, "0", nullptr);
    stairs->SetProperty(DeckStairs::kPropIdHeight, "6.5", nullptr);
    EXPECT_EQ(stairs->LastBuild().steps.treads, 0);
    EXPECT_FALSE(stairs->LastBuild().slopedRails);
    EXPECT_EQ(stairs->LastBuild().balusters, 0);
    // Even with the tread count at 0 the second mesh still holds triangles.
    EXPECT_GT(stairs->GetModel()->FindNode("Stairs")->Meshes()[1]->GetIndexCount(), 0);
    // Rise 0 still makes a bounded flight.
    stairs->SetProperty(DeckStairs::kPropIdHeight, "36", nullptr);
    stairs->SetProperty(DeckStairs::kPropIdRise, "0", nullptr);
    EXPECT_EQ(stairs->LastBuild().steps.treads, 8);
}

TEST_F(DeckTest, StairsSlideAlongTheirOwnDeckAndFollowItsDragsAndPointEdits) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    // The decks stand 60 apart, from x = 1120 to x = 1180.
    Deck* other = AddDeck(Rectangle(1180, 1000, 120, 96), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
    ASSERT_EQ(stairs->HostDeck(), deck);

    // Moved nearer the other deck, the stairs stay on the line of their own deck's nearest edge.
    stairs->SetMatrix(Matrix::Translation(Vec3(1160, 0, 1050)));
    EXPECT_EQ(stairs->HostDeck(), deck);
    ExpectNearVec(Origin(stairs), Vec3(1120, 30, 1050), 1e-3f);
    // (1050 - 1000) / 96 along the side edge.
    EXPECT_NEAR(stairs->GetAttachment()->fraction, 0.5208f, 1e-3f);
    // Past the end of the edge, still on its line.
    stairs->SetMatrix(Matrix::Translation(Vec3(1200, 0, 985)));
    ExpectNearVec(Origin(stairs), Vec3(1200, 30, 1000), 1e-3f);
    stairs->SetMatrix(Matrix::Translation(Vec3(1030, 0, 990)));
    scene->Update();

    // A drag moves the stairs by their matrix at once, at the same place on the edge.
    deck->BeginEdit(2);
    // The stairs stood at x = 1030, so the drag by 40 must bring them to 1070.
    deck->SetMatrix(Matrix::Translation(Vec3(40, 0, 0)));
    scene->Update();
    ExpectNearVec(Origin(stairs), Vec3(1070, 30, 1000), 1e-3f);
    deck->EndEdit();
    // Ending the drag must not move the stairs a second time, so the same position is expected
    // again.
    scene->Update();
    ExpectNearVec(Origin(stairs), Vec3(1070, 30, 1000), 1e-3f);
    EXPECT_EQ(other->StairHandles().size(), 0u);

    // Deleting the point that starts the stairs' edge moves them to the nearest edge left.
    deck->DeletePoint(0, true);
    scene->Update();
    EXPECT_EQ(stairs->HostDeck(), deck);
    // The stairs remember a point id, and the deleted point's id is gone, so the attachment must
    // have changed to one that is still found; -1 means not found.
    EXPECT_NE(deck->GetShape()->FindPointById(stairs->GetAttachment()->pointId), -1);
    EXPECT_TRUE(scene->PendingDeletes().empty());
}

TEST_F(DeckTest, NewStairsGoToTheDeckWithTheNearestEdgeNotTheNearestEdgeLine) {
    // The far deck's front edge lies on the line z = 1000, 5 from the click; the near deck's
    // nearest edge itself is 40 away.
    AddDeck(Rectangle(2000, 1000, 120, 96), 30.0f);
    // This deck covers z from 900 to 955, so its back edge is the nearest to the click at z = 995.
    Deck* nearDeck = AddDeck(Rectangle(1000, 900, 120, 55), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 995));
    EXPECT_EQ(stairs->HostDeck(), nearDeck);
    ExpectNearVec(Origin(stairs), Vec3(1060, 30, 955), 1e-3f);
}

TEST_F(DeckTest, ADeckWithStairsWritesBackTheSameTextAndTheStairsFindTheirDeckAgain) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    // Differs from the 36 that a new deck gets, so a value lost on the way would show.
    deck->SetProperty(Deck::kPropIdRailHeight, "40", nullptr);
    scene->Update();
    AddStairs(Vec3(1060, 0, 990));
    // Ten outside the side edge at x = 1120, with a width and a fixed height of its own, so the
    // two stairs differ in both settings and edge.
    AddStairs(Vec3(1130, 0, 1040), 48, false, 24);
    const std::string text = SceneText(*scene);
    const std::vector<std::string> lines = scenetest::EntryLines(text, "Deck");
    // Stops the test before the fixed line positions below are read. They tie the test to the
    // order in which the keys are written.
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[4], "Texture=data\\deck_fence\\wood12.jpg");
    EXPECT_EQ(lines[7], "BoardDir=0.000000");
    EXPECT_EQ(lines[8], "RailHeight=40.000000");

    ASSERT_TRUE(OpenText(text));
    scene->Update();
    const std::vector<Deck*> decks = All<Deck>();
    ASSERT_EQ(decks.size(), 1u);
    const std::vector<DeckStairs*> stairs = All<DeckStairs>();
    ASSERT_EQ(stairs.size(), 2u);
    for (DeckStairs* s : stairs) EXPECT_EQ(s->HostDeck(), decks[0]);
    EXPECT_EQ(decks[0]->StairHandles().size(), 2u);
    // Four corners plus two posts at each of the two openings.
    EXPECT_EQ(decks[0]->LastBuild().posts.size(), 8u);  // both openings, posts at their ends
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

TEST_F(DeckTest, AFileWithoutTheSizeKeysGivesZeroesAndStairsWithoutTheirDeckHangOnTheNearest) {
    AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    AddStairs(Vec3(1060, 0, 990));
    std::string text = SceneText(*scene);
    for (const char* key : {"FrameHeight=9.500000\n", "RailHeight=36.000000\n", "RailSpacing=4.000000\n"}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        // The line goes with its line break, so the rest of the record stays well formed.
        text.erase(at, std::string(key).size());
    }
    // The stairs' host handle names no object of the file.
    const std::vector<std::string> lines = scenetest::EntryLines(text, "DeckStairs");
    // The handle of the deck is the fourth and third line from the end of the stairs' record, so a
    // key added behind it would shift these positions.
    const std::string stored = lines[lines.size() - 4] + "\n" + lines[lines.size() - 3] + "\n";
    // Searches from the end, so an equal pair of lines earlier in the text is left alone.
    const size_t at = text.rfind(stored);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, stored.size(), "Index=77\nMagic=12345\n");
    ASSERT_TRUE(OpenText(text));
    scene->Update();
    Deck* loaded = All<Deck>().at(0);
    // Missing keys read as 0 and not as a new deck's values.
    EXPECT_EQ(loaded->FrameHeight(), 0.0f);
    EXPECT_EQ(loaded->RailHeight(), 0.0f);
    EXPECT_EQ(loaded->RailSpacing(), 0.0f);
    // With an unknown handle the stairs look for the nearest deck, and the empty delete list below
    // shows that they were not taken for orphans.
    EXPECT_EQ(All<DeckStairs>().at(0)->HostDeck(), loaded);
    EXPECT_TRUE(scene->PendingDeletes().empty());
}

// What a deck and its stairs draw: under simplified drawing an unselected one is only its
// white box; otherwise its model, and a selected deck its white outline over it. (The stairs'
// selection mark is a screen rectangle, which the view's frame draws and a picture does not.)
TEST_F(DeckTest, DrawingShowsTheModelTheBoxOrTheSelectionMark) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
    struct Case {
        bool simplified, selected;
        bool model, white;
    };
    // The last row shows that a selection brings the model back even under simplified drawing.
    const Case cases[] = {
        {false, false, true, false}, {false, true, true, true}, {true, false, false, true}, {true, true, true, true}};
    for (Object* object : std::vector<Object*>{deck, stairs}) {
        const Vec3 centre = object->GetBounds().Center();
        // Drawing happens inside RenderToBitmap, through this callback. It refers to the loop's
        // own variable, which is why it is cleared at the end of the test.
        drawHost.draw = [&](RenderContext& rc) { object->Render(rc); };
        for (const Case& c : cases) {
            gSettings->drawFlags = c.simplified ? AppSettings::kSimplifiedDrawing : 0u;
            object->SetSelected(c.selected);
            const auto bitmap = device->Device().RenderToBitmap(
                modeltest::LookingAt(centre + Vec3(0, 150, -250), centre), nullptr, 96, 96, 0xFF000000u);
            ASSERT_TRUE(bitmap);
            int white = 0, model = 0;
            for (int y = 0; y < bitmap->height; ++y) {
                for (int x = 0; x < bitmap->width; ++x) {
                    // Alpha is masked off. The background is black, so pure white counts as box or
                    // outline, and any other colour that is not black counts as model.
                    const std::uint32_t pixel = bitmap->Pixel(x, y) & 0xFFFFFFu;
                    white += pixel == 0xFFFFFFu ? 1 : 0;
                    model += pixel != 0xFFFFFFu && pixel != 0 ? 1 : 0;
                }
            }
            const std::string what = std::string(object == deck ? "deck" : "stairs") + ", simplified " +
                                     (c.simplified ? "on" : "off") + ", " + (c.selected ? "selected" : "unselected");
            EXPECT_EQ(model > 0, c.model) << what << ": " << model << " model pixels";
            // Selected stairs are left out, because the white that the table expects for them is
            // not part of a picture.
            if (object == deck || !c.selected) {
                EXPECT_EQ(white > 0, c.white) << what << ": " << white << " white pixels";
            }
        }
        object->SetSelected(false);
    }
    // The settings are global, so the flag has to be put back for the tests that follow.
    gSettings->drawFlags = 0;
    drawHost.draw = nullptr;
}

TEST_F(DeckTest, DeletingTheDeckTakesItsStairsAndUndoHangsThemBack) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
    // The deck alone is selected; the stairs have to go along as its dependents.
    deck->SetSelected(true);
    scene->DeleteSelection();
    scene->ApplyPendingChanges(true);
    EXPECT_FALSE(scene->Contains(deck));
    EXPECT_FALSE(scene->Contains(stairs));

    gUndoHistory.Undo();
    scene->ApplyPendingChanges(true);
    // The old pointers are still the ones to ask for, because undo puts the same objects back and
    // not copies of them.
    ASSERT_TRUE(scene->Contains(deck));
    ASSERT_TRUE(scene->Contains(stairs));
    EXPECT_EQ(stairs->HostDeck(), deck);
    EXPECT_EQ(deck->StairHandles().size(), 1u);
    scene->Update();
    EXPECT_TRUE(scene->PendingDeletes().empty());
    // Six posts again: the four corners and the two at the opening, so the deck has taken the
    // returned stairs into account.
    EXPECT_EQ(deck->LastBuild().posts.size(), 6u);
}

TEST_F(DeckTest, StairsWhoseDeckIsGoneDeleteThemselvesWithALogLine) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
    Log();
    // Unlike DeleteSelection in the undo test, this removes the deck alone and leaves the stairs
    // in the scene.
    scene->DeleteObject(deck, true);
    scene->Update();
    const std::string log = Log();
    EXPECT_NE(log.find("Deleting orphaned deck stairs"), std::string::npos) << log;
    // The stairs notice the loss in their update and only queue themselves; they leave the scene
    // when the pending changes are applied.
    ASSERT_EQ(scene->PendingDeletes().size(), 1u);
    EXPECT_EQ(scene->PendingDeletes()[0], stairs);
}

TEST_F(DeckTest, TheWalkClimbsTheStairsOntoTheDeck) {
    AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    DeckStairs* stairs = AddStairs(Vec3(1060, 0, 990));
    ASSERT_EQ(stairs->LastBuild().steps.treads, 4);
    // GroundHeight answers with the walking eye height on top, so it is taken off to get the
    // surface itself.
    const float walk = gSettings->rtViewWalkHeight;
    // The flight runs 28 out from the edge at z = 1000, down to z = 972, so z = 950 is still open
    // lawn at height 0.
    float previous = RealtimeTool::GroundHeight(Vec3(1060, 200, 950)) - walk;
    EXPECT_NEAR(previous, 0.0f, 1e-3f);
    // From the lawn in front of the flight up to the middle of the deck, an inch at a time: the
    // walk never drops and never climbs more than one step at once.
    for (float z = 951; z <= 1050; z += 1) {
        const float ground = RealtimeTool::GroundHeight(Vec3(1060, 200, z)) - walk;
        EXPECT_GE(ground, previous - 1e-3f) << z;
        // One step of this flight is 30 / 5 = 6; the extra 1 is slack on top of it.
        EXPECT_LE(ground - previous, 6.0f + 1.0f + 1e-3f) << z;
        previous = ground;
    }
    EXPECT_NEAR(previous, 30.0f, 1e-3f);
}

TEST_F(DeckTest, TheBoardsUseTheTexturesBoardTwinWhenThereIsOne) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    // The twin lies in a board folder beside the texture and has _boards added to its name.
    EXPECT_EQ(Deck::BoardTextureName("data\\deck_fence\\wood12.jpg"), "data\\deck_fence\\board\\wood12_boards.jpg");
    ASSERT_NE(deck->GetBoardTexture(), nullptr);
    EXPECT_EQ(deck->GetBoardTexture()->Name(), "data\\deck_fence\\board\\wood12_boards.jpg");
    deck->SetTexture("data\\deck_fence\\wood11.jpg");
    // The test adds no twin for wood11, so the boards share the deck's own texture.
    EXPECT_EQ(deck->GetBoardTexture(), deck->GetTexture());
}

TEST_F(DeckTest, EveryCornerStaysSharpAndAPlacementThatCannotBeInvertedIsRefused) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    Shape* shape = deck->GetShape();
    // The blunted corner is point 1 while point 2 is the selected one, so a rebuild that sharpened
    // the selection alone would fail here.
    shape->SetPointSharpness(1, 0.0f);
    shape->SetPointSelected(2, true);
    scene->SetEditPoints(true);
    deck->Rebuild();
    for (float s : shape->Sharpness()) EXPECT_EQ(s, 1.0f);
    scene->SetEditPoints(false);

    // Copied by value, because GetMatrix points at the deck's live matrix and would compare equal
    // to itself.
    const Matrix before = *deck->GetMatrix();
    Log();
    // A scale of 0 along x flattens space, so the matrix has no inverse.
    deck->SetMatrix(Matrix::Scaling(0, 1, 1));
    EXPECT_EQ(*deck->GetMatrix(), before);
    EXPECT_NE(Log().find("cannot be inverted"), std::string::npos);
}

TEST_F(DeckTest, RailingEditsInEditPointsModeChangeOnlyTheSelectedEdges) {
    Deck* deck = AddDeck(Rectangle(1000, 1000, 120, 96), 30.0f);
    scene->Update();
    std::string text;
    deck->GetProperty(Deck::kPropIdRailing, text, nullptr);
    // The railing value is kept as a float per edge, so the flag reads as a number with six
    // decimals.
    EXPECT_EQ(text, "1.000000");
    // The edge from point 1 to point 2: both its points are selected.
    deck->GetShape()->SetPointSelected(1, true);
    deck->GetShape()->SetPointSelected(2, true);
    scene->SetEditPoints(true);
    deck->SetProperty(Deck::kPropIdRailing, "0", nullptr);
    scene->SetEditPoints(false);
    scene->Update();
    EXPECT_EQ(deck->LastBuild().railings.size(), 3u);
    // Edge 1 is the one edge with both ends selected. Edges 0 and 2 share one end with it and must
    // keep their railing.
    EXPECT_EQ(deck->GetShape()->GetChannel(Deck::kRailingChannel).values, (std::vector<float>{1, 0, 1, 1}));
}

TEST_F(DeckTest, TheClassTablesHoldTheirRowsAndDefaults) {
    struct Row {
        const PropList* table;
        std::vector<int> ids;
        const char* title;
    };
    const Row rows[] = {{&Deck::PropertyTable(), {2, 3, 4, 5, 6, 7, 8, 9}, "Add Deck"},
                        {&DeckStairs::PropertyTable(), {2, 3, 4, 5, 6, 7, 8, 9, 10}, "Add Deck Stairs"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        std::vector<int> ids;
        for (const PropEntry& e : row.table->Entries()) ids.push_back(e.id);
        // Both the ids and their order are compared, since rows are also read by position, as
        // below.
        EXPECT_EQ(ids, row.ids);
        EXPECT_EQ((*row.table)[0].value, row.title);
    }
    const PropList& deck = Deck::PropertyTable();
    EXPECT_EQ(deck[2].value, "data\\deck_fence\\wood12.jpg");
    // The choices are counted from None at 0, so the default 1 is the flat top. The spaces in the
    // text belong to the stored value.
    EXPECT_EQ(deck[5].params, "Cap style,None, Flat Top, Ball Top, Pyramid ");
    EXPECT_EQ(deck[5].value, "1");
    EXPECT_EQ(DeckStairs::PropertyTable()[2].value, "36.000000");
}

}  // namespace
