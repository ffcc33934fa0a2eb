// The fence: how an outline is cut into runs, what each run holds (posts, rails, pickets,
// caps), stepped runs on a slope, style files read and written, the scene-file record and the
// properties with their limits.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/FilePaths.h"
#include "app/SceneWriter.h"
#include "platform/system/Paths.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelCache.h"
#include "render/ModelNode.h"
#include "render/OffscreenDevice.h"
#include "render/RenderResources.h"
#include "structures/Fence.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/scene/SceneTestSupport.h"

namespace {

const char* const kPartModels[] = {
    "fence_post", "fence_rail", "fence_board_square", "fence_board_round", "fence_board_dogear",
    "fence_board_gothic", "fence_board_frenchgothic", "fence_cap_square", "fence_cap_round", "fence_cap_point"};

std::string StyleName(int n) { return std::string(Fence::kStyleFolder) + "fence style" + std::to_string(n) + ".sty"; }

const Fence::GroundHeight kFlat = [](const Vec3&) { return 0.0f; };

std::vector<float> RunLengths(const std::vector<FenceSegment>& segments) {
    std::vector<float> out;
    for (const FenceSegment& s : segments) out.push_back(s.start.Distance(s.end));
    return out;
}

// The heights of every vertex of one mesh (root space).
void HeightRange(const Mesh& mesh, float& low, float& high) {
    low = 1e30f;
    high = -1e30f;
    for (const MeshVertex& v : mesh.CopyVertices()) {
        low = std::min(low, v.position.y);
        high = std::max(high, v.position.y);
    }
}

const std::map<int, const ControlClass*>& FenceClasses() {
    static const ControlClassOf<Scene> scene("Scene");
    static const ControlClassOf<Terrain> terrain("Terrain");
    static const ControlClassOf<Fence> fence("Fence");
    static const std::map<int, const ControlClass*> classes = {
        {kClassScene, &scene}, {kClassTerrain, &terrain}, {kClassFence, &fence}};
    return classes;
}

// A scene on flat ground with the fence class, a software device, and the build's part models
// and packed styles in its data store.
class FenceTest : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        for (const char* part : kPartModels) {
            const std::string name = std::string(Fence::kModelFolder) + part + ".ism";
            data.files->Add(name, modeltest::GeneratedFile(name));
        }
        for (int n = 1; n <= 5; ++n) data.files->Add(StyleName(n), modeltest::GeneratedFile(StyleName(n)));
        Start(FenceClasses());
        scene->Update();
    }
    void TearDown() override {
        SceneFixture::TearDown();
        render::ReleaseModelCaches();
        device.reset();
        render::ReleaseResourceCaches();
    }
    void Configure(HeadlessOptions& options) override { options.deviceHost = &drawHost; }

    Fence* AddFence(const std::vector<Vec3>& points, const std::string& style = StyleName(1), bool stepped = false) {
        auto* f = Make<Fence>();
        f->InitFromTool(points, "", style, 0.0f, stepped, false);
        scene->AddObject(f, true);
        return f;
    }

    // Part models as the fence's rebuild prepares them.
    Model* Part(const std::string& name) {
        Model* m = App::GetModel(std::string(Fence::kModelFolder) + name + ".ism");
        m->Use();
        m->BakeTransforms();
        return m;
    }

    Fence::BuildResult BuildOn(Model& model, const std::vector<Vec3>& points, const FenceStyle& style, bool stepped,
                               const Fence::GroundHeight& ground, float elevation = 0.0f) {
        Shape outline;
        outline.Set(Matrix(), points, std::vector<float>(points.size(), 1.0f), false, nullptr);
        Fence::BuildParams params;
        params.style = style;
        params.stepped = stepped;
        params.elevation = elevation;
        return Fence::Build(model, Part("fence_board_square"), style.capStyle ? Part("fence_cap_square") : nullptr,
                            Part("fence_post"), Part("fence_rail"), outline, params, ground);
    }

    static std::string Saved(Object* o) {
        MemoryStream out;
        out.Allocate(1 << 16);
        {
            Persist persist(&out);
            o->Save(persist);
        }
        return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<size_t>(out.Tell()));
    }

    // A style read from file text onto a fresh fence.
    FenceStyle Read(const std::string& text) {
        auto* f = Make<Fence>();
        MemoryStream in;
        in.SetData(text.data(), text.size());
        Persist persist(&in);
        std::string className;
        persist.ReadString("[Class]", className, "");
        EXPECT_TRUE(f->ReadStyle(persist));
        return f->Style();
    }

    hwtest::DataScope data;
    modeltest::DrawHost drawHost;
    std::unique_ptr<OffscreenDevice> device;
    testsupport::TempDir files;
};

TEST(FenceLayout, StraightOutlinesAreCutIntoRunsOfThePostSpacing) {
    struct Case {
        float length;
        std::vector<float> runs;
    };
    const Case cases[] = {
        {210.0f, {96.0f, 96.0f, 18.0f}},
        {200.0f, {96.0f, 96.0f}},  // the last 8 inches are not more than 8: the fence ends at 192
        {100.0f, {96.0f}},
        {96.0f, {96.0f}},
        {8.0f, {}},
        {7.5f, {}},
    };
    for (const Case& c : cases) {
        const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(c.length, 0, 0)};
        const std::vector<float> runs = RunLengths(Fence::CutSegments(points, 96.0f, false, false, kFlat));
        ASSERT_EQ(runs.size(), c.runs.size()) << c.length;
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_NEAR(runs[i], c.runs[i], 1e-3f) << c.length << " run " << i;
    }
    // A corner point within 8 inches of the last post adds no run of its own.
    const std::vector<Vec3> corner = {Vec3(0, 0, 0), Vec3(96, 0, 0), Vec3(100, 0, 0), Vec3(100, 0, 90)};
    const std::vector<FenceSegment> bent = Fence::CutSegments(corner, 96.0f, false, false, kFlat);
    ASSERT_EQ(bent.size(), 2u);
    EXPECT_NEAR(bent[1].end.x, 100.0f, 1e-4f);
    EXPECT_NEAR(bent[1].end.z, 90.0f, 1e-4f);
}

TEST(FenceLayout, PicketsAndRailsFitBetweenThePosts) {
    struct BoardCase {
        float run, width, spacing;
        int count;
        float gap;
    };
    const BoardCase boards[] = {
        {96.0f, 6.0f, 1.0f, 13, 14.5f / 14.0f},
        {18.0f, 6.0f, 1.0f, 1, 4.25f},
        {9.0f, 6.0f, 1.0f, 0, 0.0f},
        {96.0f, -1.0f, 1.0f, 0, 0.0f},   // width + spacing 0: no pickets (not a division by zero)
        {96.0f, -6.0f, 1.0f, 0, 0.0f},   // negative pitch: none either
        {96.0f, NAN, 1.0f, 0, 0.0f},
    };
    for (const BoardCase& c : boards) {
        float gap = -1.0f;
        EXPECT_EQ(Fence::BoardCount(c.run, c.width, c.spacing, gap), c.count) << c.run << " " << c.width;
        if (c.count > 0) {
            EXPECT_NEAR(gap, c.gap, 1e-5f);
        }
    }
    // A hair-thin picket cannot make a run of millions of copies.
    float gap = 0.0f;
    EXPECT_EQ(Fence::BoardCount(96.0f, 1e-6f, 0.0f, gap), Fence::kMaxBoardsPerRun);

    struct RailCase {
        float postHeight;
        int count;
        float offset;
        std::vector<float> heights;
    };
    const RailCase rails[] = {
        {72.0f, 2, 8.0f, {9.75f, 62.25f}},
        {72.0f, 3, 8.0f, {9.75f, 36.0f, 62.25f}},
        {72.0f, 1, 8.0f, {36.0f}},
        {72.0f, 0, 8.0f, {}},
        {72.0f, -2, 8.0f, {}},
        {20.0f, 2, 30.0f, {31.75f, 31.75f}},  // the top rail never drops below the bottom one
    };
    for (const RailCase& c : rails) {
        const std::vector<float> got = Fence::RailHeights(c.postHeight, c.count, c.offset);
        ASSERT_EQ(got.size(), c.heights.size()) << c.count;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.heights[i]);
    }
}

TEST(FenceLayout, UnusableStyleValuesGiveWorkableOnes) {
    FenceStyle s;
    s.postSpacing = 0.0f;
    EXPECT_FLOAT_EQ(Fence::UsableStyle(s).postSpacing, 96.0f);
    s.postSpacing = -40.0f;
    EXPECT_FLOAT_EQ(Fence::UsableStyle(s).postSpacing, 96.0f);
    s.postSpacing = 0.5f;
    EXPECT_FLOAT_EQ(Fence::UsableStyle(s).postSpacing, 96.0f);
    s.postSpacing = INFINITY;
    s.postHeight = NAN;
    s.boardWidth = -INFINITY;
    s.numRails = 1 << 30;
    const FenceStyle u = Fence::UsableStyle(s);
    EXPECT_FLOAT_EQ(u.postSpacing, 96.0f);
    EXPECT_FLOAT_EQ(u.postHeight, 72.0f);
    EXPECT_FLOAT_EQ(u.boardWidth, 6.0f);
    EXPECT_EQ(u.numRails, Fence::kMaxRails);
    // A spacing the cutter cannot advance with gives no runs rather than no end.
    EXPECT_TRUE(Fence::CutSegments({Vec3(0, 0, 0), Vec3(500, 0, 0)}, 0.0f, false, false, kFlat).empty());
}

TEST_F(FenceTest, EachRunIsOneMeshOfItsParts) {
    Model* model = App::CreateModel("FenceRuns");
    FenceStyle style;
    Fence::BuildResult r = BuildOn(*model, {Vec3(0, 0, 0), Vec3(210, 0, 0)}, style, false, kFlat, 12.0f);
    // Three runs, four posts (the end post too), two rails each, 13 + 13 + 1 pickets.
    EXPECT_EQ(r.segments.size(), 3u);
    EXPECT_EQ(r.posts, 4);
    EXPECT_EQ(r.rails, 6);
    EXPECT_EQ(r.boards, 27);
    ModelNode* root = model->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Meshes().size(), 3u);
    EXPECT_FLOAT_EQ(root->GetMatrix().GetTranslation().y, 12.0f);
    // The posts stand 72 high with their caps (4.5 wide) on top, and the fence stays on the
    // outline's line.
    const BoundingBox bounds = model->GetBounds();
    EXPECT_NEAR(bounds.min.y, 12.0f, 1e-3f);
    EXPECT_GT(bounds.max.y, 12.0f + 72.0f);
    EXPECT_LT(bounds.max.y, 12.0f + 72.0f + 6.0f);
    EXPECT_NEAR(bounds.min.x, -2.25f, 1e-3f);
    EXPECT_NEAR(bounds.max.x, 210.0f + 2.25f, 1e-3f);

    // Rails only, no caps, no rails: each leaves its part out.
    const int withAll = model->GetTriangleCount();
    style.railStyle = 1;
    r = BuildOn(*model, {Vec3(0, 0, 0), Vec3(210, 0, 0)}, style, false, kFlat);
    EXPECT_EQ(r.boards, 0);
    EXPECT_LT(model->GetTriangleCount(), withAll);
    const int railsOnly = model->GetTriangleCount();
    style.capStyle = 0;
    BuildOn(*model, {Vec3(0, 0, 0), Vec3(210, 0, 0)}, style, false, kFlat);
    EXPECT_LT(model->GetTriangleCount(), railsOnly);
    EXPECT_LT(model->GetBounds().max.y, 72.0f + 0.01f);
    style.numRails = 0;
    r = BuildOn(*model, {Vec3(0, 0, 0), Vec3(210, 0, 0)}, style, false, kFlat);
    EXPECT_EQ(r.rails, 0);

    // Shorter than 8 inches: no run and an empty model.
    r = BuildOn(*model, {Vec3(0, 0, 0), Vec3(6, 0, 0)}, style, false, kFlat);
    EXPECT_TRUE(r.segments.empty());
    EXPECT_EQ(model->GetTriangleCount(), 0);
}

TEST_F(FenceTest, SteppedRunsClimbASlopeInLevelSteps) {
    Model* model = App::CreateModel("FenceSteps");
    const Fence::GroundHeight slope = [](const Vec3& p) { return 0.25f * p.x; };
    FenceStyle style;
    style.railStyle = 1;
    style.capStyle = 0;
    const std::vector<Vec3> points = {Vec3(0, 0, 0), Vec3(192, 48, 0)};
    const Fence::BuildResult r = BuildOn(*model, points, style, true, slope);
    ASSERT_EQ(r.segments.size(), 2u);
    EXPECT_NEAR(r.segments[0].level, 24.0f, 1e-3f);
    EXPECT_NEAR(r.segments[1].level, 48.0f, 1e-3f);
    const auto& meshes = model->GetRootNode()->Meshes();
    ASSERT_EQ(meshes.size(), 2u);
    float low = 0.0f, high = 0.0f;
    // The first post reaches 72 over the first run's level; the second, standing on ground 24,
    // 72 over the higher level of the runs it joins; the end post stands on the last level.
    HeightRange(*meshes[0], low, high);
    EXPECT_NEAR(low, 0.0f, 1e-3f);
    EXPECT_NEAR(high, 96.0f, 1e-3f);
    HeightRange(*meshes[1], low, high);
    EXPECT_NEAR(low, 24.0f, 1e-3f);
    EXPECT_NEAR(high, 120.0f, 1e-3f);

    // The same outline following the ground: every post 72 high on the ground under it.
    const Fence::BuildResult flowing = BuildOn(*model, points, style, false, slope);
    EXPECT_FLOAT_EQ(flowing.segments[1].level, flowing.segments[1].start.y);
    HeightRange(*model->GetRootNode()->Meshes()[1], low, high);
    EXPECT_NEAR(high, 48.0f + 72.0f, 1e-3f);

    // Closed (the first point repeated at the end): no end post, and the first post reaches the
    // higher of the first and the last runs' levels.
    const std::vector<Vec3> ring = {Vec3(0, 0, 0), Vec3(96, 0, 0), Vec3(96, 0, 96), Vec3(0, 0, 96), Vec3(0, 0, 0)};
    const Fence::GroundHeight bump = [](const Vec3& p) { return p.z > 90.0f && p.x < 1.0f ? 30.0f : 0.0f; };
    const Fence::BuildResult closed = BuildOn(*model, ring, style, true, bump);
    EXPECT_EQ(closed.posts, 4);
    HeightRange(*model->GetRootNode()->Meshes()[0], low, high);
    EXPECT_NEAR(high, 72.0f + 30.0f, 1e-3f);
}

TEST_F(FenceTest, StyleFilesAreReadStrictlyInOrder) {
    const FenceStyle full = Read(
        "[Class]=Fence\nPostHeight=60.000000\nBoardWidth=5.500000\nBoardHeight=58.000000\nBoardSpacing=0.500000\n"
        "BoardOffset=2.000000\nPostSpacing=90.000000\nRailOffset=7.000000\nRailStyle=1\nBoardStyle=2\nCapStyle=3\n"
        "NumRails=3\nTexture=data\\deck_fence\\wood12.jpg\n");
    EXPECT_FLOAT_EQ(full.postHeight, 60.0f);
    EXPECT_FLOAT_EQ(full.postSpacing, 90.0f);
    EXPECT_EQ(full.capStyle, 3);
    EXPECT_EQ(full.numRails, 3);
    EXPECT_EQ(full.texture, "data\\deck_fence\\wood12.jpg");

    // BoardWidth before PostHeight: PostHeight takes 0 and is not looked for again; BoardWidth
    // is found on the same line; the PostHeight that follows is in nobody's place, so every
    // later key takes its missing value too.
    const FenceStyle swapped = Read("[Class]=Fence\nBoardWidth=5.000000\nPostHeight=60.000000\nBoardHeight=58.000000\n");
    EXPECT_FLOAT_EQ(swapped.postHeight, 0.0f);
    EXPECT_FLOAT_EQ(swapped.boardWidth, 5.0f);
    EXPECT_FLOAT_EQ(swapped.boardHeight, 0.0f);
    EXPECT_EQ(swapped.capStyle, 0);
    EXPECT_EQ(swapped.texture, FenceStyle::kDefaultTexture);

    // Without "[Class]" the values still read.
    EXPECT_FLOAT_EQ(Read("PostHeight=50.000000\n").postHeight, 50.0f);
}

TEST_F(FenceTest, EveryPackedStyleWritesBackTheSameBytes) {
    for (int n = 1; n <= 5; ++n) {
        Fence* f = AddFence({Vec3(0, 0, 0), Vec3(200, 0, 0)}, StyleName(n));
        const std::string native = files.File("copy" + std::to_string(n) + ".sty");
        ASSERT_TRUE(f->SaveStyle(ToDesignedPath(native)));
        EXPECT_EQ(testsupport::ReadWholeFile(native), modeltest::GeneratedFile(StyleName(n))) << n;
        EXPECT_EQ(f->StylePath(), ToDesignedPath(native));
    }
    EXPECT_TRUE(prompts.empty());
}

TEST_F(FenceTest, AStyleThatCannotBeReadOrWrittenKeepsWhatTheFenceHad) {
    // A missing style: the prompt, and the construction defaults build the fence.
    Fence* f = AddFence({Vec3(0, 0, 0), Vec3(200, 0, 0)}, std::string(Fence::kStyleFolder) + "none.sty");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find("Error opening data\\deck_fence\\fence_style\\none.sty"), std::string::npos) << prompts[0];
    EXPECT_EQ(f->Style(), FenceStyle());
    EXPECT_EQ(f->TextureName(), FenceStyle::kDefaultTexture);
    EXPECT_GT(f->GetModel()->GetTriangleCount(), 0);

    // A fence read with an empty style name prompts too (an empty name never opens).
    prompts.clear();
    ASSERT_TRUE(OpenText("FileVersion=102\n[SceneObjects]=0\n[Class]=Fence\nIndex=-1\nMagic=0\nFilterCount=0\n"));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Error opening ");

    // A write that fails names the path and leaves the fence naming the style it had.
    prompts.clear();
    Fence* g = AddFence({Vec3(0, 0, 0), Vec3(200, 0, 0)}, StyleName(2));
    const std::string blocker = files.File("blocker");
    testsupport::WriteWholeFile(blocker, "a file, not a folder");
    const std::string target = ToDesignedPath(blocker + "/style.sty");
    EXPECT_FALSE(g->SaveStyle(target));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "Error opening " + target);
    EXPECT_EQ(g->StylePath(), StyleName(2));
}

TEST_F(FenceTest, PropertiesKeepTheirLimits) {
    Fence* f = AddFence({Vec3(0, 0, 0), Vec3(200, 0, 0)});
    std::string text;
    f->SetProperty(Fence::kPropIdRailOffset, "40", nullptr);
    EXPECT_FLOAT_EQ(f->Style().railOffset, 32.5f);
    f->SetProperty(Fence::kPropIdBoardOffset, "10", nullptr);
    f->SetProperty(Fence::kPropIdBoardHeight, "4", nullptr);
    EXPECT_FLOAT_EQ(f->Style().boardHeight, 10.0f);
    f->SetProperty(Fence::kPropIdBoardHeight, "60", nullptr);
    f->SetProperty(Fence::kPropIdBoardOffset, "80", nullptr);
    EXPECT_FLOAT_EQ(f->Style().boardOffset, 60.0f);
    f->GetProperty(Fence::kPropIdBoardOffset, text, nullptr);
    EXPECT_EQ(text, "60.000000");
    f->SetProperty(Fence::kPropIdPostSpacing, "nan", nullptr);
    EXPECT_FLOAT_EQ(f->Style().postSpacing, 96.0f);
    f->SetProperty(Fence::kPropIdStepped, "1", nullptr);
    f->GetProperty(Fence::kPropIdStepped, text, nullptr);
    EXPECT_EQ(text, "1");

    // The same style in another letter case changes nothing: tuned values stay.
    f->SetProperty(Fence::kPropIdStyle, "DATA\\Deck_Fence\\fence_style\\FENCE STYLE1.STY", nullptr);
    EXPECT_FLOAT_EQ(f->Style().railOffset, 32.5f);
    EXPECT_EQ(f->StylePath(), StyleName(1));
    // Another style reads its values; the material stays the fence's.
    f->SetProperty(Fence::kPropIdStyle, StyleName(4), nullptr);
    EXPECT_EQ(f->Style().railStyle, 1);
    EXPECT_EQ(f->TextureName(), "data\\deck_fence\\wood11.jpg");
    EXPECT_TRUE(prompts.empty());

    PropList props;
    f->GetProps(props);
    ASSERT_NE(props.FindEntry(Fence::kPropIdStyle), nullptr);
    EXPECT_EQ(props.FindEntry(Fence::kPropIdStyle)->value, StyleName(4));
    EXPECT_EQ(props.FindEntry(Fence::kPropIdTitle)->value, "Edit Fence");
}

TEST_F(FenceTest, PlacementsAndCornersStaySound) {
    Fence* f = AddFence({Vec3(0, 0, 0), Vec3(96, 0, 0), Vec3(96, 0, 96)});
    const Matrix before = *f->GetMatrix();
    Log();
    f->SetMatrix(Matrix::Scaling(0.0f, 1.0f, 1.0f));
    EXPECT_EQ(*f->GetMatrix(), before);
    EXPECT_NE(Log().find("Fence: ignoring a placement that cannot be inverted"), std::string::npos);

    // A moved fence is rebuilt where it now stands.
    f->SetMatrix(Matrix::Translation(Vec3(100, 0, 0)));
    EXPECT_NEAR(f->GetBounds().min.x, 100.0f - 2.25f, 1e-3f);

    // Every corner turns sharp again on a change, even while only one point is selected.
    Shape& shape = *f->GetShape();
    shape.SetPointSharpness(1, 0.3f);
    scene->SetEditPoints(true);
    shape.SetPointSelected(0, true);
    f->OnShapeChanged();
    for (float s : shape.Sharpness()) EXPECT_FLOAT_EQ(s, 1.0f);
    scene->SetEditPoints(false);
}

TEST_F(FenceTest, ASceneWithFencesWritesBackTheSameText) {
    Fence* a = AddFence({Vec3(0, 0, 0), Vec3(210, 0, 0), Vec3(210, 0, 150)}, StyleName(1));
    a->SetProperty(Fence::kPropIdElevation, "6", nullptr);
    a->SetProperty(Fence::kPropIdSwitchSides, "1", nullptr);
    Fence* b = AddFence({Vec3(300, 0, 0), Vec3(420, 0, 40)}, StyleName(3), true);
    b->SetProperty(Fence::kPropIdTexture, "data\\deck_fence\\wood12.jpg", nullptr);
    const std::string record = Saved(a);
    EXPECT_NE(record.find("Style=data\\deck_fence\\fence_style\\fence style1.sty\nTexture=data\\deck_fence\\wood11.jpg\n"
                          "Elevation=6.000000\nStepped=0\nSwitchSides=1\n"),
              std::string::npos)
        << record;

    scene->Update();
    const std::string text = SceneText(*scene);
    ASSERT_TRUE(OpenText(text));
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));
    int stepped = 0;
    for (Fence* f : All<Fence>()) {
        EXPECT_GT(f->GetModel()->GetTriangleCount(), 0);
        if (!f->IsStepped()) continue;
        ++stepped;
        EXPECT_EQ(f->Style().boardStyle, 2);
        EXPECT_EQ(f->TextureName(), "data\\deck_fence\\wood12.jpg");
    }
    EXPECT_EQ(All<Fence>().size(), 2u);
    EXPECT_EQ(stepped, 1);
    EXPECT_TRUE(prompts.empty());
}

// An empty "Texture", in a scene's fence record or in a style file, stays empty as it is read,
// placed and written; only the drawing takes the default material for it.
TEST_F(FenceTest, AnEmptyTextureIsKeptAndDrawnWithTheDefault) {
    const auto drawnTextures = [](Fence* f) {
        std::vector<std::string> names;
        std::vector<Mesh*> meshes;
        f->GetModel()->GetMeshes(meshes);
        for (Mesh* m : meshes) {
            const Texture* t = m->GetMaterial().GetDiffuseTexture();
            names.push_back(t ? t->Name() : "");
        }
        return names;
    };
    std::string style = modeltest::GeneratedFile(StyleName(1));
    const size_t at = style.find("Texture=");
    ASSERT_NE(at, std::string::npos);
    style.replace(at, style.find('\n', at) - at, "Texture=");
    const std::string bare = std::string(Fence::kStyleFolder) + "bare.sty";
    data.files->Add(bare, style);

    Fence* placed = AddFence({Vec3(0, 0, 0), Vec3(200, 0, 0)}, bare);
    EXPECT_EQ(placed->TextureName(), "");
    const std::vector<std::string> drawn = drawnTextures(placed);
    ASSERT_FALSE(drawn.empty());
    for (const std::string& name : drawn) EXPECT_EQ(name, FenceStyle::kDefaultTexture);
    const std::string record = Saved(placed);
    EXPECT_NE(record.find("\nTexture=\n"), std::string::npos) << record;
    const std::string text = SceneText(*scene);
    ASSERT_TRUE(OpenText(text));
    ASSERT_EQ(All<Fence>().size(), 1u);
    Fence* read = All<Fence>()[0];
    EXPECT_EQ(read->TextureName(), "");
    for (const std::string& name : drawnTextures(read)) EXPECT_EQ(name, FenceStyle::kDefaultTexture);
    EXPECT_EQ(scenetest::CanonicalHandles(SceneText(*scene)), scenetest::CanonicalHandles(text));

    const std::string native = files.File("bare.sty");
    ASSERT_TRUE(read->SaveStyle(ToDesignedPath(native)));
    EXPECT_EQ(testsupport::ReadWholeFile(native), style);
    EXPECT_TRUE(prompts.empty());
}

}  // namespace
