// The evening scene's water, started as the saver starts it from the build's package: with the
// eye held still, a frame one second of program time later differs where the pond, its
// fountain and the jet are, and not where the lawn is. Each frame before the second draw runs
// the scene's update as the program's frame loop does.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <string>

#include "app/App.h"
#include "app/Scene.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "objects/JumpingJet.h"
#include "objects/Waterfall.h"
#include "platform/gpu/GpuTesting.h"
#include "program/HeadlessProgram.h"
#include "render/Camera.h"
#include "render/EffectManager.h"
#include "render/ParticleEmitter.h"
#include "render/View.h"
#include "terrain/water/Pond.h"
#include "terrain/water/Stream.h"
#include "terrain/water/WaterRipple.h"
#include "tests/saver/SaverTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace savertest::eveningwater {
namespace {

using testsupport::DeviceKind;

constexpr const char* kEvening = "Evening Koi Pond";
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Over the lawn south-west of the pond, looking across the lawn's north-east corner to the
// water.
const Vec3 kEye(1400.0f, 110.0f, 1000.0f);
const Vec3 kTarget(1630.0f, 0.0f, 1470.0f);
// Plan points of each kind of ground, at its height: the water round the bell fountain and
// the jet's landing, and the lawn before the eye.
const Vec3 kWaterPoints[] = {{1600.0f, -1.0f, 1500.0f}, {1650.0f, -1.0f, 1450.0f}, {1570.0f, -1.0f, 1540.0f}};
const Vec3 kLawnPoints[] = {{1480.0f, 0.0f, 1150.0f}, {1530.0f, 0.0f, 1120.0f}, {1420.0f, 0.0f, 1180.0f}};

struct DeviceCase {
    const char* name;
    DeviceKind kind;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

// The pixel a world point lands on, with the view DrawFrame uses.
bool ScreenPoint(const Vec3& world, int& x, int& y) {
    Camera camera;
    camera.LookAt(kEye, kTarget, Vec3(0.0f, 1.0f, 0.0f));
    Matrix projection;
    MatrixPerspectiveFovLH(projection, ViewCamera().fov, static_cast<float>(kWidth) / static_cast<float>(kHeight),
                           View::kNearPlane, View::kFarPlane);
    const Vec3 p = TransformCoord(world, camera.GetViewMatrix() * projection);
    x = static_cast<int>((p.x * 0.5f + 0.5f) * kWidth);
    y = static_cast<int>((0.5f - p.y * 0.5f) * kHeight);
    return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

// Pixels that differ by more than `tolerance` in some channel, in the 41 x 41 square about
// each point's pixel.
int ChangedAround(const img::Image& a, const img::Image& b, const Vec3* points, int count, int tolerance) {
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        int cx = 0, cy = 0;
        EXPECT_TRUE(ScreenPoint(points[i], cx, cy)) << "point " << i << " is off the picture";
        for (int y = std::max(cy - 20, 0); y <= std::min(cy + 20, kHeight - 1); ++y) {
            for (int x = std::max(cx - 20, 0); x <= std::min(cx + 20, kWidth - 1); ++x) {
                const std::uint32_t p = a.At(x, y), q = b.At(x, y);
                for (int shift : {0, 8, 16}) {
                    const int d = static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF);
                    if (d > tolerance || -d > tolerance) {
                        ++changed;
                        break;
                    }
                }
            }
        }
    }
    return changed;
}

class EveningWaterFrameTest : public SaverFrameFixture<DeviceCase> {
protected:
    void SetUp() override { StartScene(kEvening); }
    img::Image DrawFrame() { return SaverFrameFixture::DrawFrame(kEye, kTarget); }

    // One second of the program's frames: the clock advanced and the scene updated each frame.
    void RunOneSecond() {
        const int frames = static_cast<int>(1.0f / HeadlessProgram::kSaverFrameTime + 0.5f);
        for (int f = 0; f < frames; ++f) {
            gFrameTime = HeadlessProgram::kSaverFrameTime;
            gTime += gFrameTime;
            gFrameCount += 1;
            stage.GetScene()->Update();
        }
    }
};

TEST_P(EveningWaterFrameTest, OneSecondLaterTheWaterHasMovedAndTheLawnHasNot) {
    Scene* scene = stage.GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->IsRealtime());
    // The pond's water is there to move.
    Pond* pond = nullptr;
    for (Object* o : scene->GetObjectList().Objects()) {
        if (o->IsKindOf(kClassPond)) pond = static_cast<Pond*>(o);
    }
    ASSERT_NE(pond, nullptr);
    ASSERT_NE(pond->Water(), nullptr);

    // A second's frames first, so that the jet has risen and the ripples have spread.
    RunOneSecond();
    const img::Image before = DrawFrame();
    RunOneSecond();
    const img::Image after = DrawFrame();
    ASSERT_EQ(before.width, kWidth);
    ASSERT_EQ(before.height, kHeight);

    constexpr int kWaterCount = static_cast<int>(std::size(kWaterPoints));
    constexpr int kLawnCount = static_cast<int>(std::size(kLawnPoints));
    EXPECT_GT(ChangedAround(before, after, kWaterPoints, kWaterCount, 0), 100) << "the water stood still";
    EXPECT_EQ(ChangedAround(before, after, kLawnPoints, kLawnCount, 0), 0) << "the lawn moved";
}

// The scene's first object of class T.
template <class T>
T* FirstOf(Scene& scene) {
    for (Object* o : scene.GetObjectList().Objects()) {
        if (o->IsKindOf(T::sClassKey)) return static_cast<T*>(o);
    }
    return nullptr;
}

TEST_P(EveningWaterFrameTest, TheWalkLinksLiveWaterAndItsEndCalmsAndUnlinksIt) {
    Scene* scene = stage.GetScene();
    ASSERT_NE(scene, nullptr);
    auto* pond = FirstOf<Pond>(*scene);
    auto* stream = FirstOf<Stream>(*scene);
    auto* fall = FirstOf<Waterfall>(*scene);
    auto* jet = FirstOf<JumpingJet>(*scene);
    ASSERT_TRUE(pond && stream && fall && jet);
    // A few frames of the walk: whatever rebuilds after the start has done so.
    RunOneSecond();
    ASSERT_NE(pond->Water(), nullptr);
    ASSERT_NE(stream->Water(), nullptr);
    EXPECT_FALSE(stream->IsDry());
    EXPECT_FALSE(fall->SheetNodes().empty());
    EXPECT_FALSE(fall->Pools().empty());

    // The stream hands its ripples on into the live pond; every ripple emitter drives a live
    // surface.
    ASSERT_FALSE(stream->Water()->Links().empty());
    for (const WaterLink& link : stream->Water()->Links()) EXPECT_EQ(link.target.Resolve(), pond->Water());
    int ripples = 0, sprays = 0;
    for (Effect* e : scene->Effects().Manager().Effects()) {
        sprays += e->IsKindOf(kClassParticleEmitter);
        if (!e->IsKindOf(kClassWaterRippleEmitter)) continue;
        ++ripples;
        EXPECT_NE(static_cast<WaterRippleEmitter*>(e)->SurfaceRef().Resolve(), nullptr);
    }
    EXPECT_GT(ripples, 0);
    EXPECT_GT(sprays, 0);
    // The jet lands in the pond.
    ASSERT_FALSE(jet->ArcPoints().empty());
    EXPECT_GE(pond->VertexAt(jet->ArcPoints().back()), 0) << "the jet lands off the pond's water";

    ASSERT_TRUE(scene->StopRealtime());
    scene->Update();
    for (Effect* e : scene->Effects().Manager().Effects()) EXPECT_FALSE(e->IsKindOf(kClassParticleEmitter));
    EXPECT_TRUE(stream->Water() == nullptr || stream->Water()->Links().empty());
    if (WaterSurface* water = pond->Water()) {
        for (int i = 0; i < water->VertexCount(); ++i) ASSERT_EQ(water->HeightAtVertex(i), 0.0f) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, EveningWaterFrameTest,
                         ::testing::Values(DeviceCase{"Software", DeviceKind::kExactSoftware},
                                           DeviceCase{"Hardware", DeviceKind::kHardware}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savertest::eveningwater
