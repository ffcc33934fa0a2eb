// The lamp helpers every light-carrying object uses: the light source made from a lamp model's
// "light_" marker, and the night-time tint of the lamp's meshes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render/Device.h"
#include "render/LightSources.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/ShaderTable.h"
#include "tests/lighteffects/LightEffectsTestSupport.h"

namespace lighttest {
namespace {

constexpr int kSunrise = 0;  // no sun: lamps lit
constexpr int kNoon = 2;     // the sun shows

// A quad facing (0, -1, 0) about `centre`, as two triangles.
std::unique_ptr<Mesh> MarkerQuad(const Vec3& centre) {
    // For the first triangle C - A is (2, 0, 2) and A - B is (-2, 0, 0), so the cross product is
    // (0, -4, 0). It agrees with the stored normals, so the light's direction comes out as -1 in y
    // whether it is taken from the winding or from the normals.
    const MeshVertex v[4] = {
        {centre + Vec3(-1, 0, -1), Vec3(0, -1, 0), 0, 0},
        {centre + Vec3(1, 0, -1), Vec3(0, -1, 0), 1, 0},
        {centre + Vec3(1, 0, 1), Vec3(0, -1, 0), 1, 1},
        {centre + Vec3(-1, 0, 1), Vec3(0, -1, 0), 0, 1},
    };
    // Wound so that the renderer's face normal (C - A) x (A - B) points down.
    const std::uint16_t i[6] = {0, 1, 2, 0, 2, 3};
    return std::make_unique<Mesh>(v, i, 0, 4, 6, Material(ColorValue(1, 1, 1, 1), nullptr, 0, true, false), false);
}

// A mesh with vertices but no triangle.
std::unique_ptr<Mesh> MarkerWithoutTriangles() {
    // Three vertices and no indices, so a check for an empty vertex list alone does not catch this
    // mesh.
    auto mesh = std::make_unique<Mesh>();
    EXPECT_TRUE(mesh->Create(3, 0, Material()));
    return mesh;
}

// Has all eight corners but only the two triangles of the face at lo.z. The tint test counts on
// the eight vertices, since it compares one colour for each.
std::unique_ptr<Mesh> Box(const Vec3& lo, const Vec3& hi) {
    std::vector<MeshVertex> v;
    std::vector<std::uint16_t> idx;
    for (int k = 0; k < 8; ++k) {
        // Bits 0, 1 and 2 of k choose the high side in x, y and z: corner 5 (binary 101) is (hi.x,
        // lo.y, hi.z).
        v.emplace_back(Vec3(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z), Vec3(0, 1, 0), 0.0f, 0.0f);
    }
    for (int t : {0, 1, 2, 1, 3, 2}) idx.push_back(static_cast<std::uint16_t>(t));
    return std::make_unique<Mesh>(v.data(), idx.data(), 0, 8, 6, Material(ColorValue(0.5f, 0.5f, 0.5f, 1), nullptr, 0, true, false), false);
}

// Apart from kGood and kNone, each value spoils one thing the light depends on: a definition of
// the marker's name, vertices, or a triangle to take a direction from.
enum class Marker { kGood, kNone, kUnknownDefinition, kNoVertices, kNoTriangle };

// A lamp: a body, a glass node, and (unless kNone) the marker under an offset parent.
std::unique_ptr<Model> Lamp(Marker marker) {
    auto model = std::make_unique<Model>("lamp");
    model->MakeEmpty();
    ModelNode* root = model->GetRootNode();
    root->SetName("lamp");
    auto body = std::make_unique<ModelNode>("body", model.get());
    body->AddMesh(Box(Vec3(-2, 0, -2), Vec3(2, 10, 2)));
    auto glass = std::make_unique<ModelNode>("Lantern_GLASS", model.get());
    glass->AddMesh(Box(Vec3(-1, 10, -1), Vec3(1, 14, 1)));
    auto holder = std::make_unique<ModelNode>("holder", model.get());
    // This offset and the marker's own add up, so a light placed with only one of the two matrices
    // lands in the wrong spot.
    holder->SetMatrix(Matrix::Translation(Vec3(0, 20, 0)));
    if (marker != Marker::kNone) {
        auto node = std::make_unique<ModelNode>(marker == Marker::kUnknownDefinition ? "light_nowhere" : "light_house_spot", model.get());
        node->SetMatrix(Matrix::Translation(Vec3(5, 0, 0)));
        // A mesh on which Create was never called, unlike the one for kNoTriangle, which has
        // vertices.
        if (marker == Marker::kNoVertices) node->AddMesh(std::make_unique<Mesh>());
        if (marker == Marker::kNoTriangle) node->AddMesh(MarkerWithoutTriangles());
        if (marker == Marker::kGood || marker == Marker::kUnknownDefinition) node->AddMesh(MarkerQuad(Vec3(0, -2, 0)));
        holder->AddChild(std::move(node));
    }
    root->AddChild(std::move(body));
    root->AddChild(std::move(glass));
    // The holder has to be added last: the marker test reaches it as the root's last child.
    root->AddChild(std::move(holder));
    return model;
}

class LightSourcesTest : public LightScene {
protected:
    void SetUp() override {
        LightScene::SetUp();
        // A skip in the base SetUp returns only from that function, and it leaves the view and
        // scene null, so the lines below must not run.
        if (IsSkipped()) return;
        Look(Vec3(0, 30, -100), Vec3(0, 30, 0));
        owner = AddWall(Vec3(100, 0, 100), Vec3(110, 10, 110));
    }
    // Picks the lights out of all the scene's effects. The pointers are borrowed and hold only as
    // long as the effects stay in the scene.
    std::vector<LightEffect*> Lights() {
        std::vector<LightEffect*> out;
        for (Effect* e : scene->Effects().Manager().Effects()) {
            if (e->IsKindOf(kClassLightEffect)) out.push_back(static_cast<LightEffect*>(e));
        }
        return out;
    }
    TestWall* owner = nullptr;
};

TEST_F(LightSourcesTest, TheMarkerMakesOneLightOnlyInTheWalkthroughAtNightAndIsAlwaysTakenOut) {
    struct Row {
        const char* what;
        bool realtime;
        int preset;
        Marker marker;
        bool light;
        bool markerGone;
    };
    const Row rows[] = {
        {"walkthrough at sunrise: a light", true, kSunrise, Marker::kGood, true, true},
        {"walkthrough at noon: no light, the marker still goes", true, kNoon, Marker::kGood, false, true},
        {"editing at sunrise: no light, the marker still goes", false, kSunrise, Marker::kGood, false, true},
        {"no definition of the marker's name: no light", true, kSunrise, Marker::kUnknownDefinition, false, true},
        {"a marker mesh without vertices: no light, the marker still goes", true, kSunrise, Marker::kNoVertices, false, true},
        {"a marker mesh without a triangle: no light, the marker still goes", true, kSunrise, Marker::kNoTriangle, false, true},
        {"no marker: nothing", true, kSunrise, Marker::kNone, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        settings->SetTimeOfDay(row.preset);
        // The mode carries over from row to row, so it is switched only where the row needs the
        // other one.
        if (row.realtime && !scene->IsRealtime()) {
            ASSERT_TRUE(scene->StartRealtime());
        }
        if (!row.realtime && scene->IsRealtime()) {
            ASSERT_TRUE(scene->StopRealtime());
        }
        // Lights() looks at the whole scene, so the light from the first row would break the noon
        // row, which expects none.
        scene->RemoveEffectsOf(nullptr);
        std::unique_ptr<Model> lamp = Lamp(row.marker);
        // Counts the holder's children: one with a marker, none for kNone. The count also shows
        // the removal of "light_nowhere", which the search by name further down cannot.
        const int nodesBefore = static_cast<int>(lamp->GetRootNode()->Children().back()->Children().size());
        CreateLightSources(owner, lamp.get(), 0xFF806040u);
        const std::vector<LightEffect*> lights = Lights();
        ASSERT_EQ(lights.size(), row.light ? 1u : 0u);
        const int nodesAfter = static_cast<int>(lamp->GetRootNode()->Children().back()->Children().size());
        EXPECT_EQ(nodesAfter, row.markerGone ? nodesBefore - 1 : nodesBefore);
        EXPECT_EQ(lamp->FindNode("light_house_spot"), nullptr);
        if (!row.light) continue;
        const LightEffect* light = lights.front();
        // The quad's centre through the marker's own and its parent's placement.
        EXPECT_NEAR(light->Position().x, 5.0f, 1e-4f);
        // The holder's 20 plus the quad's own -2; the x of 5 comes from the marker node.
        EXPECT_NEAR(light->Position().y, 18.0f, 1e-4f);
        EXPECT_NEAR(light->Position().z, 0.0f, 1e-4f);
        EXPECT_NEAR(light->Direction().y, -1.0f, 1e-4f);
        // The colour 0xFF806040 splits into red 0x80 = 128, green 0x60 = 96 and blue 0x40 = 64,
        // each scaled by 255.
        EXPECT_NEAR(light->Colour().x, 128.0f / 255.0f, 1e-4f);
        EXPECT_NEAR(light->Colour().y, 96.0f / 255.0f, 1e-4f);
        EXPECT_NEAR(light->Colour().z, 64.0f / 255.0f, 1e-4f);
        EXPECT_EQ(light->ExcludedObject(), ObjectHandle(owner));
    }
}

TEST_F(LightSourcesTest, AtNightGlassTakesHalfTheColourAndTheRestAQuarterVertexLitByDayNothingChanges) {
    struct Row {
        int preset;
        std::uint32_t body;
        std::uint32_t glass;
    };
    // The alpha of 0x12 is there to show that it is not carried over: the expected tints are all
    // opaque. Fractions are dropped, so red 255 gives 127 (0x7F) for glass and 63 (0x3F) for the
    // body.
    const std::uint32_t colour = 0x12FF8040u;
    const Row rows[] = {
        {kSunrise, 0xFF3F2010u, 0xFF7F4020u},
        {kNoon, 0u, 0u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.preset);
        settings->SetTimeOfDay(row.preset);
        // Tinting changes the meshes themselves, so each row needs a new lamp; otherwise the noon
        // row would find the colours set at sunrise.
        std::unique_ptr<Model> lamp = Lamp(Marker::kNone);
        TintLightModel(lamp.get(), colour);
        Mesh* body = lamp->FindNode("body")->Meshes().front().get();
        // The node was named "Lantern_GLASS", so this lookup also relies on names matching
        // whatever their case.
        Mesh* glass = lamp->FindNode("lantern_glass")->Meshes().front().get();
        // A body colour of 0 marks the daytime row, where the mesh must have no vertex colours and
        // keep its plain shader.
        if (row.body == 0u) {
            EXPECT_TRUE(body->CopyColours().empty());
            EXPECT_EQ(body->GetMaterial().GetShader(), shaderid::kModel);
            continue;
        }
        EXPECT_EQ(body->CopyColours(), std::vector<std::uint32_t>(8, row.body));
        EXPECT_EQ(glass->CopyColours(), std::vector<std::uint32_t>(8, row.glass));
        EXPECT_EQ(body->GetMaterial().GetShader(), Device::VertexLitShader(shaderid::kModel));
        // The colour helper, asked directly for a glass node, must agree with what the tint wrote
        // into the mesh.
        EXPECT_EQ(LampNodeColour(colour, true), row.glass);
    }
}

}  // namespace
}  // namespace lighttest
