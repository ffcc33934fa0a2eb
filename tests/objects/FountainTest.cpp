// The fountain: its wave layers by flow, the scale of its marker effects, the sprays it builds
// from the package's bell and from awkward models, what it makes in the walkthrough, its keys
// and its property table.

#include <cmath>
#include <string>
#include <vector>

#include "app/PropPanel.h"
#include "tests/objects/WaterFeatureTestSupport.h"

namespace watertest {
namespace {

class FountainTest : public WaterFeatureFixture {};

void ExpectLayer(const WaveLayer& actual, const WaveLayer& expected, const std::string& what) {
    EXPECT_NEAR(actual.scaleU, expected.scaleU, 1e-5f) << what;
    EXPECT_NEAR(actual.scaleV, expected.scaleV, 1e-5f) << what;
    EXPECT_NEAR(actual.speed, expected.speed, 1e-5f) << what;
    EXPECT_NEAR(actual.amplitude, expected.amplitude, 1e-5f) << what;
}

// Flow 10 and below takes the low-flow values, 100 and above the high-flow ones, and 55 lies
// half way, for the falling sprays and for the sheet alike.
TEST(FountainLayers, FlowChoosesBetweenLowAndHighLayers) {
    struct Case {
        int type;
        float flow;
        WaveLayer a, b;
    };
    const Case cases[] = {
        {Fountain::kBell, 10, {1, 0.5f, 0.1f, 0.5f}, {2.5f, 1, 1, 0.5f}},
        {Fountain::kBell, 0, {1, 0.5f, 0.1f, 0.5f}, {2.5f, 1, 1, 0.5f}},
        {Fountain::kTrumpet, 55, {1.75f, 0.75f, 0.425f, 0.875f}, {2.5f, 1, 1.5f, 0.875f}},
        {Fountain::kBell, 100, {2.5f, 1, 0.75f, 1.25f}, {2.5f, 1, 2, 1.25f}},
        {Fountain::kTrumpet, 400, {2.5f, 1, 0.75f, 1.25f}, {2.5f, 1, 2, 1.25f}},
        {Fountain::kSheet, 10, {1, 0.5f, 0.5f, 0.25f}, {1.5f, 1, 0.5f, 0.35f}},
        {Fountain::kSheet, 55, {1, 0.5f, 0.675f, 1.125f}, {2, 1, 0.85f, 1.3f}},
        {Fountain::kSheet, 100, {1, 0.5f, 0.85f, 2}, {2.5f, 1, 1.2f, 2.25f}},
    };
    for (const Case& c : cases) {
        WaveLayer a{}, b{};
        Fountain::SprayLayers(c.type, c.flow, a, b);
        const std::string what = "type " + std::to_string(c.type) + " flow " + std::to_string(c.flow);
        ExpectLayer(a, c.a, what + " layer A");
        ExpectLayer(b, c.b, what + " layer B");
    }
}

// The largest axis ratio times the flow's share; a model flat on an axis (or on all) must not
// divide by zero.
TEST(FountainLayers, MarkerEffectScaleSkipsFlatAxes) {
    struct Case {
        Vec3 size, modelSize;
        float flow;
        float expected;
    };
    const Case cases[] = {
        {{40, 20, 10}, {20, 20, 20}, 10, 2.0f},
        {{40, 20, 10}, {20, 20, 20}, 100, 6.0f},
        {{40, 20, 10}, {20, 20, 20}, 0, 2.0f * (1.0f - 20.0f / 90.0f)},
        {{30, 0, 30}, {10, 0, 10}, 10, 3.0f},
        {{30, 5, 30}, {0, 0, 0}, 10, 1.0f},
        {{5, 7, 5}, {10, 10, 10}, 55, 0.7f * 2.0f},
    };
    for (const Case& c : cases) {
        const float f = Fountain::EffectScale(c.size, c.modelSize, c.flow);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(f, c.expected, 1e-4f) << c.flow;
    }
}

TEST_F(FountainTest, TheBellBuildsOneRingOfWaterAndDropsItsMarkersAndPreview) {
    Fountain* f = AddFountain(kBell, kLot + Vec3(100, 0, 100));
    Model* model = f->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(f->OnWater());
    EXPECT_FALSE(f->RebuildPending());
    // Outside the walkthrough the markers go and nothing is made from them but the spray.
    EXPECT_EQ(CountNodes(model, "fx_"), 0);
    EXPECT_EQ(CountNodes(model, "preview"), 0);
    std::vector<NodeMatch> nozzles;
    model->FindNodesByPrefix("Nozzle", nozzles);
    ASSERT_EQ(nozzles.size(), 1u);
    EXPECT_TRUE(nozzles[0].node->GetFlags() & ModelNode::kNoHitTest);
    EXPECT_TRUE(f->Sprays().empty());
    EXPECT_TRUE(EffectsOf(f).empty());

    const std::vector<Mesh*> sprays = SprayMeshes(model);
    ASSERT_EQ(sprays.size(), 1u);
    Mesh* spray = sprays[0];
    EXPECT_GE(spray->GetVertexCount(), 32 * 32);
    EXPECT_LE(spray->GetVertexCount(), 64 * 64);
    EXPECT_EQ(spray->GetTransparencyMode(), Mesh::kAlwaysDeferred);
    const Material& material = spray->GetMaterial();
    EXPECT_EQ(material.GetShader(), 10);
    EXPECT_TRUE(material.IsPassThrough());
    EXPECT_FALSE(material.IsSolidColour());
    EXPECT_EQ(material.GetDrawHook().Resolve(), f);
    // Every vertex is placed and finite; the ring starts at the nozzle and falls to the foot.
    const BoundingBox bounds = model->GetBounds();
    float top = -1e9f, bottom = 1e9f;
    for (const MeshVertex& v : spray->CopyVertices()) {
        ASSERT_TRUE(IsFiniteVec3(v.position));
        ASSERT_TRUE(IsFiniteVec3(v.normal));
        top = std::max(top, v.position.y);
        bottom = std::min(bottom, v.position.y);
    }
    EXPECT_NEAR(bottom, bounds.min.y, 0.5f);
    EXPECT_GT(top, bounds.min.y + 30.0f);
    // No splash ended a column outside the walkthrough: the whole ring is opaque.
    for (std::uint32_t c : spray->CopyColours()) ASSERT_EQ(c >> 24, 255u);
    EXPECT_NE(Log().find("Fountain build time: "), std::string::npos);
}

TEST_F(FountainTest, SheetsShowOutsideTheWalkthroughOnlyBesideABellOrTrumpet) {
    struct Case {
        const char* model;
        int sprays;
    };
    for (const Case& c : {Case{kSheetOnly, 0}, Case{kBellAndSheet, 2}, Case{kPlain, 0}, Case{kBirdbath, 0}}) {
        Fountain* f = AddFountain(c.model, kLot);
        EXPECT_EQ(static_cast<int>(SprayMeshes(f->GetModel()).size()), c.sprays) << c.model;
        EXPECT_TRUE(EffectsOf(f).empty()) << c.model;
    }
}

TEST_F(FountainTest, AModelWithItsFootBelowTwelveFloatsAndATallerBaseStands) {
    EXPECT_TRUE(AddFountain(kBell, kLot)->OnWater());
    EXPECT_TRUE(AddFountain(kPlain, kLot)->OnWater());
    EXPECT_FALSE(AddFountain(kTallBase, kLot)->OnWater());
}

// A marker whose mesh holds no whole triangle has no direction to read: it counts as no mesh
// and stays in the model, and nothing is built from it.
TEST_F(FountainTest, AMarkerWithoutATriangleIsLeftAlone) {
    Fountain* f = AddFountain(kShortMarker, kLot);
    EXPECT_EQ(CountNodes(f->GetModel(), "fx_bell"), 1);
    EXPECT_TRUE(SprayMeshes(f->GetModel()).empty());
    StartRealtime();
    EXPECT_TRUE(f->Sprays().empty());
    EXPECT_TRUE(EffectsOf(f).empty());
}

TEST_F(FountainTest, TheWalkthroughAnimatesSpraysSplashesOnTheBasinAndPlaysTheSound) {
    Fountain* f = AddFountain(kBell, kLot + Vec3(100, 0, 100));
    f->SetSoundVolume(40);
    StartRealtime();
    ASSERT_EQ(f->Sprays().size(), 1u);
    EXPECT_EQ(f->Sprays()[0]->type, Fountain::kBell);
    int splashes = 0, sounds = 0;
    for (Effect* e : EffectsOf(f)) {
        if (e->IsKindOf(kClassParticleEmitter)) {
            ++splashes;
            // The bell falls onto the fountain's own basin (lip 21..24 up), not through it.
            EXPECT_GT(static_cast<ParticleEmitter*>(e)->Position().y, 18.0f);
        }
        if (e->IsKindOf(kClassSoundEffect)) {
            ++sounds;
            EXPECT_EQ(static_cast<SoundEffect*>(e)->Volume(), 40);
        }
    }
    // Splashes round the lip, thinned by their spacing.
    EXPECT_GT(splashes, 1);
    EXPECT_EQ(sounds, 1);
    // The columns end where they splash: the rows from there on are see-through.
    const std::vector<Mesh*> meshes = SprayMeshes(f->GetModel());
    ASSERT_EQ(meshes.size(), 1u);
    int clear = 0;
    for (std::uint32_t c : meshes[0]->CopyColours()) clear += (c >> 24) < 255 ? 1 : 0;
    EXPECT_GT(clear, 0);

    // Leaving marks a rebuild; the next one outside drops the walkthrough's effects.
    scene->StopRealtime();
    EXPECT_TRUE(f->RebuildPending());
    scene->Update();
    EXPECT_TRUE(EffectsOf(f).empty());
    EXPECT_TRUE(f->Sprays().empty());
}

TEST_F(FountainTest, AtEveningTheSplashesAreDimmed) {
    float alpha[2] = {0, 0};
    for (int evening = 0; evening < 2; ++evening) {
        settings->timeOfDay = evening ? AppSettings::kEveningPreset : 1;
        Fountain* f = AddFountain(kBell, kLot + Vec3(100, 0, 100));
        StartRealtime();
        for (Effect* e : EffectsOf(f)) {
            if (e->IsKindOf(kClassParticleEmitter)) alpha[evening] = static_cast<ParticleEmitter*>(e)->Alpha();
        }
        scene->StopRealtime();
        scene->DeleteObject(f, true);
    }
    ASSERT_GT(alpha[0], 0.0f);
    EXPECT_NEAR(alpha[1], alpha[0] * 0.35f, 1e-5f);
}

TEST_F(FountainTest, AnEffectMarkerOnAFlatModelIsScaledByAFiniteFactor) {
    Fountain* f = AddFountain(kFlatEffect, kLot + Vec3(50, 0, 50));
    f->SetFlowRate(100.0f);
    StartRealtime();
    const std::vector<Effect*> effects = EffectsOf(f);
    ParticleEmitter* emitter = nullptr;
    for (Effect* e : effects) {
        if (e->IsKindOf(kClassParticleEmitter)) emitter = static_cast<ParticleEmitter*>(e);
    }
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(IsFiniteVec3(emitter->BaseVelocity()));
    EXPECT_TRUE(std::isfinite(emitter->MinSize()));
    // Size over model size is 1 on the two axes that have extent; flow 100 triples it.
    EXPECT_NEAR(emitter->MaxSize(), 4.0f * 3.0f, 1e-3f);
}

TEST_F(FountainTest, KeysReadBackAndAMissingFlowRateReadsAsZero) {
    Fountain* f = AddFountain(kBell, kLot + Vec3(120, 0, 80));
    f->SetFlowRate(55);
    f->SetTransparency(25);
    f->SetSpraySize(80);
    f->SetSprayDensity(10);
    f->SetSoundVolume(0);
    const std::string text = SceneText(*scene);
    EXPECT_NE(text.find("FlowRate=55.000000"), std::string::npos);
    EXPECT_NE(text.find("SoundVolume=0"), std::string::npos);
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(WithoutNumbers(SceneText(*scene)), WithoutNumbers(text));
    std::vector<Fountain*> read = All<Fountain>();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FLOAT_EQ(read[0]->SprayDensity(), 10.0f);

    std::string without = text;
    const size_t at = without.find("FlowRate=55.000000\n");
    ASSERT_NE(at, std::string::npos);
    without.erase(at, std::string("FlowRate=55.000000\n").size());
    ASSERT_TRUE(OpenText(without));
    read = All<Fountain>();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_FLOAT_EQ(read[0]->FlowRate(), 0.0f);
}

TEST_F(FountainTest, ThePropertyTableIsTheAccessorysWithTheFountainsModelRowAndNoAlignment) {
    const PropList& table = Fountain::PropertyTable();
    ASSERT_FALSE(table.Empty());
    EXPECT_EQ(table[0].id, Fountain::kPropIdTitle);
    EXPECT_EQ(table[0].value, "Add Fountain");
    bool model = false;
    for (int i = 0; i < table.Size(); ++i) {
        EXPECT_NE(table[i].id, Accessory::kPropIdAlignToTerrain);
        if (table[i].id == Accessory::kPropIdModel) {
            model = true;
            EXPECT_EQ(table[i].value, kBell);
            EXPECT_EQ(table[i].type, kPropModel);
            EXPECT_EQ(table[i].extra, "data\\fountain\\");
        }
    }
    EXPECT_TRUE(model);
    Fountain* f = AddFountain(kBirdbath, kLot);
    PropList props;
    f->GetProps(props);
    EXPECT_EQ(props[0].value, "Edit Fountain");
    bool found = false;
    for (int i = 0; i < props.Size(); ++i) {
        EXPECT_NE(props[i].id, Accessory::kPropIdAlignToTerrain);
        if (props[i].id == Accessory::kPropIdModel) found = props[i].value == kBirdbath;
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace watertest
