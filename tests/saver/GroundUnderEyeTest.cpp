// The painted ground of the packed saver scenes right under a walking eye: where the eye stands
// inside a large region (the lawn), the frame's lowest rows are the region's on both devices,
// with its real mask size, its outline's blur and the coarse patches the software device draws
// in the walkthrough. Near, steep triangles reach those rows only through the clipper, so a
// fault in the mask coordinates of clipped or near triangles shows here first.
//
// Each frame is drawn twice, with and without the scene's regions and paths; the share of
// pixels that change is the share the ground painting covers.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/ClassKeys.h"
#include "app/Object.h"
#include "app/Scene.h"
#include "platform/gpu/GpuTesting.h"
#include "program/HeadlessProgram.h"
#include "terrain/Terrain.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/TestSupport.h"

namespace savertest::groundeye {
namespace {

using testsupport::DeviceKind;

struct DeviceCase {
    const char* name;
    DeviceKind kind;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

// An eye `height` above the ground at (x, z) looking at `target`.
struct View {
    const char* scene;
    const char* what;
    float x, z, height;
    Vec3 target;
};

// Every eye stands on the lawn, far enough from its outline that the lowest quarter of the
// frame shows nothing else (the gravel path across it is painted too, and taken away with it).
const View kViews[] = {
    {"Noon Cottage", "along the lawn toward the flower bed", 1000.0f, 800.0f, 66.0f, Vec3(1300.0f, 0.0f, 1200.0f)},
    {"Tranquil Garden Sunrise", "steeply down just ahead", 1100.0f, 900.0f, 60.0f, Vec3(1150.0f, 0.0f, 1000.0f)},
    {"Tranquil Garden Sunrise", "along the ground, low", 800.0f, 700.0f, 30.0f, Vec3(1400.0f, 0.0f, 760.0f)},
    {"Tranquil Garden Sunrise", "across the path", 900.0f, 1000.0f, 84.0f, Vec3(800.0f, 0.0f, 500.0f)},
};

class GroundUnderEyeTest : public ::testing::TestWithParam<DeviceCase> {
protected:
    void SetUp() override {
        if (!testsupport::CanStartDevice(GetParam().kind)) GTEST_SKIP() << "no OpenGL 3.3 context here";
    }
    void TearDown() override { gpu::testing::ClearTestOverrides(); }

    bool Start(HeadlessProgram& stage, const std::string& scene) {
        const DeviceKind kind = GetParam().kind;
        const auto makeDevice = [kind](wnd::HWND window) { return testsupport::StartDevice(kind, window, nullptr); };
        return stage.Start(HeadlessProgram::SaverOptions(testsupport::BinDir() + "/../tksaver.dat", makeDevice, scene)) &&
               stage.RunSaverScene(scene);
    }

    static img::Image Frame(HeadlessProgram& stage, const Vec3& eye, const Vec3& target) {
        stage.DrawFrame(eye, target);
        return testsupport::Opaque(testsupport::ReadBackBuffer(*stage.GetDevice()));
    }

    static void DeleteGroundPainting(Scene& scene) {
        std::vector<Object*> painting;
        for (Object* o : scene.GetObjectList().Objects()) {
            if (o->GetClassKey() == kClassRegion || o->GetClassKey() == kClassPath) painting.push_back(o);
        }
        ASSERT_FALSE(painting.empty());
        for (Object* o : painting) scene.DeleteObject(o, true);
    }
};

// Per percent, the share of pixels in rows [top, bottom) that differ between the pictures.
int ChangedPercent(const img::Image& a, const img::Image& b, int top, int bottom) {
    int changed = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < a.width; ++x) changed += a.At(x, y) != b.At(x, y);
    }
    return changed * 100 / ((bottom - top) * a.width);
}

TEST_P(GroundUnderEyeTest, ARegionUnderTheEyeCoversTheLowestRows) {
    for (const char* sceneName : {"Noon Cottage", "Tranquil Garden Sunrise"}) {
        HeadlessProgram stage;
        ASSERT_TRUE(Start(stage, sceneName)) << stage.Error();
        Terrain* terrain = stage.GetScene()->GetTerrain();
        ASSERT_NE(terrain, nullptr);
        struct Shot {
            const View* view;
            Vec3 eye;
            img::Image painted;
        };
        std::vector<Shot> shots;
        for (const View& v : kViews) {
            if (std::string(v.scene) != sceneName) continue;
            const Vec3 eye(v.x, terrain->HeightAt(Vec3(v.x, 0.0f, v.z)) + v.height, v.z);
            shots.push_back(Shot{&v, eye, Frame(stage, eye, v.target)});
        }
        DeleteGroundPainting(*stage.GetScene());
        for (const Shot& shot : shots) {
            const img::Image bare = Frame(stage, shot.eye, shot.view->target);
            ASSERT_EQ(bare.height, shot.painted.height);
            const int h = bare.height;
            // The lowest rows band by band, so that a band the painting stops short of shows
            // (there nothing changes). The lawn region and the ground are both grass, so a few
            // texels of the two agree where the region does cover.
            for (int band = 12; band < 16; ++band) {
                const int top = h * band / 16, bottom = h * (band + 1) / 16;
                EXPECT_GE(ChangedPercent(shot.painted, bare, top, bottom), 85)
                    << sceneName << ", " << shot.view->what << ": rows " << top << " to " << bottom;
            }
        }
        stage.End();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, GroundUnderEyeTest,
                         ::testing::Values(DeviceCase{"Software", DeviceKind::kSoftware},
                                           DeviceCase{"Hardware", DeviceKind::kHardware}),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace savertest::groundeye
