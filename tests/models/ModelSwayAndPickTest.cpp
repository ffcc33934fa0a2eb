// Wind sway of model nodes in the walkthrough and the screen-rectangle pick of models: a
// scene with its View (800 x 600, perspective) and a device that records the world matrix
// of every mesh draw, with the buffers of a software device behind it.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/math/HitQuery.h"
#include "tests/models/ModelTestSupport.h"
#include "tests/support/NullDevice.h"
#include "tests/tools/ToolTestSupport.h"

namespace modeltest {
namespace {

// Draws nothing; remembers the world matrix of every indexed draw. Not the software device
// (which never sways), unless a test says so.
class DrawLog final : public testsupport::BackedNullDevice {
public:
    explicit DrawLog(SwDevice& buffers) : BackedNullDevice(buffers) {}

    bool IsSoftware() const override { return software; }
    int GetCaptureState() const override { return captureState; }
    void SetTransforms(const Matrix& world, const Matrix&, const Matrix&, const Matrix&, const Matrix&) override {
        mWorld = world;
    }
    void DrawIndexedList(int, int) override { worlds.push_back(mWorld); }
    void DrawIndexedStrip(int, int) override { worlds.push_back(mWorld); }

    bool software = false;
    int captureState = 0;
    std::vector<Matrix> worlds;

private:
    Matrix mWorld;
};

// A point of the node far enough from its pivot for the sway to show plainly.
const Vec3 kTip(0.0f, 10.0f, 0.0f);

// The tip after the sway of the walkthrough's formula, before the node's own matrix: the
// angle runs with the phase and the clock at the wind's speed; the node turns about x by the
// sine and about z by the cosine of 1.2 times the angle, both scaled by amplitude x strength.
Vec3 SwayedTip(int windAmt, std::uint32_t word, float time) {
    const float amplitude[4] = {0.0f, 0.02f, 0.08f, 0.15f};
    const float speed[4] = {0.0f, 1.5f, 3.0f, 4.0f};
    const double phase = static_cast<double>((word >> 16) & 0x7FFFu);
    const double strength = static_cast<double>(word & 0xFFFFu) * 0.001;
    const double angle = (phase + time) * speed[windAmt];
    const double ax = std::sin(angle) * amplitude[windAmt] * strength;
    const double az = std::cos(1.2 * angle) * amplitude[windAmt] * strength;
    // About x first (y towards z), then about z (x towards y), row vectors.
    const double y1 = kTip.y * std::cos(ax), z1 = kTip.y * std::sin(ax);
    return Vec3(static_cast<float>(-y1 * std::sin(az)), static_cast<float>(y1 * std::cos(az)), static_cast<float>(z1));
}

void ExpectNearVec(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
    SCOPED_TRACE(what);
    tooltest::ExpectNear(actual, expected, tolerance);
}

class SwayAndPickTest : public tooltest::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        if (HasFatalFailure()) return;
        data = std::make_unique<hwtest::DataScope>();  // after the application's start, which clears the store
        // Meshes keep their buffers on a software device; the draws go to the log.
        buffers = std::make_unique<OffscreenDevice>(800, 600);
        ASSERT_TRUE(buffers->IsReady());
        draws = std::make_unique<DrawLog>(buffers->Device());
        view->SetCamera(View::kPerspective, Vec3(0, 20, -200), Vec3(0, 20, 0));
        gSettings->windAmt = 2;
        gTime = 0.0f;
    }
    void TearDown() override {
        DiscardDeferredItems();
        render::ReleaseModelCaches();
        draws.reset();
        buffers.reset();
        render::ReleaseResourceCaches();
        data.reset();
        gDevice = recordingDevice.get();
        ToolFixture::TearDown();
    }

    // A model built in code: a root at `rootMatrix` holding one triangle (0,0,0) (0,10,0)
    // (10,0,0) and a child node of the given name and matrix holding the same triangle.
    Model* Build(const std::string& name, const std::string& childName, const Matrix& childMatrix,
                 const Matrix& rootMatrix = Matrix()) {
        Model* model = render::CreateModel(name);
        auto root = std::make_unique<ModelNode>("root", model);
        root->SetMatrix(rootMatrix);
        root->AddMesh(TriangleMesh());
        auto child = std::make_unique<ModelNode>(childName, model);
        child->SetMatrix(childMatrix);
        child->AddMesh(TriangleMesh());
        root->AddChild(std::move(child));
        model->SetRootNode(std::move(root));
        return model;
    }
    ModelNode* Child(Model* model) { return model->GetRootNode()->Children()[0].get(); }

    // One frame of the model through the view's camera; the world matrices of its draws (the
    // child's meshes come before the root's own).
    std::vector<Matrix> Draw(Model* model) {
        draws->worlds.clear();
        RenderContext rc(view->GetCamera(), view->GetProjection());
        model->Draw(rc);
        rc.FlushDeferred();
        return draws->worlds;
    }
    // Where the child's tip lands in the world this frame.
    Vec3 ChildTip(Model* model) {
        const std::vector<Matrix> worlds = Draw(model);
        EXPECT_EQ(worlds.size(), 2u);
        return worlds.empty() ? Vec3(NAN, NAN, NAN) : kTip.Transform(worlds[0]);
    }

    // The shader files and default textures that drawing asks for.
    std::unique_ptr<hwtest::DataScope> data;
    std::unique_ptr<OffscreenDevice> buffers;
    std::unique_ptr<DrawLog> draws;
};

// ---------------------------------------------------------------------------------------------
// Wind sway

TEST_F(SwayAndPickTest, WindNodesSwayByTheClockWindAmountStrengthAndPhase) {
    StartWalkthrough();
    ASSERT_TRUE(scene->IsRealtime());
    struct Case {
        int windAmt;
        std::uint32_t word;
        float time;
        float tolerance;  // the angle is a float: near 1.3e5 radians it is good to about 0.004
    };
    const Case cases[] = {
        {1, 300, 0.0f, 1e-4f},
        {1, 500 | (7u << 16), 2.5f, 1e-4f},
        {2, 500, 0.75f, 1e-4f},
        {2, 1000 | (1234u << 16), 10.0f, 1e-3f},
        {3, 1000, 0.3f, 1e-4f},
        {3, 1000 | (0x7FFFu << 16), 123.25f, 1e-2f},  // the largest phase
        {3, 300 | (99u << 16), 4.0f, 1e-3f},
    };
    const Matrix place = Matrix::Translation({30, 5, 40});
    Model* model = Build("sway", "branch", place);
    for (const Case& c : cases) {
        const std::string what = "wind " + std::to_string(c.windAmt) + ", word " + std::to_string(c.word) + ", time " +
                                 std::to_string(c.time);
        gSettings->windAmt = c.windAmt;
        Child(model)->SetWindWord(c.word);
        gTime = c.time;
        const Vec3 expected = SwayedTip(c.windAmt, c.word, c.time) + Vec3(30, 5, 40);
        ExpectNearVec(ChildTip(model), expected, c.tolerance, what);
        // The node's own point stays where its matrix puts it: it turns about its origin.
        ExpectNearVec(Vec3().Transform(draws->worlds[0]), Vec3(30, 5, 40), 1e-4f, what);
    }
    // The sway moves the tip between frames; the root, without wind, never moves.
    gSettings->windAmt = 3;
    Child(model)->SetWindWord(1000);
    gTime = 0.0f;
    const Vec3 first = ChildTip(model);
    const Matrix rootFirst = draws->worlds[1];
    gTime = 0.4f;
    const Vec3 second = ChildTip(model);
    EXPECT_GT(first.Distance(second), 0.1f);
    EXPECT_TRUE(Near(rootFirst, Matrix()));
    EXPECT_TRUE(Near(draws->worlds[1], Matrix()));
}

// What the name gives (strength and a phase from the shared generator) is what sways, and the
// sway carries the node's children and sits under its parents' matrices.
TEST_F(SwayAndPickTest, NamedWindNodesCarryTheirChildrenUnderTheirParents) {
    StartWalkthrough();
    const Matrix rootMatrix = Matrix::RotationY(0.5f) * Matrix::Translation({-20, 0, 10});
    Model* model = Build("named", "Tree_Wind2", Matrix::Translation({0, 12, 0}), rootMatrix);
    ModelNode* branch = Child(model);
    const std::uint32_t word = branch->GetWindWord();
    ASSERT_EQ(word & 0xFFFFu, 1000u);
    auto leaf = std::make_unique<ModelNode>("leaf", model);
    leaf->SetMatrix(Matrix::Translation({0, 10, 0}));
    leaf->AddMesh(TriangleMesh());
    branch->AddChild(std::move(leaf));

    gTime = 3.0f;
    const std::vector<Matrix> worlds = Draw(model);
    ASSERT_EQ(worlds.size(), 3u);  // leaf, branch, root
    const Vec3 swayedTip = SwayedTip(2, word, 3.0f);
    ExpectNearVec(kTip.Transform(worlds[1]), (swayedTip + Vec3(0, 12, 0)).Transform(rootMatrix), 1e-3f, "branch");
    // The leaf's origin is the branch's tip: it follows the sway.
    ExpectNearVec(Vec3().Transform(worlds[0]), (swayedTip + Vec3(0, 12, 0)).Transform(rootMatrix), 1e-3f, "leaf");
    EXPECT_TRUE(Near(worlds[2], rootMatrix));
}

// Wherever one of the conditions fails, the node is drawn by its own matrix alone.
TEST_F(SwayAndPickTest, NoSwayWithoutWindRealtimeOrAHardwareDevice) {
    const Matrix place = Matrix::Translation({5, 0, 0});
    Model* model = Build("still", "branch_wind2", place);
    const Vec3 still = kTip.Transform(place);
    gTime = 1.7f;
    EXPECT_NE(Child(model)->GetWindWord(), 0u);
    ExpectNearVec(ChildTip(model), still, 1e-5f, "in the editor");

    StartWalkthrough();
    EXPECT_GT(ChildTip(model).Distance(still), 0.05f) << "the walkthrough sways it";
    struct Case {
        const char* what;
        int windAmt;
        bool software;
    };
    // Out-of-range wind levels (a hand-edited profile) must not read past the tables.
    const Case cases[] = {{"wind none", 0, false}, {"software device", 2, true}, {"wind -1", -1, false},
                          {"wind 4", 4, false},     {"wind 1000", 1000, false}};
    for (const Case& c : cases) {
        gSettings->windAmt = c.windAmt;
        draws->software = c.software;
        ExpectNearVec(ChildTip(model), still, 1e-5f, c.what);
    }
    draws->software = false;
    gSettings->windAmt = 2;
    Child(model)->SetWindWord(0);
    ExpectNearVec(ChildTip(model), still, 1e-5f, "no wind word");
}

// An instance copies the wind word with its phase: base and instance sway as one.
TEST_F(SwayAndPickTest, AnInstanceSwaysInStepWithItsBase) {
    StartWalkthrough();
    Model* base = Build("base.ism", "Oak_wind1", Matrix::Translation({0, 3, 0}));
    Model* instance = render::CreateModel("base.ism|copy");
    instance->MakeInstance(base);
    ASSERT_EQ(Child(instance)->GetWindWord(), Child(base)->GetWindWord());
    for (float t : {0.0f, 0.6f, 41.0f}) {
        gTime = t;
        const Vec3 a = ChildTip(base);
        const Vec3 b = ChildTip(instance);
        ExpectNearVec(b, a, 1e-5f, "time " + std::to_string(t));
        ExpectNearVec(a, SwayedTip(2, Child(base)->GetWindWord(), t) + Vec3(0, 3, 0), 1e-3f, "time " + std::to_string(t));
    }
}

// While the still background is captured, a dynamic wind node stays out of it; once it is
// captured, the dynamic node is drawn over it every frame, swaying.
TEST_F(SwayAndPickTest, DynamicWindNodesSwayOverTheCapturedBackground) {
    StartWalkthrough();
    Model* model = Build("dyn", "wind1", Matrix());
    model->SetDynamic(true, true);
    gTime = 2.0f;
    draws->captureState = 1;
    EXPECT_TRUE(Draw(model).empty());
    draws->captureState = 2;
    const std::vector<Matrix> worlds = Draw(model);
    ASSERT_EQ(worlds.size(), 2u);
    ExpectNearVec(kTip.Transform(worlds[0]), SwayedTip(2, Child(model)->GetWindWord(), 2.0f), 1e-3f, "captured");
    draws->captureState = 0;
}

// A model that gains a dynamic node after it was made (a fountain's water, a jet's arc, a
// waterfall's sheets) draws that node over the captured background, whether the node was
// marked in place or added already marked; its static root stays in the picture.
TEST_F(SwayAndPickTest, ANodeMadeDynamicLaterIsDrawnOverTheCapturedBackground) {
    StartWalkthrough();
    const auto addMarked = [](Model* model) {
        auto water = std::make_unique<ModelNode>("water", model);
        water->SetFlags(water->GetFlags() | ModelNode::kDynamic);
        water->AddMesh(TriangleMesh());
        model->GetRootNode()->AddChild(std::move(water));
    };
    struct Case {
        const char* name;
        std::function<void(Model*)> makeDynamic;
        size_t capturedDraws;  // over the captured background
        size_t stillDraws;     // into it
    };
    const Case cases[] = {
        {"marked in place", [this](Model* model) { Child(model)->SetDynamic(true); }, 1, 1},
        {"added marked", addMarked, 1, 2},
        {"none", [](Model*) {}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model* model = Build(std::string("late ") + c.name, "child", Matrix());
        c.makeDynamic(model);
        draws->captureState = 2;
        EXPECT_EQ(Draw(model).size(), c.capturedDraws);
        draws->captureState = 1;
        EXPECT_EQ(Draw(model).size(), c.stillDraws);
        draws->captureState = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Screen rectangles and the screen pick

// The pixel a world point lands on, as the screen rectangle counts it.
wnd::POINT Pixel(const Vec3& p) {
    float x = 0.0f, y = 0.0f;
    GetScreenProjection()->ProjectPoint(Matrix(), p, x, y);
    return {static_cast<int>(x), static_cast<int>(y)};
}

TEST_F(SwayAndPickTest, TheScreenRectangleHoldsEveryVisibleVertexOnScreen) {
    // The root's triangle and the child's, moved right and up.
    Model* model = Build("rect", "child", Matrix::Translation({20, 15, 0}));
    const Vec3 corners[] = {{0, 0, 0}, {0, 10, 0}, {10, 0, 0}, {20, 15, 0}, {20, 25, 0}, {30, 15, 0}};
    wnd::RECT expected{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Vec3& c : corners) {
        const wnd::POINT p = Pixel(c);
        expected.left = std::min(expected.left, p.x);
        expected.top = std::min(expected.top, p.y);
        expected.right = std::max(expected.right, p.x + 1);
        expected.bottom = std::max(expected.bottom, p.y + 1);
    }
    wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(model->GetScreenRect(rect));
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    EXPECT_EQ(rect.right, expected.right);
    EXPECT_EQ(rect.bottom, expected.bottom);

    // A rectangle handed in already holding something grows to take the model in too.
    wnd::RECT grown{10, 10, 20, 20};
    ASSERT_TRUE(model->GetScreenRect(grown));
    EXPECT_EQ(grown.left, 10);
    EXPECT_EQ(grown.top, 10);
    EXPECT_EQ(grown.right, expected.right);
    EXPECT_EQ(grown.bottom, expected.bottom);

    // A hidden node's meshes take no part.
    Child(model)->SetFlags(Child(model)->GetFlags() & ~ModelNode::kVisible);
    wnd::RECT rootOnly{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(model->GetScreenRect(rootOnly));
    EXPECT_EQ(rootOnly.right, Pixel({10, 0, 0}).x + 1);
    EXPECT_EQ(rootOnly.top, Pixel({0, 10, 0}).y);
}

// Off screen, behind the eye, or half behind it: only vertices in front of the eye count,
// and the answer is what is left of their rectangle on the client area.
TEST_F(SwayAndPickTest, ScreenRectanglesOffScreenAndBehindTheEye) {
    // The camera sits at (0, 20, -200) looking along +z.
    struct Case {
        const char* what;
        Matrix place;
        bool found;
    };
    const Case cases[] = {
        {"far to the right", Matrix::Translation({5000, 0, 0}), false},
        {"above", Matrix::Translation({0, 3000, 0}), false},
        {"behind the eye", Matrix::Translation({0, 20, -400}), false},
        {"in view", Matrix(), true},
    };
    for (const Case& c : cases) {
        Model* model = Build(std::string("off ") + c.what, "child", Matrix(), c.place);
        wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
        EXPECT_EQ(model->GetScreenRect(rect), c.found) << c.what;
    }

    // A long triangle from in front of the eye to behind it: the rectangle comes from the
    // vertex in front alone, and is cut to the client area.
    Model* straddling = render::CreateModel("straddling");
    auto root = std::make_unique<ModelNode>("root", straddling);
    root->AddMesh(TriangleMesh({-40, 0, 0}, {-40, 30, -600}, {-40, 0, -600}));
    straddling->SetRootNode(std::move(root));
    wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(straddling->GetScreenRect(rect));
    const wnd::POINT front = Pixel({-40, 0, 0});
    EXPECT_EQ(rect.left, front.x);
    EXPECT_EQ(rect.top, front.y);
    EXPECT_EQ(rect.right, front.x + 1);
    EXPECT_EQ(rect.bottom, front.y + 1);

    // A triangle larger than the screen: the client area itself.
    Model* huge = render::CreateModel("huge");
    auto big = std::make_unique<ModelNode>("root", huge);
    big->AddMesh(TriangleMesh({-9000, -9000, 0}, {-9000, 9000, 0}, {9000, -9000, 0}));
    huge->SetRootNode(std::move(big));
    wnd::RECT all{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(huge->GetScreenRect(all));
    EXPECT_EQ(all.left, 0);
    EXPECT_EQ(all.top, 0);
    EXPECT_EQ(all.right, 800);
    EXPECT_EQ(all.bottom, 600);
}

// A pick at a client pixel, as the view makes it.
HitQuery PickAt(View* view, int x, int y, int mode) {
    Vec3 nearPoint, farPoint;
    view->GetPickRay(CPoint{x, y}, nearPoint, farPoint);
    return HitQuery(nearPoint, farPoint, kHitEverything, nullptr, nullptr, nullptr, mode);
}

TEST_F(SwayAndPickTest, SelectedModelsArePickedByTheirScreenRectangle) {
    // One triangle (0,0,0) (0,10,0) (10,0,0) facing the camera: its lower-left half of the
    // screen rectangle is the triangle, the upper-right corner is not.
    Model* model = render::CreateModel("picked");
    auto root = std::make_unique<ModelNode>("root", model);
    root->AddMesh(TriangleMesh());
    model->SetRootNode(std::move(root));
    wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(model->GetScreenRect(rect));
    const wnd::POINT corner = Pixel({9.5f, 9.5f, 0});     // in the rectangle, off the triangle
    const wnd::POINT inside = Pixel({2.0f, 2.0f, 0});     // on the triangle
    const wnd::POINT outside = Pixel({-3.0f, 5.0f, 0});   // left of the rectangle
    ASSERT_TRUE(corner.x >= rect.left && corner.x < rect.right && corner.y >= rect.top && corner.y < rect.bottom);
    ASSERT_LT(outside.x, rect.left);

    struct Case {
        const char* what;
        wnd::POINT at;
        int mode;
        bool selected;
        bool flag;
        bool hit;
        bool onPlane;  // a screen-rectangle hit (no node), else a triangle hit
    };
    const Case cases[] = {
        {"selected, rectangle corner", corner, 1, true, false, true, true},
        {"screen-pick flag, rectangle corner", corner, 1, false, true, true, true},
        {"plain, rectangle corner", corner, 1, false, false, false, false},
        {"selected, other mode, rectangle corner", corner, 0, true, false, false, false},
        {"selected, outside the rectangle", outside, 1, true, false, false, false},
        {"plain, on the triangle", inside, 1, false, false, true, false},
        {"selected, on the triangle", inside, 1, true, false, true, true},
        {"selected, other mode, on the triangle", inside, 0, true, false, true, false},
    };
    // The plane through the centre of the bounds facing the camera: z = 0 here.
    for (const Case& c : cases) {
        model->SetScreenPick(c.flag);
        HitQuery q = PickAt(view, c.at.x, c.at.y, c.mode);
        model->HitTest(q, c.selected);
        ASSERT_EQ(q.HasHit(), c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_NEAR(q.hitPoint.z, 0.0f, 1e-2f) << c.what;
        EXPECT_NEAR(q.hitDistance, q.hitPoint.Distance(q.from), 1e-2f) << c.what;
        if (c.onPlane) {
            EXPECT_EQ(model->LastHitNode(), nullptr) << c.what;
            EXPECT_EQ(q.hitNormal, Vec3(0, 1, 0)) << c.what;
            EXPECT_EQ(q.hitExtra, 0) << c.what;
        } else {
            EXPECT_EQ(model->LastHitNode(), model->GetRootNode()) << c.what;
        }
        EXPECT_EQ(q.hitObject, nullptr) << c.what << ": the object is the caller's to set";
    }
    model->SetScreenPick(false);

    // A nearer hit already in the query stays.
    HitQuery nearer = PickAt(view, corner.x, corner.y, 1);
    nearer.hitDistance = 5.0f;
    nearer.hitPoint = Vec3(1, 2, 3);
    model->HitTest(nearer, true);
    EXPECT_EQ(nearer.hitDistance, 5.0f);
    EXPECT_EQ(nearer.hitPoint, Vec3(1, 2, 3));
}

// The plane of the screen pick stands through the centre of the bounds, facing the camera:
// picked anywhere in the rectangle, the hit lies at the model's middle depth.
TEST_F(SwayAndPickTest, TheScreenPickPlaneStandsThroughTheBoundsCentre) {
    // A slanted quad from z = 0 to z = 40: the bounds' centre is at z = 20.
    Model* model = render::CreateModel("deep");
    auto root = std::make_unique<ModelNode>("root", model);
    root->AddMesh(TriangleMesh({-10, 0, 0}, {-10, 30, 40}, {10, 0, 0}));
    model->SetRootNode(std::move(root));
    const Vec3 centre = model->GetBounds().Center();
    ASSERT_NEAR(centre.z, 20.0f, 1e-4f);
    wnd::RECT rect{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    ASSERT_TRUE(model->GetScreenRect(rect));
    for (const wnd::POINT& at : {wnd::POINT{rect.left, rect.top}, wnd::POINT{rect.right - 1, rect.bottom - 1},
                                 wnd::POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}}) {
        HitQuery q = PickAt(view, at.x, at.y, 1);
        model->HitTest(q, true);
        ASSERT_TRUE(q.HasHit()) << at.x << "," << at.y;
        EXPECT_NEAR(q.hitPoint.z, 20.0f, 1e-2f) << at.x << "," << at.y;
    }
    // One pixel past the rectangle's right edge is outside it.
    HitQuery past = PickAt(view, rect.right, (rect.top + rect.bottom) / 2, 1);
    model->HitTest(past, true);
    EXPECT_FALSE(past.HasHit());
}

}  // namespace
}  // namespace modeltest
