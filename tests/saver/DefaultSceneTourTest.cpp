// The default scene started as the saver starts it, its tour held by the walkthrough's own
// keys at a stop, and what the stop shows.
//
// At the stop that looks over a planted bed: one second of program time later (the frame loop's
// updates run with the clock in fixed steps) the hardware device's frame differs where the
// plants and trees stand. The later scene drawn again by the earlier clock shows what the wind's
// clock alone moves: the plants and trees on the hardware device, nothing of them on the
// software device, which never sways them.
//
// At the tour's second stop: the picture (a cut-out tree) standing on the lawn before it.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Scene.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "objects/Picture.h"
#include "objects/RealtimeCamera.h"
#include "platform/window/VirtualKeys.h"
#include "program/HeadlessProgram.h"
#include "program/SaverScenes.h"
#include "render/Camera.h"
#include "render/View.h"
#include "terrain/Terrain.h"
#include "tests/saver/SaverTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace savertest::defaulttour {
namespace {

using testsupport::DeviceKind;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The tour's last stop, west of the lawn, looking over the bed by the lawn to the lawn.
constexpr int kBedStop = 11;
// The second stop, south of the lawn, looking across it towards the pond.
constexpr int kLawnStop = 1;

struct DeviceCase {
    const char* name;
    DeviceKind kind;
    bool sways;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

struct ScreenRect {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// The pixels a world box covers with the view DrawFrame uses, widened by `margin`; false when
// the box is off the picture or partly behind the eye.
bool ScreenRectOf(const BoundingBox& box, const Vec3& eye, const Vec3& target, int margin, ScreenRect& out) {
    Camera camera;
    camera.LookAt(eye, target, Vec3(0.0f, 1.0f, 0.0f));
    Matrix projection;
    MatrixPerspectiveFovLH(projection, ViewCamera().fov, static_cast<float>(kWidth) / static_cast<float>(kHeight),
                           View::kNearPlane, View::kFarPlane);
    const Matrix view = camera.GetViewMatrix();
    const Matrix viewProjection = view * projection;
    ScreenRect r;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                          (i & 4) ? box.max.z : box.min.z);
        if (TransformCoord(corner, view).z < View::kNearPlane) return false;
        const Vec3 p = TransformCoord(corner, viewProjection);
        const int x = static_cast<int>((p.x * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - p.y * 0.5f) * kHeight);
        r.left = std::min(r.left, x - margin);
        r.right = std::max(r.right, x + margin);
        r.top = std::min(r.top, y - margin);
        r.bottom = std::max(r.bottom, y + margin);
    }
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, kWidth - 1);
    r.bottom = std::min(r.bottom, kHeight - 1);
    if (r.left > r.right || r.top > r.bottom) return false;
    out = r;
    return true;
}

// The pixels that differ between two pictures within any of the rectangles.
int ChangedWithin(const img::Image& a, const img::Image& b, const std::vector<ScreenRect>& rects) {
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if ((a.At(x, y) & 0xFFFFFFu) == (b.At(x, y) & 0xFFFFFFu)) continue;
            changed += std::any_of(rects.begin(), rects.end(), [&](const ScreenRect& r) { return r.Contains(x, y); });
        }
    }
    return changed;
}

class DefaultSceneTourTest : public SaverFrameFixture<DeviceCase> {
protected:
    void SetUp() override { StartScene(kDefaultSaverScene); }
};

TEST_P(DefaultSceneTourTest, OneSecondIntoAHoldOnlyTheHardwareFoliageHasMoved) {
    const DeviceCase& c = GetParam();
    Scene* scene = stage.GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsRealtime());
    // Back one stop from the start to the bed.
    RealtimeCamera* camera = HoldAt(-1);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->CurrentPoint(), kBedStop);
    const Vec3 eye = camera->LastEye(), target = camera->LastTarget();
    const img::Image first = SaverFrameFixture::DrawFrame(eye, target);
    RunSeconds(1);
    ASSERT_EQ(camera->LastEye(), eye) << "the hold let the eye move";
    ASSERT_EQ(camera->LastTarget(), target);
    const img::Image second = SaverFrameFixture::DrawFrame(eye, target);
    // The second shot's scene drawn by the first shot's clock: what the clock alone moves.
    gTime -= 1.0f;
    const img::Image secondByFirstClock = SaverFrameFixture::DrawFrame(eye, target);
    gTime += 1.0f;
    ASSERT_EQ(first.width, kWidth);
    ASSERT_EQ(first.height, kHeight);

    // Where the plants and trees in view stand on the frame.
    std::vector<ScreenRect> foliage;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (!o->IsKindOf(kClassPlant) && !o->IsKindOf(kClassTree) && !o->IsKindOf(kClassTreeEditor)) continue;
        ScreenRect r;
        if (ScreenRectOf(o->GetBounds(), eye, target, 4, r)) foliage.push_back(r);
    }
    ASSERT_GE(foliage.size(), 5u) << "the bed is out of view";
    // Birds and butterflies fly on in a hold and flap by the clock, anywhere in the picture:
    // only the plants' and trees' places say whether the wind moved them.
    if (c.sways) {
        EXPECT_GT(ChangedWithin(first, second, foliage), 100) << "the plants and trees stood still";
        EXPECT_GT(ChangedWithin(secondByFirstClock, second, foliage), 100) << "the clock moved no plant or tree";
    } else {
        EXPECT_EQ(ChangedWithin(secondByFirstClock, second, foliage), 0) << "the software device swayed them";
    }
}

TEST_P(DefaultSceneTourTest, ATourStopFacesThePictureStandingOnTheGround) {
    Scene* scene = stage.GetScene();
    ASSERT_NE(scene, nullptr);
    Picture* picture = nullptr;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->IsKindOf(kClassPicture)) picture = static_cast<Picture*>(o);
    }
    ASSERT_NE(picture, nullptr);
    // Its foot on the ground, upright.
    const BoundingBox box = picture->GetBounds();
    ASSERT_NE(scene->GetTerrain(), nullptr);
    EXPECT_NEAR(box.min.y, scene->GetTerrain()->HeightAt(picture->GetPosition()), 0.5f);
    EXPECT_NEAR(box.max.y - box.min.y, picture->Height(), 0.5f);

    RealtimeCamera* camera = HoldAt(kLawnStop);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->CurrentPoint(), kLawnStop);
    const Vec3 eye = camera->LastEye(), target = camera->LastTarget();
    ScreenRect rect;
    ASSERT_TRUE(ScreenRectOf(box, eye, target, 0, rect)) << "the picture is out of the stop's view";
    const img::Image with = SaverFrameFixture::DrawFrame(eye, target);
    const std::vector<int> hidden = scene->HiddenClasses();
    std::vector<int> withoutPicture = hidden;
    withoutPicture.push_back(kClassPicture);
    scene->SetHiddenClasses(withoutPicture);
    const img::Image without = SaverFrameFixture::DrawFrame(eye, target);
    scene->SetHiddenClasses(hidden);
    // Seen, not hidden behind anything: a good part of its rectangle is the picture's.
    const int area = (rect.right - rect.left + 1) * (rect.bottom - rect.top + 1);
    EXPECT_GT(area, 5000) << "the picture is a speck from the stop";
    EXPECT_GT(ChangedWithin(with, without, {rect}), area / 4) << "something stands before the picture";
}

INSTANTIATE_TEST_SUITE_P(Devices, DefaultSceneTourTest,
                         ::testing::Values(DeviceCase{"Software", DeviceKind::kExactSoftware, false},
                                           DeviceCase{"Hardware", DeviceKind::kHardware, true}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savertest::defaulttour
