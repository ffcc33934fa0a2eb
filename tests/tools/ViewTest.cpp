// The view's cameras: the scene-file sections, projection against picking, and the limits of
// the navigation drags.

#include <cmath>

#include "app/math/Intersect.h"

#include "tests/tools/ToolTestSupport.h"

namespace tooltest {
namespace {

using ViewTest = ToolFixture;

std::string Written(const View& v) {
    MemoryStream out;
    out.Allocate(1 << 12);
    Persist p(&out);
    v.SaveSettings(p);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Tell());
}

void Read(View& v, const std::string& text) {
    MemoryStream in;
    in.SetData(text.data(), text.size());
    Persist p(&in);
    v.LoadSettings(p);
}

TEST_F(ViewTest, SettingsRoundTripThroughTheSceneFileSections) {
    view->SetCamera(View::kTopDown, Vec3(100, 900, 200), Vec3(100, 0, 200));
    view->SetCamera(View::kPerspective, Vec3(10.5f, 72, -30), Vec3(500, 20, 640));
    const std::string text = Written(*view);
    EXPECT_EQ(text,
              "[ViewSettings 0]=\nEye=100.000000,900.000000,200.000000\nAt=100.000000,0.000000,200.000000\n"
              "[ViewSettings 1]=\nEye=10.500000,72.000000,-30.000000\nAt=500.000000,20.000000,640.000000\n"
              "ViewSetting=1\n");

    view->ResetCameras(2688, 2688);  // Top-Down current, both cameras elsewhere
    Read(*view, text);
    EXPECT_EQ(view->GetCameraSetting(), View::kPerspective);
    EXPECT_EQ(view->GetSetting(View::kPerspective).eye, Vec3(10.5f, 72, -30));
    EXPECT_EQ(view->GetSetting(View::kPerspective).at, Vec3(500, 20, 640));
    EXPECT_EQ(view->GetSetting(View::kTopDown).eye, Vec3(100, 900, 200));
    EXPECT_EQ(view->GetSetting(View::kTopDown).at, Vec3(100, 0, 200));
    EXPECT_EQ(Written(*view), text);
    ExpectNear(view->GetCamera().GetEyePosition(), Vec3(10.5f, 72, -30), 1e-3f);
}

TEST_F(ViewTest, ReadingKeepsWhatAFileDoesNotDescribe) {
    struct Case {
        const char* name;
        std::string text;
        Vec3 topEye;
        Vec3 perspectiveEye;
        int current;
    };
    const Vec3 topBefore(1344, 10752, 1344);  // as ResetCameras leaves it
    const Vec3 perspBefore(1344, 0.4f * 2688.0f, 0);
    const Case cases[] = {
        {"no setting 0", "[ViewSettings 1]=\nEye=1,2,3\nAt=4,5,6\nViewSetting=0\n", topBefore, Vec3(1, 2, 3), 0},
        {"no current", "[ViewSettings 0]=\nEye=7,800,9\nAt=0,0,0\n", Vec3(7, 800, 9), perspBefore, 0},
        {"current out of range", "ViewSetting=7\n", topBefore, perspBefore, 1},
        {"not a number", "[ViewSettings 1]=\nEye=nan,2,3\nAt=4,5,6\n", topBefore, perspBefore, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->ResetCameras(2688, 2688);
        Read(*view, c.text);
        EXPECT_EQ(view->GetSetting(View::kTopDown).eye, c.topEye);
        EXPECT_EQ(view->GetSetting(View::kPerspective).eye, c.perspectiveEye);
        // The Top-Down target always lies straight below its eye, on the ground.
        EXPECT_EQ(view->GetSetting(View::kTopDown).at, Vec3(c.topEye.x, 0, c.topEye.z));
        EXPECT_EQ(view->GetSetting(View::kTopDown).up, Vec3(0, 0, 1));
        EXPECT_EQ(view->GetCameraSetting(), c.current);
    }
}

TEST_F(ViewTest, AnEyeOnItsOwnTargetStillGivesAView) {
    // A Top-Down eye stored at height 0 lands on its own target: the view steps back instead of
    // building a singular view matrix, which would end the program.
    Read(*view, "[ViewSettings 0]=\nEye=500,0,600\nAt=0,0,0\nViewSetting=0\n");
    EXPECT_EQ(view->GetSetting(View::kTopDown).eye, Vec3(500, View::kNearPlane, 600));
    view->SetCamera(View::kPerspective, Vec3(5, 5, 5), Vec3(5, 5, 5));
    EXPECT_EQ(view->GetSetting(View::kPerspective).eye, Vec3(5, 5, 5 - View::kNearPlane));
    ExpectNear(view->GetCamera().GetEyePosition(), Vec3(5, 5, 5 - View::kNearPlane), 1e-3f);
}

TEST_F(ViewTest, ProjectedGroundPointsPickBackToThemselves) {
    const Vec3 points[] = {{1344, 0, 1344}, {1000, 0, 900}, {1800, 0, 700}, {1344, 0, 2400}, {600, 0, 1600}};
    for (const Vec3& world : points) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<float>{world.x, world.z}));
        const wnd::POINT screen = view->WorldToScreen(world);
        ASSERT_GE(screen.x, 0);
        ASSERT_LT(screen.x, 800);
        ASSERT_GE(screen.y, 0);
        ASSERT_LT(screen.y, 600);

        float x = 0, y = 0;
        const Matrix wvp = view->GetCamera().GetViewMatrix() * view->GetProjection();
        EXPECT_EQ(view->ProjectPoint(Matrix(), wvp, world, x, y), 0);
        EXPECT_EQ(static_cast<int>(x), screen.x);
        EXPECT_EQ(static_cast<int>(y), screen.y);

        // One pixel this far away, and the stretch of a pixel's truncation along the ground.
        const float distance = world.Distance(view->GetEye());
        const float pixel = distance * std::tan(View::kPerspectiveFov / 2) / 300.0f;
        const float onGround = pixel * distance / view->GetEye().y;

        Vec3 nearPoint, farPoint, closest;
        view->GetPickRay(CPoint{screen.x, screen.y}, nearPoint, farPoint);
        ClosestPointOnSegment(closest, world, nearPoint, farPoint);
        EXPECT_LT(closest.Distance(world), 2 * pixel);
        Vec3 picked;
        ASSERT_TRUE(view->PickPoint(CPoint{screen.x, screen.y}, kHitTerrain, picked));
        EXPECT_NEAR(picked.y, 0.0f, 0.01f);
        EXPECT_LT(Vec3(picked.x - world.x, 0, picked.z - world.z).Length(), 2 * onGround);
    }
    // Behind the eye: the projection says so; a pick into the sky finds nothing.
    float x = 0, y = 0;
    const Matrix wvp = view->GetCamera().GetViewMatrix() * view->GetProjection();
    EXPECT_NE(view->ProjectPoint(Matrix(), wvp, Vec3(1344, 0, -500), x, y) & 16, 0);
    Vec3 picked;
    EXPECT_FALSE(view->PickPoint(CPoint{400, 0}, kHitTerrain, picked));
    // The scene's outline picks ask the view through the installed projection.
    EXPECT_EQ(GetScreenProjection()->WorldToScreen(Vec3(1000, 0, 900)), view->WorldToScreen(Vec3(1000, 0, 900)));
}

TEST_F(ViewTest, PickedPointsSnapToTheGridWhenAskedTo) {
    const wnd::POINT screen = view->WorldToScreen(Vec3(1010, 0, 905));
    gSettings->gridSnap = true;
    gSettings->gridSize = 24;
    Vec3 picked;
    ASSERT_TRUE(view->PickPoint(CPoint{screen.x, screen.y}, kHitTerrain, picked));
    EXPECT_EQ(std::fmod(picked.x, 24.0f), 0.0f);
    EXPECT_EQ(std::fmod(picked.z, 24.0f), 0.0f);
}

TEST_F(ViewTest, DragsKeepTheirLimits) {
    // Orbiting pitch stops at 15 and 80 degrees below the horizontal, whatever the drag.
    for (const int dy : {-5000, 5000}) {
        view->SetCamera(View::kPerspective, Vec3(1344, 600, 200), Vec3(1344, 0, 1344));
        CPoint start{400, 300};
        view->OrbitDrag(CPoint{400, 300 + dy}, start, view->GetEye());
        const float pitch = PitchAngle(view->GetAt() - view->GetEye());
        EXPECT_NEAR(pitch, dy < 0 ? View::kMinPitch : View::kMaxPitch, 1e-4f);
        EXPECT_NEAR(view->GetEye().Distance(view->GetAt()), Vec3(0, 600, -1144).Length(), 0.5f);
    }
    // Zooming stays between 48 units and the setting's farthest distance.
    struct Zoom {
        int setting;
        int dy;
        float distance;
    };
    for (const Zoom z : {Zoom{View::kPerspective, -100000, 48}, Zoom{View::kPerspective, 100000, 1800},
                         Zoom{View::kTopDown, 100000, 15600}}) {
        view->ResetCameras(2688, 2688);
        view->SetCameraSetting(z.setting);
        CPoint start{0, 0};
        view->ZoomDrag(CPoint{0, z.dy}, start, view->GetEye());
        EXPECT_NEAR(view->GetEye().Distance(view->GetAt()), z.distance, 0.05f) << z.setting << " " << z.dy;
    }
    // Orbiting the Top-Down setting does nothing.
    view->ResetCameras(2688, 2688);
    const Vec3 topEye = view->GetEye();
    CPoint start{0, 0};
    view->OrbitDrag(CPoint{300, 300}, start, topEye);
    EXPECT_EQ(view->GetEye(), topEye);
}

TEST_F(ViewTest, TargetsStayOnTheLotAndEyesOutOfTheGround) {
    Vec3 eye(3000, 100, -400), target(2900, 0, -100);
    view->ClampToTerrain(eye, target);
    EXPECT_EQ(target, Vec3(2688, 0, 0));
    EXPECT_EQ(eye, Vec3(2788, 100, -300));

    // An eye 20 above the ground looking steeply down ends 48 in front of the ground.
    eye = Vec3(1000, 20, 1000);
    target = Vec3(1000, -500, 1100);
    Vec3 d = target - eye;
    d.Normalize();
    view->AvoidCollision(eye, target);
    EXPECT_NEAR(eye.y, -d.y * View::kMinDistance, 0.05f);
    EXPECT_EQ(target, Vec3(1000, -500, 1100));

    // Scrolling right without end, the target stops at the lot's edge.
    view->SetCamera(View::kPerspective, Vec3(2600, 600, 1000), Vec3(2680, 0, 1500));
    for (int i = 0; i < 50; ++i) view->EdgeScroll(CPoint{880, 300});
    EXPECT_EQ(view->GetAt().x, 2688.0f);
}

TEST_F(ViewTest, EdgeScrollNeedsFourPixelsOfTheBorder) {
    const Vec3 eye = view->GetEye();
    EXPECT_FALSE(view->EdgeScroll(CPoint{783, 300}));  // 3 pixels into the 20-pixel zone
    EXPECT_FALSE(view->EdgeScroll(CPoint{400, 300}));
    EXPECT_EQ(view->GetEye(), eye);
    EXPECT_TRUE(view->EdgeScroll(CPoint{784, 300}));
    EXPECT_GT(view->GetEye().x, eye.x);  // this view looks along +z: right is +x
    EXPECT_TRUE(view->EdgeScroll(CPoint{400, 0}));
    EXPECT_GT(view->GetEye().z, eye.z);  // the top edge moves forward
}

using ViewDeathTest = ToolFixture;

TEST_F(ViewDeathTest, TransformsBeforeTheDeviceEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            gDevice = nullptr;
            view->UpdateTransforms();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_NE(Log().find("Attempt to call View::UpdateTransforms() before device has been initialized"),
              std::string::npos);
}

}  // namespace
}  // namespace tooltest
