// Plants, trees and rocks: where they stand, what picks them, how they dress their models,
// their wind, their property tables and their scene-file keys.

#include <cmath>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/SceneWriter.h"
#include "app/math/HitQuery.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "tests/objects/PlacedModelTestSupport.h"

namespace {

using namespace placedtest;

// The corners run once around a square 300 on a side. The point after it is the square's centre,
// since (800 + 1100) / 2 = 950 on both axes, so a model placed there has 150 between it and each
// bank.
const std::vector<Vec3> kPondOutline = {Vec3(800, 0, 800), Vec3(1100, 0, 800), Vec3(1100, 0, 1100), Vec3(800, 0, 1100)};
const Vec3 kPondMiddle(950, 0, 950);

// The ids keep the order of the list's entries, so comparing the result with an expected vector
// checks the order of the rows as well as their presence.
std::vector<int> Ids(const PropList& list) {
    std::vector<int> ids;
    for (const PropEntry& e : list.Entries()) ids.push_back(e.id);
    return ids;
}

// A ray from `from` to `to` through the scene, with the caller's mode.
Object* RayHit(Scene* scene, const Vec3& from, const Vec3& to, int mode, Vec3* point = nullptr) {
    // The outcome is left in the query by HitTest. `point` is written even when nothing was hit,
    // so a caller has to look at the returned object before using it.
    HitQuery query(from, to, kHitEverything, nullptr, nullptr, nullptr, mode);
    scene->HitTest(query);
    if (point) *point = query.hitPoint;
    return query.hitObject;
}

// Adds nothing of its own. It gives these tests a suite name, while the scene, the settings and
// the placing helpers come from the shared test support.
class PlantTreeRockTest : public PlacedFixture {};

TEST_F(PlantTreeRockTest, APlantStandsOnPondWaterWhileATreeAtTheSameSpotStandsOnThePondFloor) {
    Pond* pond = AddPond(kPondOutline, 24.0f, false);
    // The pond gets its dug hole and its water level in an update, so this has to run before the
    // two models are placed and look for something to stand on.
    scene->Update();
    Plant* plant = Placed<Plant>(kWaterLily, kPondMiddle);
    Tree* tree = Placed<Tree>(kTreeModel, kPondMiddle);
    EXPECT_NEAR(Origin(plant).y, pond->WaterLevel(), 0.1f);
    // The margin of 12 is half of the 24 passed to AddPond, so a tree resting on the surface, or
    // just under it, would fail.
    EXPECT_LT(Origin(tree).y, pond->WaterLevel() - 12.0f) << "the dug floor lies well below the water";
    // Away from the pond both stand on the ground.
    Plant* dry = Placed<Plant>(kComanche, Vec3(400, 0, 400));
    EXPECT_NEAR(Origin(dry).y, 0.0f, 0.5f);
}

TEST_F(PlantTreeRockTest, APlantWrittenBeforeItsPondStandsOnTheWaterAfterLoadingAndInTheWalkthrough) {
    AddPond(kPondOutline, 24.0f, false);
    Placed<Plant>(kWaterLily, kPondMiddle);
    scene->Update();
    std::string text = SceneText(*scene);
    // Put the plant's section in front of the pond's, as an older file may hold them.
    const size_t pond = text.find("[Class]=Pond");
    // Both headers are located before the text is changed. The check for npos matters because
    // erase and insert below use these positions directly.
    const size_t plant = text.find("[Class]=Plant");
    ASSERT_NE(pond, std::string::npos);
    ASSERT_NE(plant, std::string::npos);
    if (plant > pond) {
        // The section ends at the next object's header. If the plant is the last object it ends at
        // FilterCount, which follows the objects. The search starts at plant + 1 so that it can't
        // find the plant's own header again.
        const size_t plantEnd = text.find("[Class]=", plant + 1) != std::string::npos ? text.find("[Class]=", plant + 1)
                                                                                    : text.find("FilterCount", plant);
        const std::string section = text.substr(plant, plantEnd - plant);
        // The erased section lies behind the pond's, so `pond` still points at the pond's header
        // when the section is inserted there.
        text.erase(plant, section.size());
        text.insert(pond, section);
    }
    // Holds for both ways through the block above: the section was moved, or the writer had
    // already put the plant first.
    ASSERT_LT(text.find("[Class]=Plant"), text.find("[Class]=Pond"));

    // As the saver reads a scene: opened, then straight into the walkthrough, with no frame
    // between in which the terrain could report its change.
    ASSERT_TRUE(OpenText(text));
    ASSERT_EQ(All<Plant>().size(), 1u);
    ASSERT_EQ(All<Pond>().size(), 1u);
    const float water = All<Pond>()[0]->WaterLevel();
    EXPECT_NEAR(Origin(All<Plant>()[0]).y, water, 0.1f) << "after loading";
    ASSERT_TRUE(scene->StartRealtime());
    // The level is read from the pond again instead of reusing `water`, so the plant is held to
    // the level the pond has once the walkthrough runs.
    EXPECT_NEAR(Origin(All<Plant>()[0]).y, All<Pond>()[0]->WaterLevel(), 0.1f) << "in the walkthrough";
    ASSERT_TRUE(scene->StopRealtime());
}

TEST_F(PlantTreeRockTest, OnlyTheSelectionPickTakesAPlantEveryOtherRayPassesThroughToTheGround) {
    const Vec3 at(600, 0, 600);
    Plant* plant = Placed<Plant>(kComanche, at);
    Tree* tree = Placed<Tree>(kTreeModel, Vec3(600, 0, 900));
    // Level rays through the plant's leaves, a foot above the ground.
    const Vec3 west(300, 12, 600), east(900, 12, 600);
    EXPECT_EQ(RayHit(scene, west, east, 1), plant) << "the selection pick";
    for (const int mode : {0, 2, 5}) {
        // A level ray 12 above the ground never comes down to the terrain, so passing through the
        // plant leaves no hit at all. The vertical ray below is what shows that the ground behind
        // a plant can still be reached.
        EXPECT_EQ(RayHit(scene, west, east, mode), nullptr) << "mode " << mode;
        // Straight down beside the stem: the ground below answers.
        Vec3 point;
        EXPECT_EQ(RayHit(scene, at + Vec3(3, 600, 0), at + Vec3(3, -600, 0), mode, &point), scene->GetTerrain()) << mode;
        EXPECT_NEAR(point.y, 0.0f, 0.5f);
    }
    // A tree is hit by any ray.
    EXPECT_EQ(RayHit(scene, Vec3(300, 12, 900), Vec3(900, 12, 900), 0), tree);
}

TEST_F(PlantTreeRockTest, PlantsAndTreesAreVertexLitWithThePlantDetailAndPlantsCastNoShadow) {
    Plant* plant = Placed<Plant>(kComanche, Vec3(600, 0, 600));
    Tree* tree = Placed<Tree>(kTreeModel, Vec3(900, 0, 600));
    Rock* rock = AddRock(kRock1, Vec3(1200, 0, 600));
    EXPECT_FALSE(plant->HasFlag(Object::kFlagLightmapEven));
    EXPECT_TRUE(plant->HasFlag(Object::kFlagLightmapOdd));
    EXPECT_TRUE(tree->HasFlag(Object::kFlagLightmapEven));
    EXPECT_TRUE(rock->HasFlag(Object::kFlagLightmapEven));
    struct Row {
        Accessory* object;
        const char* detail;
        bool whiteColours;
    } rows[] = {
        {plant, Plant::kDetailTexture, true},
        {tree, Plant::kDetailTexture, true},
        {rock, Rock::kDetailTexture, false},
    };
    // The rock is the contrast in this table: it has a detail texture of its own, and its vertex
    // colours are not checked. The class name goes into the trace because one loop body serves all
    // three objects.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.object->GetClassName());
        std::vector<Mesh*> meshes;
        row.object->GetModel()->GetMeshes(meshes);
        // With no meshes the loop would check nothing and the test would pass, so an empty list
        // has to stop it here.
        ASSERT_FALSE(meshes.empty());
        for (Mesh* mesh : meshes) {
            ASSERT_NE(mesh->GetMaterial().GetNearDetailTexture(), nullptr);
            EXPECT_EQ(mesh->GetMaterial().GetNearDetailTexture()->Name(), row.detail);
            if (row.whiteColours) {
                // The expected vector has one entry per vertex, so a missing colour fails as well
                // as a wrong one. With all four bytes at 255 the value is opaque white in whatever
                // order the channels are stored.
                EXPECT_EQ(mesh->CopyColours(), std::vector<std::uint32_t>(mesh->GetVertexCount(), 0xFFFFFFFFu));
            }
        }
    }
    // Every node of a plant stays out of mode-5 queries; a tree's nodes do not.
    std::vector<NodeMatch> nodes;
    plant->GetModel()->FindNodesByPrefix("", nodes);
    for (const NodeMatch& n : nodes) EXPECT_TRUE(n.node->GetFlags() & ModelNode::kIgnoredByMode5) << n.node->GetName();
    // Emptied so that no node of the plant can be left in the list when the tree is held to the
    // opposite rule.
    nodes.clear();
    tree->GetModel()->FindNodesByPrefix("", nodes);
    for (const NodeMatch& n : nodes) EXPECT_FALSE(n.node->GetFlags() & ModelNode::kIgnoredByMode5) << n.node->GetName();
}

TEST_F(PlantTreeRockTest, OnTheSoftwareDeviceOrWithoutWindPlantsAndTreesStayStaticInTheWalkthrough) {
    Plant* plant = Placed<Plant>(kComanche, Vec3(600, 0, 600));
    Tree* tree = Placed<Tree>(kTreeModel, Vec3(900, 0, 600));
    // At 0 the wind setting alone rules out swaying. At 2 the setting allows it, so what keeps the
    // models static in that round is the device.
    for (const int wind : {0, 2}) {
        SCOPED_TRACE(wind);
        settings->windAmt = wind;
        ASSERT_TRUE(scene->StartRealtime());
        EXPECT_FALSE(plant->GetModel()->GetFlags() & Model::kWhollyDynamic);
        EXPECT_FALSE(tree->GetModel()->GetFlags() & Model::kWhollyDynamic);
        ASSERT_TRUE(scene->StopRealtime());
    }
    // The stems of the package's plants are what sways.
    std::vector<NodeMatch> stems;
    plant->GetModel()->FindNodesByPrefix("stem", stems);
    ASSERT_FALSE(stems.empty());
    // The stems do carry wind data, so the static models above are the result of how the
    // walkthrough was started and not of models that could never sway.
    for (const NodeMatch& s : stems) EXPECT_NE(s.node->GetWindWord(), 0u) << s.node->GetName();
}

TEST_F(PlantTreeRockTest, ARockKeepsItsRelativeScaleWhenItsModelChangesAndItsTextureIsItsOwn) {
    Rock* rock = AddRock(kRock1, Vec3(600, 0, 600));
    Rock* other = AddRock(kRock1, Vec3(900, 0, 600));
    const Vec3 natural = rock->ModelSize();
    // The property takes a size, not a factor: twice the natural width has to come out as a scale
    // of 2.
    rock->SetProperty(Accessory::kPropIdSizeX, std::to_string(natural.x * 2.0f), nullptr);
    ASSERT_NEAR(rock->GetScale().x, 2.0f, 1e-3f);
    rock->SetProperty(Accessory::kPropIdModel, kRock2, nullptr);
    EXPECT_NEAR(rock->GetScale().x, 2.0f, 1e-3f);
    // Only the width was typed in, yet height and depth are expected at 2 as well, so the size
    // edit scales the rock in proportion.
    EXPECT_NEAR(rock->GetScale().y, 2.0f, 1e-3f);
    EXPECT_NEAR(rock->GetScale().z, 2.0f, 1e-3f);
    // ModelSize now answers for the second model. If that were 30 wide, the bounds would have to
    // measure 60, whatever the first model's width was.
    EXPECT_NEAR(rock->GetBounds().Size().x, rock->ModelSize().x * 2.0f, 0.05f);

    const std::string region = "data\\region\\stone14.jpg";
    rock->SetProperty(Rock::kPropIdRockTex, region, nullptr);
    std::string text;
    rock->GetProperty(Rock::kPropIdRockTex, text, nullptr);
    EXPECT_EQ(text, region);
    const auto diffuseNames = [](Rock* r) {
        std::vector<Mesh*> meshes;
        r->GetModel()->GetMeshes(meshes);
        std::vector<std::string> names;
        // A mesh without a diffuse texture gives an empty name instead of a null dereference, so
        // it reaches the comparisons below as an ordinary value.
        for (Mesh* m : meshes) names.push_back(m->GetMaterial().GetDiffuseTexture() ? m->GetMaterial().GetDiffuseTexture()->Name() : "");
        return names;
    };
    for (const std::string& name : diffuseNames(rock)) EXPECT_EQ(name, region);
    // This rock was never given a texture, so any other name here would mean that one rock's
    // change had reached another rock's materials.
    for (const std::string& name : diffuseNames(other)) EXPECT_EQ(name, Rock::kDefaultTexture);
    EXPECT_NEAR(rock->GetScale().x, 2.0f, 1e-3f) << "a new texture keeps the size";
}

TEST_F(PlantTreeRockTest, PropertyTablesStartWithTheirTitleAndOfferNoTerrainAlignment) {
    struct Row {
        const char* what;
        const PropList& table;
        std::vector<int> ids;
        const char* model;
    } rows[] = {
        {"plant", Plant::PropertyTable(), {14, 3, 4, 6}, Plant::kDefaultModel},
        {"tree", Tree::PropertyTable(), {14, 3, 4, 6}, Tree::kDefaultModel},
        {"rock", Rock::PropertyTable(), {14, 3, 4, 15, 6}, Rock::kDefaultModel},
        {"lamp", Light::PropertyTable(), {14, 3, 4, 6, 15}, Light::kDefaultModel},
    };
    for (const Row& row : rows) {
        // Order counts: {14, 3, 4, 15, 6} for the rock and {14, 3, 4, 6, 15} for the lamp hold the
        // same numbers but are different tables.
        EXPECT_EQ(Ids(row.table), row.ids) << row.what;
        EXPECT_EQ(row.table.GetString(Accessory::kPropIdModel, ""), row.model) << row.what;
    }
    // The value is 192 in each of the three colour bytes, 192 * 65536 + 192 * 256 + 192, a light
    // grey that reads the same with red or blue first.
    EXPECT_EQ(Light::PropertyTable().GetString(Light::kPropIdColor, ""), "12632256");

    Rock* rock = AddRock(kRock1, Vec3(600, 0, 600));
    PropList props;
    rock->GetProps(props);
    // A placed rock lists the five rows of its class table first and in the same order, then seven
    // more. Among those, 9 comes before 8.
    EXPECT_EQ(Ids(props), (std::vector<int>{14, 3, 4, 15, 6, 7, 9, 8, 10, 11, 12, 13}));
    EXPECT_EQ(props.GetString(Accessory::kPropIdModel, ""), kRock1);
}

TEST_F(PlantTreeRockTest, ARocksSectionStartsWithItsTextureAndEveryClassReadsBackItsOwnText) {
    Placed<Plant>(kComanche, Vec3(500, 0, 500), 2.0f);
    Placed<Tree>(kTreeModel, Vec3(700, 0, 500));
    Rock* rock = AddRock(kRock2, Vec3(900, 0, 500), "data\\region\\stone14.jpg");
    rock->SetProperty(Accessory::kPropIdAngleY, "30", nullptr);
    const std::string text = SceneText(*scene);
    const size_t section = text.find("[Class]=Rock\n");
    ASSERT_NE(section, std::string::npos);
    // The rock's own handle, then its texture before the group handle and the placement.
    const size_t texture = text.find("RockTex=data\\region\\stone14.jpg\n", section);
    ASSERT_NE(texture, std::string::npos);
    // Index and Magic occur twice in a section, first for the object's own handle and then for its
    // group. Searching for Index from the first Magic onwards skips the object's own and finds the
    // group's.
    const size_t ownMagic = text.find("Magic=", section);
    const size_t groupIndex = text.find("Index=", ownMagic);
    EXPECT_LT(ownMagic, texture);
    EXPECT_LT(texture, groupIndex);
    EXPECT_LT(texture, text.find("Path=", section));

    ASSERT_TRUE(OpenText(text));
    // The texts are compared after WithoutNumbers, so the 30 degree turn is checked separately on
    // the loaded rock.
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    ASSERT_EQ(All<Rock>().size(), 1u);
    EXPECT_EQ(All<Rock>()[0]->RockTextureName(), "data\\region\\stone14.jpg");
    EXPECT_NEAR(All<Rock>()[0]->Angles().y, 30.0f, 1e-4f);
}

}  // namespace
