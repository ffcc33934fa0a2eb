// The waterfall: its class table and file keys, the bare model outside the walk, and in the
// walk the sheets, the pool, the spray and the sound made from the model's markers.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/PropPanel.h"
#include "app/SceneWriter.h"
#include "objects/wildlife/PerchList.h"
#include "objects/Waterfall.h"
#include "render/EffectManager.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelNode.h"
#include "render/ParticleEmitter.h"
#include "render/SoundEffect.h"
#include "terrain/water/WaterRipple.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/objects/WaterFeatureTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

constexpr const char* kWaterfallModel = "data\\waterfall\\waterfall1.ism";
constexpr const char* kOddModel = "data\\waterfall\\odd.ism";
constexpr const char* kNestedModel = "data\\waterfall\\nested.ism";

// A model of a rock with marker nodes, each a small box (or a given box) below a given node.
struct RockModel {
    explicit RockModel(const std::string& name) : model("") {
        model.MakeEmpty();
        model.SetRootNode(std::make_unique<ModelNode>(name, &model));
        root = model.GetRootNode();
        root->AddMesh(lmtest::Box(Vec3(-40, 0, -60), Vec3(40, 50, -20)));
    }
    ModelNode* Marker(ModelNode* parent, const std::string& name, const Vec3& low, const Vec3& high) {
        auto node = std::make_unique<ModelNode>(name, &model);
        node->AddMesh(lmtest::Box(low, high));
        ModelNode* added = node.get();
        parent->AddChild(std::move(node));
        return added;
    }
    ModelNode* Marker(ModelNode* parent, const std::string& name, const Vec3& at) {
        return Marker(parent, name, at - Vec3(0.5f, 0.5f, 0.5f), at + Vec3(0.5f, 0.5f, 0.5f));
    }
    Model model;
    ModelNode* root = nullptr;
};

// A model with a rock and odd markers: sheet 0 lacks corner 2, sheet 5 is whole (its corners
// given out of order), a marker names a corner 4 and one a sheet two thousand million on.
std::string OddModelFile() {
    RockModel rock("odd");
    rock.Marker(rock.root, "fx_wfall0_0", Vec3(-10, 50, -40));
    rock.Marker(rock.root, "fx_wfall0_1", Vec3(10, 50, -40));
    rock.Marker(rock.root, "fx_wfall0_3", Vec3(-10, 0, 20));
    rock.Marker(rock.root, "fx_wfall0_4", Vec3(10, 0, 20));
    rock.Marker(rock.root, "fx_wfall5_2", Vec3(30, 0, 20));
    rock.Marker(rock.root, "fx_wfall5_0", Vec3(20, 50, -40));
    rock.Marker(rock.root, "fx_wfall5_3", Vec3(20, 0, 20));
    rock.Marker(rock.root, "fx_wfall5_1", Vec3(30, 50, -40));
    rock.Marker(rock.root, "fx_wfall2000000000_0", Vec3(0, 50, -40));
    rock.Marker(rock.root, "fx_wfallx_0", Vec3(0, 50, -40));
    return modeltest::Written(rock.model);
}

// A model whose markers hang below one another: the pool holds a corner and a perch, and
// three corners of the sheet hang in a chain below its first.
std::string NestedModelFile() {
    RockModel rock("nested");
    ModelNode* pool = rock.Marker(rock.root, "fx_pool", Vec3(-50, 2, -20), Vec3(50, 4, 40));
    rock.Marker(pool, "fx_wfall0_2", Vec3(10, 0, 20));
    rock.Marker(pool, "fx_bird", Vec3(30, 50.5f, -40));
    ModelNode* first = rock.Marker(rock.root, "fx_wfall0_0", Vec3(-10, 50, -40));
    rock.Marker(rock.Marker(first, "fx_wfall0_1", Vec3(10, 50, -40)), "fx_wfall0_3", Vec3(-10, 0, 20));
    return modeltest::Written(rock.model);
}

class WaterfallTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        data.files->Add("data\\default\\default.ism", modeltest::GeneratedFile("data\\default\\default.ism"));
        data.files->Add(kWaterfallModel, modeltest::GeneratedFile(kWaterfallModel));
        data.files->Add(kOddModel, OddModelFile());
        data.files->Add(kNestedModel, NestedModelFile());
        for (const char* name : {"waterfall_spray_sm", "sound_waterfall_slow"}) {
            data.files->Add(std::string("data\\effect\\") + name + ".txt",
                            testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/assets/data/effect/" + name + ".txt"));
        }
        Start(watertest::WaterfallClasses());
        settings->shadowQuality = 0;
        settings->fullScreenRealtime = false;
        scene->Update();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override {
        options.deviceHost = &drawHost;
        // The walk's hooks of the saver: the perch list the markers go to.
        options.saverHooks = true;
    }

    Waterfall* AddWaterfall(const std::string& model, const Vec3& at) {
        auto* w = Make<Waterfall>();
        w->InitFromTool(model, at, 0.0f);
        scene->AddObject(w, true);
        return w;
    }
    std::vector<Effect*> EffectsOf(Object* owner) {
        std::vector<Effect*> out;
        EffectManager& manager = scene->Effects().Manager();
        for (Effect* e : manager.Effects()) {
            if (e->Owner() == owner->Handle()) out.push_back(e);
        }
        return out;
    }
    static int Count(const std::string& text, const std::string& line) {
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
};

TEST_F(WaterfallTest, TheClassTableHasItsOwnTitleAndModelRowAndNoTerrainAlignment) {
    const PropList& table = Waterfall::PropertyTable();
    ASSERT_FALSE(table.Empty());
    EXPECT_EQ(table[0].id, 14);
    EXPECT_EQ(table[0].value, "Add Waterfall");
    bool model = false;
    for (int i = 0; i < table.Size(); ++i) {
        EXPECT_NE(table[i].id, Accessory::kPropIdAlignToTerrain);
        if (table[i].id == Accessory::kPropIdModel) {
            model = true;
            EXPECT_EQ(table[i].value, kWaterfallModel);
            EXPECT_EQ(table[i].type, kPropModel);
        }
    }
    EXPECT_TRUE(model);

    Waterfall* w = AddWaterfall(kWaterfallModel, Vec3(600, 0, 600));
    PropList props;
    w->GetProps(props);
    EXPECT_EQ(props[0].value, "Edit Waterfall");
    EXPECT_EQ(w->GetUpdateOrder(), 20);
    std::string text;
    w->SetProperty(Accessory::kPropIdElevation, "12", nullptr);
    w->GetProperty(Accessory::kPropIdElevation, text, nullptr);
    EXPECT_FLOAT_EQ(std::stof(text), 12.0f);
}

TEST_F(WaterfallTest, OutsideTheWalkTheModelIsBareAndASceneLoadsBackToTheSameText) {
    Waterfall* w = AddWaterfall(kWaterfallModel, Vec3(600, 0, 900));
    w->SetAngles(Vec3(0, 30, 0));
    w->UpdateTransform();
    scene->Update();
    EXPECT_TRUE(w->SheetNodes().empty());
    EXPECT_TRUE(w->Pools().empty());
    EXPECT_TRUE(EffectsOf(w).empty());
    ASSERT_NE(w->GetModel(), nullptr);
    // The markers stay in the model, hidden by their names.
    EXPECT_NE(w->GetModel()->FindNode("fx_wfall0_0"), nullptr);

    const std::string text = SceneText(*scene);
    EXPECT_NE(text.find("[Class]=Waterfall\n"), std::string::npos);
    ASSERT_TRUE(OpenText(text));
    const auto loaded = All<Waterfall>();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->ModelName(), kWaterfallModel);
    EXPECT_FLOAT_EQ(loaded[0]->Angles().y, 30.0f);
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
}

TEST_F(WaterfallTest, TheWalkBuildsSheetsPoolSprayAndSoundAndTheStopLeavesTheBareModel) {
    Waterfall* w = AddWaterfall(kWaterfallModel, Vec3(900, 0, 900));
    Log();
    ASSERT_TRUE(scene->StartRealtime());
    // The perches, in the world where the model stands, on its surfaces.
    ASSERT_NE(scene->GetPerchList(), nullptr);
    const auto& perches = scene->GetPerchList()->Perches();
    EXPECT_FALSE(perches.empty());
    for (const Perch& p : perches) {
        EXPECT_NEAR(p.point.x, 900.0f, 70.0f);
        EXPECT_NEAR(p.point.z, 900.0f, 70.0f);
        EXPECT_NE(p.freeHeadings, 0);
    }
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Waterfall build time: "), 2) << log;
    EXPECT_EQ(log.find("Ignoring incomplete waterfall"), std::string::npos);

    ASSERT_EQ(w->SheetNodes().size(), 2u);
    EXPECT_EQ(w->SheetNodes()[0]->GetName(), "waterfall0");
    EXPECT_EQ(w->SheetNodes()[1]->GetName(), "waterfall1");
    Model* model = w->GetModel();
    EXPECT_EQ(model->FindNode("fx_wfall0_0"), nullptr);
    EXPECT_EQ(model->FindNode("fx_pool"), nullptr);
    EXPECT_EQ(model->FindNode("fx_bird"), nullptr);
    for (ModelNode* sheet : w->SheetNodes()) {
        SCOPED_TRACE(sheet->GetName());
        EXPECT_TRUE(sheet->GetFlags() & ModelNode::kNoHitTest);
        ASSERT_EQ(sheet->Meshes().size(), 1u);
        const Mesh& mesh = *sheet->Meshes()[0];
        EXPECT_EQ(mesh.GetMaterial().GetShader(), 9);
        // In world terms the sheet hangs between its top (ledge) and the pool.
        BoundingBox box;
        mesh.ExtendBounds(box, sheet->GetMatrix() * model->GetRootNode()->GetMatrix());
        EXPECT_GE(box.max.y, 25.0f);
        EXPECT_LE(box.min.y, 10.0f);
        for (const MeshVertex& v : mesh.CopyVertices()) ASSERT_TRUE(std::isfinite(v.position.y));
        // Most of the sheet shows: only its sides, ends and what runs in the pool fade out.
        const std::vector<std::uint32_t> colours = mesh.CopyColours();
        const auto shown = std::count_if(colours.begin(), colours.end(), [](std::uint32_t c) { return (c >> 24) > 128; });
        EXPECT_GT(shown, static_cast<long>(colours.size() / 4));
        // The front faces look at the pool (+z) and up.
        Vec3 facing;
        for (const MeshVertex& v : mesh.CopyVertices()) facing = facing + v.normal;
        EXPECT_GT(facing.z, 0.0f);
        EXPECT_GT(facing.y, 0.0f);
    }
    ASSERT_EQ(w->Pools().size(), 1u);
    const WaterfallPool& pool = *w->Pools()[0];
    EXPECT_EQ(pool.Width(), 52);  // 104 across
    EXPECT_EQ(pool.Height(), 32);  // 64 deep
    EXPECT_FLOAT_EQ(pool.Level(), 4.0f);
    EXPECT_EQ(pool.AlphaAt(pool.VertexAt(Vec3(900, 4, 920))), 255);

    // The pool answers water picks, at its level, with the water mark.
    HitQuery query(Vec3(900, 100, 920), Vec3(900, -100, 920), kHitWater);
    w->HitTest(query);
    ASSERT_TRUE(query.HasHit());
    EXPECT_EQ(query.hitObject, w);
    EXPECT_EQ(query.hitExtra, 1);
    EXPECT_FLOAT_EQ(query.hitPoint.y, 4.0f);

    const std::vector<Effect*> effects = EffectsOf(w);
    const auto sprays = std::count_if(effects.begin(), effects.end(), [](Effect* e) { return e->IsKindOf(kClassParticleEmitter); });
    EXPECT_GE(sprays, 1);
    const auto sounds = std::count_if(effects.begin(), effects.end(), [](Effect* e) { return e->IsKindOf(kClassSoundEffect); });
    EXPECT_EQ(sounds, 1);
    // Where the sheets run into the pool they ripple it: the emitters reach the pool's live
    // surface through the waterfall.
    ASSERT_NE(pool.Surface(), nullptr);
    int ripples = 0;
    for (Effect* e : effects) {
        if (!e->IsKindOf(kClassWaterRippleEmitter)) continue;
        ++ripples;
        EXPECT_EQ(static_cast<WaterRippleEmitter*>(e)->SurfaceRef().Resolve(), pool.Surface());
    }
    EXPECT_GE(ripples, 1);
    for (int frame = 0; frame < 3; ++frame) scene->Update();
    EXPECT_EQ(w->SheetNodes().size(), 2u);  // no rebuild while the walk runs

    ASSERT_TRUE(scene->StopRealtime());
    scene->Update();
    EXPECT_TRUE(w->SheetNodes().empty());
    EXPECT_TRUE(w->Pools().empty());
    EXPECT_TRUE(EffectsOf(w).empty());
    EXPECT_NE(w->GetModel()->FindNode("fx_wfall0_0"), nullptr);
}

TEST_F(WaterfallTest, IncompleteAndOddMarkersAreSkippedAndLogged) {
    Waterfall* w = AddWaterfall(kOddModel, Vec3(900, 0, 900));
    Log();
    ASSERT_TRUE(scene->StartRealtime());
    const std::string log = Log();
    // Sheet 0 lacks a corner, the huge sheet has one: two incomplete sheets; sheet 5 is built.
    EXPECT_EQ(Count(log, ": Ignoring incomplete waterfall"), 2) << log;
    EXPECT_EQ(Count(log, "Waterfall build time: "), 1) << log;
    ASSERT_EQ(w->SheetNodes().size(), 1u);
    EXPECT_EQ(w->SheetNodes()[0]->GetName(), "waterfall5");
    // A marker whose sheet has no number stays as a hidden node; the others are gone.
    EXPECT_NE(w->GetModel()->FindNode("fx_wfallx_0"), nullptr);
    EXPECT_EQ(w->GetModel()->FindNode("fx_wfall0_4"), nullptr);
    EXPECT_EQ(w->GetModel()->FindNode("fx_wfall2000000000_0"), nullptr);
    EXPECT_TRUE(w->Pools().empty());
    scene->StopRealtime();
}

// Markers below markers are all read before any leaves the tree (each handled one takes those
// below it along): the sheet whose corners hang in a chain and in the pool is whole, the pool
// and the perch below it are made, and no marker is left.
TEST_F(WaterfallTest, MarkersNestedInMarkersAreAllReadBeforeTheyLeave) {
    Waterfall* w = AddWaterfall(kNestedModel, Vec3(900, 0, 900));
    Log();
    ASSERT_TRUE(scene->StartRealtime());
    const std::string log = Log();
    EXPECT_EQ(log.find("Ignoring incomplete waterfall"), std::string::npos) << log;
    ASSERT_EQ(w->SheetNodes().size(), 1u);
    EXPECT_EQ(w->SheetNodes()[0]->GetName(), "waterfall0");
    EXPECT_EQ(w->Pools().size(), 1u);
    ASSERT_NE(scene->GetPerchList(), nullptr);
    EXPECT_EQ(scene->GetPerchList()->Perches().size(), 1u);
    std::vector<NodeMatch> left;
    w->GetModel()->FindNodesByPrefix("fx_", left);
    EXPECT_TRUE(left.empty());
    scene->StopRealtime();
}

}  // namespace
