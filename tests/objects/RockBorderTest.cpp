// Rock borders: the rocks laid along the draped outline, the walk's ends, the pond's shared
// use of the placement, the properties and the scene-file keys; and one scene holding every
// placed-model class read back to the same text.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/SceneWriter.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/objects/PlacedModelTestSupport.h"

namespace {

using namespace placedtest;

// Checks rock laying at two levels: directly, by calling RockBorder::PlaceRocks on a bare model,
// and through borders and ponds living in the fixture's scene. Results are judged by the returned
// rock count, vertex totals and bounding boxes, so no test depends on the exact position of a
// single rock. The later tests write the scene as text, open that text and compare what is written
// again. Opening text replaces the scene's objects, so they are fetched anew with All after it.
// The path below is the template file that a smooth border takes its rocks from.
constexpr const char* kSmoothStrip = "data\\rock\\rockborder\\rock border2.ism";

// The vertices of every rock laid into the model.
int VertexCount(Model* model) {
    // The total stands in for a rock count where PlaceRocks ran inside a border and its return
    // value is out of reach. It compares fairly only between models laid from the same template.
    int n = 0;
    std::vector<Mesh*> meshes;
    model->GetMeshes(meshes);
    for (Mesh* m : meshes) n += m->GetVertexCount();
    return n;
}

// A strip of `count` rocks flat in x, all on x = 0: a template without length.
std::string FlatStrip(int count) {
    // Each box has x from 0 to 0, so the strip has no extent to advance by. With count 3 the boxes
    // span z -2..2, 3..7 and 8..12, all 3 high.
    Model model("");
    model.MakeEmpty();
    for (int i = 0; i < count; ++i) {
        auto node = std::make_unique<ModelNode>("rock" + std::to_string(i), &model);
        node->AddMesh(lmtest::Box(Vec3(0, 0, -2 + 5.0f * i), Vec3(0, 3, 2 + 5.0f * i)));
        model.GetRootNode()->AddChild(std::move(node));
    }
    // The model becomes file bytes, held in a string built from iterators so that zero bytes
    // inside survive.
    const auto bytes = modeltest::Written(model);
    return std::string(bytes.begin(), bytes.end());
}

class RockBorderTest : public PlacedFixture {
protected:
    // A model outside any border, so a test can lay rocks without a scene object.
    Model* Target() { return App::CreateModel("RockBorderTarget"); }
};

TEST_F(RockBorderTest, RocksKeepTheTemplatesSizeAndSpacingAt12AndDoubleBothAt24) {
    Model* target = Target();
    const std::vector<Vec3> line = {Vec3(100, 0, 500), Vec3(1300, 0, 500)};
    struct Row {
        float size;
        int rocks;
        float depth;   // the z extent of all rocks
        float height;  // the tallest rock
    } rows[] = {{12, 0, 0, 0}, {24, 0, 0, 0}};
    for (Row& row : rows) {
        // The last two arguments are the smooth flag and whether to empty the model first.
        // Emptying matters here because both sizes share one target.
        row.rocks = RockBorder::PlaceRocks(target, nullptr, line, row.size, false, true);
        const BoundingBox box = target->GetBounds();
        ASSERT_TRUE(box.IsValid());
        row.depth = box.max.z - box.min.z;
        // The top alone serves as the height because the line lies at y 0.
        row.height = box.max.y;
        // Every rock lies along the line, none before its start.
        EXPECT_GE(box.min.x, 100.0f - row.size) << row.size;
        // Rocks have width of their own, so they may overhang either end of the line by up to one
        // size.
        EXPECT_LE(box.max.x, 1300.0f + row.size) << row.size;
    }
    // Six rocks per strip of about 70 inches at size 12: about 17 strips over 1200 inches.
    EXPECT_GT(rows[0].rocks, 90);
    // 1200 / 70 is about 17.1 strips, times 6 gives about 103 rocks, inside the open range 90 to
    // 110.
    EXPECT_LT(rows[0].rocks, 110);
    // At 24 a strip is twice as long, so about half the rocks fit. The count is whole, so halving
    // an odd number such as 103 needs the tolerance of one.
    EXPECT_NEAR(static_cast<float>(rows[1].rocks), rows[0].rocks / 2.0f, 1.0f);
    EXPECT_NEAR(rows[1].depth, rows[0].depth * 2.0f, 0.01f * rows[0].depth);
    EXPECT_NEAR(rows[1].height, rows[0].height * 2.0f, 0.01f * rows[0].height);
}

TEST_F(RockBorderTest, TheWalkAlwaysEndsAndPlacesTheFirstRockWhenItCannotAdvance) {
    // Put in place before any row runs; only the last row asks for smooth rocks and so meets this
    // flat strip.
    files->Add(kSmoothStrip, FlatStrip(3));
    struct Row {
        const char* what;
        std::vector<Vec3> path;
        float size;
        bool smooth;
        int rocks;
    } rows[] = {
        {"a path under two points: nothing", {Vec3(5, 0, 5)}, 12, false, 0},
        {"no path: nothing", {}, 12, false, 0},
        {"a path shorter than the first rock's distance: one rock", {Vec3(0, 0, 0), Vec3(1, 0, 0)}, 12, false, 1},
        {"size 0 (no Size in the file): one rock", {Vec3(0, 0, 0), Vec3(500, 0, 0)}, 0, false, 1},
        {"a negative size: one rock", {Vec3(0, 0, 0), Vec3(500, 0, 0)}, -12, false, 1},
        {"a template without length: one rock", {Vec3(0, 0, 0), Vec3(500, 0, 0)}, 12, true, 1},
    };
    Model* target = Target();
    for (const Row& row : rows) {
        // A walk that could not advance would never return, so reaching the comparison is itself
        // part of the check.
        EXPECT_EQ(RockBorder::PlaceRocks(target, nullptr, row.path, row.size, row.smooth, true), row.rocks) << row.what;
        // Ties the returned count to the model: meshes hang on the root node exactly when a rock
        // was reported.
        EXPECT_EQ(target->GetRootNode()->Meshes().empty(), row.rocks == 0) << row.what;
    }
}

TEST_F(RockBorderTest, TwoRunsOfShoreYieldTheRocksOfBothInOneModelNeitherClearingTheOther) {
    Model* target = Target();
    const std::vector<Vec3> first = {Vec3(100, 0, 100), Vec3(400, 0, 100)};
    const std::vector<Vec3> second = {Vec3(100, 0, 900), Vec3(400, 0, 900)};
    // Both runs are 300 long at the same size, so they must give equal counts. This one empties
    // the model, the second call passes false to keep what is there.
    const int a = RockBorder::PlaceRocks(target, nullptr, first, 18, false, true);
    const int vertices = VertexCount(target);
    const int b = RockBorder::PlaceRocks(target, nullptr, second, 18, false, false);
    EXPECT_EQ(a, b);
    // Exactly double, which also requires the second run to start the template afresh instead of
    // continuing where the first stopped.
    EXPECT_EQ(VertexCount(target), 2 * vertices);
    const BoundingBox box = target->GetBounds();
    EXPECT_LT(box.min.z, 120.0f);
    EXPECT_GT(box.max.z, 880.0f);
    // A pond with two separate stretches of rocky shore gets both into its one rock model.
    Pond* pond = AddPond({Vec3(800, 0, 800), Vec3(1200, 0, 800), Vec3(1200, 0, 1200), Vec3(800, 0, 1200)}, 24.0f, true);
    scene->Update();
    // The rock channel is set up on the shape before its values are fetched and overwritten below.
    pond->GetShape()->SetChannelInfo(Pond::kRockChannel, 0.0f, 1.0f, nullptr, false);
    std::vector<float>& flags = pond->GetShape()->GetChannel(Pond::kRockChannel).values;
    // One flag per corner: points 0 and 2 start the opposite sides at z 800 and z 1200, and the
    // zeros between them split the rocks into two stretches.
    flags = {1, 0, 1, 0};
    // The flags were written through a reference, behind the pond's back, so it has to be told
    // before the update.
    pond->OnShapeChanged();
    scene->Update();
    const BoundingBox rocks = pond->RockModel()->GetBounds();
    ASSERT_TRUE(rocks.IsValid());
    EXPECT_LT(rocks.min.z, 830.0f) << "the first stretch";
    EXPECT_GT(rocks.max.z, 1170.0f) << "the second stretch";
}

TEST_F(RockBorderTest, ABorderDrapesItsOutlineAndAClosedOneWalksBackToItsFirstPoint) {
    const std::vector<Vec3> square = {Vec3(500, 0, 500), Vec3(800, 0, 500), Vec3(800, 0, 800), Vec3(500, 0, 800)};
    RockBorder* open = AddBorder(square, 12, false);
    RockBorder* closed = AddBorder(square, 12, true);
    // The open walk covers three sides, 900, and the closed one four, 1200, so the closed border
    // holds more rocks.
    EXPECT_LT(VertexCount(open->GetModel()), VertexCount(closed->GetModel()));
    ASSERT_FALSE(closed->LastPath().empty());
    EXPECT_EQ(closed->LastPath().back().x, closed->LastPath().front().x);
    EXPECT_EQ(closed->LastPath().back().z, closed->LastPath().front().z);
    // Only z can tell the ends apart: the open path runs from (500, 500) to (500, 800), with x
    // equal at both.
    EXPECT_NE(open->LastPath().back().z, open->LastPath().front().z);

    // Rocks are laid again at each property change.
    const int before = VertexCount(open->GetModel());
    // No scene update follows, so the lower vertex count shows that SetProperty lays the rocks
    // itself. Doubling the size roughly halves the number of rocks.
    open->SetProperty(RockBorder::kPropIdSize, "24", nullptr);
    EXPECT_LT(VertexCount(open->GetModel()), before);
    open->SetProperty(RockBorder::kPropIdClosed, "1", nullptr);
    EXPECT_TRUE(open->GetShape()->IsClosed());
    EXPECT_GT(VertexCount(open->GetModel()), 0);

    // One point: nothing to lay.
    RockBorder* dot = AddBorder({Vec3(300, 0, 300)}, 18, false);
    EXPECT_TRUE(dot->GetModel()->GetRootNode()->Meshes().empty());

    // Raised ground under the border lifts its rocks at the next frame.
    const float low = open->GetBounds().min.y;
    std::vector<std::int16_t>& base = scene->GetTerrain()->BaseHeights();
    for (std::int16_t& h : base) h = HeightToRaw(36.0f);
    // The heights were written straight into the terrain's array, so the change is announced
    // before the update that should lift the rocks.
    scene->GetTerrain()->InvalidateRect(nullptr);
    scene->Update();
    EXPECT_NEAR(open->GetBounds().min.y, low + 36.0f, 1.0f);
}

TEST_F(RockBorderTest, ABorderReadsBackItsOwnTextAndAFileWithoutSizeLaysOneRock) {
    RockBorder* border = AddBorder({Vec3(500, 0, 500), Vec3(900, 0, 520), Vec3(1000, 0, 800)}, 15, false);
    border->SetProperty(RockBorder::kPropIdSmooth, "1", nullptr);
    scene->Update();
    const std::string text = SceneText(*scene);
    // One joined string checks the order of the three keys as well as their values.
    EXPECT_NE(text.find("RockTex=data\\rock\\rock30.jpg\nSize=15.000000\nSmooth=1\n"), std::string::npos);
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    ASSERT_EQ(All<RockBorder>().size(), 1u);
    const int vertices = VertexCount(All<RockBorder>()[0]->GetModel());
    EXPECT_GT(vertices, 0);

    std::string sizeless = text;
    // The 15 characters are the 14 of the key and value plus the newline, so no blank line is left
    // behind.
    sizeless.erase(sizeless.find("Size=15.000000\n"), 15);
    ASSERT_TRUE(OpenText(sizeless));
    ASSERT_EQ(All<RockBorder>().size(), 1u);
    RockBorder* read = All<RockBorder>()[0];
    EXPECT_EQ(read->Size(), 0.0f);
    Model* one = Target();
    // Builds the reference: the same path at size 0 with smooth rocks gives one rock, and the
    // border that was read must have the same vertex count.
    EXPECT_EQ(RockBorder::PlaceRocks(one, nullptr, read->LastPath(), 0.0f, true, true), 1);
    EXPECT_EQ(VertexCount(read->GetModel()), VertexCount(one));
}

TEST_F(RockBorderTest, ASceneOfEveryPlacedModelClassReadsBackToTheSameText) {
    // The pond is added and updated before the water lily is placed at its centre, (950, 950).
    AddPond({Vec3(800, 0, 800), Vec3(1100, 0, 800), Vec3(1100, 0, 1100), Vec3(800, 0, 1100)}, 24.0f, true);
    scene->Update();
    Placed<Plant>(kWaterLily, Vec3(950, 0, 950));
    Placed<Plant>(kComanche, Vec3(500, 0, 500), 1.5f);
    Placed<Tree>(kTreeModel, Vec3(600, 0, 500));
    // The turn gives the text a value that was set explicitly, so the round trip covers more than
    // a freshly placed rock.
    AddRock(kRock1, Vec3(700, 0, 500))->SetProperty(Accessory::kPropIdAngleY, "45", nullptr);
    AddLight(Vec3(800, 0, 500), 0xFFE0C080u);
    AddBorder({Vec3(400, 0, 700), Vec3(600, 0, 650), Vec3(700, 0, 750)}, 18, false);
    scene->Update();
    const std::string text = SceneText(*scene);
    for (const char* name : {"Plant", "Tree", "Rock", "Light", "RockBorder", "Pond"}) {
        // The newline ends the match, so "Rock" is not satisfied by a RockBorder entry.
        EXPECT_NE(text.find(std::string("[Class]=") + name + "\n"), std::string::npos) << name;
    }
    ASSERT_TRUE(OpenText(text));
    scene->Update();
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    // And again through the walkthrough and back.
    ASSERT_TRUE(scene->StartRealtime());
    // Entering and leaving the walkthrough must leave nothing behind in the scene that would show
    // up in its text.
    ASSERT_TRUE(scene->StopRealtime());
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
}

}  // namespace
