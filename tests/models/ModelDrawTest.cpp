// Drawing models: a model written by Model::Save and read back draws exactly as the original
// on the software device and within a small tolerance on the hardware device; skinned parts
// are posed by their bones matched by node; one instance's pose never shows in another's
// bounds or hit tests.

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
    Camera camera;
    Model* drawn = nullptr;
};

TEST_F(HwModelDrawTest, ReadBackModelsDrawTheSameOnTheHardwareDevice) {
    CompareWithReadBack(
        [&](const Camera& view, Model* model) {
            camera = view;
            drawn = model;
            return device->RenderToBitmap(view, nullptr, kSize, kSize, kBackground);
        },
        2, "hw_");
}

}  // namespace
}  // namespace modeltest
