// The standing picture: its Add-tool defaults, sizes kept square, turning to the viewer (but
// not from the top-down camera), its place on the terrain, its two sides and its pick.

#include <cmath>
#include <string>
#include <vector>

#include "app/math/HitQuery.h"
#include "objects/Picture.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/View.h"
#include "tests/objects/AnnotationTestSupport.h"

namespace {

class PictureTest : public annotationtest::AnnotationFixture {
protected:
    void SetUp() override {
        device = std::make_unique<OffscreenDevice>();
        ASSERT_TRUE(device->IsReady());
        std::vector<int> keys = annotationtest::AnnotationKeys();
        keys.push_back(kClassView);
        Start(annotationtest::ProgramClasses(keys));
        Begin();
    }

    // A picture placed with the Add tool's class defaults (properties 4 to 9) at the point.
    Picture* AddFromDefaults(const Vec3& at, float angle = 0.0f) {
        PropList& d = Picture::PropertyTable();
        const auto value = [&](int id) { return d.FindEntry(id)->value; };
        auto* p = Make<Picture>();
        p->Place(value(4), at, std::stof(value(5)), std::stof(value(6)), angle, std::stof(value(7)),
                 std::stoi(value(8)) > 0, std::stoi(value(9)) > 0);
        scene->AddObject(p, true);
        return p;
    }
    // The direction the quad's front face looks along (its +z side), in plan.
    static Vec3 FaceNormal(Picture* p) {
        const Matrix& m = *p->GetMatrix();
        Vec3 n = Vec3(0.0f, 0.0f, -1.0f).Transform(m) - Vec3().Transform(m);
        n.y = 0.0f;
        n.Normalize();
        return n;
    }
};

TEST_F(PictureTest, TheAddToolMakesASquareFacingPictureOfTheTree) {
    Picture* p = AddFromDefaults(Vec3(100, 0, 100));
    EXPECT_EQ(p->TextureName(), "data\\picture\\tree43.tga");
    EXPECT_FLOAT_EQ(p->Width(), 120.0f);
    EXPECT_FLOAT_EQ(p->Height(), 120.0f);
    EXPECT_TRUE(p->Aspect());
    EXPECT_TRUE(p->Facing());
    // Neither lit by nor shadowing the lightmap.
    EXPECT_FALSE(p->HasFlag(Object::kFlagLightmapOdd | Object::kFlagLightmapEven));
}

TEST_F(PictureTest, SizeEditsKeepItSquareWithScaleEvenlyAndTakeBothSizesFromRawValues) {
    struct Case {
        const char* what;
        bool aspect;
        int id;
        const char* text;
        PropRawValues raw;
        float width, height;
    };
    const Case cases[] = {
        {"width, square", true, Picture::kPropIdWidth, "200", {}, 200, 200},
        {"height, square", true, Picture::kPropIdHeight, "50", {}, 50, 50},
        {"width, free", false, Picture::kPropIdWidth, "200", {}, 200, 120},
        {"height, free", false, Picture::kPropIdHeight, "50", {}, 120, 50},
        {"raw on width", true, Picture::kPropIdWidth, "", {30, 70}, 30, 70},
        {"raw on texture", true, Picture::kPropIdTexture, "data\\picture\\other.tga", {30, 70}, 120, 120},
        {"aspect on, no raw", false, Picture::kPropIdAspect, "1", {}, 120, 120},
        {"aspect with raw", false, Picture::kPropIdAspect, "1", {40, 90}, 40, 90},
    };
    for (const Case& c : cases) {
        auto* p = Make<Picture>();
        p->Place(Picture::kDefaultTexture, Vec3(), 120.0f, 120.0f, 0.0f, 0.0f, c.aspect, false);
        if (c.id == Picture::kPropIdAspect && !c.raw.empty()) p->SetProperty(Picture::kPropIdHeight, "90", nullptr);
        p->SetProperty(c.id, c.text, c.raw.empty() ? nullptr : &c.raw);
        EXPECT_FLOAT_EQ(p->Width(), c.width) << c.what;
        EXPECT_FLOAT_EQ(p->Height(), c.height) << c.what;
        // Every size row reports both sizes, eight bytes.
        PropRawValues raw;
        std::string text;
        p->GetProperty(Picture::kPropIdWidth, text, &raw);
        ASSERT_EQ(raw.size() * sizeof(float), 8u) << c.what;
        EXPECT_FLOAT_EQ(raw[1], c.height) << c.what;
        app->DeleteNow(p);
    }
}

TEST_F(PictureTest, AFacingPictureTurnsToTheEyeExceptFromTheTopDownCamera) {
    auto* view = static_cast<View*>(app->CreateObject(kClassView));
    ASSERT_EQ(gView, view);
    Picture* p = AddFromDefaults(Vec3(100, 0, 100), 0.7f);

    view->SetCamera(View::kTopDown, Vec3(100, 2000, 100), Vec3(100, 0, 100.1f));
    scene->Update();
    const Vec3 top = FaceNormal(p);
    // No turn at all: the quad keeps facing -z whatever its Angle.
    EXPECT_NEAR(top.x, 0.0f, 1e-4f);
    EXPECT_NEAR(top.z, -1.0f, 1e-4f);

    for (const Vec3& eye : {Vec3(400, 60, 100), Vec3(100, 60, -300), Vec3(-200, 60, 400)}) {
        view->SetCamera(1, eye, Vec3(100, 0, 100));
        scene->Update();
        Vec3 toEye = eye - Vec3(100, 0, 100);
        toEye.y = 0.0f;
        toEye.Normalize();
        const Vec3 n = FaceNormal(p);
        // Square to the viewer: one of its two faces looks straight at the eye.
        EXPECT_NEAR(std::fabs(n.Dot(toEye)), 1.0f, 1e-4f) << eye.x << "," << eye.z;
    }

    // A fixed picture keeps its heading from any camera.
    p->SetProperty(Picture::kPropIdFacing, "0", nullptr);
    scene->Update();
    const Vec3 fixed = FaceNormal(p);
    const Vec3 expected = Vec3(0.0f, 0.0f, -1.0f).Transform(Matrix::RotationY(0.7f));
    EXPECT_NEAR(fixed.x, expected.x, 1e-4f);
    EXPECT_NEAR(fixed.z, expected.z, 1e-4f);
    app->DeleteNow(view);
}

TEST_F(PictureTest, ItsFootFollowsTheTerrainRaisedByTheElevation) {
    Picture* p = AddFromDefaults(Vec3(300, 0, 300));
    p->SetProperty(Picture::kPropIdFacing, "0", nullptr);
    p->SetProperty(Picture::kPropIdElevation, "24", nullptr);
    EXPECT_NEAR(p->GetBounds().min.y, 24.0f, 0.01f);
    EXPECT_NEAR(p->GetBounds().max.y, 144.0f, 0.01f);
    ShapeTerrain([](float, float) { return 60.0f; });
    EXPECT_NEAR(p->GetBounds().min.y, 84.0f, 0.5f);
    // The outline is the placed quad.
    ASSERT_EQ(p->Outline().Points().size(), 4u);
    EXPECT_NEAR(p->Outline().Points()[0].y, 84.0f + 120.0f, 0.5f);
}

TEST_F(PictureTest, BothSidesShowThePictureAndOnlyTheMousePickHitsIt) {
    Picture* p = AddFromDefaults(Vec3(0, 0, 0));
    p->SetProperty(Picture::kPropIdFacing, "0", nullptr);
    std::vector<Mesh*> meshes;
    p->GetModel()->GetMeshes(meshes);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->GetTriangleCount(), 4);
    struct Case {
        Vec3 from, to;
        int mode;
        bool hit;
    };
    const Case cases[] = {
        {Vec3(0, 60, -500), Vec3(0, 60, 500), 1, true},   // from the front
        {Vec3(0, 60, 500), Vec3(0, 60, -500), 1, true},   // from the back
        {Vec3(0, 60, -500), Vec3(0, 60, 500), 2, false},  // a ground probe passes through
        {Vec3(0, 200, -500), Vec3(0, 200, 500), 1, false},
    };
    for (const Case& c : cases) {
        HitQuery q(c.from, c.to, kHitEverything, nullptr, nullptr, nullptr, c.mode);
        p->HitTest(q);
        EXPECT_EQ(q.hitObject == p, c.hit) << c.from.z << " mode " << c.mode;
    }
}

}  // namespace
