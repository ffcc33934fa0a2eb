// Material overrides on the "user_" parts of a model: defaults read from the model, applying
// with and without force, rebuilding for another model, and the change hash.

#include <gtest/gtest.h>

#include "render/RenderResources.h"
#include "render/UserMaterialList.h"
#include "tests/models/ModelTestSupport.h"

namespace modeltest {
namespace {

// The tests build a small house model in memory, let a UserMaterialList read it through Build,
// edit its entries in place, and check what Apply leaves on the meshes or what Hash returns.
// Entries come out in tree order, so index 0 is the roof and index 1 the wall. An edit reaches the
// meshes only if Apply gets the model the list was built from, because another model makes the
// list rebuild first.
constexpr const char* kTexture = "data\\default\\default.jpg";

class UserMaterialTest : public ModelFixture {
protected:
    // root -> user_roof (textured triangle), USER_wall -> trim (blue triangle), user_empty, body.
    Model* MakeHouse(const char* name) {
        Model* model = render::CreateModel(name);
        auto root = std::make_unique<ModelNode>("house", model);
        auto roof = std::make_unique<ModelNode>("user_roof", model);
        std::unique_ptr<Mesh> roofMesh = TriangleMesh();
        roofMesh->GetMaterial() = Material(ColorValue(1, 1, 1, 1), render::GetTexture(kTexture), 0, false, false);
        roof->AddMesh(std::move(roofMesh));
        auto wall = std::make_unique<ModelNode>("USER_wall", model);
        auto trim = std::make_unique<ModelNode>("trim", model);
        std::unique_ptr<Mesh> trimMesh = TriangleMesh();
        // The colour sits on the child, not on USER_wall itself, so reading or painting the wall
        // has to go down the tree.
        trimMesh->GetMaterial().SetColour(ColorValue::FromArgb(0xFF336699u));
        trim->AddMesh(std::move(trimMesh));
        wall->AddChild(std::move(trim));
        root->AddChild(std::move(roof));
        root->AddChild(std::move(wall));
        root->AddChild(std::make_unique<ModelNode>("user_empty", model));
        root->AddChild(std::make_unique<ModelNode>("body", model));
        model->SetRootNode(std::move(root));
        return model;
    }
    // Returns a reference into the live mesh, so it shows what Apply wrote. The node must exist
    // and have at least one mesh at or below it, which rules out "user_empty".
    static Material& MaterialOf(Model* model, const char* node) {
        std::vector<Mesh*> meshes;
        model->FindNode(node)->GetMeshes(meshes);
        return meshes.front()->GetMaterial();
    }
};

TEST_F(UserMaterialTest, BuildReadsEachPartsFirstMaterial) {
    Model* house = MakeHouse("house");
    UserMaterialList list;
    list.Build(house);
    EXPECT_EQ(list.ModelName(), "house");
    // The capital USER_ counts as the prefix too, while "body" lacks it. This is an ASSERT because
    // the indexing below needs both entries.
    ASSERT_EQ(list.Entries().size(), 2u) << "a part without meshes has no entry";
    const UserMaterial& roof = list.Entries()[0];
    EXPECT_EQ(roof.partName, "user_roof");
    EXPECT_EQ(roof.mode, UserMaterial::kTexture);
    EXPECT_EQ(roof.texture, kTexture);
    const UserMaterial& wall = list.Entries()[1];
    EXPECT_EQ(wall.partName, "USER_wall");
    EXPECT_EQ(wall.mode, UserMaterial::kSolidColour);
    EXPECT_EQ(wall.colour, 0xFF336699u);
    EXPECT_TRUE(wall.texture.empty());

    Model* plain = render::GetModel("data\\test\\lit_box.ism");
    UserMaterialList none;
    none.Build(plain);
    EXPECT_TRUE(none.Entries().empty());
    EXPECT_EQ(none.Hash(), 0);
}

TEST_F(UserMaterialTest, ApplyingToAnotherModelRebuildsWithoutChangingIt) {
    Model* first = MakeHouse("first");
    Model* second = MakeHouse("second");
    UserMaterialList list;
    list.Build(first);
    // A forced Apply would paint this green if the edit survived; the rebuild replaces it with the
    // second model's own colour.
    list.Entries()[1].colour = 0xFF00FF00u;
    list.Apply(second, true);
    EXPECT_EQ(list.ModelName(), "second");
    EXPECT_EQ(list.Entries()[1].colour, 0xFF336699u);
    EXPECT_EQ(MaterialOf(second, "trim").GetColour().ToArgb(), 0xFF336699u);
}

TEST_F(UserMaterialTest, EntriesApplyWithAndWithoutForce) {
    struct Case {
        const char* what;
        UserMaterial entry;
        bool force;
        std::uint32_t colour;
        bool solid;
        bool textured;
    };
    // With force the mode decides, and a missing value or kDefault gives grey 0xFF7F7F7F. Without
    // force, whatever the entry supplies is used and the rest stays: colour 0 means none given, so
    // the last row keeps 0xFF336699 and gains the texture.
    const Case cases[] = {
        {"forced colour without a colour turns grey", {"USER_wall", UserMaterial::kSolidColour, 0, ""}, true, 0xFF7F7F7Fu, true, false},
        {"forced default turns grey", {"USER_wall", UserMaterial::kDefault, 0xFF112233u, kTexture}, true, 0xFF7F7F7Fu, true, false},
        {"forced texture without a name turns grey", {"USER_wall", UserMaterial::kTexture, 0xFF112233u, ""}, true, 0xFF7F7F7Fu, true, false},
        {"forced colour", {"USER_wall", UserMaterial::kSolidColour, 0xFF112233u, ""}, true, 0xFF112233u, true, false},
        {"forced texture", {"USER_wall", UserMaterial::kTexture, 0xFFFFFFFFu, kTexture}, true, 0xFFFFFFFFu, false, true},
        {"unforced: only the colour given", {"USER_wall", UserMaterial::kDefault, 0xFF445566u, ""}, false, 0xFF445566u, true, false},
        {"unforced: nothing given", {"USER_wall", UserMaterial::kDefault, 0, ""}, false, 0xFF336699u, true, false},
        {"unforced: a texture", {"USER_wall", UserMaterial::kTexture, 0, kTexture}, false, 0xFF336699u, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Apply writes into the mesh materials, so each row needs a fresh house starting from the
        // solid 0xFF336699.
        Model* house = MakeHouse(c.what);
        UserMaterialList list;
        list.Build(house);
        list.Entries()[1] = c.entry;
        list.Apply(house, c.force);
        const Material& m = MaterialOf(house, "trim");
        EXPECT_EQ(m.GetColour().ToArgb(), c.colour);
        EXPECT_EQ(m.IsSolidColour(), c.solid);
        EXPECT_EQ(m.GetDiffuseTexture() != nullptr, c.textured);
    }
}

TEST_F(UserMaterialTest, HashFollowsEveryField) {
    UserMaterialList list;
    // kTexture is 0, so its term is 1 << 2 = 4; the empty texture name adds nothing, and the total
    // is 353.
    list.Entries().push_back({"ab", UserMaterial::kTexture, 1, ""});
    // ('a' + 16) << 0, ('b' + 16) << 1, (mode + 1) << 2, colour << 3.
    EXPECT_EQ(list.Hash(), 113 + 228 + 4 + 8);

    Model* house = MakeHouse("house");
    UserMaterialList a, b;
    a.Build(house);
    b.Build(house);
    EXPECT_EQ(a.Hash(), b.Hash());
    // Flipping the lowest bit, 0x99 to 0x98, is the smallest colour change the hash must notice.
    b.Entries()[1].colour ^= 1;
    EXPECT_NE(a.Hash(), b.Hash());
    // Bytes above 127 count as negative.
    UserMaterialList high;
    // 0xE9 is 233, or -23 as a signed byte, giving -7. Mode and colour add nothing here: kDefault
    // is -1, so mode + 1 is 0.
    high.Entries().push_back({"\xE9", UserMaterial::kDefault, 0, ""});
    EXPECT_EQ(high.Hash(), (-23 + 16));
}

}  // namespace
}  // namespace modeltest
