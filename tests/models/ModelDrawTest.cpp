// Drawing models: a model written by Model::Save and read back draws exactly as the original
// on the software device and within a small tolerance on the hardware device; skinned parts
// are posed by their bones matched by node; one instance's pose never shows in another's
// bounds or hit tests. The creatures' wing, tail and fin cards are cut out by their pictures'
// alpha on both devices.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ImageFilters.h"
#include "app/math/HitQuery.h"
#include "tests/models/ModelTestSupport.h"

namespace modeltest {
namespace {

constexpr int kSize = 96;
constexpr std::uint32_t kBackground = 0xFF102030u;

// What each model is looked at from: far enough to hold it whole.
struct View {
    const char* model;
    Vec3 eye;
    Vec3 target;
};
const View kViews[] = {
    {"data\\test\\lit_box.ism", {40, 45, -60}, {0, 12, 0}},
    {"data\\test\\textured_plane.ism", {0, 50, -50}, {0, 0, 0}},
    {"data\\test\\flapper.ism", {14, 16, -16}, {0, 2, -3}},
    {"data\\ui\\camera.ism", {20, 18, 25}, {0, 2, 0}},
};

Model* ReadBack(Model& original, std::unique_ptr<Model>& holder) {
    holder = std::make_unique<Model>("readback");
    EXPECT_TRUE(holder->ReadFile(*StreamOf(Written(original))));
    return holder.get();
}

int CountNot(const Bitmap& picture, std::uint32_t rgb) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) n += picture.Pixel(x, y) != rgb;
    }
    return n;
}

// The largest difference of any channel of any pixel.
int MaxDifference(const Bitmap& a, const Bitmap& b) {
    int worst = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
        }
    }
    return worst;
}

// Keeps a picture for a person to look at when TW_KEEP_PICTURES names a folder.
void Keep(const Bitmap& picture, const std::string& name) {
    if (const char* folder = std::getenv("TW_KEEP_PICTURES")) SaveBitmapFile(std::string(folder) + "/" + name + ".bmp", picture, nullptr);
}

std::string BaseName(const char* path) {
    std::string s(path);
    s = s.substr(s.find_last_of('\\') + 1);
    return s.substr(0, s.find('.'));
}

// The creatures' cards seen from above: a card's corner outside the outline its picture cuts
// out shows the ground, a point of the same card inside the outline shows the creature. A
// missing picture (the default check has no alpha) or a device that ignores the cut-out draws
// the whole card.
struct CreatureLook {
    const char* model;
    const char* picture;
    Vec3 eye, target;
    Vec3 cutOut;
    Vec3 onCard;
};
// Butterfly: the left wing card's rear outer corner is at x -1.9, z -1.1. Jay: the left wing card
// runs from the shoulder (-20, 36, 0) out 88 and from z -28 to 40. Kohaku: the flat tail card
// reaches from the tail node (z -5.7) back 0.16 of 18, 1.62 to either side, narrow at its root.
const CreatureLook kCreatureLooks[] = {
    {"data\\wildlife\\butterfly\\monarch.ism", "data\\wildlife\\butterfly\\tex\\monarch.tga", {0, 9, -0.5f}, {0, 0, 0},
     {-1.88f, 0, -1.08f}, {-0.9f, 0, 0.45f}},
    {"data\\wildlife\\bird\\jay.ism", "data\\wildlife\\bird\\jay_skin.tga", {0, 330, -20}, {0, 36, 0}, {-107, 36, 39},
     {-50, 36, -6}},
    {"data\\wildlife\\fish\\fish_kohaku.ism", "data\\wildlife\\fish\\tex\\fish_kohaku.tga", {0, 22, -3}, {0, 0, -3},
     {1.55f, 0, -5.75f}, {0, 0, -7.5f}},
};
constexpr int kLookSize = 128;

// Where a point lands in a square picture drawn with the test hosts' projection.
void PixelOf(const Camera& camera, const Vec3& p, int& x, int& y) {
    Matrix projection;
    MatrixPerspectiveFovLH(projection, 1.0f, 1.0f, 6.0f, 24000.0f);
    const Vec3 view = p.Transform(camera.GetViewMatrix());
    const Vec3 clip = view.Transform(projection);
    x = static_cast<int>((clip.x / view.z * 0.5f + 0.5f) * kLookSize);
    y = static_cast<int>((0.5f - clip.y / view.z * 0.5f) * kLookSize);
}

// Whether the 3 x 3 pixels round the point's pixel are all background (or all not).
::testing::AssertionResult ShowsBackground(const Bitmap& picture, const Camera& camera, const Vec3& p, bool background) {
    int x = 0, y = 0;
    PixelOf(camera, p, x, y);
    if (x < 1 || y < 1 || x >= kLookSize - 1 || y >= kLookSize - 1) return ::testing::AssertionFailure() << "off the picture";
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if ((picture.Pixel(x + dx, y + dy) == (kBackground & 0xFFFFFFu)) != background) {
                return ::testing::AssertionFailure() << "pixel " << x + dx << "," << y + dy;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

void CheckCreatureCards(const std::function<std::unique_ptr<Bitmap>(const Camera&, Model*)>& draw,
                        const std::function<void(const std::string&)>& add, const std::string& prefix) {
    for (const CreatureLook& look : kCreatureLooks) {
        SCOPED_TRACE(look.model);
        add(look.model);
        add(look.picture);
        const Camera camera = LookingAt(look.eye, look.target);
        Model* model = render::GetModel(look.model);
        // A fish's feeler box is never drawn (the fish hides it when it takes its model).
        if (ModelNode* box = model->FindNode("BoundBox")) box->SetFlags(box->GetFlags() & ~ModelNode::kVisible);
        const auto picture = draw(camera, model);
        ASSERT_TRUE(picture);
        Keep(*picture, prefix + BaseName(look.model));
        EXPECT_TRUE(ShowsBackground(*picture, camera, look.cutOut, true)) << "the card's corner is cut out";
        EXPECT_TRUE(ShowsBackground(*picture, camera, look.onCard, false)) << "the creature shows";
    }
}

using Picture = std::function<std::unique_ptr<Bitmap>(const Camera&, Model*)>;

// Pictures every view's model and its read-back copy and compares them: exactly, or within
// `tolerance` per channel.
void CompareWithReadBack(const Picture& picture, int tolerance, const std::string& prefix) {
    for (const View& v : kViews) {
        SCOPED_TRACE(v.model);
        Model* original = render::GetModel(v.model);
        std::unique_ptr<Model> holder;
        Model* copy = ReadBack(*original, holder);
        const Camera camera = LookingAt(v.eye, v.target);
        const auto first = picture(camera, original);
        const auto second = picture(camera, copy);
        ASSERT_TRUE(first && second);
        Keep(*first, prefix + BaseName(v.model));
        EXPECT_GT(CountNot(*first, kBackground & 0xFFFFFF), kSize * kSize / 20) << "the model is in the picture";
        if (tolerance == 0) {
            EXPECT_EQ(first->bits, second->bits);
        } else {
            EXPECT_LE(MaxDifference(*first, *second), tolerance);
        }
    }
}

using ModelDrawTest = ModelFixture;

TEST_F(ModelDrawTest, ReadBackModelsDrawPixelForPixelOnTheSoftwareDevice) {
    CompareWithReadBack(
        [&](const Camera& camera, Model* model) { return device->Device().RenderToBitmap(camera, model, kSize, kSize, kBackground); },
        0, "sw_");
}

TEST_F(ModelDrawTest, CreatureCardsAreCutOutOnTheSoftwareDevice) {
    CheckCreatureCards(
        [&](const Camera& camera, Model* model) {
            return device->Device().RenderToBitmap(camera, model, kLookSize, kLookSize, kBackground);
        },
        [&](const std::string& name) { AddFile(name, GeneratedFile(name)); }, "sw_");
    EXPECT_EQ(log.Text().find("not found"), std::string::npos) << log.Text();
}

// A skinned node's bindings are matched to bones by node: a binding that names no node keeps
// its palette entry at the identity and does not shift the bones after it.
TEST_F(ModelDrawTest, SkinnedVerticesFollowTheirOwnBones) {
    Model* model = render::CreateModel("skinned");
    auto root = std::make_unique<ModelNode>("root", model);
    auto b1 = std::make_unique<ModelNode>("b1", model);
    auto b2 = std::make_unique<ModelNode>("b2", model);
    ModelNode* bone1 = b1.get();
    ModelNode* bone2 = b2.get();
    b1->AddChild(std::move(b2));
    root->AddChild(std::move(b1));
    auto skinned = std::make_unique<ModelNode>("skin", model);
    std::unique_ptr<Mesh> mesh = TriangleMesh();
    SkinWeights w;  // everything on palette entry 2 (bone b1)
    w.w0 = 1.0f;
    w.bones[0] = 2;
    ASSERT_TRUE(mesh->SetSkinWeights({w, w, w}));
    Mesh* rawMesh = mesh.get();
    skinned->AddMesh(std::move(mesh));
    skinned->BoneBindings() = {{nullptr, Matrix(), 1, -1, "missing"}, {nullptr, Matrix(), 2, -1, "b1"}, {nullptr, Matrix(), 3, -1, "b2"}};
    ModelNode* skinNode = skinned.get();
    root->AddChild(std::move(skinned));
    model->SetRootNode(std::move(root));
    skinNode->BindBones({"missing", "b1", "b2"});
    EXPECT_TRUE(log.Has("Warning: skinned: Unable to bind to bone missing"));
    EXPECT_EQ(skinNode->BoneBindings()[1].bone, bone1);

    bone1->SetMatrix(Matrix::Translation({0, 10, 0}));
    bone2->SetMatrix(Matrix::Translation({0, 100, 0}));
    host.draw = [&](RenderContext& rc) { model->Draw(rc); };
    device->Device().RenderToBitmap(LookingAt({0, 20, -80}, {0, 15, 0}), nullptr, kSize, kSize, kBackground);
    const std::vector<MeshVertex> posed = rawMesh->CopyVertices();
    ASSERT_EQ(posed.size(), 3u);
    EXPECT_EQ(posed[0].position, Vec3(0, 10, 0));
    EXPECT_EQ(posed[1].position, Vec3(0, 20, 0));
    EXPECT_EQ(posed[2].position, Vec3(10, 10, 0));
}

// Two instances of one skinned model, posed differently and drawn one after the other: each
// keeps its own pose for its bounds and its hit tests.
TEST_F(ModelDrawTest, AnInstanceNeverShowsAnotherInstancesPose) {
    Model* bent = render::GetModelInstance("data\\test\\flapper.ism", "bent");
    Model* straight = render::GetModelInstance("data\\test\\flapper.ism", "straight");
    bent->FindNode("TailBone1")->SetMatrix(Matrix::RotationY(1.5707963f) * Matrix::Translation({0, 0, -4}));
    host.draw = [&](RenderContext& rc) {
        bent->Draw(rc);
        straight->Draw(rc);
    };
    device->Device().RenderToBitmap(LookingAt({0, 60, -20}, {0, 0, -6}), nullptr, kSize, kSize, kBackground);

    EXPECT_NEAR(straight->GetBounds().min.z, -12.0f, 1e-4f);
    EXPECT_GT(bent->GetBounds().min.z, -11.0f);

    const auto hitsTail = [](Model* model, float x, float z) {
        HitQuery q({x, 50, z}, {x, -50, z}, kHitEverything);
        model->HitTest(q, false);
        return q.HasHit() && model->LastHitNode() && model->LastHitNode()->GetName() == "Tail";
    };
    EXPECT_TRUE(hitsTail(straight, 0.0f, -11.5f));
    EXPECT_FALSE(hitsTail(bent, 0.0f, -11.5f));
    EXPECT_TRUE(hitsTail(bent, -3.9f, -8.0f));
    EXPECT_FALSE(hitsTail(straight, -3.9f, -8.0f));
}

// The same comparison on the hardware device (OpenGL), within a small tolerance.
class HwModelDrawTest : public hwtest::HwFixture {
protected:
    void SetUp() override {
        HwFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const View& v : kViews) data.files->Add(v.model, GeneratedFile(v.model));
        data.files->Add("data\\default\\default.ism", GeneratedFile("data\\default\\default.ism"));
        host.onBitmap = [this](int width, int height) {
            Matrix projection;
            MatrixPerspectiveFovLH(projection, 1.0f, static_cast<float>(width) / static_cast<float>(height), 6.0f, 24000.0f);
            RenderContext rc(camera, projection);
            drawn->Draw(rc);
            rc.FlushDeferred();
        };
    }
    void TearDown() override {
        render::ReleaseModelCaches();
        HwFixture::TearDown();
    }
    // A size x size picture of `model` seen by `view`.
    std::unique_ptr<Bitmap> Draw(const Camera& view, Model* model, int size) {
        camera = view;
        drawn = model;
        return device->RenderToBitmap(view, nullptr, size, size, kBackground);
    }
    Camera camera;
    Model* drawn = nullptr;
};

TEST_F(HwModelDrawTest, ReadBackModelsDrawTheSameOnTheHardwareDevice) {
    CompareWithReadBack([&](const Camera& view, Model* model) { return Draw(view, model, kSize); }, 2, "hw_");
}

TEST_F(HwModelDrawTest, CreatureCardsAreCutOutOnTheHardwareDevice) {
    CheckCreatureCards([&](const Camera& view, Model* model) { return Draw(view, model, kLookSize); },
                       [&](const std::string& name) { data.files->Add(name, GeneratedFile(name)); }, "hw_");
    EXPECT_EQ(log.Text().find("not found"), std::string::npos) << log.Text();
}

}  // namespace
}  // namespace modeltest
