// The evening scene's water, started as the saver starts it from the build's package: with the
// eye held still, a frame one second of program time later differs where the pond, its
// fountain and the jet are, and not where the lawn is. Each frame before the second draw runs
// the scene's update as the program's frame loop does.
//
// At the tour's hold before the waterfall, its falling sheets show as water: drawn, lit by the
// sky's picture rather than near black, and moving.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>
#include <vector>
#include <ostream>
#include <string>

#include "app/App.h"
#include "app/Scene.h"
#include "app/math/Matrix.h"
#include "app/math/Projection.h"
#include "objects/JumpingJet.h"
#include "objects/Waterfall.h"
#include "render/Mesh.h"
#include "render/ModelNode.h"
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
bool ScreenPoint(const Vec3& world, int& x, int& y) { return FramePoint(world, kEye, kTarget, x, y); }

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
    RunSeconds(1);
    const img::Image before = DrawFrame();
    RunSeconds(1);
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
    RunSeconds(1);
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

// The tour's hold before the waterfall, over the stream and the bridge.
constexpr int kWaterfallStop = 4;

TEST_P(EveningWaterFrameTest, TheWaterfallStopShowsItsSheetsAsMovingWater) {
    Scene* scene = stage.GetScene();
    ASSERT_NE(scene, nullptr);
    auto* fall = FirstOf<Waterfall>(*scene);
    ASSERT_NE(fall, nullptr);
    RealtimeCamera* camera = HoldAt(kWaterfallStop);
    ASSERT_NE(camera, nullptr);
    ASSERT_EQ(camera->CurrentPoint(), kWaterfallStop);
    const Vec3 eye = camera->LastEye(), target = camera->LastTarget();
    ASSERT_FALSE(fall->SheetNodes().empty());

    // The sheets' colour stream carries only their alpha (the baked lighting of the start
    // leaves it alone); the pixels of their opaque part are what the frame is read at.
    std::set<std::pair<int, int>> pixels;
    int tinted = 0;
    for (ModelNode* node : fall->SheetNodes()) {
        for (const auto& mesh : node->Meshes()) {
            const std::vector<MeshVertex> vertices = mesh->CopyVertices();
            const std::vector<std::uint32_t> colours = mesh->CopyColours();
            ASSERT_EQ(colours.size(), vertices.size());
            for (size_t i = 0; i < vertices.size(); ++i) {
                tinted += (colours[i] & 0xFFFFFFu) != 0xFFFFFFu;
                int x = 0, y = 0;
                if ((colours[i] >> 24) >= 192 && FramePoint(vertices[i].position, eye, target, x, y)) pixels.insert({x, y});
            }
        }
    }
    EXPECT_EQ(tinted, 0) << "the sheets' colours were changed";
    ASSERT_GT(pixels.size(), 200u) << "the sheets are out of the stop's view";

    const img::Image with = SaverFrameFixture::DrawFrame(eye, target);
    for (ModelNode* node : fall->SheetNodes()) node->SetFlags(node->GetFlags() & ~ModelNode::kVisible);
    const img::Image without = SaverFrameFixture::DrawFrame(eye, target);
    for (ModelNode* node : fall->SheetNodes()) node->SetFlags(node->GetFlags() | ModelNode::kVisible);
    RunSeconds(1);
    const img::Image later = SaverFrameFixture::DrawFrame(eye, target);
    int drawn = 0, moved = 0;
    double red = 0.0, blue = 0.0;
    for (const auto& [x, y] : pixels) {
        if ((with.At(x, y) & 0xFFFFFFu) == (without.At(x, y) & 0xFFFFFFu)) continue;
        ++drawn;
        red += (with.At(x, y) >> 16) & 0xFF;
        blue += with.At(x, y) & 0xFF;
        moved += (with.At(x, y) & 0xFFFFFFu) != (later.At(x, y) & 0xFFFFFFu);
    }
    const int count = static_cast<int>(pixels.size());
    EXPECT_GT(drawn, count / 2) << "the sheets are missing from the frame";
    ASSERT_GT(drawn, 0);
    // The evening sky's picture that the water shows is a deep blue; black it is not.
    EXPECT_GT(blue / drawn, 20.0) << "the sheets are near black (red " << red / drawn << ", blue " << blue / drawn << ")";
    EXPECT_GT(blue, red * 1.5) << "the sheets are not the sky's blue";
    EXPECT_GT(moved, drawn / 3) << "the sheets stand still";
}

INSTANTIATE_TEST_SUITE_P(Devices, EveningWaterFrameTest,
                         ::testing::Values(DeviceCase{"Software", DeviceKind::kExactSoftware},
                                           DeviceCase{"Hardware", DeviceKind::kHardware}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savertest::eveningwater
