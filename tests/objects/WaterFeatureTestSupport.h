#pragma once

// A scene with the real fountain and jumping-jet classes on the real terrain, the package's
// fountain and jet models (from the build's data folder), the package's spray, splash and
// sound definitions, small hand-made models for the awkward cases, and a software device.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "app/Persist.h"
#include "app/SceneWriter.h"
#include "app/math/Polygon.h"
#include "objects/Fountain.h"
#include "objects/JumpingJet.h"
#include "objects/Waterfall.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/ModelCache.h"
#include "render/OffscreenDevice.h"
#include "render/ParticleEmitter.h"
#include "render/RenderResources.h"
#include "render/SoundEffect.h"
#include "terrain/water/WaterRipple.h"
#include "tests/lightmap/LightmapTestSupport.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace watertest {

constexpr const char* kBell = "data\\fountain\\bell.ism";
constexpr const char* kBirdbath = "data\\fountain\\birdbath1.ism";
constexpr const char* kJet = "data\\jumpingjet\\jumping_jet.ism";
// Hand-made models of the cases the package has no model for.
constexpr const char* kPlain = "data\\fountain\\plain.ism";            // a box, no markers
constexpr const char* kSheetOnly = "data\\fountain\\sheet_only.ism";   // one fx_waterfall
constexpr const char* kBellAndSheet = "data\\fountain\\both.ism";      // fx_bell and fx_waterfall
constexpr const char* kTallBase = "data\\fountain\\tall_base.ism";     // lowest point at 20
constexpr const char* kShortMarker = "data\\fountain\\short.ism";      // fx_bell with no triangle
constexpr const char* kFlatEffect = "data\\fountain\\flat.ism";        // flat in y, one fx_ effect
constexpr const char* kShortJet = "data\\jumpingjet\\short.ism";       // fx_jet with no triangle
constexpr const char* kNoJet = "data\\jumpingjet\\nojet.ism";          // a box, no marker

// A spot well inside the default lot (0..2688 on x and z), level at height 0.
inline const Vec3 kLot(1000.0f, 0.0f, 1000.0f);

// Scene text without the object-table numbers (Index, Magic), which a reopened scene numbers
// afresh.
inline std::string WithoutNumbers(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        if (line.rfind("Index=", 0) != 0 && line.rfind("Magic=", 0) != 0) out += line + "\n";
        at = end + 1;
    }
    return out;
}

// A marker triangle about `at` whose first-triangle normal (as the features read it) is `facing`.
inline std::unique_ptr<Mesh> MarkerTriangle(const Vec3& at, const Vec3& facing) {
    const Vec3 across = std::fabs(facing.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 u = across.Cross(facing).Normalized();
    const Vec3 v = facing.Cross(u).Normalized();
    Vec3 a = at - u * 0.5f - v * 0.5f, b = at + u * 0.5f - v * 0.5f, c = at + v * 0.5f;
    Vec3 n;
    TriangleNormal(n, a, b, c);
    if (n.Dot(facing) < 0.0f) std::swap(b, c);
    const MeshVertex verts[3] = {{a, facing, 0, 0}, {b, facing, 1, 0}, {c, facing, 0, 1}};
    const std::uint16_t indices[3] = {0, 1, 2};
    return std::make_unique<Mesh>(verts, indices, 0, 3, 3, Material(ColorValue(1, 1, 1, 1), nullptr, 0, true, false),
                                  false);
}

// A mesh without a whole triangle (a partial triangle gives an empty mesh).
inline std::unique_ptr<Mesh> NoTriangle(const Vec3& at) {
    const MeshVertex verts[2] = {{at, Vec3(0, 1, 0), 0, 0}, {at + Vec3(1, 0, 0), Vec3(0, 1, 0), 1, 0}};
    const std::uint16_t indices[2] = {0, 1};
    return std::make_unique<Mesh>(verts, indices, 0, 2, 2, Material(), false);
}

struct MarkerSpec {
    const char* name;
    Vec3 at;
    Vec3 facing;
    bool whole = true;
};

// Boxes (lo, hi) under the root with the given markers.
inline std::string ModelFile(const std::vector<std::pair<Vec3, Vec3>>& boxes, const std::vector<MarkerSpec>& markers) {
    Model model("");
    model.MakeEmpty();
    model.SetRootNode(std::make_unique<ModelNode>("root", &model));
    auto body = std::make_unique<ModelNode>("body", &model);
    for (const auto& [lo, hi] : boxes) body->AddMesh(lmtest::Box(lo, hi));
    model.GetRootNode()->AddChild(std::move(body));
    for (const MarkerSpec& m : markers) {
        auto node = std::make_unique<ModelNode>(m.name, &model);
        node->AddMesh(m.whole ? MarkerTriangle(m.at, m.facing) : NoTriangle(m.at));
        model.GetRootNode()->AddChild(std::move(node));
    }
    return modeltest::Written(model);
}

// A box lo..hi under the root with the given markers.
inline std::string ModelFile(const Vec3& lo, const Vec3& hi, const std::vector<MarkerSpec>& markers) {
    return ModelFile({{lo, hi}}, markers);
}

inline std::string SourceFile(const std::string& relative) {
    return testsupport::ReadWholeFile(std::string(TW_SOURCE_DIR) + "/" + relative);
}

inline const std::map<int, const ControlClass*>& WaterClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Fountain> fountain("Fountain");
    static const ControlClassOf<JumpingJet> jet("JumpingJet");
    static const ControlClassOf<ParticleEmitter> emitter("ParticleEmitter");
    static const ControlClassOf<SoundEffect> sound("SoundEffect");
    static const ControlClassOf<scenetest::TestTool<kClassRealtimeTool>> realtime("RealtimeTool");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene},         {kClassTerrain, &terrain},         {kClassFountain, &fountain},
        {kClassJumpingJet, &jet},      {kClassParticleEmitter, &emitter}, {kClassSoundEffect, &sound},
        {kClassRealtimeTool, &realtime}};
    return classes;
}

// The waterfall's scene: the waterfall with the effects it makes and the walkthrough's tool.
inline const std::map<int, const ControlClass*>& WaterfallClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Waterfall> waterfall("Waterfall");
    static const ControlClassOf<ParticleEmitter> particles("ParticleEmitter");
    static const ControlClassOf<WaterRippleEmitter> ripples("WaterRippleEmitter");
    static const ControlClassOf<SoundEffect> sound("SoundEffect");
    static const ControlClassOf<scenetest::TestTool<kClassMoveTool>> move("MoveTool");
    static const ControlClassOf<scenetest::TestTool<kClassRealtimeTool>> realtime("RealtimeTool");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene},       {kClassTerrain, &terrain},       {kClassWaterfall, &waterfall},
        {kClassParticleEmitter, &particles}, {kClassWaterRippleEmitter, &ripples}, {kClassSoundEffect, &sound}, {kClassMoveTool, &move}, {kClassRealtimeTool, &realtime}};
    return classes;
}

class WaterFeatureFixture : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        for (const char* model : {kBell, kBirdbath, kJet}) {
            std::string native = model + 5;  // below "data\"
            for (char& c : native) c = c == '\\' ? '/' : c;
            data.files->Add(model, modeltest::GeneratedFile("data/" + native));
        }
        const Vec3 up(0, 1, 0);
        data.files->Add("data\\default\\default.ism", ModelFile(Vec3(-6, 0, -6), Vec3(6, 12, 6), {}));
        data.files->Add(kPlain, ModelFile(Vec3(-10, 0, -10), Vec3(10, 20, 10), {}));
        data.files->Add(kSheetOnly, ModelFile(Vec3(-10, 0, -10), Vec3(10, 20, 10), {{"fx_waterfall", Vec3(0, 21, 0), up}}));
        data.files->Add(kBellAndSheet, ModelFile(Vec3(-10, 0, -10), Vec3(10, 20, 10),
                                                 {{"fx_bell", Vec3(0, 21, 0), up}, {"FX_Waterfall2", Vec3(0, 10, 8), up}}));
        data.files->Add(kTallBase, ModelFile(Vec3(-10, 20, -10), Vec3(10, 40, 10), {}));
        data.files->Add(kShortMarker, ModelFile(Vec3(-10, 0, -10), Vec3(10, 20, 10), {{"fx_bell", Vec3(0, 21, 0), up, false}}));
        data.files->Add(kFlatEffect, ModelFile(Vec3(-10, 0, -10), Vec3(10, 0, 10),
                                               {{"fx_fountain_spray_sm", Vec3(0, 0, 0), up}}));
        data.files->Add(kShortJet, ModelFile(Vec3(-2, 0, -2), Vec3(2, 4, 2), {{"fx_jet", Vec3(0, 3, 2), Vec3(0, 0, 1), false}}));
        data.files->Add(kNoJet, ModelFile(Vec3(-2, 0, -2), Vec3(2, 4, 2), {}));
        for (const char* definition : {"fountain_spray_sm", "jumpingjet_splash", "sound_waterfall_slow",
                                       "sound_jumpingjet_splash"}) {
            data.files->Add(std::string("data\\effect\\") + definition + ".txt",
                            SourceFile(std::string("assets/data/effect/") + definition + ".txt"));
        }
        AddFiles();
        Start(Classes());
        terrain = scene->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        settings->shadowQuality = 0;
        gTime = 10.0f;
        scene->Update();
    }
    void TearDown() override {
        if (scene && scene->IsRealtime()) scene->StopRealtime();
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    // Files of a derived fixture, added once the device can make meshes.
    virtual void AddFiles() {}
    // The classes of the scene; fixtures with more kinds of object add theirs.
    virtual std::map<int, const ControlClass*> Classes() { return WaterClasses(); }
    void Configure(HeadlessOptions& options) override {
        options.deviceHost = &drawHost;
        options.windowed = true;
    }

    Fountain* AddFountain(const std::string& model, const Vec3& position) {
        auto* f = Make<Fountain>();
        f->InitFromTool(model, position, 0.0f);
        scene->AddObject(f, true);
        // Joining the scene marks a rebuild, which the next frame makes.
        scene->Update();
        return f;
    }
    JumpingJet* AddJet(const Vec3& position, float angle = 60.0f, float onTime = 0.0f, float offTime = 0.0f,
                       float startDelay = 0.0f, float flowRate = 50.0f) {
        auto* j = Make<JumpingJet>();
        j->InitFromTool(position, angle, 0.0f, onTime, offTime, startDelay, flowRate);
        scene->AddObject(j, true);
        return j;
    }

    // The effects of the scene's live list that belong to the object.
    std::vector<Effect*> EffectsOf(Object* owner) {
        std::vector<Effect*> out;
        for (Effect* e : scene->Effects().Manager().Effects()) {
            if (e->Owner().Resolve() == owner) out.push_back(e);
        }
        return out;
    }
    static int CountNodes(Model* model, const char* prefix) {
        std::vector<NodeMatch> found;
        model->FindNodesByPrefix(prefix, found);
        return static_cast<int>(found.size());
    }
    static std::vector<Mesh*> SprayMeshes(Model* model) {
        std::vector<NodeMatch> found;
        model->FindNodesByPrefix("WaterMesh", found);
        std::vector<Mesh*> meshes;
        for (const NodeMatch& m : found) {
            for (const auto& mesh : m.node->Meshes()) meshes.push_back(mesh.get());
        }
        return meshes;
    }
    // One small frame of the water features drawn on the software device, looking at the lot
    // from the south and above: the sprays animate, the jet goes through the deferred pass.
    void RenderFrame() {
        drawHost.draw = [this](RenderContext& rc) {
            for (Object* o : scene->GetObjectList().Objects()) {
                if (o->IsKindOf(kClassFountain) || o->IsKindOf(kClassJumpingJet)) o->Render(rc);
            }
        };
        const auto bitmap = device->Device().RenderToBitmap(modeltest::LookingAt(kLot + Vec3(0, 120, -300), kLot),
                                                            nullptr, 64, 64, 0xFF000000u);
        EXPECT_TRUE(bitmap);
        drawHost.draw = nullptr;
    }
    void StartRealtime() {
        ASSERT_TRUE(scene->StartRealtime());
        ASSERT_TRUE(scene->IsRealtime());
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
    Terrain* terrain = nullptr;
};

}  // namespace watertest
